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

bool IsPathInside(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty() || path[0] != '/' || folder[0] != '/') return false;
  const std::string p = NormalFolderText(path);
  const std::string f = NormalFolderText(folder);
  if (f == "/") return p != "/";
  return p.size() > f.size() + 1 && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/';
}

}  // namespace tavix::platform
