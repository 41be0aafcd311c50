#pragma once
// Pixel access, cutting and shapes of skin pictures: key-colour window regions, mask
// regions of buttons and thumb shapes of sliders. Sizes and byte counts are 32-bit with
// checked products; a picture with a side over kMaxBitmapSide is refused.
#include <QImage>
#include <QRegion>
#include <cstdint>
#include <optional>
#include <vector>

#include "ui/base/ParseText.h"

namespace tavix {

// 24-bit pixels (blue, green, red), top-down, each row padded to a multiple of 4 pixels.
struct BitmapPixels {
  std::vector<uint8_t> bytes;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t paddedWidth = 0;  // width raised to the next multiple of 4
};

// The pixels of the bitmap; nullopt for a null bitmap, a side over kMaxBitmapSide or a
// byte count that does not fit 32 bits.
std::optional<BitmapPixels> GetBitmapPixels(const QImage& bitmap);

// The bitmap's full rectangle without every horizontal run of the key colour; nullopt
// when the pixels cannot be read.
std::optional<QRegion> CreateRegionFromBitmap(const QImage& bitmap, uint8_t red, uint8_t green, uint8_t blue);

// The union of the row runs of pixels that differ from the transparent colour (0xRRGGBB,
// alpha ignored); empty for a null bitmap.
QRegion MakeMaskRegion(const QImage& mask, QRgb transparent);

// The union of the column runs of pixels that are not magenta (0xFF00FF).
QRegion MakeThumbRegion(const QImage& thumb);

// The rectangle (left, top, right, bottom) of the source as a new picture of the
// rectangle's size; parts outside the source are black. 1, or 0 with nothing done for a
// null source or a null target.
int CopyBitmapRect(const QImage& source, QImage* target, const CRect& rect);

}  // namespace tavix
