/*
 * Scales picture planes, converts between planar 4:2:0, packed 4:2:2 and BGR, and writes a planar
 * picture as a 24-bit BMP file. Both scalers run the same two passes, across and then down, with a
 * six-tap filter for luma and a linear blend for chroma. ConvertToBmp ties the parts together: it
 * picks a treatment by picture size, enlarges into a buffer of its own where needed, converts that
 * to BGR and writes the rows from the bottom up. No state is kept between calls, and the plane
 * functions rely on the caller for buffers of the right size.
 */
#include "libs/cardlink/internal/Picture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "libs/cardlink/CardLink.h"

namespace tavix::cardlink {

using std::ptrdiff_t;

namespace {

// One row for each 1/32 step between two samples, with the third tap on the sample at or before
// the position. Each row adds up to 256, so a flat area keeps its value after the division by 256;
// a changed tap has to be balanced within its row.
constexpr int kTaps[32][6] = {
    {0, -3, 256, 4, -1, 0},      {1, -5, 255, 6, -1, 0},      {1, -9, 254, 12, -2, 0},
    {2, -13, 251, 19, -3, 0},    {2, -17, 247, 27, -4, 1},    {2, -19, 243, 36, -6, 0},
    {3, -22, 237, 45, -8, 1},    {3, -24, 231, 54, -9, 1},    {3, -25, 224, 64, -11, 1},
    {3, -25, 216, 74, -13, 1},   {3, -27, 208, 86, -15, 1},   {3, -27, 199, 95, -16, 2},
    {3, -27, 190, 106, -18, 2},  {3, -27, 181, 117, -20, 2},  {3, -26, 170, 128, -21, 2},
    {3, -25, 160, 139, -23, 2},  {3, -24, 149, 149, -24, 3},  {2, -23, 139, 160, -25, 3},
    {2, -21, 128, 170, -26, 3},  {2, -20, 117, 180, -26, 3},  {2, -18, 106, 190, -27, 3},
    {2, -16, 95, 199, -27, 3},   {1, -15, 85, 208, -26, 3},   {1, -13, 75, 216, -26, 3},
    {1, -11, 64, 224, -25, 3},   {1, -9, 54, 231, -24, 3},    {1, -8, 45, 237, -22, 3},
    {0, -6, 36, 243, -19, 2},    {1, -4, 27, 247, -17, 2},    {0, -3, 19, 251, -13, 2},
    {0, -2, 12, 254, -9, 1},     {0, -1, 6, 255, -5, 1},
};

uint8_t Clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// One pass over `count` lines of `n` samples each (samples `stride` apart, lines `lineStep`
// apart) into `outN` samples per line.
template <bool kLuma>
void Pass(const uint8_t* src, int n, int count, int stride, int lineStep, uint8_t* dst, int outN, int dstStride,
          int dstLineStep) {
  // Room for the filter to read past both ends of a line. Luma reads ext[base + 1] to ext[base +
  // 6], and as base is at most n - 1 the last read is n + 5, the final element with a pad of 3.
  // Chroma reads two samples, so 1 is enough.
  const int pad = kLuma ? 3 : 1;
  std::vector<uint8_t> ext(static_cast<size_t>(n + 2 * pad));
  // The source distance per output sample in 1/1024ths, rounded down so that the last position
  // stays inside the line. From 640 to 704 it is 930: output sample 1 lies at base 0, phase 29,
  // and sample 2 at base 1, phase 26.
  const int step = n * 1024 / outN;
  for (int line = 0; line < count; ++line) {
    const uint8_t* s = src + static_cast<ptrdiff_t>(line) * lineStep;
    for (int i = 0; i < n; ++i) ext[static_cast<size_t>(i + pad)] = s[static_cast<ptrdiff_t>(i) * stride];
    for (int i = 0; i < pad; ++i) {
      // Repeats the first and last samples outward, so the borders are filtered against their own
      // value rather than against black.
      ext[static_cast<size_t>(i)] = s[0];
      ext[static_cast<size_t>(n + pad + i)] = s[static_cast<ptrdiff_t>(n - 1) * stride];
    }
    uint8_t* d = dst + static_cast<ptrdiff_t>(line) * dstLineStep;
    for (int j = 0; j < outN; ++j) {
      const int p = j * step;
      const int base = p >> 10;
      const int phase = (p >> 5) & 31;
      int v;
      if (kLuma) {
        int sum = 0;
        for (int k = 0; k < 6; ++k) sum += ext[static_cast<size_t>(base + 1 + k)] * kTaps[phase][k];
        // The negative taps can push the result below 0 or above 255 near sharp edges, which is
        // why it is clamped before being stored.
        v = sum / 256;
      } else {
        // The two weights add up to 256: at phase 16 they are 128 each, so samples 100 and 200
        // give 150.
        v = (ext[static_cast<size_t>(base + 1)] * (256 - 8 * phase) + ext[static_cast<size_t>(base + 2)] * 8 * phase) /
            256;
      }
      d[static_cast<ptrdiff_t>(j) * dstStride] = Clamp255(v);
    }
  }
}

template <bool kLuma>
bool Scale(const uint8_t* src, int w, int h, uint8_t* dst, int W, int H) {
  if (!src || !dst || w < 1 || h < 1 || W < 1 || H < 1) return false;
  std::vector<uint8_t> mid(static_cast<size_t>(W) * static_cast<size_t>(h));
  Pass<kLuma>(src, w, h, 1, w, mid.data(), W, 1, W);
  Pass<kLuma>(mid.data(), h, W, W, 1, dst, H, W, 1);
  return true;
}

// BT.601 video range into 8192ths.
int Clip(int x) { return x < 0 ? 0 : (x > 2088959 ? 255 : x >> 13); }

bool WriteAll(std::FILE* f, const void* data, size_t n) { return std::fwrite(data, 1, n, f) == n; }

void PutLe(uint8_t* p, uint32_t v, int bytes) {
  // Writes the low byte first whatever the byte order of the machine, as BMP requires: 54 in four
  // bytes becomes 36 00 00 00 in hex.
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

bool ScalePlaneLuma(const uint8_t* src, int w, int h, uint8_t* dst, int W, int H) {
  return Scale<true>(src, w, h, dst, W, H);
}

bool ScalePlaneChroma(const uint8_t* src, int w, int h, uint8_t* dst, int W, int H) {
  return Scale<false>(src, w, h, dst, W, H);
}

void PackedToPlanar(Packed422 layout, const uint8_t* src, int pitch, int w, int h, uint8_t* y, uint8_t* u,
                    uint8_t* v) {
  // Four bytes carry two pixels, ordered Y U Y V for Yuyv and U Y V Y otherwise. The second luma
  // sample lies two bytes after the first in both layouts.
  const int yOff0 = layout == Packed422::Yuyv ? 0 : 1;
  const int uOff = layout == Packed422::Yuyv ? 1 : 0;
  const int vOff = layout == Packed422::Yuyv ? 3 : 2;
  const int cw = w / 2;
  for (int r = 0; r < h; ++r) {
    const uint8_t* row = src + static_cast<ptrdiff_t>(r) * pitch;
    for (int g = 0; g < cw; ++g) {
      y[static_cast<ptrdiff_t>(r) * w + 2 * g] = row[4 * g + yOff0];
      y[static_cast<ptrdiff_t>(r) * w + 2 * g + 1] = row[4 * g + yOff0 + 2];
    }
  }
  for (int cr = 0; cr < h / 2; ++cr) {
    const uint8_t* a = src + static_cast<ptrdiff_t>(2 * cr) * pitch;
    const uint8_t* b = a + pitch;
    for (int g = 0; g < cw; ++g) {
      // Packed rows each carry chroma, planar has one chroma row for two picture rows, so each
      // pair is averaged with halves rounded up: 100 and 101 give 101.
      u[static_cast<ptrdiff_t>(cr) * cw + g] = static_cast<uint8_t>((a[4 * g + uOff] + b[4 * g + uOff] + 1) / 2);
      v[static_cast<ptrdiff_t>(cr) * cw + g] = static_cast<uint8_t>((a[4 * g + vOff] + b[4 * g + vOff] + 1) / 2);
    }
  }
}

void PlanarToPacked(Packed422 layout, const uint8_t* y, const uint8_t* u, const uint8_t* v, int w, int h,
                    uint8_t* dst, int pitch) {
  const int yOff0 = layout == Packed422::Yuyv ? 0 : 1;
  const int uOff = layout == Packed422::Yuyv ? 1 : 0;
  const int vOff = layout == Packed422::Yuyv ? 3 : 2;
  const int cw = w / 2;
  for (int r = 0; r < h; ++r) {
    uint8_t* row = dst + static_cast<ptrdiff_t>(r) * pitch;
    // Two picture rows share a chroma row. With an odd height the last row takes the one above:
    // for h = 5, row 4 uses chroma row 1 instead of 2. With a height of 1 there is no chroma row,
    // the index is -1 and neutral 128 is written.
    const int cr = std::min(r / 2, h / 2 - 1);
    for (int g = 0; g < cw; ++g) {
      row[4 * g + yOff0] = y[static_cast<ptrdiff_t>(r) * w + 2 * g];
      row[4 * g + yOff0 + 2] = y[static_cast<ptrdiff_t>(r) * w + 2 * g + 1];
      row[4 * g + uOff] = cr >= 0 ? u[static_cast<ptrdiff_t>(cr) * cw + g] : 128;
      row[4 * g + vOff] = cr >= 0 ? v[static_cast<ptrdiff_t>(cr) * cw + g] : 128;
    }
  }
}

void PlanarToBgr(const uint8_t* y, const uint8_t* u, const uint8_t* v, int w, int h, uint8_t* bgr) {
  const int cw = w / 2;
  for (int r = 0; r < h; ++r) {
    const int cr = r / 2;
    for (int c = 0; c < w; ++c) {
      // For an odd width the last pixel has no chroma sample of its own and uses the one before
      // it.
      const int cc = std::min(c / 2, cw - 1);
      // Luma 16 is black, and 9535 / 8192 stretches the video range by about 1.164. With neutral
      // chroma, luma 16 gives 0 and luma 235 gives 2088165, which Clip shifts down to 254.
      const int yy = 9535 * (y[static_cast<ptrdiff_t>(r) * w + c] - 16);
      const int uu = u[static_cast<ptrdiff_t>(cr) * cw + cc] - 128;
      const int vv = v[static_cast<ptrdiff_t>(cr) * cw + cc] - 128;
      uint8_t* px = bgr + (static_cast<ptrdiff_t>(r) * w + c) * 3;
      px[0] = static_cast<uint8_t>(Clip(yy + 16531 * uu));
      px[1] = static_cast<uint8_t>(Clip(yy - 3203 * uu - 6660 * vv));
      px[2] = static_cast<uint8_t>(Clip(yy + 13074 * vv));
    }
  }
}

void CreateFoldersOf(const std::string& path) {
  // Starts at 1 so that a leading slash does not ask for an empty name; "a/b/c.bmp" creates "a"
  // and "a/b". Failures are ignored because the folders often exist already, and a folder that is
  // really missing shows up when the file is opened.
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
  }
}

int ConvertToBmp(const uint8_t* picture, int64_t size, int width, int height, const std::string& path) {
  // Even sizes are required because each chroma plane has half the width and half the height.
  if (!picture || width < 2 || height < 2 || (width & 1) || (height & 1) || width > 4096 || height > 4096)
    return JQ_ERR_ARGUMENT;
  const int64_t c = static_cast<int64_t>(width) * height;
  const int64_t need = c * 3 / 2;
  if (size < need) return JQ_ERR_ARGUMENT;
  // The output picture, planar, in buffers of our own (the caller's picture is only read).
  int ow = width, oh = height;
  std::vector<uint8_t> out;
  const uint8_t* py = picture;
  const uint8_t* pu = picture + c;
  // The second chroma plane follows the first, which takes a quarter of the luma size. For 352 x
  // 288, c is 101376, so the planes start at 101376 and 126720 and the picture needs 152064 bytes.
  const uint8_t* pv = picture + c * 5 / 4;
  // Chosen by buffer size as well: a tight 176 x 120 picture is 31680 bytes, and one below 33440
  // keeps the normal plane positions.
  if (width == 176 && height == 120 && size >= 28160 + 5280) {
    // Chroma planes where a 176 x 128 picture would have them.
    pu = picture + 22528;
    pv = picture + 28160;
  } else if (width == 640 && height == 480) {
    ow = 704;
    oh = 576;
    // 704 x 576 luma is 405504 bytes, and the two chroma planes of 352 x 288 add 101376 each.
    out.resize(608256);
    ScalePlaneLuma(picture, 640, 480, out.data(), 704, 576);
    ScalePlaneChroma(picture + c, 320, 240, out.data() + 405504, 352, 288);
    ScalePlaneChroma(picture + c * 5 / 4, 320, 240, out.data() + 405504 + 101376, 352, 288);
  } else if (width >= 640 && width <= 720 && height >= 240 && height <= 288) {
    oh = height * 2;  // a single field: every row twice
    out.resize(static_cast<size_t>(c * 3));
    // The write pointer runs on from luma into both chroma planes, so the enlarged planes end up
    // back to back, as the pointers set further down expect.
    uint8_t* d = out.data();
    for (int r = 0; r < height; ++r, d += 2 * width) {
      std::memcpy(d, picture + static_cast<ptrdiff_t>(r) * width, static_cast<size_t>(width));
      std::memcpy(d + width, picture + static_cast<ptrdiff_t>(r) * width, static_cast<size_t>(width));
    }
    const int cw = width / 2;
    for (const uint8_t* plane : {pu, pv}) {
      for (int r = 0; r < height / 2; ++r, d += 2 * cw) {
        std::memcpy(d, plane + static_cast<ptrdiff_t>(r) * cw, static_cast<size_t>(cw));
        std::memcpy(d + cw, plane + static_cast<ptrdiff_t>(r) * cw, static_cast<size_t>(cw));
      }
    }
  } else if (width >= 320 && width <= 352 && height >= 480 && height <= 576) {
    ow = width * 2;  // every sample twice: every row doubles in width
    out.resize(static_cast<size_t>(need * 2));
    // One loop over the whole buffer serves all three planes, since doubling each sample doubles
    // each plane's row width and leaves its row count alone.
    for (int64_t i = 0; i < need; ++i) out[static_cast<size_t>(2 * i)] = out[static_cast<size_t>(2 * i + 1)] = picture[i];
  }
  // Checked after enlarging, so it applies to the output size: 352 x 576 passes as 704 x 576,
  // while 800 x 600 is refused.
  if (ow > 720 || oh > 576) return JQ_ERR_ARGUMENT;
  if (!out.empty()) {
    const int64_t oc = static_cast<int64_t>(ow) * oh;
    py = out.data();
    pu = out.data() + oc;
    pv = out.data() + oc * 5 / 4;
  }
  std::vector<uint8_t> bgr(static_cast<size_t>(ow) * static_cast<size_t>(oh) * 3);
  PlanarToBgr(py, pu, pv, ow, oh, bgr.data());

  // BMP rows are padded to a multiple of four bytes: a width of 350 takes 1050 bytes and is stored
  // as 1052.
  const uint32_t rowBytes = (static_cast<uint32_t>(ow) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(oh);
  uint8_t header[54] = {};
  header[0] = 'B';
  header[1] = 'M';
  PutLe(header + 2, 54 + imageBytes, 4);
  PutLe(header + 10, 54, 4);
  PutLe(header + 14, 40, 4);
  PutLe(header + 18, static_cast<uint32_t>(ow), 4);
  // A positive height means that the rows are stored bottom first, which is why the writing loop
  // counts down. Header fields not set here stay 0, including the one for compression.
  PutLe(header + 22, static_cast<uint32_t>(oh), 4);
  PutLe(header + 26, 1, 2);
  PutLe(header + 28, 24, 2);

  CreateFoldersOf(path);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return JQ_ERR_FILE;
  bool ok = WriteAll(f, header, sizeof header);
  std::vector<uint8_t> row(rowBytes, 0);
  for (int r = oh - 1; ok && r >= 0; --r) {
    std::memcpy(row.data(), bgr.data() + static_cast<size_t>(r) * static_cast<size_t>(ow) * 3,
                static_cast<size_t>(ow) * 3);
    ok = WriteAll(f, row.data(), rowBytes);
  }
  // fclose stands first in the condition so that it runs even after a failed write. Its result
  // counts too, because buffered data may fail to reach the disk just then.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    // Removes the incomplete file, so a failed write does not leave a broken picture under the
    // requested name.
    std::remove(path.c_str());
    return JQ_ERR_FILE;
  }
  return JQ_OK;
}

}  // namespace tavix::cardlink
