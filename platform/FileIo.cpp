/*
 * Wraps POSIX write and read in loops that carry on after short transfers and interrupting
 * signals. Reading first checks the file type with stat, so a path naming a FIFO is refused before
 * an open that could block.
 */
#include "platform/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tavix::platform {

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // With 100 bytes asked and 60 written, the next turn writes the remaining 40.
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

FileRead ReadRegularFile(const std::string& path, std::string& out, int& error) {
  out.clear();
  error = 0;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    error = errno;
    return error == ENOENT ? FileRead::Missing : FileRead::Unreadable;
  }
  if (!S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return FileRead::Unreadable;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return FileRead::Unreadable;
  }
  // The size only saves reallocations; the loop reads to end of file, whatever stat reported.
  out.reserve(static_cast<size_t>(info.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Saved before close, which may overwrite errno.
    if (n < 0) error = errno;
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (error != 0) {
    out.clear();
    return FileRead::Unreadable;
  }
  return FileRead::Ok;
}

}  // namespace tavix::platform
