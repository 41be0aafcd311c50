#include "platform/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <limits.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tavix::platform {
namespace {

std::string WithTrailingSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The lexically normal form without a trailing '/' (except for the root itself).
std::string NormalFolderText(const std::string& path) {
  std::string text = fs::path(path).lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// True when the relative path stays below the folder it is joined to.
bool StaysInside(const std::string& relativePath) {
  if (relativePath.empty() || relativePath[0] == '/') return false;
  size_t start = 0;
  while (start <= relativePath.size()) {
    size_t end = relativePath.find('/', start);
    if (end == std::string::npos) end = relativePath.size();
    if (relativePath.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

bool Exists(const std::string& path) {
  std::error_code error;
  return fs::exists(path, error);
}

}  // namespace

std::string ModulePath() {
  char buffer[PATH_MAX + 1];
  ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
  if (n <= 0) return std::string();
  return std::string(buffer, static_cast<size_t>(n));
}

std::string ModuleFolder() {
  std::string path = ModulePath();
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "./";
  return path.substr(0, slash + 1);
}

std::string ProgramFolder() {
  // Read at every call, so a test (or a launcher) that sets it later is followed.
  if (const char* home = std::getenv("TAVIX_HOME"); home && *home) return WithTrailingSlash(home);
  return ModuleFolder();
}

std::string FindShippedFile(const std::string& relativePath) { return FindShippedFile(relativePath, ProgramFolder()); }

std::string FindShippedFile(const std::string& relativePath, const std::string& programFolder) {
  if (!StaysInside(relativePath)) return std::string();
  const std::string own = WithTrailingSlash(programFolder) + relativePath;
  if (Exists(own)) return own;
  const std::string shipped = ModuleFolder() + "resources/" + relativePath;
  if (Exists(shipped)) return shipped;
  return own;
}

bool IsPathInside(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty() || path[0] != '/' || folder[0] != '/') return false;
  const std::string p = NormalFolderText(path);
  const std::string f = NormalFolderText(folder);
  if (f == "/") return p != "/";
  return p.size() > f.size() + 1 && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/';
}

}  // namespace tavix::platform
