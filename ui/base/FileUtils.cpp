/*
 * Path and file helpers: existence checks, sizes, disk space, version lookup, deletion, folder
 * creation and copying. The copies all end in CopyRegularFile, reached through CopyTree for whole
 * folders and through CopyListedFile for lists of names. Failures come back as return values
 * (negative codes, 0 or an empty text) and several are logged as well; no state is kept between
 * calls. Batch operations go on after a failed entry and report the failure at the end.
 */
#include "ui/base/FileUtils.h"
#include "platform/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/Product.h"

namespace tavix {

namespace fs = std::filesystem;

namespace {

// A backslash counts as well, so paths written in the Windows manner can be cut and joined; to the
// Linux file system calls it is an ordinary character.
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

void ShowErrorBox(const std::string& message) {
  platform::ShowPlatformMessageBox(nullptr, message, CInitLanguage::GetInstance()->GetString(kProductName),
                                   platform::MB_ICONERROR | platform::MB_OK);
}

std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n\v\f";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// A path made of separators alone, such as "/", becomes empty; CopyFolder relies on this to refuse
// the root by its test for empty paths.
std::string StripTrailingSeparators(std::string path) {
  while (!path.empty() && IsSeparator(path.back())) path.pop_back();
  return path;
}

// Has to be called before anything else that may change errno.
std::string ErrnoText() { return std::strerror(errno); }

// True for "/" and every absolute path that resolves lexically to it ("//", "/a/..", "/./").
bool NormalisesToRoot(const std::string& path) {
  // Counts how many folders deep the path stands after each part: "/a/../b" goes 1, 0, 1 and so is
  // not the root.
  int depth = 0;
  size_t pos = 0;
  while (pos < path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    std::string part = path.substr(pos, next - pos);
    if (part == "..") {
      // Going up from the root stays at the root, so "/../a" ends at depth 1, not 0.
      if (depth > 0) --depth;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    pos = next + 1;
  }
  return depth == 0;
}


// Copies the bytes of one regular file. Without failIfExists the copy is written to a
// temporary file beside the target and renamed over it, so a link at the target is
// replaced, never written through. The copy is writable by its owner.
bool CopyRegularFile(const std::string& source, const std::string& target, bool failIfExists, bool followSource,
                     std::string& error) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the type is
  // checked next, on the descriptor. With O_NOFOLLOW a link at the source makes the open fail.
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followSource ? 0 : O_NOFOLLOW));
  if (in < 0) {
    error = "cannot open " + source + ": " + ErrnoText();
    return false;
  }
  struct stat st {};
  // fstat looks at the opened file itself, so what is checked is what will be read, even if the
  // path is replaced meanwhile.
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    error = source + " is not a regular file";
    return false;
  }
  // Takes over the permission bits without set-user-id, set-group-id or sticky, and adds owner
  // write: 0444 becomes 0644.
  const mode_t mode = (st.st_mode & 0777) | S_IWUSR;

  std::string writePath;
  int out = -1;
  if (failIfExists) {
    writePath = target;
    // O_EXCL makes the test for an existing target and its creation one step; a link at the target
    // counts as existing.
    out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  } else {
    // The temporary file goes into the target's own folder because rename cannot cross file
    // systems.
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    writePath = folder + ".tavix-copy-XXXXXX";
    out = ::mkostemp(writePath.data(), O_CLOEXEC);
    // mkostemp creates the file for its owner alone, so the wanted mode is set explicitly; unlike
    // the mode given to open, it is not reduced by the umask.
    if (out >= 0 && ::fchmod(out, mode) != 0) {
      // The message is built first, since close and unlink may change errno.
      error = "cannot set the mode of " + writePath + ": " + ErrnoText();
      ::close(out);
      ::unlink(writePath.c_str());
      ::close(in);
      return false;
    }
  }
  if (out < 0) {
    error = "cannot create " + target + ": " + ErrnoText();
    ::close(in);
    return false;
  }

  bool ok = true;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0) {
      // A read interrupted by a signal has failed at nothing yet and is simply repeated.
      if (errno == EINTR) continue;
      error = "cannot read " + source + ": " + ErrnoText();
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!platform::WriteAll(out, buffer.data(), static_cast<size_t>(n))) {
      error = "cannot write " + writePath + ": " + ErrnoText();
      ok = false;
      break;
    }
  }
  ::close(in);
  // close may be the first call to report a failed write, so its result decides too; an earlier
  // error keeps its message.
  if (::close(out) != 0 && ok) {
    error = "cannot write " + writePath + ": " + ErrnoText();
    ok = false;
  }
  // rename swaps the finished copy in as one step, so a reader of the target sees the old file or
  // the whole new one.
  if (ok && !failIfExists && ::rename(writePath.c_str(), target.c_str()) != 0) {
    error = "cannot replace " + target + ": " + ErrnoText();
    ok = false;
  }
  // This point is reached only after this call has created writePath, so a failed copy removes its
  // own partial file, not one that O_EXCL found in place.
  if (!ok) ::unlink(writePath.c_str());
  return ok;
}

// Passed by reference through the whole recursion of CopyTree. Only the first failure is logged;
// later ones leave the flag set and the copy goes on.
struct CopyState {
  bool failed = false;
  void Fail(const std::string& what) {
    if (!failed) TAVIX_LOG_WARN("CopyFolder: " + what);
    failed = true;
  }
};

// Recreates a symbolic link at the target without following either link.
void CopyLink(const std::string& source, const std::string& target, CopyState& state) {
  std::string linkText(PATH_MAX, '\0');
  ssize_t n = ::readlink(source.c_str(), linkText.data(), linkText.size());
  // readlink cuts a long text without an error and adds no terminator, so a completely filled
  // buffer is treated as a cut one.
  if (n < 0 || static_cast<size_t>(n) >= linkText.size()) {
    state.Fail("cannot read the link " + source);
    return;
  }
  linkText.resize(static_cast<size_t>(n));
  struct stat st {};
  // lstat also finds a link whose target is gone, which would make symlink fail. A folder in the
  // way is left alone and counts as a failure.
  if (::lstat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode) || ::unlink(target.c_str()) != 0) {
      state.Fail("cannot replace " + target);
      return;
    }
  }
  if (::symlink(linkText.c_str(), target.c_str()) != 0) state.Fail("cannot create the link " + target + ": " + ErrnoText());
}

// Expects the target folder to exist. Merges the entries into it: files and links there are
// replaced, folders are entered, and entries of the target that the source lacks stay. A failed
// entry is recorded and the next one follows.
void CopyTree(const std::string& source, const std::string& target, CopyState& state) {
  std::error_code ec;
  fs::directory_iterator it(source, ec);
  if (ec) {
    state.Fail("cannot read the folder " + source + ": " + ec.message());
    return;
  }
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string from = source + "/" + name;
    const std::string to = target + "/" + name;
    struct stat st {};
    // lstat, so that a link is judged as a link and recreated; following links to folders could
    // lead the recursion out of the source or round in circles.
    if (::lstat(from.c_str(), &st) != 0) {
      state.Fail("cannot read " + from + ": " + ErrnoText());
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      struct stat existing {};
      if (::lstat(to.c_str(), &existing) == 0) {
        // Only a real folder is entered: a link there would lead the copy elsewhere.
        if (!S_ISDIR(existing.st_mode)) {
          state.Fail(to + " exists and is not a folder");
          continue;
        }
      } else if (::mkdir(to.c_str(), 0777) != 0) {
        state.Fail("cannot create the folder " + to + ": " + ErrnoText());
        continue;
      }
      CopyTree(from, to, state);
    } else if (S_ISLNK(st.st_mode)) {
      CopyLink(from, to, state);
    } else if (S_ISREG(st.st_mode)) {
      std::string error;
      if (!CopyRegularFile(from, to, false, false, error)) state.Fail(error);
    } else {
      state.Fail(from + " is not a file, folder or link");
    }
  }
  // A failed increment turns the iterator into the end iterator, so the loop finishes as if the
  // listing were complete; ec alone shows the difference.
  if (ec) state.Fail("cannot read the folder " + source + ": " + ec.message());
}

// One entry of the file-list copies: -1 missing source, -2 failed copy, 0 copied.
int CopyListedFile(const std::string& source, const std::string& target, bool failIfExists) {
  struct stat st {};
  // stat follows links, and the copy below does so too: a listed link gives a copy of the file it
  // points to, whereas CopyTree recreates the link.
  if (source.empty() || ::stat(source.c_str(), &st) != 0) return -1;
  std::string error;
  if (!CopyRegularFile(source, target, failIfExists, true, error)) {
    TAVIX_LOG_WARN("copy failed: " + error);
    return -2;
  }
  return 0;
}

// Parses "<major>.<minor>" at pos; the byte after the number must not be a digit.
bool ParseVersion(const std::string& text, size_t pos, int& major, int& minor) {
  // Reads one number and moves the captured pos past it, so the second call goes on after the dot.
  auto number = [&](int& value) {
    size_t digits = 0;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // Five digits hold value to 99999 at most, so it cannot overflow before the check against
      // 65535; a sixth digit fails the parse.
      if (++digits > 5) return false;
      value = value * 10 + (text[pos] - '0');
      ++pos;
    }
    return digits > 0 && value <= 65535;
  };
  if (!number(major)) return false;
  if (pos >= text.size() || text[pos] != '.') return false;
  ++pos;
  return number(minor);
}

}  // namespace

// With a checkFlag other than 1 the answer is 0 without a look at the path and without a message.
// Folders count as existing; a link whose target is gone does not.
int FileExists(int checkFlag, const std::string& path, const std::string& message) {
  if (checkFlag != 1) return 0;
  struct stat st {};
  if (!path.empty() && ::stat(path.c_str(), &st) == 0) return 1;
  if (!message.empty()) ShowErrorBox(message);
  return 0;
}

// An empty folder stands for the module folder.
int FileExistsInFolder(const std::string& fileName, const std::string& folder, const std::string& message) {
  return FileExists(1, JoinPath(folder.empty() ? GetModuleFolder() : folder, fileName), message);
}

int64_t GetFileSizeOfPath(const std::string& path) {
  struct stat st {};
  // The type is checked before the open, so a device or FIFO is not opened, and again on the
  // descriptor in case the path has changed in between. An empty file and a failure both give 0.
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  int64_t size = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) size = static_cast<int64_t>(st.st_size);
  ::close(fd);
  return size;
}

int DeleteFileIfExists(const std::string& path) {
  struct stat st {};
  // lstat lets a link with a missing target be found and removed. unlink does not remove folders,
  // so a folder gives -2.
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return -1;
  return ::unlink(path.c_str()) == 0 ? 0 : -2;
}

int DeletePathSilently(const std::vector<std::string>& paths) {
  // All paths are checked before the first one is deleted, so one refused path leaves everything
  // in place.
  for (const std::string& path : paths) {
    if (path.empty() || path[0] != '/' || NormalisesToRoot(path)) {
      TAVIX_LOG_WARN("refused to delete \"" + path + "\"");
      return -1;
    }
  }
  int result = 0;
  for (const std::string& path : paths) {
    // Without trailing '/' a link to a folder is removed itself, not its target's contents.
    std::string target = path;
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    std::error_code ec;
    fs::remove_all(target, ec);
    // A path that does not exist is no error for remove_all. After a real error the remaining
    // paths are still deleted, and the result stays -2.
    if (ec) {
      TAVIX_LOG_WARN("cannot delete " + target + ": " + ec.message());
      result = -2;
    }
  }
  return result;
}

int DeletePathSilently(const std::string& path) { return DeletePathSilently(std::vector<std::string>{path}); }

int GetDiskSpace(const std::string& path, uint64_t& availableToCaller, uint64_t& total, uint64_t& totalFree) {
  availableToCaller = total = totalFree = 0;
  struct statvfs vfs {};
  if (path.empty() || ::statvfs(path.c_str(), &vfs) != 0) return -1;
  // The block counts are in units of f_frsize, with f_bsize standing in when that is 0: 1000
  // blocks of 4096 bytes give 4096000. f_bavail leaves out blocks reserved for privileged users,
  // f_bfree includes them.
  const uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  availableToCaller = static_cast<uint64_t>(vfs.f_bavail) * unit;
  total = static_cast<uint64_t>(vfs.f_blocks) * unit;
  totalFree = static_cast<uint64_t>(vfs.f_bfree) * unit;
  return 0;
}

// Gives the total free space, which can exceed what an ordinary caller may fill; 0 also stands for
// a failed query.
uint64_t GetDiskFreeBytes(const std::string& path) {
  uint64_t available = 0, total = 0, totalFree = 0;
  if (GetDiskSpace(path, available, total, totalFree) != 0) return 0;
  return totalFree;
}

// Searches the raw bytes for the marker and formats the first valid number behind it, reading at
// most 64 MiB in pieces of 1 MiB. A sliding window carries the end of one piece over to the next,
// so a marker lying across the border is still found.
std::string GetFileVersionString(const std::string& path) {
  static constexpr char kMarker[] = "TAVIX_FILE_VERSION=";
  static constexpr size_t kMarkerLength = sizeof(kMarker) - 1;
  // Bytes a marker needs to be judged: itself, "65535.65535" and one byte after.
  static constexpr size_t kNeeded = kMarkerLength + 12;
  static constexpr uint64_t kScanLimit = uint64_t{64} << 20;
  static constexpr size_t kChunk = size_t{1} << 20;

  if (path.empty()) return {};
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {};
  }

  std::string window;
  std::vector<char> chunk(kChunk);
  uint64_t readTotal = 0;
  bool atEnd = false;
  std::string result;
  while (result.empty()) {
    // readTotal is below kScanLimit here, because reaching the limit sets atEnd and ends the loop;
    // a result of 0 therefore means the end of the file.
    ssize_t n = ::read(fd, chunk.data(), static_cast<size_t>(std::min<uint64_t>(kChunk, kScanLimit - readTotal)));
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    window.append(chunk.data(), static_cast<size_t>(n));
    readTotal += static_cast<uint64_t>(n);
    atEnd = n == 0 || readTotal >= kScanLimit;
    // Markers starting before this limit have all the bytes they need in the window.
    const size_t limit = atEnd ? window.size() : (window.size() > kNeeded ? window.size() - kNeeded : 0);
    // A marker without a valid number behind it is passed over, as the constant above would be in
    // a program file, where its terminating zero byte follows.
    for (size_t pos = window.find(kMarker); pos != std::string::npos && pos < limit;
         pos = window.find(kMarker, pos + 1)) {
      int major = 0, minor = 0;
      if (ParseVersion(window, pos + kMarkerLength, major, minor)) {
        char text[32];
        // The minor number gets at least two digits: 3 and 7 give "3.07", 3 and 12 give "3.12".
        std::snprintf(text, sizeof(text), "%d.%02d", major, minor);
        result = text;
        break;
      }
    }
    if (atEnd) break;
    // Keeps the last kNeeded bytes, 19 + 12 = 31, whose markers were not judged yet: a first
    // window of 1048576 bytes is searched and cut up to 1048545.
    window.erase(0, limit);
  }
  ::close(fd);
  return result;
}

std::string GetModulePath() { return platform::ModulePath(); }
std::string GetModuleFolder() { return platform::ModuleFolder(); }
std::string GetProgramFolder() { return platform::ProgramFolder(); }

std::string GetFolderOfPath(const std::string& path) {
  size_t pos = path.find_last_of("/\\");
  // The separator stays with the folder, so this result and GetFileNameOfPath add up to the path
  // again: "/a/b.txt" gives "/a/" and "b.txt". Without a separator the folder is empty.
  return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

std::string GetFileNameOfPath(const std::string& path) {
  size_t pos = path.find_last_of("/\\");
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string GetPathDrive(const std::string& path) {
  // A Linux path has no drive letter; its "drive" is the mount point of the file system
  // holding it. Take the nearest existing ancestor (the path itself when it exists),
  // resolve it, then walk up while the parent lies on the same device (st_dev): the
  // topmost such folder is the mount point.
  if (path.empty() || path[0] != '/') return {};
  std::string current = path;
  while (current.size() > 1 && IsSeparator(current.back())) current.pop_back();
  struct stat st {};
  // Each round drops the last part until something exists: with "/mnt/usb" mounted,
  // "/mnt/usb/new/file" falls back to "/mnt/usb".
  while (::stat(current.c_str(), &st) != 0) {
    if (current == "/") return {};
    size_t pos = current.find_last_of("/\\");
    current = pos == 0 || pos == std::string::npos ? std::string("/") : current.substr(0, pos);
    while (current.size() > 1 && IsSeparator(current.back())) current.pop_back();
  }
  // Links are resolved before the walk up, since the parent in the text of a link may lie on
  // another file system than its target. realpath allocates the result, hence the free.
  char* resolved = ::realpath(current.c_str(), nullptr);
  if (!resolved) return {};
  std::string folder = resolved;
  std::free(resolved);
  if (::stat(folder.c_str(), &st) != 0) return {};
  const dev_t device = st.st_dev;
  while (folder != "/") {
    size_t pos = folder.rfind('/');
    std::string parent = pos == 0 ? std::string("/") : folder.substr(0, pos);
    struct stat parentStat {};
    if (::stat(parent.c_str(), &parentStat) != 0 || parentStat.st_dev != device) break;
    folder = parent;
  }
  return folder;
}

// An empty folder gives the bare name, without a leading '/' that would turn a relative name into
// one at the root.
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  std::string joined = folder;
  if (!IsSeparator(joined.back())) joined += '/';
  joined += name;
  return joined;
}

std::string JoinTexts(const std::string& first, const std::string& second) { return first + second; }

// Creates the folders leading to the last part, not that part itself: "/a/b/c" makes "/a" and
// "/a/b". A caller that wants the last folder too ends the path with a separator, which leaves an
// empty last part.
int MakeDirectoryPath(const std::string& path) {
  // A longer path would have to be cut, which would create the wrong folders.
  if (path.size() > PATH_MAX - 1) return -1;
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  // Fewer than three parts hold no folder to create: "/a" splits into "" and "a", and gives -1.
  if (parts.size() < 3) return -1;
  // The first part is taken as given and not created: it is empty for an absolute path. Joining
  // with '/' also turns backslashes into real separators.
  std::string current = parts[0];
  for (size_t i = 1; i + 1 < parts.size(); ++i) {
    current += '/';
    current += parts[i];
    struct stat st {};
    if (::stat(current.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return -1;
      continue;
    }
    if (::mkdir(current.c_str(), 0777) != 0) {
      // Another process may have created the folder since the stat; that counts as success if it
      // is a folder.
      if (errno == EEXIST && ::stat(current.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
      return -1;
    }
  }
  return 0;
}

std::string PrepareFolder(const std::string& preferred, const std::string& fallback) {
  std::string folder = StripTrailingSeparators(Trim(preferred));
  std::string other = StripTrailingSeparators(Trim(fallback)) + "/";
  if (folder.empty()) return other;
  folder += '/';
  // The added '/' makes MakeDirectoryPath create the last folder as well. The fallback is returned
  // without being created or checked.
  return MakeDirectoryPath(folder) != -1 ? folder : other;
}

// Appends to names without clearing it, which lets the recursion collect into one list. The
// entries are bare file names, so equal names from different subfolders appear more than once. The
// result is 0 even when a folder cannot be read.
int ListFolderFiles(const std::string& folder, std::vector<std::string>& names) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return 0;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    const fs::file_status linkStatus = it->symlink_status(ec);
    if (ec) continue;
    if (fs::is_directory(linkStatus)) {
      ListFolderFiles(it->path().string(), names);
      continue;
    }
    // Links to folders are neither entered nor listed, so a link back to a parent cannot make the
    // recursion endless; links to files are listed.
    if (fs::is_symlink(linkStatus) && fs::is_directory(it->status(ec))) continue;
    names.push_back(it->path().filename().string());
  }
  return 0;
}

int CopyFolder(const std::string& source, const std::string& target) {
  const std::string from = StripTrailingSeparators(source);
  const std::string to = StripTrailingSeparators(target);
  if (from.empty() || to.empty() || from[0] != '/' || to[0] != '/') return -1;

  // A target inside the source would be copied into itself without end.
  std::error_code ec;
  // weakly_canonical resolves the part of a path that exists and keeps the rest, so a target that
  // is yet to be created can be compared too.
  const std::string realFrom = fs::weakly_canonical(from, ec).string();
  if (ec) return -1;
  const std::string realTo = fs::weakly_canonical(to, ec).string();
  if (ec) return -1;
  // The '/' in the comparison keeps neighbours apart: "/data/ab" is not inside "/data/a", but
  // "/data/a/b" is. A source that resolves to the root is refused because it contains every
  // target.
  if (realTo == realFrom || realFrom == "/" || realTo.compare(0, realFrom.size() + 1, realFrom + "/") == 0) {
    TAVIX_LOG_WARN("CopyFolder: " + to + " lies inside " + from);
    return -1;
  }

  CopyState state;
  struct stat st {};
  if (::stat(from.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    state.Fail(from + " is not a folder");
    return -2;
  }
  // The added '/' has the target folder itself created, not just its parents.
  if (MakeDirectoryPath(to + "/") != 0) {
    state.Fail("cannot create the folder " + to);
    return -2;
  }
  CopyTree(from, to, state);
  return state.failed ? -2 : 0;
}

int CopyFilesToFolder(const std::string& targetFolder, const std::vector<std::string>& sourcePaths, bool failIfExists) {
  int result = 0;
  for (const std::string& source : sourcePaths) {
    int code = CopyListedFile(source, JoinPath(targetFolder, GetFileNameOfPath(source)), failIfExists);
    // The last failure wins: codes -1, 0, -2 give -2, and a later success does not reset the
    // result.
    if (code != 0) result = code;
  }
  return result;
}

int CopyFileList(const std::string& sourceFolder, const std::string& targetFolder,
                 const std::vector<std::string>& names, bool failIfExists) {
  return CopyFileArray(sourceFolder, targetFolder, names.data(), static_cast<int>(names.size()), failIfExists);
}

// A name may carry a subfolder, which is kept on both sides and must already exist in the target,
// as no folder is created here. Null names or a count of 0 or less copy nothing and give 0.
int CopyFileArray(const std::string& sourceFolder, const std::string& targetFolder, const std::string* names,
                  int count, bool failIfExists) {
  if (!names || count <= 0) return 0;
  int result = 0;
  for (int i = 0; i < count; ++i) {
    int code = CopyListedFile(JoinPath(sourceFolder, names[i]), JoinPath(targetFolder, names[i]), failIfExists);
    if (code != 0) result = code;
  }
  return result;
}

}  // namespace tavix
