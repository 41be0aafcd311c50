/*
 * Decides which files may be used by comparing real paths as text. AllowedFolders resolves the
 * configured folders first, and IsRegularFileBelow expects its result, since a root with a link or
 * a trailing slash would not match. HasImageExtension looks only at the name.
 */
#include "core/records/RecordFileRules.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace tavix::recordfiles {

namespace fs = std::filesystem;

namespace {

// Empty parts are dropped: "a;;b" gives "a" and "b".
std::vector<std::string> SplitFolders(const std::string& list) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) parts.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The real path of an existing folder; empty for anything else and for the root.
std::string RealFolder(std::string folder) {
  // "\rec\" is looked up as "/rec"; a relative path is refused.
  std::replace(folder.begin(), folder.end(), '\\', '/');
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty() || folder.front() != '/') return {};
  std::error_code ec;
  const fs::path real = fs::canonical(fs::path(folder), ec);
  if (ec || !fs::is_directory(real, ec) || real == real.root_path()) return {};
  return real.string();
}

// The slash test keeps "/rec2/a" from counting as below "/rec", and the length test excludes the
// root itself.
bool Below(const std::string& path, const std::string& root) {
  return path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

}  // namespace

std::vector<std::string> AllowedFolders(const std::string& recordFolders, const std::string& pictureFolder) {
  std::vector<std::string> folders;
  std::vector<std::string> texts = SplitFolders(recordFolders);
  texts.push_back(pictureFolder);
  for (const std::string& text : texts) {
    const std::string real = RealFolder(text);
    // Two spellings of one folder resolve to the same path and are kept once.
    if (!real.empty() && std::find(folders.begin(), folders.end(), real) == folders.end()) folders.push_back(real);
  }
  return folders;
}

bool IsRegularFileBelow(const std::string& path, const std::vector<std::string>& folders) {
  if (path.empty() || path.front() != '/') return false;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(fs::path(path), ec);
  if (ec || !fs::is_regular_file(status)) return false;  // links, folders, devices, nothing
  // The test above sees only the last part of the path; resolving it also follows linked parent
  // folders, so a file reached through one is judged by where it really lies.
  const fs::path real = fs::canonical(fs::path(path), ec);
  if (ec) return false;
  const std::string text = real.string();
  return std::any_of(folders.begin(), folders.end(), [&](const std::string& root) { return Below(text, root); });
}

bool HasImageExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  // The unsigned parameter matters: tolower is undefined for negative values other than EOF.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".jpg" || ext == ".jpeg" || ext == ".bmp" || ext == ".png" || ext == ".gif";
}

}  // namespace tavix::recordfiles
