#pragma once
// Starting the program with the desktop session: a per-user XDG autostart entry
// "$XDG_CONFIG_HOME/autostart/<name>.desktop" (~/.config when XDG_CONFIG_HOME is unset),
// the name lower-cased.
#include <string>

#include "platform/Export.h"

namespace tavix::platform {

// The entry file for a name; empty when the name is not usable (see below) or neither
// XDG_CONFIG_HOME nor HOME is an absolute path.
TAVIX_PLATFORM_API std::string AutostartEntryPath(const std::string& name);

// Enabling writes the entry (creating its folder) that runs the program path with the
// arguments; disabling removes it (a missing entry is not a failure). The arguments are
// separated by blanks; double quotes group an argument that holds blanks. False on
// failure, or when the name or a text holds a line break, or the name is empty, holds '/'
// or is "." or "..".
TAVIX_PLATFORM_API bool SetAutostartEntry(const std::string& name, const std::string& programPath,
                                          const std::string& arguments, bool enable);

// True when the entry exists and is not switched off (Hidden=true or
// X-GNOME-Autostart-enabled=false).
TAVIX_PLATFORM_API bool IsAutostartEnabled(const std::string& name);

}  // namespace tavix::platform
