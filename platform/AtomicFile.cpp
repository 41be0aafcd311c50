#include "platform/AtomicFile.h"
#include "platform/FileIo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Log.h"

namespace fs = std::filesystem;

namespace tavix::platform::detail {
namespace {

// Settings files are small; anything larger is not one of ours.
constexpr off_t kMaxFileBytes = 64 * 1024 * 1024;


// Follows symbolic links (a few levels) so the rename replaces the file, not the link.
std::string ResolveLinks(const std::string& path) {
  std::string current = path;
  for (int depth = 0; depth < 16; ++depth) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::error_code ec;
    fs::path target = fs::read_symlink(current, ec);
    if (ec) return current;
    if (target.is_relative()) target = fs::path(current).parent_path() / target;
    current = target.lexically_normal().string();
  }
  return current;
}

}  // namespace

mode_t CurrentUmask() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      try {
        return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
      } catch (...) {
        break;
      }
    }
  }
  return 022;
}

ReadResult ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  // O_NONBLOCK: opening a FIFO put in the file's place must not hang the caller.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) {
    ::close(fd);
    return ReadResult::Failed;
  }
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      bytes.clear();
      return ReadResult::Failed;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadResult::Ok;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, int newFileMode) {
  if (path.empty()) return false;
  const std::string target = ResolveLinks(path);
  fs::path targetPath(target);
  const std::string folder = targetPath.has_parent_path() ? targetPath.parent_path().string() : std::string(".");
  std::string name = targetPath.filename().string();
  if (name.empty()) return false;

  struct stat st {};
  bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    TAVIX_LOG_WARN("not a regular file: " + target);
    return false;
  }
  mode_t mode = exists ? (st.st_mode & 07777)
                       : (newFileMode >= 0 ? static_cast<mode_t>(newFileMode) : (0666 & ~CurrentUmask()));

  std::string temp = folder;
  temp.append("/.").append(name).append(".XXXXXX");
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;  // also when the folder does not exist: none is created
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  ok = ok && ::fchmod(fd, mode) == 0;
  if (ok && exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
    // Best effort: keep the owner when we are allowed to.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
      // not permitted: the file then belongs to us, with the same permission bits
    }
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace tavix::platform::detail
