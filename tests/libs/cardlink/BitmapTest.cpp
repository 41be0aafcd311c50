// Snapshots: planar 4:2:0 pictures into 24-bit BMP files, the plane scaler and the
// 4:2:2 conversions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "libs/cardlink/internal/Picture.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::cardlink {
namespace {

// Builds small synthetic pictures in memory, converts them with ConvertToBmp and judges the result
// by reading the written file back as raw bytes. Planar lays out a full-size Y plane followed by
// the quarter-size U and V planes; Slurp loads the file, Le decodes its header numbers and Pixel
// uses those to find a sample. Pixel relies on the width and height in the header, so the tests
// assert the return code before they look at pixels. The scaler and packed-layout tests work on
// plain buffers and touch no file.
std::vector<uint8_t> Planar(int w, int h, uint8_t y, uint8_t u, uint8_t v) {
  std::vector<uint8_t> p(static_cast<size_t>(w * h * 3 / 2));
  std::fill(p.begin(), p.begin() + w * h, y);
  std::fill(p.begin() + w * h, p.begin() + w * h * 5 / 4, u);
  std::fill(p.begin() + w * h * 5 / 4, p.end(), v);
  return p;
}

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string, so
// callers assert the conversion result before they index into it.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Adds the bytes lowest first. The inner cast to uint8_t is needed because char may be signed, and
// a byte such as 0x90 would otherwise fill the upper bits with ones. The hex bytes 60 01 00 00
// give 0x160 = 352. The caller keeps at + bytes within s.
uint32_t Le(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + static_cast<size_t>(i)])) << (8 * i);
  return v;
}

// The blue, green, red bytes of pixel (x, y) counted from the top.
std::array<int, 3> Pixel(const std::string& bmp, int x, int y) {
  const int w = static_cast<int>(Le(bmp, 18, 4)), h = static_cast<int>(Le(bmp, 22, 4));
  // Each stored row is padded to a multiple of four bytes: width 350 gives 1050 bytes, and (1050 +
  // 3) & ~3 = 1052.
  const size_t row = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  // Rows are stored bottom up, so y = 0 is the last row in the file; the pixels begin at 54, after
  // the 14-byte and 40-byte headers.
  const size_t at = 54 + row * static_cast<size_t>(h - 1 - y) + static_cast<size_t>(x) * 3;
  return {static_cast<uint8_t>(bmp[at]), static_cast<uint8_t>(bmp[at + 1]), static_cast<uint8_t>(bmp[at + 2])};
}

TEST(BitmapTest, OutputSizesAndFileSizes) {
  // 640 x 480, the single field and the half-width picture become 704 x 576; the others keep their
  // size. fileSize is 54 plus padded row times height, for example 54 + 352 * 3 * 288 = 304182.
  struct Case {
    int w, h, outW, outH;
    uint32_t fileSize;
  } cases[] = {
      {352, 288, 352, 288, 304182},   {640, 480, 704, 576, 1216566}, {704, 288, 704, 576, 1216566},
      {352, 576, 704, 576, 1216566},  {176, 144, 176, 144, 54 + 176 * 144 * 3},
      {350, 288, 350, 288, 54 + 1052 * 288},  // rows padded to four bytes
      {2, 2, 2, 2, 54 + 8 * 2},
  };
  const auto dir = test::MakeTempDir("bmp");
  for (const auto& c : cases) {
    const auto pic = Planar(c.w, c.h, 128, 128, 128);
    const auto path = dir / ("p" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".bmp");
    ASSERT_EQ(ConvertToBmp(pic.data(), static_cast<int64_t>(pic.size()), c.w, c.h, path.string()), 0) << c.w;
    const std::string bmp = Slurp(path);
    // Fatal on a mismatch, because the header checks and Pixel below index into the string and
    // need it complete.
    ASSERT_EQ(bmp.size(), c.fileSize) << c.w << "x" << c.h;
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(Le(bmp, 2, 4), c.fileSize);
    EXPECT_EQ(Le(bmp, 10, 4), 54u);
    EXPECT_EQ(Le(bmp, 14, 4), 40u);
    EXPECT_EQ(Le(bmp, 18, 4), static_cast<uint32_t>(c.outW));
    EXPECT_EQ(Le(bmp, 22, 4), static_cast<uint32_t>(c.outH));
    EXPECT_EQ(Le(bmp, 26, 2), 1u);
    EXPECT_EQ(Le(bmp, 28, 2), 24u);
    EXPECT_EQ(Le(bmp, 30, 4), 0u);
    // Uniform grey (128, 128, 128) is 130 in every channel of every pixel.
    for (int y : {0, c.outH / 2, c.outH - 1}) {
      for (int x : {0, c.outW - 1}) {
        // Video luma runs from 16 to 235 and is stretched to 0 to 255: (128 - 16) * 255 / 219 =
        // 130.4. Chroma 128 is neutral and adds nothing.
        EXPECT_EQ(Pixel(bmp, x, y), (std::array<int, 3>{130, 130, 130})) << c.w;
      }
    }
    // Only the widths 350 and 2 get here: 350 * 3 = 1050 leaves 2 over, so the byte at 54 + 1050
    // is the first padding byte of the bottom row.
    if (c.outW * 3 % 4 != 0) {
      EXPECT_EQ(bmp[54 + static_cast<size_t>(c.outW) * 3], 0) << "padding is zero";
    }
  }
}

TEST(BitmapTest, ColoursAndRowOrder) {
  // Top half black, bottom half white; red chroma on the right half.
  const int w = 64, h = 32;
  auto pic = Planar(w, h, 16, 128, 128);
  // 240 lies above video white, so the stretched value of about 261 has to be clipped to 255.
  for (int y = h / 2; y < h; ++y) std::fill(pic.begin() + y * w, pic.begin() + y * w + w, 240);
  // The V plane starts at w * h * 5 / 4 = 2560 and is 32 x 16; columns 16 to 31 are raised, so the
  // left edge stays neutral for the black and white checks.
  for (int cy = 0; cy < h / 2; ++cy)
    for (int cx = w / 4; cx < w / 2; ++cx) pic[static_cast<size_t>(w * h * 5 / 4 + cy * (w / 2) + cx)] = 240;
  const auto path = test::MakeTempDir("bmp") / "c.bmp";
  ASSERT_EQ(ConvertToBmp(pic.data(), static_cast<int64_t>(pic.size()), w, h, path.string()), 0);
  const std::string bmp = Slurp(path);
  EXPECT_EQ(Pixel(bmp, 0, 0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(Pixel(bmp, 0, h - 1), (std::array<int, 3>{255, 255, 255}));
  const auto red = Pixel(bmp, w - 1, 0);  // Y 16, V 240: red only
  EXPECT_EQ(red[0], 0);
  EXPECT_EQ(red[2], 178);  // 13074 * 112 / 8192
}

TEST(BitmapTest, FieldsAndHalfWidthPicturesDouble) {
  // 704 x 288: every row twice. 352 x 576: every column twice.
  {
    const int w = 704, h = 288;
    auto pic = Planar(w, h, 16, 128, 128);
    // Neighbouring rows differ by one luma step, or by 199 where the ramp restarts, and the values
    // 16 to 215 stay inside the video range, so clipping cannot make two rows equal.
    for (int y = 0; y < h; ++y) std::fill(pic.begin() + y * w, pic.begin() + y * w + w, static_cast<uint8_t>(16 + (y % 200)));
    const auto path = test::MakeTempDir("bmp") / "field.bmp";
    ASSERT_EQ(ConvertToBmp(pic.data(), static_cast<int64_t>(pic.size()), w, h, path.string()), 0);
    const std::string bmp = Slurp(path);
    // Row 286 is the last with a successor: its checks read output rows 572 to 574. Row 287 has
    // none, so its doubling is checked alone after the loop.
    for (int y : {0, 1, 100, 286}) {
      EXPECT_EQ(Pixel(bmp, 10, 2 * y), Pixel(bmp, 10, 2 * y + 1)) << y;
      EXPECT_NE(Pixel(bmp, 10, 2 * y), Pixel(bmp, 10, 2 * y + 2)) << y;
    }
    EXPECT_EQ(Pixel(bmp, 10, 574), Pixel(bmp, 10, 575));
  }
  {
    const int w = 352, h = 576;
    auto pic = Planar(w, h, 16, 128, 128);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pic[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(16 + (x % 200));
    const auto path = test::MakeTempDir("bmp") / "half.bmp";
    ASSERT_EQ(ConvertToBmp(pic.data(), static_cast<int64_t>(pic.size()), w, h, path.string()), 0);
    const std::string bmp = Slurp(path);
    for (int x : {0, 1, 150, 350}) {
      EXPECT_EQ(Pixel(bmp, 2 * x, 7), Pixel(bmp, 2 * x + 1, 7)) << x;
      EXPECT_NE(Pixel(bmp, 2 * x, 7), Pixel(bmp, 2 * x + 2, 7)) << x;
    }
    EXPECT_EQ(Pixel(bmp, 702, 7), Pixel(bmp, 703, 7));
  }
}

TEST(BitmapTest, QuarterPictureWithTallChromaLayoutIsOnlyRead) {
  // 176 x 120 with its chroma where a 176 x 128 picture has it.
  std::vector<uint8_t> pic(176 * 128 * 3 / 2, 0);
  // U begins at 176 * 128 = 22528 and V at 28160; 60 chroma rows of 88 fill 5280 bytes of each
  // plane and the gaps stay 0. V read where a compact 120-row picture has it would be neutral at
  // the pixel checked below, and the red would be missing.
  std::fill(pic.begin(), pic.begin() + 176 * 120, 128);
  std::fill(pic.begin() + 22528, pic.begin() + 22528 + 5280, 128);
  std::fill(pic.begin() + 28160, pic.begin() + 28160 + 5280, 240);
  const auto before = pic;
  const auto path = test::MakeTempDir("bmp") / "q.bmp";
  ASSERT_EQ(ConvertToBmp(pic.data(), static_cast<int64_t>(pic.size()), 176, 120, path.string()), 0);
  EXPECT_EQ(pic, before) << "the caller's picture is not written";
  const std::string bmp = Slurp(path);
  EXPECT_EQ(Le(bmp, 22, 4), 120u);
  EXPECT_EQ(Pixel(bmp, 5, 5)[2], 255) << "V 240 everywhere: red";
}

TEST(BitmapTest, RefusalsWriteNothing) {
  const auto dir = test::MakeTempDir("bmp");
  const auto pic = Planar(352, 288, 128, 128, 128);
  // The oversized and odd shapes still fit the buffer, so the shape alone must cause the refusal:
  // 722 x 140 needs 151620 of the 152064 bytes.
  struct Case {
    const char* what;
    const uint8_t* data;
    int64_t size;
    int w, h;
    int result;
  } cases[] = {
      {"null picture", nullptr, 1000, 352, 288, -16},
      {"size too small", pic.data(), static_cast<int64_t>(pic.size()) - 1, 352, 288, -16},
      {"zero width", pic.data(), static_cast<int64_t>(pic.size()), 0, 288, -16},
      {"odd height", pic.data(), static_cast<int64_t>(pic.size()), 352, 287, -16},
      {"wider than 720", pic.data(), static_cast<int64_t>(pic.size()), 722, 140, -16},
  };
  int k = 0;
  for (const auto& c : cases) {
    // A fresh name per case, so a file left by one case cannot be mistaken for the output of
    // another.
    const auto path = dir / ("r" + std::to_string(k++) + ".bmp");
    EXPECT_EQ(ConvertToBmp(c.data, c.size, c.w, c.h, path.string()), c.result) << c.what;
    EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
  }
  // A path below a plain file cannot be created.
  test::WriteFile(dir / "file", "x");
  EXPECT_EQ(ConvertToBmp(pic.data(), static_cast<int64_t>(pic.size()), 352, 288, (dir / "file" / "a.bmp").string()), -12);
  // Folders on the way are made.
  const auto deep = dir / "snap" / "a" / "b.bmp";
  EXPECT_EQ(ConvertToBmp(pic.data(), static_cast<int64_t>(pic.size()), 352, 288, deep.string()), 0);
  EXPECT_EQ(std::filesystem::file_size(deep), 304182u);
}

TEST(PictureScalerTest, ConstantPlanesStayConstant) {
  struct Case {
    int w, h, W, H;
  } cases[] = {{640, 480, 704, 576}, {352, 288, 176, 144}, {16, 16, 176, 144}, {704, 576, 176, 144}, {3, 5, 7, 2}};
  for (const auto& c : cases) {
    for (uint8_t value : {0, 77, 255}) {
      // dst starts at 1, a value no case uses, so a sample the luma scaler skips shows up. 0 and
      // 255 are the ends where a rounding error would wrap.
      std::vector<uint8_t> src(static_cast<size_t>(c.w * c.h), value), dst(static_cast<size_t>(c.W * c.H), 1);
      ASSERT_TRUE(ScalePlaneLuma(src.data(), c.w, c.h, dst.data(), c.W, c.H));
      EXPECT_EQ(dst, std::vector<uint8_t>(dst.size(), value)) << c.w << "->" << c.W << " luma " << int(value);
      ASSERT_TRUE(ScalePlaneChroma(src.data(), c.w, c.h, dst.data(), c.W, c.H));
      EXPECT_EQ(dst, std::vector<uint8_t>(dst.size(), value)) << c.w << "->" << c.W << " chroma " << int(value);
    }
  }
  uint8_t one = 0;
  EXPECT_FALSE(ScalePlaneLuma(&one, 0, 1, &one, 1, 1));
}

TEST(PictureScalerTest, SameSizeKeepsTheSamples) {
  // Phase 0 of the 6-tap filter is 0, -3, 256, 4, -1, 0: a step between two flat areas
  // rings by a little; flat areas are kept.
  const int w = 32, h = 8;
  std::vector<uint8_t> src(static_cast<size_t>(w * h)), dst(src.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) src[static_cast<size_t>(y * w + x)] = x < 16 ? 50 : 200;
  ASSERT_TRUE(ScalePlaneChroma(src.data(), w, h, dst.data(), w, h));
  EXPECT_EQ(dst, src) << "the 2-tap filter at phase 0 copies";
  ASSERT_TRUE(ScalePlaneLuma(src.data(), w, h, dst.data(), w, h));
  EXPECT_EQ(dst[5], 50);
  EXPECT_EQ(dst[25], 200);
  // The taps cover columns 13 to 18, across the step at 16: (-150 + 12800 + 800 - 200) / 256 =
  // 13250 / 256, cut to 51.
  EXPECT_EQ(dst[15], (50 * 0 + 50 * -3 + 50 * 256 + 200 * 4 + 200 * -1 + 200 * 0) / 256);
}

TEST(PackedPictureTest, ChromaOfTwoRowsIsAveragedNotScrambled) {
  // 8 x 4 packed pictures: U grows down the rows, V across the pixel pairs.
  const int w = 8, h = 4;
  for (Packed422 layout : {Packed422::Yuyv, Packed422::Uyvy}) {
    std::vector<uint8_t> src(static_cast<size_t>(w * 2 * h));
    for (int r = 0; r < h; ++r)
      for (int g = 0; g < w / 2; ++g) {
        uint8_t* px = src.data() + r * w * 2 + g * 4;
        // Pixel x of row r gets luma r * 16 + x, so a swapped or shifted sample can be told from
        // its value.
        const uint8_t y0 = static_cast<uint8_t>(r * 16 + g * 2), y1 = static_cast<uint8_t>(y0 + 1);
        const uint8_t u = static_cast<uint8_t>(100 + 10 * r), v = static_cast<uint8_t>(50 + g);
        if (layout == Packed422::Yuyv) {
          px[0] = y0; px[1] = u; px[2] = y1; px[3] = v;
        } else {
          px[0] = u; px[1] = y0; px[2] = v; px[3] = y1;
        }
      }
    std::vector<uint8_t> y(static_cast<size_t>(w * h)), u(static_cast<size_t>(w * h / 4)), v(u.size());
    PackedToPlanar(layout, src.data(), w * 2, w, h, y.data(), u.data(), v.data());
    for (int r = 0; r < h; ++r)
      for (int x = 0; x < w; ++x) EXPECT_EQ(y[static_cast<size_t>(r * w + x)], r * 16 + x);
    for (int cr = 0; cr < h / 2; ++cr)
      for (int g = 0; g < w / 2; ++g) {
        EXPECT_EQ(u[static_cast<size_t>(cr * (w / 2) + g)], 105 + 20 * cr) << "mean of rows " << 2 * cr << ", " << 2 * cr + 1;
        EXPECT_EQ(v[static_cast<size_t>(cr * (w / 2) + g)], 50 + g) << "column " << g << " stays in place";
      }
    // And back: every packed row carries its chroma row.
    std::vector<uint8_t> back(src.size());
    PlanarToPacked(layout, y.data(), u.data(), v.data(), w, h, back.data(), w * 2);
    // The round trip compares planes, not packed bytes: source rows 0 and 1 had U 100 and 110, but
    // both come back as 105. Averaging two equal rows returns the same value, so the planes match
    // exactly.
    std::vector<uint8_t> y2(y.size()), u2(u.size()), v2(v.size());
    PackedToPlanar(layout, back.data(), w * 2, w, h, y2.data(), u2.data(), v2.data());
    EXPECT_EQ(y2, y);
    EXPECT_EQ(u2, u);
    EXPECT_EQ(v2, v);
  }
}

}  // namespace
}  // namespace tavix::cardlink
