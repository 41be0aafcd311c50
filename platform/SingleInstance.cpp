#include "platform/SingleInstance.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/Folders.h"
#include "platform/Log.h"

namespace tavix::platform {
namespace {

std::string SanitisedName(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                c == '_' || c == '.';
    if (!keep) c = '_';
  }
  return out;
}

}  // namespace

SingleInstanceLock::~SingleInstanceLock() { Release(); }

SingleInstanceLock::Result SingleInstanceLock::Acquire(const std::string& name) {
  Release();
  if (name.empty()) return Result::Failed;
  const std::string path = ProgramFolder() + SanitisedName(name) + ".lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    TAVIX_LOG_WARN("cannot open lock file " + path);
    return Result::Failed;
  }
  // An open-file-description lock belongs to this open file, not to the process, so a
  // second lock taken in the same process is refused as well.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    int error = errno;
    ::close(fd);
    if (error == EAGAIN || error == EACCES) return Result::AlreadyRunning;
    TAVIX_LOG_WARN("cannot lock " + path);
    return Result::Failed;
  }
  // The holder's process id, for whoever looks at the file.
  std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // informational only
  }
  fd_ = fd;
  return Result::Acquired;
}

void SingleInstanceLock::Release() {
  if (fd_ >= 0) {
    ::close(fd_);  // ends the lock
    fd_ = -1;
  }
}

}  // namespace tavix::platform
