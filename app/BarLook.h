#pragma once
// The pictures of a bar's look as the settings a skin dialog binds.
#include "ui/LookSettings.h"
