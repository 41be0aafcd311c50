/*
 * Feeds small, mostly one-coloured images to the image helpers and checks the size, format and
 * chosen pixels of what comes back. The LoadImageFile tests write files into a temporary directory
 * and read them back; the PictureToBitmap and ScaleBitmapTo tests work in memory. The
 * dots-per-metre value given to SolidImage matters as much as the pixel count, because pictures
 * are resized by their physical size. A null image reports failure from the first two functions;
 * ScaleBitmapTo returns 0 and leaves its target as it was.
 */
#include "ui/base/ImageFiles.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using test::MakeTempDir;
using test::WriteFile;

// QImage stores resolution as whole dots per metre: 96 / 0.0254 = 3779.5, rounded to 3780.
constexpr int kDpm96 = 3780;    // 96 dpi
constexpr int kDpm192 = 7559;   // 192 dpi

QImage SolidImage(int width, int height, QColor colour, int dotsPerMetre) {
  // A new QImage has undefined pixels until it is filled.
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  // Changes only the resolution, not the pixels, so equal images can stand for different physical
  // sizes.
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  return image;
}

// Saves the image in the given format under a name of the test's choosing.
std::string Save(const fs::path& path, const QImage& image, const char* format) {
  // Passing the format explicitly lets a file carry a misleading extension or none. EXPECT is used
  // because ASSERT cannot appear in a function that returns a value.
  EXPECT_TRUE(image.save(QString::fromStdString(path.string()), format, 100)) << path;
  return path.string();
}

// Lets each colour channel differ by up to 8, since JPEG is lossy even at quality 100. Alpha is
// not compared.
bool CloseTo(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 && std::abs(qBlue(a) - qBlue(b)) <= 8;
}

TEST(LoadImageFileTest, ChoosesTheLoaderByTheExtensionAtTheEnd) {
  const fs::path dir = MakeTempDir();
  // At 192 dpi the picture path halves the size; a BMP keeps its pixels.
  const QImage picture = SolidImage(20, 12, QColor(200, 40, 40), kDpm192);
  // The size tells which loader ran: 20 pixels at 192 dpi are about 265 himetric, which makes 10
  // pixels at 96 dpi, while the bitmap path stays at 20.
  struct Case {
    std::string name;
    const char* format;
    QSize expected;
  } cases[] = {
      {"plain.bmp", "BMP", QSize(20, 12)},
      {"UPPER.BMP", "BMP", QSize(20, 12)},
      {"x.png.bmp", "BMP", QSize(20, 12)},
      {"x.bmp.png", "PNG", QSize(10, 6)},
      {"x.bmp.jpg", "JPEG", QSize(10, 6)},
      {"photo.JPEG", "JPEG", QSize(10, 6)},
      {"photo.jpg", "JPEG", QSize(10, 6)},
      {"noext", "PNG", QSize(10, 6)},
  };
  for (const Case& c : cases) {
    const std::string path = Save(dir / c.name, picture, c.format);
    const QImage loaded = LoadImageFile(path);
    ASSERT_FALSE(loaded.isNull()) << c.name;
    EXPECT_EQ(loaded.size(), c.expected) << c.name;
    EXPECT_TRUE(CloseTo(loaded.pixel(loaded.width() / 2, loaded.height() / 2), qRgb(200, 40, 40))) << c.name;
  }
}

TEST(LoadImageFileTest, PicturesAreConvertedToRgb32) {
  const fs::path dir = MakeTempDir();
  // At 96 dpi the size stays 8x4, so pixel positions can be compared one to one.
  QImage picture = SolidImage(8, 4, Qt::blue, kDpm96);
  // Yellow on blue also reveals swapped channels: it would come back as cyan on red.
  picture.setPixel(0, 0, qRgb(255, 255, 0));
  const QImage loaded = LoadImageFile(Save(dir / "p.png", picture, "PNG"));
  ASSERT_EQ(loaded.size(), QSize(8, 4));
  EXPECT_EQ(loaded.format(), QImage::Format_RGB32);
  // Upright: the marked corner stays top left.
  EXPECT_EQ(loaded.pixel(0, 0), qRgb(255, 255, 0));
  EXPECT_EQ(loaded.pixel(7, 3), qRgb(0, 0, 255));
}

TEST(LoadImageFileTest, PaletteBitmapsLoadLikeTwentyFourBitOnes) {
  const fs::path dir = MakeTempDir();
  // BMP rows are padded to 4 bytes, and a width of 9 needs that padding at each depth: 27 bytes
  // become 28 at 24 bits, 5 become 8 at 4 bits, 2 become 4 at 1 bit.
  QImage picture = SolidImage(9, 5, Qt::black, kDpm96);
  picture.setPixel(0, 0, qRgb(255, 255, 255));
  picture.setPixel(8, 4, qRgb(255, 255, 255));
  const QImage plain = LoadImageFile(Save(dir / "plain.bmp", picture, "BMP"));
  ASSERT_EQ(plain.format(), QImage::Format_RGB32);
  // Two colours: the same pixels in palette files (Qt writes these at 4 and 1 bits per pixel).
  for (const QImage::Format format : {QImage::Format_Indexed8, QImage::Format_Mono}) {
    const fs::path path = dir / ("palette-" + std::to_string(format) + ".bmp");
    const QImage loaded = LoadImageFile(Save(path, picture.convertToFormat(format), "BMP"));
    EXPECT_EQ(loaded.format(), QImage::Format_RGB32) << format;
    EXPECT_EQ(loaded, plain) << format;
  }
}

TEST(LoadImageFileTest, FailuresGiveNullImages) {
  const fs::path dir = MakeTempDir();
  fs::create_directory(dir / "folder.png");
  fs::create_directory(dir / "folder.bmp");
  // ASSERT, because an unwritten file would also load as null and the check below would pass for
  // the wrong reason.
  ASSERT_TRUE(WriteFile(dir / "text.jpg", "not a picture"));
  ASSERT_TRUE(WriteFile(dir / "text.bmp", "not a picture"));
  // Valid PNG data, yet expected to fail: the extension picks the bitmap loader, and the content
  // does not redirect it.
  Save(dir / "png-named.bmp", SolidImage(4, 4, Qt::red, kDpm96), "PNG");
  // Opening a FIFO for reading waits for a writer, so a loader that tried it would hang here
  // rather than fail.
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);  // would block a reader
  for (const char* name : {"folder.png", "folder.bmp", "text.jpg", "text.bmp", "png-named.bmp", "missing.png",
                           "missing.bmp", "pipe.png"}) {
    EXPECT_TRUE(LoadImageFile((dir / name).string()).isNull()) << name;
  }
  EXPECT_TRUE(LoadImageFile("").isNull());
}

// Each side goes through himetric, 2540 to the inch: 100 pixels at 96 dpi give 2646, and 2646 * 96
// / 2540 = 100.006, so 100.
TEST(PictureToBitmapTest, ConvertsThePhysicalSizeToScreenPixels) {
  struct Case {
    QSize picture;
    int dotsPerMetre;
    int screenDpi;
    QSize expected;
  } cases[] = {
      {{100, 50}, kDpm96, 96, {100, 50}},
      {{100, 50}, 2835, 96, {133, 67}},     // 72 dpi: 3528 and 1764 himetric
      {{100, 50}, kDpm192, 96, {50, 25}},   // 1323 and 661 himetric
      {{100, 50}, kDpm96, 144, {150, 75}},  // 2646 himetric -> 150.01
      {{127, 381}, 100000, 10, {1, 2}},     // 2540 dpi: exact halves 0.5 and 1.5 round up
      {{1, 1}, kDpm96, 96, {1, 1}},
      {{100, 50}, kDpm96, 0, {100, 50}},    // no screen resolution: 96
  };
  for (const Case& c : cases) {
    const QImage bitmap = PictureToBitmap(SolidImage(c.picture.width(), c.picture.height(), Qt::green, c.dotsPerMetre),
                                          c.screenDpi);
    ASSERT_FALSE(bitmap.isNull()) << c.dotsPerMetre << " " << c.screenDpi;
    EXPECT_EQ(bitmap.size(), c.expected) << c.dotsPerMetre << " " << c.screenDpi;
    EXPECT_EQ(bitmap.format(), QImage::Format_RGB32);
    EXPECT_EQ(bitmap.pixel(0, 0), qRgb(0, 255, 0));
  }
}

TEST(PictureToBitmapTest, RefusesEmptyAndAbsurdSizes) {
  EXPECT_TRUE(PictureToBitmap(QImage()).isNull());
  // 1 dpi: 200 pixels are 5 metres, 19200 screen pixels.
  EXPECT_TRUE(PictureToBitmap(SolidImage(200, 10, Qt::red, 39)).isNull());
  // The same excess in height, so that a check on the width alone is not enough.
  EXPECT_TRUE(PictureToBitmap(SolidImage(10, 200, Qt::red, 39)).isNull());
  // Tiny pictures that round to nothing.
  EXPECT_TRUE(PictureToBitmap(SolidImage(1, 1, Qt::red, 100000), 10).isNull());
}

TEST(ScaleBitmapToTest, CopiesOrScalesIntoTheTarget) {
  QImage source = SolidImage(10, 10, Qt::red, kDpm96);
  source.setPixel(0, 0, qRgb(1, 2, 3));
  QImage target = SolidImage(3, 3, Qt::white, kDpm96);

  ASSERT_EQ(ScaleBitmapTo(source, target, QSize(10, 10)), 1);
  EXPECT_EQ(target, source);
  // QImage shares pixel data between copies, so equal content is not proof of a separate buffer.
  // constBits does not detach, which keeps this pointer comparison meaningful.
  EXPECT_NE(target.constBits(), source.constBits());

  ASSERT_EQ(ScaleBitmapTo(source, target, QSize(40, 20)), 1);
  EXPECT_EQ(target.size(), QSize(40, 20));
  // Well away from the marked corner: (30, 15) in 40x20 falls near (7, 7) in the 10x10 source.
  EXPECT_EQ(target.pixel(30, 15), qRgb(255, 0, 0));

  // Keeps the 40x20 result, so that each refused call below can be shown to leave size and pixels
  // alone.
  const QImage before = target;
  EXPECT_EQ(ScaleBitmapTo(QImage(), target, QSize(5, 5)), 0);
  EXPECT_EQ(ScaleBitmapTo(source, target, QSize(0, 5)), 0);
  EXPECT_EQ(ScaleBitmapTo(source, target, QSize(5, -1)), 0);
  EXPECT_EQ(ScaleBitmapTo(source, target, QSize(kMaxBitmapSide + 1, 5)), 0);
  EXPECT_EQ(target, before);
}

}  // namespace
}  // namespace tavix
