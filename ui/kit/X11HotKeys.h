#pragma once
// The desktop's hot keys on X11: keys grabbed on the root window through the connection
// the application already holds, their presses taken from the application's native event
// stream.
#include <memory>

#include "platform/SystemHotKeys.h"

namespace tavix::ui {

// Null when the application does not run on an X server (Wayland, offscreen).
std::unique_ptr<platform::ISystemHotKeys> MakeX11HotKeys();

}  // namespace tavix::ui
