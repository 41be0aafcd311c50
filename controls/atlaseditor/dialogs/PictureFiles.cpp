/*
 * Checks, names, previews and copies picture files on the local disk. CStagedFile changes a target
 * in steps: Stage writes a hidden copy beside it, Commit moves any earlier file aside and renames
 * the copy into place, and then Finish drops the earlier file or Rollback restores it. Two flags
 * carry the state: active_ holds from a successful Stage until Finish or Rollback, and committed_
 * from Commit until then.
 */
#include "controls/atlaseditor/dialogs/PictureFiles.h"

#include <QImageReader>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "controls/atlaseditor/model/PictureNames.h"
#include "platform/Log.h"
#include "ui/base/FileUtils.h"

namespace tavix::atlaseditor {
namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  // The size test is strict, so a bare ".JPG" fails while "A.JPG" passes.
  return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // "/a.jpg" gives "/" and "a.jpg" gives ".".
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// A new empty file beside the target, named after it; "" when none can be made.
std::string MakeSibling(const std::string& target, const char* purpose) {
  // The target's own folder is used because rename cannot cross file systems. mkostemp fills in
  // the X's and creates the file, which reserves the name.
  std::string pattern = JoinPath(FolderOf(target), "." + FileNameOf(target) + "." + purpose + "-XXXXXX");
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) return {};
  ::close(fd);
  return std::string(buffer.data());
}

bool WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    // write may take only part of the data, so the loop continues from there; a zero result counts
    // as failure and cannot loop forever.
    const ssize_t wrote = ::write(fd, data, length);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    data += wrote;
    length -= static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtensionOf(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return fileName.substr(dot);
}

std::string UpperAscii(const std::string& text) {
  std::string out = text;
  // toupper is undefined for negative values, which a plain char can hold.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool HasJpegExtension(const std::string& fileName) {
  const std::string upper = UpperAscii(fileName);
  return EndsWith(upper, ".JPG") || EndsWith(upper, ".JPEG");
}

bool HasBmpExtension(const std::string& fileName) { return EndsWith(UpperAscii(fileName), ".BMP"); }

int64_t PictureFileSize(const std::string& path) {
  struct stat st {};
  // stat follows a symbolic link to its file. An empty file gives 0, not -1.
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  if (::access(path.c_str(), R_OK) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  // Device and inode identify a file, so hard links and different paths to it also match.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string NewPictureFileName(int32_t mapId, int32_t pictureId, int number, const std::string& extension) {
  char text[64];
  // 12, 345, 3 and ".jpg" give "12_345_3.JPG". A 32-bit number takes at most 11 characters, so the
  // buffer is large enough.
  std::snprintf(text, sizeof(text), "%d_%d_%d", mapId, pictureId, number);
  return UpperAscii(text + extension);
}

std::string ChangedPictureFileName(int32_t mapId, int32_t pictureId, const std::string& extension) {
  char text[48];
  std::snprintf(text, sizeof(text), "%d_%d", mapId, pictureId);
  return UpperAscii(text + extension);
}

QImage LoadPreviewPicture(const std::string& path, const QSize& size) {
  if (path.empty() || size.isEmpty() || LooksLikeUrl(path)) return {};
  if (GetPictureType(path) == kPictureOther) return {};
  const int64_t bytes = PictureFileSize(path);
  if (bytes <= 0 || bytes > kMaxPictureBytes) return {};
  QImageReader reader(QString::fromStdString(path));
  // The name has passed by now; from here the content, not the extension, picks the decoder, and
  // its format must be accepted too.
  reader.setDecideFormatFromContent(true);
  if (!IsMapPictureFormat(reader.format().toStdString())) return {};
  const QImage image = reader.read();
  if (image.isNull()) return {};
  return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

CStagedFile::~CStagedFile() {
  if (active_) Rollback();
}

bool CStagedFile::Stage(const std::string& source, const std::string& target) {
  if (active_) Rollback();
  target_ = target;
  // O_NONBLOCK keeps open from waiting on a named pipe; fstat then turns away anything but a
  // regular file.
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return false;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxPictureBytes) {
    ::close(in);
    return false;
  }
  staged_ = MakeSibling(target, "staged");
  if (staged_.empty()) {
    ::close(in);
    return false;
  }
  const int out = ::open(staged_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool ok = out >= 0;
  int64_t total = 0;
  char buffer[65536];
  while (ok) {
    const ssize_t got = ::read(in, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    total += got;
    // Counted again because the source can grow after fstat.
    ok = total <= kMaxPictureBytes && WriteAll(out, buffer, static_cast<size_t>(got));
  }
  ::close(in);
  // close can report a late write error, so its result counts.
  if (out >= 0 && ::close(out) != 0) ok = false;
  if (!ok) {
    ::unlink(staged_.c_str());
    staged_.clear();
    return false;
  }
  active_ = true;
  committed_ = false;
  return true;
}

bool CStagedFile::Commit() {
  // A repeated call returns true and touches nothing; without a staged copy the result is false.
  if (!active_ || committed_) return active_;
  backup_.clear();
  struct stat st {};
  // lstat sees a link itself, so even a broken link at the target is moved aside.
  if (::lstat(target_.c_str(), &st) == 0) {
    backup_ = MakeSibling(target_, "earlier");
    if (backup_.empty() || ::rename(target_.c_str(), backup_.c_str()) != 0) {
      if (!backup_.empty()) ::unlink(backup_.c_str());
      backup_.clear();
      return false;
    }
  }
  // After a failure active_ stays true, so the staged copy remains for another Commit or a
  // Rollback.
  if (::rename(staged_.c_str(), target_.c_str()) != 0) {
    if (!backup_.empty()) ::rename(backup_.c_str(), target_.c_str());
    backup_.clear();
    return false;
  }
  committed_ = true;
  return true;
}

void CStagedFile::Rollback() {
  if (!active_) return;
  if (committed_) {
    // An empty backup_ means the target did not exist before, so undoing removes it.
    if (!backup_.empty()) {
      if (::rename(backup_.c_str(), target_.c_str()) != 0) {
        TAVIX_LOG_ERROR("picture library: cannot put back " + target_ + " from " + backup_);
      }
    } else {
      ::unlink(target_.c_str());
    }
  } else {
    ::unlink(staged_.c_str());
  }
  active_ = false;
  committed_ = false;
  backup_.clear();
  staged_.clear();
}

void CStagedFile::Finish() {
  if (!active_) return;
  if (!committed_) {
    Rollback();
    return;
  }
  if (!backup_.empty()) ::unlink(backup_.c_str());
  active_ = false;
  committed_ = false;
  backup_.clear();
  // Path() is empty from here on; Target() still gives the name.
  staged_.clear();
}

}  // namespace tavix::atlaseditor
