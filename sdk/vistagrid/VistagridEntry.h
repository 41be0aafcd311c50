#pragma once
// The control library's class object and its four registration entry points, as the
// control-library kit has them (platform/com/ControlLibrary.h).
#include "platform/com/ControlLibrary.h"

namespace tavix::vistagrid {

// The class object: makes controls (widgets of class CVistagrid).
using IVistagridClassObject = com::IControlClassObject;

}  // namespace tavix::vistagrid
