/*
 * Turns pictures into window shapes by collecting the runs of pixels that are not a key colour.
 * CreateRegionFromBitmap goes through the packed buffer of GetBitmapPixels and merges equal rows,
 * while the mask and thumb versions read an RGB32 copy directly, by rows and by columns.
 * Comparisons ignore alpha throughout. CopyBitmapRect stands apart and only cuts out a rectangle.
 */
#include "ui/base/BitmapRegion.h"

#include <QRect>

#include "ui/base/ImageFiles.h"

namespace tavix {

namespace {

bool MulChecked(uint32_t a, uint32_t b, uint32_t& product) { return !__builtin_mul_overflow(a, b, &product); }

// Pixel at (x, y) of the BGR buffer.
const uint8_t* PixelAt(const BitmapPixels& pixels, uint32_t x, uint32_t y) {
  // Rows are paddedWidth pixels apart, not width: in a picture 5 wide, padded to 8, pixel (1, 2)
  // starts at byte (2 * 8 + 1) * 3 = 51.
  return pixels.bytes.data() + (static_cast<size_t>(y) * pixels.paddedWidth + x) * 3u;
}

bool IsKey(const uint8_t* pixel, uint8_t red, uint8_t green, uint8_t blue) {
  return pixel[0] == blue && pixel[1] == green && pixel[2] == red;
}

}  // namespace

std::optional<BitmapPixels> GetBitmapPixels(const QImage& bitmap) {
  if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0) return std::nullopt;
  if (bitmap.width() > kMaxBitmapSide || bitmap.height() > kMaxBitmapSide) return std::nullopt;
  BitmapPixels pixels;
  pixels.width = static_cast<uint32_t>(bitmap.width());
  pixels.height = static_cast<uint32_t>(bitmap.height());
  uint32_t padded = 0;
  if (__builtin_add_overflow(pixels.width, 3u, &padded)) return std::nullopt;
  // Adding 3 and clearing the two low bits rounds up to a multiple of 4: 5 becomes 8, and 8 stays
  // 8.
  pixels.paddedWidth = padded & ~3u;
  uint32_t rowBytes = 0;
  uint32_t total = 0;
  if (!MulChecked(pixels.paddedWidth, 3u, rowBytes) || !MulChecked(rowBytes, pixels.height, total)) {
    return std::nullopt;
  }
  // Zero filling matters for the padding pixels, since the loop below writes just the first width
  // pixels of each row.
  pixels.bytes.assign(total, 0);
  const QImage rgb = bitmap.format() == QImage::Format_RGB32 ? bitmap : bitmap.convertToFormat(QImage::Format_RGB32);
  if (rgb.isNull()) return std::nullopt;
  for (uint32_t y = 0; y < pixels.height; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(static_cast<int>(y)));
    uint8_t* out = pixels.bytes.data() + static_cast<size_t>(y) * rowBytes;
    for (uint32_t x = 0; x < pixels.width; ++x) {
      out[x * 3u] = static_cast<uint8_t>(qBlue(line[x]));
      out[x * 3u + 1u] = static_cast<uint8_t>(qGreen(line[x]));
      out[x * 3u + 2u] = static_cast<uint8_t>(qRed(line[x]));
    }
  }
  return pixels;
}

std::optional<QRegion> CreateRegionFromBitmap(const QImage& bitmap, uint8_t red, uint8_t green, uint8_t blue) {
  const std::optional<BitmapPixels> pixels = GetBitmapPixels(bitmap);
  if (!pixels) return std::nullopt;
  // The full rectangle less the key runs is the union of the runs between them. Rows
  // with the same runs as the row above extend its rectangles (one band), and the bands
  // come top to bottom, left to right, as setRects wants them.
  std::vector<QRect> keep;
  // The runs of the current row, one pixel high, held back until it is known whether they extend
  // the band above.
  std::vector<QRect> row;
  size_t bandStart = 0;  // first rectangle of the band above
  for (uint32_t y = 0; y < pixels->height; ++y) {
    row.clear();
    uint32_t x = 0;
    while (x < pixels->width) {
      const uint32_t start = x;
      while (x < pixels->width && !IsKey(PixelAt(*pixels, x, y), red, green, blue)) ++x;
      if (x > start) row.emplace_back(static_cast<int>(start), static_cast<int>(y), static_cast<int>(x - start), 1);
      while (x < pixels->width && IsKey(PixelAt(*pixels, x, y), red, green, blue)) ++x;
    }
    // The bottom() test ensures the band ends directly above this row; after a row made up
    // entirely of key pixels, an identical row must start a new band or the gap would be covered.
    // With the key in column 1 of a picture 4 wide, rows 0 and 1 both give runs (0, width 1) and
    // (2, width 2), so row 1 just raises both heights to 2.
    bool same = y > 0 && !row.empty() && keep.size() - bandStart == row.size() &&
                keep[bandStart].bottom() + 1 == static_cast<int>(y);
    for (size_t i = 0; same && i < row.size(); ++i) {
      same = keep[bandStart + i].left() == row[i].left() && keep[bandStart + i].width() == row[i].width();
    }
    if (same) {
      for (size_t i = 0; i < row.size(); ++i) keep[bandStart + i].setHeight(keep[bandStart + i].height() + 1);
    } else if (!row.empty()) {
      bandStart = keep.size();
      keep.insert(keep.end(), row.begin(), row.end());
    }
  }
  // A picture consisting of the key colour alone yields an empty region, distinct from the nullopt
  // for unreadable pixels.
  QRegion region;
  if (!keep.empty()) region.setRects(keep.data(), static_cast<int>(keep.size()));
  return region;
}

// Each row run becomes its own rectangle, without merging rows. Scanning by row and then left to
// right already gives the order setRects requires.
QRegion MakeMaskRegion(const QImage& mask, QRgb transparent) {
  if (mask.isNull()) return {};
  const QImage rgb = mask.convertToFormat(QImage::Format_RGB32);
  const QRgb key = transparent & 0xFFFFFFu;
  std::vector<QRect> runs;
  for (int y = 0; y < rgb.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    int x = 0;
    while (x < rgb.width()) {
      while (x < rgb.width() && (line[x] & 0xFFFFFFu) == key) ++x;
      const int start = x;
      while (x < rgb.width() && (line[x] & 0xFFFFFFu) != key) ++x;
      if (x > start) runs.emplace_back(start, y, x - start, 1);
    }
  }
  QRegion region;
  if (!runs.empty()) region.setRects(runs.data(), static_cast<int>(runs.size()));
  return region;
}

QRegion MakeThumbRegion(const QImage& thumb) {
  QRegion region;
  if (thumb.isNull()) return region;
  const QImage rgb = thumb.convertToFormat(QImage::Format_RGB32);
  for (int x = 0; x < rgb.width(); ++x) {
    int y = 0;
    while (y < rgb.height()) {
      while (y < rgb.height() && (rgb.pixel(x, y) & 0xFFFFFFu) == 0xFF00FFu) ++y;
      const int start = y;
      while (y < rgb.height() && (rgb.pixel(x, y) & 0xFFFFFFu) != 0xFF00FFu) ++y;
      // Column runs do not come in the top-to-bottom order setRects needs, so they are united one
      // at a time.
      if (y > start) region += QRect(x, start, 1, y - start);
    }
  }
  return region;
}

int CopyBitmapRect(const QImage& source, QImage* target, const CRect& rect) {
  if (source.isNull() || target == nullptr) return 0;
  // The subtraction is done in 64 bits because extreme int edges could overflow before the size
  // check.
  const int64_t width = static_cast<int64_t>(rect.right) - rect.left;
  const int64_t height = static_cast<int64_t>(rect.bottom) - rect.top;
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) {
    *target = QImage();
    // An empty, inverted or oversized rectangle still counts as done: the target becomes a null
    // picture, so callers must check it as well as the result.
    return 1;
  }
  *target = source.copy(QRect(rect.left, rect.top, static_cast<int>(width), static_cast<int>(height)));
  return 1;
}

}  // namespace tavix
