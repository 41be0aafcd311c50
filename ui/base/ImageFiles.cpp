/*
 * Turns picture files into QImage bitmaps and resizes bitmaps in memory. LoadImageFile chooses by
 * file name: a .bmp keeps its pixel dimensions, while other files go through ReadImage and then
 * PictureToBitmap, which rescales by resolution and paints onto black. The side limit is checked
 * before decoding when the size is known, after decoding, and again before a new bitmap is made.
 */
#include "ui/base/ImageFiles.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdint>

#include "platform/Log.h"

namespace tavix {

namespace {

// a * b / c rounded half up (all operands positive).
int64_t MulDivRound(int64_t a, int64_t b, int64_t c) { return (2 * a * b + c) / (2 * c); }

bool EndsWithBmp(const std::string& path) {
  static constexpr char kExtension[] = ".bmp";
  if (path.size() < 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    // tolower is undefined for negative values, and bytes of a UTF-8 name can be negative as plain
    // char, hence the cast.
    if (std::tolower(static_cast<unsigned char>(path[path.size() - 4 + i])) != kExtension[i]) return false;
  }
  return true;
}

bool SizeAcceptable(QSize size) {
  return size.width() > 0 && size.height() > 0 && size.width() <= kMaxBitmapSide && size.height() <= kMaxBitmapSide;
}

// Reads one image; a size the reader knows in advance is checked before decoding.
QImage ReadImage(const std::string& path, const char* format) {
  QImageReader reader(QString::fromStdString(path), format);
  reader.setDecideFormatFromContent(format == nullptr);
  // Orientation metadata is not applied, so the announced size and the decoded size describe the
  // same unrotated pixels.
  reader.setAutoTransform(false);
  const QSize announced = reader.size();
  // Some formats cannot announce a size; the invalid QSize passes here and the limit is applied
  // after decoding.
  if (announced.isValid() && !SizeAcceptable(announced)) {
    TAVIX_LOG_WARN("picture too large: " + path);
    return {};
  }
  QImage image = reader.read();
  if (image.isNull() || !SizeAcceptable(image.size())) return {};
  return image;
}

int ScreenDpi() {
  // The cast gives null when there is no application object or only a non-GUI one; the result is
  // then 96.
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app && QGuiApplication::primaryScreen()) {
    int dpi = static_cast<int>(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
    if (dpi > 0) return dpi;
  }
  return 96;
}

// The picture's resolution along one axis, from dots per metre; 96 when unset.
int64_t PictureDpi(int dotsPerMetre) {
  if (dotsPerMetre <= 0) return 96;
  // Multiplies by 0.0254 metres per inch: 3780 dots per metre gives 96.01, so 96. Values of 19 or
  // less round to 0 and are raised to 1, because ToScreenPixels divides by the result.
  int64_t dpi = MulDivRound(dotsPerMetre, 254, 10000);
  return dpi > 0 ? dpi : 1;
}

int64_t ToScreenPixels(int pixels, int64_t pictureDpi, int64_t screenDpi) {
  // Rounds twice, once per step: 100 pixels at 72 dpi give 3528 himetric, which at 96 dpi give 133
  // pixels.
  const int64_t himetric = MulDivRound(pixels, 2540, pictureDpi);
  return MulDivRound(himetric, screenDpi, 2540);
}

}  // namespace

QImage LoadImageFile(const std::string& path) {
  // Only regular files: a pipe or device would block the reader.
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  if (EndsWithBmp(path)) {
    // A palette file gives the same RGB32 bitmap as a 24-bit file of the same pixels.
    QImage bitmap = ReadImage(path, "BMP");
    // A null image has Format_Invalid, so a failed read skips the conversion and is returned as
    // null.
    if (bitmap.format() == QImage::Format_Indexed8 || bitmap.format() == QImage::Format_Mono ||
        bitmap.format() == QImage::Format_MonoLSB)
      bitmap.convertTo(QImage::Format_RGB32);
    return bitmap;
  }
  QImage picture = ReadImage(path, nullptr);
  if (picture.isNull()) return {};
  return PictureToBitmap(picture, ScreenDpi());
}

QImage PictureToBitmap(const QImage& picture, int screenDpi) {
  if (screenDpi <= 0) screenDpi = 96;
  int64_t width = 0, height = 0;
  if (!picture.isNull()) {
    width = ToScreenPixels(picture.width(), PictureDpi(picture.dotsPerMeterX()), screenDpi);
    height = ToScreenPixels(picture.height(), PictureDpi(picture.dotsPerMeterY()), screenDpi);
  }
  QImage bitmap;
  // A null picture leaves both sides at 0 and fails here too. The upper limit also keeps the casts
  // to int in range.
  if (width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide) {
    bitmap = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  }
  if (bitmap.isNull()) {
    TAVIX_LOG_WARN("CreateCompatibleBitmap Fail");
    return {};
  }
  // A new QImage has uninitialised pixels; the fill also gives transparent parts of the picture a
  // black background.
  bitmap.fill(Qt::black);
  QPainter painter(&bitmap);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(0, 0, bitmap.width(), bitmap.height()), picture);
  painter.end();
  return bitmap;
}

int ScaleBitmapTo(const QImage& source, QImage& target, QSize size) {
  if (source.isNull() || !SizeAcceptable(size)) return 0;
  // The result is built apart from target and moved in only on success, so source and target may
  // be the same object.
  QImage scaled = source.size() == size ? source.copy()
                                        : source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (scaled.isNull()) return 0;
  target = std::move(scaled);
  return 1;
}

}  // namespace tavix
