/*
 * Replaces a file's content in one step and reads small files back whole. New bytes go to a hidden
 * temporary file beside the target, which is then renamed over it, so a reader sees either the old
 * or the new content. A process-wide sync flag and an optional hook, which can fail a write at any
 * named step, are shared by all writers. Errors travel as errno numbers until the bool wrapper
 * logs them.
 */
#include "platform/AtomicFile.h"
#include "platform/FileIo.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Log.h"

namespace fs = std::filesystem;

namespace tavix::platform {
namespace {

// Settings files are small; anything larger is not one of ours.
constexpr off_t kMaxFileBytes = 64 * 1024 * 1024;

// Relaxed access is enough, since no other data is published through this flag.
std::atomic<bool> g_sync{true};

std::mutex g_hookMutex;
std::shared_ptr<const AtomicWriteHook> g_hook;  // guarded by g_hookMutex

// Hands out a shared copy, so the hook runs without the mutex held and stays alive if it is
// replaced meanwhile.
std::shared_ptr<const AtomicWriteHook> CurrentHook() {
  std::lock_guard<std::mutex> guard(g_hookMutex);
  return g_hook;
}

// Follows symbolic links (a few levels) so the rename replaces the file, not the link.
std::string ResolveLinks(const std::string& path) {
  std::string current = path;
  for (int depth = 0; depth < 16; ++depth) {
    struct stat st {};
    // A path that does not exist also ends the walk, so a dangling link yields its missing target
    // and the file is created there.
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::error_code ec;
    fs::path target = fs::read_symlink(current, ec);
    if (ec) return current;
    // A relative link counts from the link's own folder: /a/cur pointing to ../b/x.ini becomes
    // /b/x.ini.
    if (target.is_relative()) target = fs::path(current).parent_path() / target;
    current = target.lexically_normal().string();
  }
  return current;
}

// The error of a failed call: errno, or EIO when the call left none.
int LastError() { return errno != 0 ? errno : EIO; }

}  // namespace

const char* AtomicWriteStepName(AtomicWriteStep step) {
  switch (step) {
    case AtomicWriteStep::Create: return "create";
    case AtomicWriteStep::Chmod: return "chmod";
    case AtomicWriteStep::Write: return "write";
    case AtomicWriteStep::Sync: return "sync";
    case AtomicWriteStep::Close: return "close";
    case AtomicWriteStep::Rename: return "rename";
  }
  return "?";
}

// Reads the mask from /proc because umask() can only report it by changing it, which would affect
// files other threads create meanwhile. For "Umask:" followed by a tab and 0022, stoul skips the
// tab and parses octal 022. Without a readable line the result is 022.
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

void SetAtomicWriteSync(bool sync) { g_sync.store(sync, std::memory_order_relaxed); }

bool AtomicWriteSync() { return g_sync.load(std::memory_order_relaxed); }

void SetAtomicWriteHookForTesting(AtomicWriteHook hook) {
  auto shared = hook ? std::make_shared<const AtomicWriteHook>(std::move(hook)) : nullptr;
  std::lock_guard<std::mutex> guard(g_hookMutex);
  g_hook = std::move(shared);
}

int ReplaceFileAtomically(const std::string& path, std::string_view bytes, const AtomicWriteOptions& options) {
  if (path.empty()) return EINVAL;
  const std::string target = ResolveLinks(path);
  const fs::path targetPath(target);
  const std::string folder = targetPath.has_parent_path() ? targetPath.parent_path().string() : std::string(".");
  const std::string name = targetPath.filename().string();
  // A path ending in a slash has no file name part.
  if (name.empty()) return EISDIR;

  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  // A mode from the options wins for a new file or when forced, and is not masked. Otherwise an
  // existing file keeps its bits, and a new one gets 0666 less the umask, so 0644 under 022.
  mode_t mode = 0666 & ~CurrentUmask();
  if (options.newFileMode >= 0 && (options.forceMode || !exists)) {
    mode = static_cast<mode_t>(options.newFileMode) & 07777;
  } else if (exists) {
    mode = st.st_mode & 07777;
  }

  const std::shared_ptr<const AtomicWriteHook> hook = CurrentHook();
  // The temporary must be in the target's folder, because rename cannot cross file systems. For
  // /d/x.ini the template is /d/.x.ini.tmp-XXXXXX.
  std::string temp = folder;
  temp.append("/.").append(name).append(".tmp-XXXXXX");
  auto injected = [&hook](AtomicWriteStep step, int fd, const std::string& tempPath) {
    return hook ? (*hook)(step, fd, tempPath) : 0;
  };

  if (int error = injected(AtomicWriteStep::Create, -1, std::string())) return error;
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return LastError();  // also when the folder does not exist: none is created

  int error = 0;
  // Runs one step unless an earlier one failed; the hook may fail it first.
  auto step = [&](AtomicWriteStep which, auto&& action) {
    // The first error is kept and the remaining steps are skipped.
    if (error != 0) return;
    error = injected(which, fd, temp);
    if (error == 0 && !action()) error = LastError();
  };
  step(AtomicWriteStep::Chmod, [&] {
    // mkostemp creates the file with 0600, so the mode is set explicitly; fchmod ignores the
    // umask.
    if (::fchmod(fd, mode) != 0) return false;
    // A change of owner can clear the set-id bits, hence the second fchmod after it.
    if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
      // Best effort: keep the owner when we are allowed to.
      if (::fchown(fd, st.st_uid, st.st_gid) != 0 || ::fchmod(fd, mode) != 0) {
        // not permitted: the file then belongs to us, with the same permission bits
      }
    }
    return true;
  });
  step(AtomicWriteStep::Write, [&] { return WriteAll(fd, bytes.data(), bytes.size()); });
  // The data must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete content.
  step(AtomicWriteStep::Sync, [&] { return !AtomicWriteSync() || ::fsync(fd) == 0; });
  // Not run through step(), because the descriptor has to be closed even after a failure.
  if (error == 0) error = injected(AtomicWriteStep::Close, fd, temp);
  if (::close(fd) != 0 && error == 0) error = LastError();
  if (error == 0) {
    error = injected(AtomicWriteStep::Rename, -1, temp);
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = LastError();
  }
  // Nothing after the rename can report failure, so on any error here the target has not been
  // replaced and only the temporary is removed.
  if (error != 0) {
    ::unlink(temp.c_str());
    return error;
  }
  if (AtomicWriteSync()) {
    // Makes the rename itself durable; a folder that cannot be synced still holds the file.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
      ::fsync(dirFd);
      ::close(dirFd);
    }
  }
  return 0;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, int newFileMode) {
  AtomicWriteOptions options;
  options.newFileMode = newFileMode;
  const int error = ReplaceFileAtomically(path, bytes, options);
  if (error == 0) return true;
  TAVIX_LOG_WARN("cannot write " + path + ": " + std::strerror(error));
  return false;
}

std::string SetFileAside(const std::string& path) {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string target = path + ".bad-" + stamp;
  struct stat info {};
  // lstat also counts a dangling link as a taken name. The first clash gives the suffix -2.
  for (int n = 2; lstat(target.c_str(), &info) == 0 && n < 1000; ++n) {
    target = path + ".bad-" + stamp + "-" + std::to_string(n);
  }
  // On failure the empty result tells the caller that the file was not moved.
  if (rename(path.c_str(), target.c_str()) != 0) return {};
  return target;
}

namespace detail {

ReadResult ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  // O_NONBLOCK: opening a FIFO put in the file's place must not hang the caller.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // Only ENOENT counts as missing, so a file that exists but cannot be opened is not mistaken for
  // an absent one.
  if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
  struct stat st {};
  // Checks the opened descriptor rather than the path, so the answer concerns the very file being
  // read.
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
      // Drops what was read so far, so a failed read never hands back partial content.
      bytes.clear();
      return ReadResult::Failed;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadResult::Ok;
}

}  // namespace detail
}  // namespace tavix::platform
