// The software picture scaler: luma by a 6-tap polyphase filter, chroma by a 2-tap linear
// filter; a horizontal pass into a temporary picture, then a vertical pass.
#include <algorithm>
#include <vector>

#include "libs/qbx/QbxCore.h"

namespace tavix::qbx {
namespace {

// One row per 1/32 step between two source samples, one column per neighbouring sample. Each row
// adds up to 256, so a flat area keeps its value after the division by 256.
const int kTaps[32][6] = {
    {0, -3, 256, 4, -1, 0},     {1, -5, 255, 6, -1, 0},     {1, -9, 254, 12, -2, 0},    {2, -13, 251, 19, -3, 0},
    {2, -17, 247, 27, -4, 1},   {2, -19, 243, 36, -6, 0},   {3, -22, 237, 45, -8, 1},   {3, -24, 231, 54, -9, 1},
    {3, -25, 224, 64, -11, 1},  {3, -25, 216, 74, -13, 1},  {3, -27, 208, 86, -15, 1},  {3, -27, 199, 95, -16, 2},
    {3, -27, 190, 106, -18, 2}, {3, -27, 181, 117, -20, 2}, {3, -26, 170, 128, -21, 2}, {3, -25, 160, 139, -23, 2},
    {3, -24, 149, 149, -24, 3}, {2, -23, 139, 160, -25, 3}, {2, -21, 128, 170, -26, 3}, {2, -20, 117, 180, -26, 3},
    {2, -18, 106, 190, -27, 3}, {2, -16, 95, 199, -27, 3},  {1, -15, 85, 208, -26, 3},  {1, -13, 75, 216, -26, 3},
    {1, -11, 64, 224, -25, 3},  {1, -9, 54, 231, -24, 3},   {1, -8, 45, 237, -22, 3},   {0, -6, 36, 243, -19, 2},
    {1, -4, 27, 247, -17, 2},   {0, -3, 19, 251, -13, 2},   {0, -2, 12, 254, -9, 1},    {0, -1, 6, 255, -5, 1},
};

uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// One line of `n` samples (stride `step` apart) to `m` samples.
template <class Get>
void LumaLine(Get get, int n, int m, uint8_t* out, int outStep) {
  // The step through the source in 1/1024 samples, rounded down; `m` must not be 0. Going from 720
  // to 352 gives 2094.
  int stepFixed = n * 1024 / m;
  for (int j = 0; j < m; ++j) {
    int p = j * stepFixed;
    // The upper bits are the whole sample, the next five the filter row, and the lowest five are
    // dropped. For p = 2094 that is sample 2, row 1.
    int base = p >> 10, phase = (p >> 5) & 31;
    int sum = 0;
    for (int k = 0; k < 6; ++k) {
      int i = std::clamp(base - 2 + k, -3, n + 2);  // three copies of the end samples
      // The window runs from base - 2 to base + 3; past either end the end sample is repeated, so
      // `get` is never called outside 0..n - 1.
      sum += get(std::clamp(i, 0, n - 1)) * kTaps[phase][k];
    }
    // The negative taps can push the sum below 0 or above 255 at sharp edges, hence the clamp.
    out[j * outStep] = Clamp(sum / 256);
  }
}

template <class Get>
void ChromaLine(Get get, int n, int m, uint8_t* out, int outStep) {
  int stepFixed = n * 1024 / m;
  for (int j = 0; j < m; ++j) {
    int p = j * stepFixed;
    int base = p >> 10, phase = (p >> 5) & 31;
    int a = get(std::clamp(base, 0, n - 1)), b = get(std::clamp(base + 1, 0, n - 1));
    // The two weights add up to 256. At phase 16 both are 128, so 100 and 200 give 150.
    out[j * outStep] = static_cast<uint8_t>(std::min(255, (a * (256 - 8 * phase) + b * 8 * phase) / 256));
  }
}

}  // namespace

void ScalePlaneLuma(const uint8_t* src, int sw, int sh, int sstride, uint8_t* dst, int dw, int dh) {
  // Already the target width but still the source height: the rows are scaled first, the columns
  // after.
  std::vector<uint8_t> temp(static_cast<size_t>(dw) * sh);
  for (int y = 0; y < sh; ++y) {
    const uint8_t* line = src + static_cast<size_t>(y) * sstride;
    LumaLine([&](int i) { return int(line[i]); }, sw, dw, temp.data() + static_cast<size_t>(y) * dw, 1);
  }
  // Reads column x of the temporary picture and steps by dw in the output, so the target rows lie
  // without padding.
  for (int x = 0; x < dw; ++x)
    LumaLine([&](int i) { return int(temp[static_cast<size_t>(i) * dw + x]); }, sh, dh, dst + x, dw);
}

void ScalePlaneChroma(const uint8_t* src, int sw, int sh, int sstride, uint8_t* dst, int dw, int dh) {
  std::vector<uint8_t> temp(static_cast<size_t>(dw) * sh);
  for (int y = 0; y < sh; ++y) {
    const uint8_t* line = src + static_cast<size_t>(y) * sstride;
    ChromaLine([&](int i) { return int(line[i]); }, sw, dw, temp.data() + static_cast<size_t>(y) * dw, 1);
  }
  for (int x = 0; x < dw; ++x)
    ChromaLine([&](int i) { return int(temp[static_cast<size_t>(i) * dw + x]); }, sh, dh, dst + x, dw);
}

bool ScalePicture(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int height, int lumaStride,
                  int chromaStride, uint8_t* out, int targetWidth, int targetHeight) {
  // A side below 2 would halve to 0 for the chroma planes, and the line filters would divide by
  // zero.
  if (!y || !u || !v || !out || width < 2 || height < 2 || targetWidth < 2 || targetHeight < 2) return false;
  // The planes follow each other without gaps. For 352 x 288, U starts at 101376, V at 126720, and
  // `out` needs 152064 bytes. Odd sides round down for chroma.
  uint8_t* outU = out + targetWidth * targetHeight;
  uint8_t* outV = outU + (targetWidth / 2) * (targetHeight / 2);
  ScalePlaneLuma(y, width, height, lumaStride, out, targetWidth, targetHeight);
  ScalePlaneChroma(u, width / 2, height / 2, chromaStride, outU, targetWidth / 2, targetHeight / 2);
  ScalePlaneChroma(v, width / 2, height / 2, chromaStride, outV, targetWidth / 2, targetHeight / 2);
  return true;
}

}  // namespace tavix::qbx
