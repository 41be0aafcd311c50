#include "platform/Random.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavix::platform {

namespace {

// Reads `length` bytes of the file; false on any failure or an early end.
bool ReadFile(const char* path, uint8_t* out, size_t length) {
  if (path == nullptr) return false;
  int fd = -1;
  do {
    fd = open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < length) {
    const ssize_t n = read(fd, out + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  return done == length;
}

}  // namespace

bool FillRandomFrom(GetRandomFn source, const char* fallbackPath, void* buffer, size_t length) {
  if (length == 0) return true;
  if (buffer == nullptr) return false;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (source != nullptr && done < length) {
    const ssize_t n = source(out + done, length - done, 0);  // blocks until the pool is ready
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done == length || ReadFile(fallbackPath, out + done, length - done);
}

bool FillRandom(void* buffer, size_t length) { return FillRandomFrom(&getrandom, "/dev/urandom", buffer, length); }

uint32_t RandomU32() {
  // Zero is drawn once in 2^32; a few draws make sure the caller never sees it.
  for (int attempt = 0; attempt < 8; ++attempt) {
    uint32_t value = 0;
    if (!FillRandom(&value, sizeof value)) return 0;
    if (value != 0) return value;
  }
  return 0;
}

}  // namespace tavix::platform
