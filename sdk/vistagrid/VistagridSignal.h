#pragma once
// The video grid's events.
#include "platform/ControlSignal.h"

namespace tavix::vistagrid {

template <typename... Args>
using VistagridSignal = platform::ControlSignal<Args...>;

}  // namespace tavix::vistagrid
