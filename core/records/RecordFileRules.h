#pragma once
// Which indexed recording and picture files the record pages may open with the desktop's
// viewer or delete: regular files (no links) whose real path lies below a configured
// recording folder or the picture folder.
#include <string>
#include <vector>

namespace tavix::recordfiles {

// The real paths of the configured recording folders (";" list) and the picture folder;
// missing folders and the root are left out.
std::vector<std::string> AllowedFolders(const std::string& recordFolders, const std::string& pictureFolder);
// True when the path is an existing regular file whose real path lies below a folder.
bool IsRegularFileBelow(const std::string& path, const std::vector<std::string>& folders);
// True for the extensions of picture files the viewer may open.
bool HasImageExtension(const std::string& path);

}  // namespace tavix::recordfiles
