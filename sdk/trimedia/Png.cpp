// PNG files of the display outputs, and the I420 to BGRA conversion.
#include <algorithm>

#include "platform/PngFile.h"
#include "sdk/trimedia/BoardState.h"

namespace tavix::trimedia {
namespace {

// Bright or saturated input overshoots a byte: Y = 255 with neutral chroma gives 278, which a bare
// cast would wrap to 22.
uint8_t Clamp(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

void I420ToBgra(const Picture& picture, std::vector<uint8_t>& out) {
  const int w = picture.width, h = picture.height;
  // Widening the first factor keeps the whole product in size_t, so it can't overflow int.
  out.assign(static_cast<size_t>(w) * h * 4, 0);
  if (w == 0 || h == 0) return;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int Y = picture.Y()[y * w + x] - 16;
      // Each 2x2 block of pixels shares one chroma sample, so pixels (2,2) and (3,3) read the same
      // U and V.
      int U = picture.U()[(y / 2) * (w / 2) + x / 2] - 128;
      int V = picture.V()[(y / 2) * (w / 2) + x / 2] - 128;
      int c = 298 * Y;
      uint8_t* p = &out[(static_cast<size_t>(y) * w + x) * 4];
      // Coefficients are scaled by 256; adding 128 rounds before the shift. Y = 235 with neutral
      // chroma gives 65390 >> 8 = 255.
      p[0] = Clamp((c + 516 * U + 128) >> 8);
      p[1] = Clamp((c - 100 * U - 208 * V + 128) >> 8);
      p[2] = Clamp((c + 409 * V + 128) >> 8);
      p[3] = 255;
    }
  }
}

bool WritePng(const std::string& path, const Picture& picture, std::string* error) {
  std::vector<uint8_t> bgra;
  I420ToBgra(picture, bgra);
  std::vector<uint8_t> rgb;
  rgb.reserve(bgra.size() / 4 * 3);
  // Reverses B, G, R into R, G, B and drops alpha.
  for (size_t i = 0; i + 3 < bgra.size(); i += 4) rgb.insert(rgb.end(), {bgra[i + 2], bgra[i + 1], bgra[i]});
  return platform::WriteRgbPng(path, picture.width, picture.height, rgb, error);
}

}  // namespace tavix::trimedia
