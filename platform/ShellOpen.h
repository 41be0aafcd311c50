#pragma once
// Opening a file or address with the desktop's viewer (xdg-open, no shell involved).
#include <functional>
#include <string>
#include <vector>

#include "platform/Export.h"

namespace tavix::platform {

// Runs the program with the arguments, detached. Tests install a recorder instead.
using ProcessLauncher = std::function<bool(const std::string& program, const std::vector<std::string>& args)>;

TAVIX_PLATFORM_API ProcessLauncher SetProcessLauncher(ProcessLauncher launcher);

// Opens the target (a path or a URL) with xdg-open, passed as one argument ("./" is put
// before a target starting with '-', so it is never an option). False when the target is
// empty or the opener cannot be started.
TAVIX_PLATFORM_API bool ShellOpen(const std::string& target);

}  // namespace tavix::platform
