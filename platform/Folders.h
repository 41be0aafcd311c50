#pragma once
// The two folders of the program:
//  - the module folder: where the binaries, plug-ins, controls and shipped resources lie
//    (the folder of the running executable); read-only to the program;
//  - the program folder: where every file the program writes goes ($TAVIX_HOME when set,
//    else $XDG_DATA_HOME/tavix/, by default ~/.local/share/tavix/; never the module
//    folder). The program creates and seeds it at start.
// Both texts end with '/'.
#include <string>

#include "platform/Export.h"

namespace tavix::platform {

TAVIX_PLATFORM_API std::string ModulePath();     // full path of the running executable
TAVIX_PLATFORM_API std::string ModuleFolder();   // its folder, ending with '/'
// $TAVIX_HOME, else $XDG_DATA_HOME/tavix/ (an absolute $XDG_DATA_HOME only), else
// $HOME/.local/share/tavix/; ending with '/'. "" when not even a home folder is known.
TAVIX_PLATFORM_API std::string ProgramFolder();

// The path of a shipped read-only file (skin, language file, sound, demo file) or folder
// given relative to the program folder: the program folder's copy when it exists (an operator's
// override), else the one in the module folder's resources/ folder when that exists, else
// the program folder's path (so a caller's handling of a missing file is unchanged).
// "" for a path that is empty, absolute or has a ".." component.
TAVIX_PLATFORM_API std::string FindShippedFile(const std::string& relativePath);
// The same with the program folder given (a configuration object built on a folder).
TAVIX_PLATFORM_API std::string FindShippedFile(const std::string& relativePath, const std::string& programFolder);

// True when path is absolute and lies inside folder (after resolving "." and ".."
// lexically); folder itself does not count as inside.
TAVIX_PLATFORM_API bool IsPathInside(const std::string& path, const std::string& folder);

}  // namespace tavix::platform
