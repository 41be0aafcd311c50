/*
 * Loads a document into memory in one go and saves it through an atomic replace. On any failed
 * read the text comes back empty.
 */
#include "controls/emap/EmapFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"

namespace tavix::emap {

namespace {
constexpr off_t kMaxDocumentBytes = 64 * 1024 * 1024;
}

bool ReadDocumentFile(const std::string& path, std::string& text) {
  text.clear();
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the regular-file test on
  // the open descriptor then rejects it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxDocumentBytes;
  if (ok) {
    text.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
      if (n < 0) {
        ok = false;
        break;
      }
      // The file shrank after fstat; the text is cut to the bytes actually read.
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    text.resize(done);
  }
  ::close(fd);
  if (!ok) text.clear();
  return ok;
}

bool WriteDocumentFile(const std::string& path, std::string_view text) {
  return platform::ReplaceFileAtomically(path, text) == 0;
}

}  // namespace tavix::emap
