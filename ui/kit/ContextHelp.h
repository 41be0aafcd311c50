#pragma once
// Context help: the one way the program opens help. Help is HTML opened with the desktop's
// viewer (platform::ShellOpen). The pages of a compiled help file "<name>.chm" lie in the
// folder "<name>" beside it (or the help path names that folder itself).
#include <string>

namespace tavix::ui {

// The address opened for the page of the help file: "file://" of the page inside the help
// file's page folder when that page exists, else of the help file itself; "" when the help
// file does not exist or the page leaves its folder.
std::string HelpTopicAddress(const std::string& helpFile, const std::string& page);

// Opens the page of the help file (the help file itself with an empty page). False when
// nothing was opened.
bool ShowHelpTopic(const std::string& helpFile, const std::string& page);

// True when the path ends in ".chm" in any case.
bool IsCompiledHelpFile(const std::string& path);

}  // namespace tavix::ui
