/*
 * Reads a regular file in chunks through a descriptor that the object owns, at a position it keeps
 * itself. A read leaves that position alone, so until the caller advances it the next read returns
 * the same bytes.
 */
#include "core/records/CLocalReplay.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavix {

CLocalReplay::~CLocalReplay() { Close(); }

int CLocalReplay::Open(const std::string& path) {
  Close();
  // An embedded null would cut the path short at c_str() and open a different file.
  if (path.empty() || path.find('\0') != std::string::npos) return -1;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  fd_ = fd;
  size_ = static_cast<int64_t>(info.st_size);
  path_ = path;
  return 0;
}

int CLocalReplay::ReadChunk(uint8_t* buffer, uint32_t* length) {
  if (!buffer || !length || fd_ < 0 || position_ < 0 || position_ >= size_) return -1;
  ssize_t got;
  do {
    got = ::pread(fd_, buffer, *length, static_cast<off_t>(position_));
  } while (got < 0 && errno == EINTR);
  // Zero means the file has shrunk since its size was taken at opening.
  if (got <= 0) return -1;
  *length = static_cast<uint32_t>(got);
  return 0;
}

void CLocalReplay::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace tavix
