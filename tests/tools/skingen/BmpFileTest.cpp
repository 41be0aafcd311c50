// The skin's BMP encoder against the program's picture reader: every picture comes back
// pixel for pixel at 96 dpi, never larger than a plain 24-bit file, and flat pictures
// shrink to a small part of it.
#include "tools/skingen/BmpFile.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/TestEnvironment.h"
#include "ui/base/ImageFiles.h"

namespace tavix::skingen {
namespace {

namespace fs = std::filesystem;

QImage Make(int width, int height, const std::function<QRgb(int, int)>& colour) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, colour(x, y));
  }
  return image;
}

QRgb Grey(int v) { return qRgb(v & 0xFF, v & 0xFF, v & 0xFF); }

size_t Plain24Size(const QImage& image) {
  return 54 + ((static_cast<size_t>(image.width()) * 3 + 3) & ~size_t{3}) * static_cast<size_t>(image.height());
}

// Flat rows with stretches of 1 to 7 and of 300 different pixels, the last pixel alone.
QRgb Specks(int x, int y) {
  static const int kStarts[] = {100, 200, 300, 400, 500, 600, 700};
  for (int n = 1; n <= 7; ++n) {
    if (x >= kStarts[n - 1] && x < kStarts[n - 1] + n) return Grey(x - kStarts[n - 1] + 1);
  }
  if (x >= 1100 && x < 1400) return Grey((x + y) % 200 + 20);
  return x == 1499 ? qRgb(255, 0, 255) : qRgb(30, 33, 37);
}

TEST(BmpFileTest, EveryPictureReadsBackExactly) {
  // bits and compression of the form written: each form and both palette limits are met.
  struct Case {
    const char* name;
    QImage image;
    int bits;
    int compression;
  } cases[] = {
      {"one pixel", Make(1, 1, [](int, int) { return qRgb(255, 0, 255); }), 24, 0},
      {"flat rows", Make(1024, 3, [](int, int y) { return qRgb(30, 33, 37 + y); }), 8, 1},
      {"specks", Make(1500, 4, Specks), 8, 1},
      {"blocks of 256 colours", Make(64, 64, [](int x, int y) { return qRgb(x / 4 * 16, y / 4 * 16, 7); }), 8, 1},
      // Neighbours never equal.
      {"alternating", Make(7, 2, [](int x, int y) { return Grey((x + y) % 2 * 200); }), 8, 0},
      {"noise of 256 colours", Make(128, 64, [](int x, int y) { return Grey(x * 31 + y * 17); }), 8, 0},
      {"noise, odd width", Make(33, 17, [](int x, int y) { return Grey((x * 7919 + y * 104729) % 199); }), 8, 0},
      {"one column", Make(1, 300, [](int, int y) { return Grey(y / 7); }), 24, 0},
      {"one too many", Make(257, 1, [](int x, int) { return qRgb(x % 256, x / 256, 0); }), 24, 0},
      {"many colours", Make(64, 64, [](int x, int y) { return qRgb(x * 4, y * 4, (x ^ y) * 4); }), 24, 0},
  };
  const fs::path dir = test::MakeTempDir("bmp");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = EncodeBmp(c.image);
    EXPECT_LE(bytes.size(), Plain24Size(c.image));
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), c.bits);
    EXPECT_EQ(static_cast<unsigned char>(bytes[30]), c.compression);
    const fs::path path = dir / "picture.bmp";
    ASSERT_TRUE(test::WriteFile(path, bytes));
    const QImage back = LoadImageFile(path.string());
    ASSERT_EQ(back.size(), c.image.size());
    EXPECT_EQ(back.format(), QImage::Format_RGB32);
    EXPECT_EQ(back.dotsPerMeterX(), 3780);
    EXPECT_EQ(back.dotsPerMeterY(), 3780);
    for (int y = 0; y < back.height(); ++y) {
      for (int x = 0; x < back.width(); ++x) ASSERT_EQ(back.pixel(x, y), c.image.pixel(x, y)) << x << "," << y;
    }
  }
  EXPECT_TRUE(EncodeBmp(QImage()).empty());
}

TEST(BmpFileTest, AFlatWindowTakesAHundredthOfItsPlainSize) {
  // A bordered body with a few control faces, as the skin's windows are drawn.
  const QImage window = Make(1024, 753, [](int x, int y) {
    if (x == 0 || y == 0 || x == 1023 || y == 752) return qRgb(64, 70, 78);
    if (y > 100 && y < 124 && x % 100 > 10 && x % 100 < 90) return qRgb(47, 52, 58);
    return qRgb(30, 33, 37);
  });
  EXPECT_LT(EncodeBmp(window).size(), Plain24Size(window) / 100);
}

}  // namespace
}  // namespace tavix::skingen
