// Pixel reading, key-colour regions, cutting, nine-part transfers and slider arithmetic of
// the skin.
#include <QImage>
#include <QRegion>
#include <gtest/gtest.h>

#include <vector>

#include "ui/base/BitmapRegion.h"
#include "ui/base/ImageFiles.h"
#include "ui/base/NinePart.h"
#include "ui/base/SliderGeometry.h"

namespace tavix {
namespace {

// QRgb is laid out as 0xAARRGGBB, so this is opaque magenta, the same colour the tests pass as the
// separate channels 255, 0, 255.
constexpr QRgb kKey = 0xFFFF00FFu;

// Same area, whatever the rectangles.
bool SameArea(const QRegion& a, const QRegion& b) { return (a ^ b).isEmpty(); }

QImage Filled(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Widths round up to a multiple of four pixels, so 5 becomes 8 and a row takes 8 * 3 = 24 bytes.
TEST(BitmapPixelsTest, RowsArePaddedToFourPixelsOfBlueGreenRed) {
  struct Case {
    int width;
    uint32_t padded;
  };
  for (const Case& c : {Case{1, 4}, Case{3, 4}, Case{4, 4}, Case{5, 8}, Case{kMaxBitmapSide, 16384}}) {
    // A second row is needed to show the stride: its first byte lies at paddedWidth * 3, not at
    // width * 3.
    QImage image = Filled(c.width, 2, 0xFF102030u);
    image.setPixel(c.width - 1, 1, qRgb(1, 2, 3));
    const auto pixels = GetBitmapPixels(image);
    ASSERT_TRUE(pixels) << c.width;
    EXPECT_EQ(pixels->width, static_cast<uint32_t>(c.width));
    EXPECT_EQ(pixels->height, 2u);
    EXPECT_EQ(pixels->paddedWidth, c.padded);
    ASSERT_EQ(pixels->bytes.size(), size_t{c.padded} * 2 * 3);
    EXPECT_EQ(pixels->bytes[0], 0x30);  // blue first
    EXPECT_EQ(pixels->bytes[2], 0x10);
    // For width 5 this is (8 + 4) * 3 = 36, the blue byte of the last real pixel in row 1. Red
    // follows two bytes later.
    const size_t last = (size_t{c.padded} + static_cast<size_t>(c.width - 1)) * 3;
    EXPECT_EQ(pixels->bytes[last], 3);
    EXPECT_EQ(pixels->bytes[last + 2], 1);
  }
}

TEST(BitmapPixelsTest, PicturesBeyondTheSideLimitAreRefusedNotRead) {
  // Widths that wrap in 16 bits (65,536 pads to 0) or exceed the limit.
  for (int width : {kMaxBitmapSide + 1, 65533, 65536, 65540}) {
    const QImage wide = Filled(width, 1, kKey);
    // Proves that the picture was really allocated, so the refusal below comes from its width and
    // not from a null image.
    ASSERT_FALSE(wide.isNull());
    EXPECT_FALSE(GetBitmapPixels(wide)) << width;
    EXPECT_FALSE(CreateRegionFromBitmap(wide, 255, 0, 255)) << width;
  }
  const QImage tall = Filled(1, kMaxBitmapSide + 1, kKey);
  EXPECT_FALSE(GetBitmapPixels(tall));
  EXPECT_FALSE(GetBitmapPixels(QImage()));
}

TEST(KeyRegionTest, KeyRunsAreCutOutAcrossTheWholeWidth) {
  // Key runs at the far end of a picture as wide as allowed.
  const int w = kMaxBitmapSide;
  QImage image = Filled(w, 3, 0xFF202020u);
  for (int x = w - 4; x < w; ++x) image.setPixel(x, 0, kKey);
  for (int x = 0; x < 3; ++x) image.setPixel(x, 1, kKey);
  image.setPixel(100, 2, kKey);
  const auto region = CreateRegionFromBitmap(image, 255, 0, 255);
  ASSERT_TRUE(region);
  // The expected area is the full rectangle minus the three key runs. How the region is split into
  // rectangles does not matter to SameArea.
  QRegion expected(0, 0, w, 3);
  expected -= QRegion(w - 4, 0, 4, 1);
  expected -= QRegion(0, 1, 3, 1);
  expected -= QRegion(100, 2, 1, 1);
  EXPECT_TRUE(SameArea(*region, expected));
  EXPECT_TRUE(region->contains(QPoint(w - 5, 0)));
  EXPECT_FALSE(region->contains(QPoint(w - 1, 0)));
}

TEST(KeyRegionTest, AbsentKeyGivesTheFullRectangleAndAFullKeyNothing) {
  const auto none = CreateRegionFromBitmap(Filled(7, 5, 0xFF000000u), 255, 0, 255);
  ASSERT_TRUE(none);
  EXPECT_TRUE(SameArea(*none, QRegion(0, 0, 7, 5)));
  // Rows without key pixels must be merged: five separate one-row rectangles would cover the same
  // area but fail here.
  EXPECT_EQ(none->rectCount(), 1);
  const auto all = CreateRegionFromBitmap(Filled(7, 5, kKey), 255, 0, 255);
  // A picture made wholly of the key colour still returns a region, an empty one. That differs
  // from a refused picture, which returns none.
  ASSERT_TRUE(all);
  EXPECT_TRUE(all->isEmpty());
}

// MakeMaskRegion keeps the pixels that differ from the given colour, so black and dark grey stay
// and white goes. MakeThumbRegion takes no colour and drops the magenta pixels.
TEST(MaskRegionTest, ButtonMasksKeepNonWhiteRowsAndThumbsNonMagentaColumns) {
  QImage mask = Filled(4, 2, 0xFFFFFFFFu);
  mask.setPixel(1, 0, qRgb(0, 0, 0));
  mask.setPixel(2, 0, qRgb(0, 0, 0));
  mask.setPixel(3, 1, qRgb(9, 9, 9));
  EXPECT_TRUE(SameArea(MakeMaskRegion(mask, 0xFFFFFF), QRegion(1, 0, 2, 1) + QRegion(3, 1, 1, 1)));
  EXPECT_TRUE(MakeMaskRegion(QImage(), 0xFFFFFF).isEmpty());

  QImage thumb = Filled(3, 3, 0xFF808080u);
  thumb.setPixel(0, 0, kKey);
  thumb.setPixel(2, 1, kKey);
  QRegion expected(0, 0, 3, 3);
  expected -= QRegion(0, 0, 1, 1);
  expected -= QRegion(2, 1, 1, 1);
  EXPECT_TRUE(SameArea(MakeThumbRegion(thumb), expected));
}

TEST(CopyBitmapRectTest, CutsExactPixelsAndFillsOutsideWithBlack) {
  // Red holds x * 10 and green y * 10, so a copied pixel tells which source position it came from.
  QImage source(4, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) source.setPixel(x, y, qRgb(x * 10, y * 10, 7));
  QImage cut;
  // The rectangle is left, top, right, bottom with the last two exclusive: {1, 2, 3, 4} gives 2 x
  // 2 pixels starting at (1, 2).
  EXPECT_EQ(CopyBitmapRect(source, &cut, {1, 2, 3, 4}), 1);
  ASSERT_EQ(cut.size(), QSize(2, 2));
  EXPECT_EQ(cut.pixel(0, 0), qRgb(10, 20, 7));
  EXPECT_EQ(cut.pixel(1, 1), qRgb(20, 30, 7));
  // Only source pixel (3, 3) lies inside this rectangle. The result keeps the full 2 x 2 size, and
  // the part beyond the source is black.
  EXPECT_EQ(CopyBitmapRect(source, &cut, {3, 3, 5, 5}), 1);
  ASSERT_EQ(cut.size(), QSize(2, 2));
  EXPECT_EQ(cut.pixel(0, 0), qRgb(30, 30, 7));
  EXPECT_EQ(qRed(cut.pixel(1, 1)) + qGreen(cut.pixel(1, 1)) + qBlue(cut.pixel(1, 1)), 0);
  EXPECT_EQ(CopyBitmapRect(QImage(), &cut, {0, 0, 1, 1}), 0);
  EXPECT_EQ(CopyBitmapRect(source, nullptr, {0, 0, 1, 1}), 0);
  // An empty rectangle counts as success and leaves a null image, unlike a null source or target,
  // which returns 0.
  EXPECT_EQ(CopyBitmapRect(source, &cut, {0, 0, 0, 0}), 1);
  EXPECT_TRUE(cut.isNull());
}

// A blit lists the target x, y, width and height, then the same four for the source, then whether
// it is stretched. At width 150 the left 30 pixels stay in place, the right 70 move to 150 - 70 =
// 80, and the gap of 50 is filled from the one-pixel column at x = 30. A client no larger than the
// background needs a single unstretched copy from the top left. The order of the pieces is part of
// the comparison.
TEST(NinePartTest, PiecesFollowTheClientSizeAgainstTheBackground) {
  // Background 100 x 60 split at (30, 20).
  struct Case {
    int cx, cy;
    std::vector<SkinBlit> blits;
  };
  const std::vector<Case> cases = {
      {100, 60, {{0, 0, 100, 60, 0, 0, 100, 60, false}}},
      {80, 40, {{0, 0, 80, 40, 0, 0, 80, 40, false}}},
      {150, 60,
       {{0, 0, 30, 60, 0, 0, 30, 60, false},
        {80, 0, 70, 60, 30, 0, 70, 60, false},
        {30, 0, 50, 60, 30, 0, 1, 60, true}}},
      {100, 90,
       {{0, 0, 100, 20, 0, 0, 100, 20, false},
        {0, 50, 100, 40, 0, 20, 100, 40, false},
        {0, 20, 100, 30, 0, 20, 100, 1, true}}},
      {150, 90,
       {{0, 0, 30, 20, 0, 0, 30, 20, false},
        {80, 0, 70, 20, 30, 0, 70, 20, false},
        {0, 50, 30, 40, 0, 20, 30, 40, false},
        {80, 50, 70, 40, 30, 20, 70, 40, false},
        {30, 0, 50, 20, 30, 0, 1, 20, true},
        {30, 50, 50, 40, 30, 20, 1, 40, true},
        {0, 20, 30, 30, 0, 20, 30, 1, true},
        {80, 20, 70, 30, 30, 20, 70, 1, true},
        {30, 20, 50, 30, 30, 20, 1, 1, true}}},
  };
  for (const Case& c : cases) EXPECT_EQ(NinePartBlits(c.cx, c.cy, 100, 60, 30, 20), c.blits) << c.cx << "x" << c.cy;
}

TEST(SliderGeometryTest, ThumbPositionsAndValues) {
  SliderTrack h;
  h.minimum = 0;
  h.maximum = 100;
  h.clientW = 210;
  h.clientH = 16;
  h.thumbW = 10;
  h.thumbH = 10;
  // The thumb can travel 210 - 10 = 200 pixels, so 50 of 100 lands at 100. Across the track it is
  // centred: (16 - 10) / 2 = 3.
  EXPECT_EQ(ThumbPosition(h, 50), (CPoint{100, 3}));
  EXPECT_EQ(ValueForThumb(h, {100, 0}), 50);
  // Positions beyond either end are clamped to the minimum or maximum.
  EXPECT_EQ(ValueForThumb(h, {-40, 0}), 0);
  EXPECT_EQ(ValueForThumb(h, {900, 0}), 100);

  SliderTrack v = h;
  v.vertical = true;
  v.clientW = 16;
  v.clientH = 110;
  // A vertical track runs upwards: the maximum sits at y = 0 and the minimum at 110 - 10 = 100.
  EXPECT_EQ(ThumbPosition(v, 100), (CPoint{3, 0}));
  EXPECT_EQ(ThumbPosition(v, 0), (CPoint{3, 100}));
  EXPECT_EQ(ValueForThumb(v, {0, 50}), 50);

  // With minimum equal to maximum there is no range to divide by, so both directions give zero,
  // and the thumb is not centred either.
  SliderTrack empty = h;
  empty.maximum = 0;
  EXPECT_EQ(ThumbPosition(empty, 0), (CPoint{0, 0}));
  EXPECT_EQ(ValueForThumb(empty, {100, 0}), 0);
}

// The value is worked out over the track length minus the thumb length, so a zero or negative
// travel has to be caught before the division.
TEST(SliderGeometryTest, TracksWithoutLengthGiveZero) {
  SliderTrack t;
  t.maximum = 100;
  t.thumbW = 10;
  t.clientW = 0;
  EXPECT_EQ(ValueForThumb(t, {5, 0}), 0);
  t.clientW = 10;  // thumb as wide as the track
  EXPECT_EQ(ValueForThumb(t, {5, 0}), 0);
  t.vertical = true;
  t.clientH = 10;
  t.thumbH = 10;
  EXPECT_EQ(ValueForThumb(t, {0, 5}), 0);

  struct Case {
    int x, width, percent;
  };
  // 100 of 200 is 50 percent. Results are held within 0 to 100, and a width of zero or less gives
  // 0.
  for (const Case& c : {Case{5, 0, 0}, Case{-3, 0, 0}, Case{50, -4, 0}, Case{-5, 200, 0}, Case{100, 200, 50},
                        Case{900, 200, 100}, Case{200, 200, 100}}) {
    EXPECT_EQ(PercentOfWidth(c.x, c.width), c.percent) << c.x << "/" << c.width;
  }
}

}  // namespace
}  // namespace tavix
