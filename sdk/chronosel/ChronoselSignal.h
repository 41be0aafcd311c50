#pragma once
// The day bar's events.
#include "platform/ControlSignal.h"

namespace tavix::chronosel {

template <typename... Args>
using ChronoselSignal = platform::ControlSignal<Args...>;

}  // namespace tavix::chronosel
