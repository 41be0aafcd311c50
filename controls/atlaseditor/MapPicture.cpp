/*
 * Turns a picture name or URL into an RGB image. LoadMapPicture checks the type the name gives,
 * downloads a URL into the cache folder, then reads the result like a local file and hands the
 * bytes to Decode; DecodeMapPicture enters at that last step with bytes already in memory. Both
 * clear g_error first. Decode only stores its reason there, and the outer Fail logs it and returns
 * the null image.
 */
#include "controls/atlaseditor/MapPicture.h"

#include <QBuffer>
#include <cerrno>
#include <QImageReader>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "net/CPicFileDownload.h"
#include "controls/atlaseditor/model/EditorTexts.h"
#include "controls/atlaseditor/model/PictureNames.h"
#include "platform/Log.h"

namespace tavix::atlaseditor {

namespace {

thread_local std::string g_error;

QImage Fail(const std::string& why) {
  g_error = why;
  TAVIX_LOG_WARN("e-map editor: map picture not loaded: " + why);
  return {};
}

const char* FormatOf(int type) {
  switch (type) {
    case kPictureBmp: return "BMP";
    case kPictureIcon: return "ICO";
    case kPictureJpeg: return "JPEG";
    case kPictureGif: return "GIF";
    default: return nullptr;
  }
}

// Pictures larger than this many bytes are not read at all.
constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;

}  // namespace

const std::string& LastPictureError() { return g_error; }

namespace {

// The decoded picture, or null with the reason in g_error (nothing logged).
QImage Decode(const QByteArray& bytes, int type) {
  // Hides the outer Fail within this function: the reason is stored but not logged, because the
  // public caller logs it and may add the path.
  auto Fail = [](const std::string& why) {
    g_error = why;
    return QImage();
  };
  const char* format = FormatOf(type);
  if (!format) return Fail("not a bitmap, icon, JPEG or GIF name");
  if (bytes.isEmpty()) return Fail("empty file");
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return Fail("unreadable data");
  // The content decides how it is decoded; the name's type only admits the file.
  QImageReader reader(&buffer);
  // The side limit alone would admit 16384 x 16384 pixels of 4 bytes, which is 1 GiB; this cap
  // stops such an image at about 8192 x 8192. In Qt 6 the limit is static, so it holds for the
  // other readers of the process too.
  reader.setAllocationLimit(kMaxPictureMegabytes);
  if (!IsMapPictureFormat(reader.format().toStdString())) {
    return Fail(std::string("undecodable ") + format + " data: no bitmap, icon, JPEG or GIF content");
  }
  // The size from the header refuses a huge picture before its pixels are decoded. Some data gives
  // no size here, so the decoded image is measured again below.
  const QSize size = reader.size();
  if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)) {
    return Fail("picture larger than " + std::to_string(kMaxPictureSide) + " pixels a side");
  }
  QImage image = reader.read();
  if (image.isNull()) return Fail(std::string("undecodable ") + format + " data: " + reader.errorString().toStdString());
  if (image.width() > kMaxPictureSide || image.height() > kMaxPictureSide) {
    return Fail("picture larger than " + std::to_string(kMaxPictureSide) + " pixels a side");
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QImage DecodeMapPicture(const QByteArray& bytes, int type) {
  g_error.clear();
  QImage image = Decode(bytes, type);
  if (image.isNull()) return Fail(g_error);
  return image;
}

QImage LoadMapPicture(const std::string& nameOrUrl, int waitMs) {
  g_error.clear();
  const int type = GetPictureType(nameOrUrl);
  if (type == kPictureOther) return Fail("not a bitmap, icon, JPEG or GIF name: \"" + nameOrUrl + "\"");
  std::string path = nameOrUrl;
  if (LooksLikeUrl(nameOrUrl)) {
    const std::string maps = GetMapsFolder(true);
    path = PictureCachePath(maps, nameOrUrl);
    if (path.empty()) return Fail("URL refused: \"" + nameOrUrl + "\"");
    const std::string folder = PictureCacheFolder(maps);
    if (MakeDirectories(folder.c_str()) != 1) return Fail("cache folder not made: " + folder);
    net::CPicFileDownload download(waitMs);
    const int result = download.Download(nameOrUrl, path);
    if (result < 0) return Fail("download of \"" + nameOrUrl + "\" failed (" + std::to_string(result) + ")");
  }
  // Opened without blocking (a FIFO under the name would wait for a writer) and read only
  // when it is a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail("cannot open \"" + path + "\"");
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Fail("not a regular file: \"" + path + "\"");
  }
  // Tested before the buffer is allocated, since st_size sets its length; exactly 64 MiB still
  // passes.
  if (st.st_size > kMaxFileBytes) {
    ::close(fd);
    return Fail("file larger than 64 MiB: \"" + path + "\"");
  }
  QByteArray bytes(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
  qsizetype got = 0;
  // A read may return fewer bytes than asked, so the loop continues from got. An interrupted call
  // is repeated; end of file or another error ends the loop, and the decoder judges what arrived.
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += n;
  }
  ::close(fd);
  bytes.truncate(got);  // a file that shrank meanwhile: what was there
  QImage image = Decode(bytes, type);
  if (image.isNull()) return Fail(g_error + " (\"" + path + "\")");
  return image;
}

// A size with a zero or negative side counts as empty. Proportions are not kept: 200 x 100
// stretched to 100 x 100 is squeezed in width only.
bool CopyBitmapScaled(const QImage& source, QImage* target, QSize size) {
  if (!target || source.isNull() || size.isEmpty()) return false;
  *target = size == source.size() ? source.copy()
                                  : source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return !target->isNull();
}

}  // namespace tavix::atlaseditor
