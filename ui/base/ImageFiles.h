#pragma once
// Loading pictures for picture controls. Bitmaps are QImage; no widgets are involved.
#include <string>

#include <QImage>
#include <QSize>

namespace tavix {

// The largest bitmap side made here; anything larger is refused as a failure.
constexpr int kMaxBitmapSide = 16384;

// A name ending in ".bmp" (any case) is loaded directly as a BMP file (a palette file as
// RGB32, like a 24-bit one); any other file is read by its content and converted with
// PictureToBitmap at the screen's resolution.
// Null on failure (missing file, folder, unreadable or oversized picture).
QImage LoadImageFile(const std::string& path);

// An RGB32 bitmap of the picture's physical size (from its dots per metre; 96 dpi when
// unset) in pixels at screenDpi, with the picture drawn upright into it:
// himetric = px * 2540 / pictureDpi, then px' = himetric * screenDpi / 2540, both rounded
// half up. Null (and "CreateCompatibleBitmap Fail" logged) when it cannot be made.
QImage PictureToBitmap(const QImage& picture, int screenDpi = 96);

// Replaces target with the source at the given size: a 1:1 copy when the sizes are equal,
// else smoothly scaled. 1, or 0 (target unchanged) when the new image cannot be made.
int ScaleBitmapTo(const QImage& source, QImage& target, QSize size);

}  // namespace tavix
