/*
 * Edits pictures of four bytes a pixel, in the order blue, green, red, alpha. The hue rotation and
 * the border change the picture in place, while cropping makes a new one. The functions share no
 * state, and each finds rows through the stride, which may be larger than the visible width.
 */
#include "sdk/playsdk/internal/PictureAdjust.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavix::playsdk {

namespace {
constexpr int kNeutralHue = 64;
// Matrix factors are integers with 12 fraction bits, so 1.0 is 4096.
constexpr int kFixedOne = 1 << 12;

uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }
}  // namespace

void RotateHue(VideoFrame& picture, int hue) {
  if (hue == kNeutralHue || picture.width <= 0 || picture.height <= 0) return;
  // Hue 64 is no turn, 0 is minus half a turn, 96 a quarter turn and 128 half a turn.
  const double angle = (hue - kNeutralHue) * M_PI / kNeutralHue;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // The luma-preserving rotation about the grey axis (Rec. 709 weights), rows R, G, B.
  const double m[3][3] = {
      {0.213 + c * 0.787 - s * 0.213, 0.715 - c * 0.715 - s * 0.715, 0.072 - c * 0.072 + s * 0.928},
      {0.213 - c * 0.213 + s * 0.143, 0.715 + c * 0.285 + s * 0.140, 0.072 - c * 0.072 - s * 0.283},
      {0.213 - c * 0.213 - s * 0.787, 0.715 - c * 0.715 + s * 0.715, 0.072 + c * 0.928 + s * 0.072}};
  int k[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int col = 0; col < 3; ++col) k[r][col] = static_cast<int>(std::lround(m[r][col] * kFixedOne));
  }
  for (int y = 0; y < picture.height; ++y) {
    uint8_t* p = picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.stride);
    for (int x = 0; x < picture.width; ++x, p += 4) {
      // All three channels are read first, because each result depends on the old values of all of
      // them.
      const int b = p[0], g = p[1], r = p[2];
      // Adding half a unit before the shift rounds to nearest. The clamp is needed because a
      // rotated strong colour can fall below 0 or above 255. Alpha stays as it is.
      p[2] = Clamp((k[0][0] * r + k[0][1] * g + k[0][2] * b + kFixedOne / 2) >> 12);
      p[1] = Clamp((k[1][0] * r + k[1][1] * g + k[1][2] * b + kFixedOne / 2) >> 12);
      p[0] = Clamp((k[2][0] * r + k[2][1] * g + k[2][2] * b + kFixedOne / 2) >> 12);
    }
  }
}

void DrawBorder(VideoFrame& picture, uint32_t colour, int thickness) {
  if (picture.width <= 0 || picture.height <= 0 || thickness <= 0) return;
  // The colour has red in its lowest byte: 0x0000FF gives the bytes 0, 0, 255, 255, an opaque red.
  const uint8_t bgra[4] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                           static_cast<uint8_t>(colour), 0xFF};
  // Limited to the picture's size, so a border thicker than the picture fills it.
  const int t = std::min({thickness, picture.width, picture.height});
  for (int y = 0; y < picture.height; ++y) {
    uint8_t* row = picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.stride);
    const bool edgeRow = y < t || y >= picture.height - t;
    for (int x = 0; x < picture.width; ++x) {
      if (edgeRow || x < t || x >= picture.width - t) std::memcpy(row + static_cast<size_t>(x) * 4, bgra, 4);
    }
  }
}

// Right and bottom are exclusive, and the rectangle is cut to the picture: left -10 and right 50
// give columns 0 to 49. Returns null when nothing remains.
std::shared_ptr<VideoFrame> CropPicture(const VideoFrame& picture, const PlaySdkRect& rect) {
  const int left = std::clamp(rect.left, 0, picture.width);
  const int right = std::clamp(rect.right, 0, picture.width);
  const int top = std::clamp(rect.top, 0, picture.height);
  const int bottom = std::clamp(rect.bottom, 0, picture.height);
  if (right <= left || bottom <= top) return nullptr;
  auto out = std::make_shared<VideoFrame>();
  out->width = right - left;
  out->height = bottom - top;
  // The copy has no row padding, so its stride can differ from the source's.
  out->stride = out->width * 4;
  out->timestampMs = picture.timestampMs;
  out->frameNumber = picture.frameNumber;
  out->pixels.resize(static_cast<size_t>(out->stride) * static_cast<size_t>(out->height));
  for (int y = 0; y < out->height; ++y) {
    const uint8_t* from = picture.pixels.data() + static_cast<size_t>(top + y) * static_cast<size_t>(picture.stride) +
                          static_cast<size_t>(left) * 4;
    std::memcpy(out->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(out->stride), from,
                static_cast<size_t>(out->stride));
  }
  return out;
}

}  // namespace tavix::playsdk
