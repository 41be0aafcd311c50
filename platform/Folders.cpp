#include "platform/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <limits.h>
#include <pwd.h>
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

// The user's home folder: $HOME, else the password database's entry; "" when neither.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384u, '\0');
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir == '/') {
    return found->pw_dir;
  }
  return std::string();
}

// $XDG_DATA_HOME/tavix/, by default ~/.local/share/tavix/. A relative $XDG_DATA_HOME is
// ignored, as the base directory rules say.
std::string UserDataFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') return WithTrailingSlash(data) + "tavix/";
  const std::string home = HomeFolder();
  if (home.empty()) return std::string();
  return WithTrailingSlash(home) + ".local/share/tavix/";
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
  return UserDataFolder();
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
