// Changes to decoded pictures: hue turn, overlay frame and display-region crop.
#include <gtest/gtest.h>

#include "sdk/playsdk/internal/PictureAdjust.h"

namespace tavix::playsdk::test {
namespace {

// A picture of w x h pixels, every pixel the given B, G, R (alpha 255).
VideoFrame Filled(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  VideoFrame f;
  f.width = w;
  f.height = h;
  // Rows are packed without padding, four bytes a pixel in the order B, G, R, A.
  f.stride = w * 4;
  f.pixels.resize(static_cast<size_t>(w * h * 4));
  for (size_t i = 0; i < f.pixels.size(); i += 4) {
    f.pixels[i] = b;
    f.pixels[i + 1] = g;
    f.pixels[i + 2] = r;
    f.pixels[i + 3] = 255;
  }
  return f;
}

std::array<int, 4> Pixel(const VideoFrame& f, int x, int y) {
  // Coordinates are not checked, so they must lie inside the picture. In a 3-pixel-wide picture,
  // (2, 1) is at byte 1 * 12 + 2 * 4 = 20.
  const uint8_t* p = f.pixels.data() + static_cast<size_t>(y * f.stride + x * 4);
  return {p[0], p[1], p[2], p[3]};
}

// Rec. 709 weights applied to B, G, R order, so index 2 is red. They add up to 1, so a grey keeps
// its own value.
double Luma(const std::array<int, 4>& bgra) { return 0.2126 * bgra[2] + 0.7152 * bgra[1] + 0.0722 * bgra[0]; }

TEST(PictureAdjustTest, HueTurnsColoursAndKeepsGreyAndLuma) {
  struct Case {
    int hue;
    std::array<uint8_t, 3> bgr;
    std::function<void(const std::array<int, 4>&)> check;
  };
  // Hue 64 is neutral and must leave the pixel exactly as it was; 0 and 128 lie half a circle away
  // on either side. Greys may shift by 1 through rounding.
  const std::vector<Case> cases = {
      {64, {30, 60, 200}, [](const auto& p) { EXPECT_EQ(p, (std::array<int, 4>{30, 60, 200, 255})); }},
      {0, {90, 90, 90}, [](const auto& p) {
         for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], 90, 1);
       }},
      {100, {200, 200, 200}, [](const auto& p) {
         for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], 200, 1);
       }},
      // Half a circle: a red-heavy pixel becomes blue and green heavy (cyan), luma kept.
      {128, {100, 110, 160}, [](const auto& p) {
         EXPECT_LT(p[2], 110) << "red";
         EXPECT_GT(p[0], 110) << "blue";
         // The expected luma is about 119.9; the margin of 3 leaves room for rounding and clamping
         // to bytes.
         EXPECT_NEAR(Luma(p), 0.2126 * 160 + 0.7152 * 110 + 0.0722 * 100, 3.0);
         EXPECT_EQ(p[3], 255) << "alpha untouched";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hue);
    VideoFrame f = Filled(3, 2, c.bgr[0], c.bgr[1], c.bgr[2]);
    RotateHue(f, c.hue);
    // The last pixel of the 3 x 2 picture is checked, so a turn that ended early would be noticed.
    c.check(Pixel(f, 2, 1));
  }
  // Hue 0 and 128 both turn by half a circle.
  VideoFrame a = Filled(2, 2, 100, 110, 160);
  VideoFrame b = a;
  RotateHue(a, 0);
  RotateHue(b, 128);
  // Half a turn one way equals half a turn the other way, so the whole buffers must match.
  EXPECT_EQ(a.pixels, b.pixels);
}

TEST(PictureAdjustTest, BorderIsDrawnAlongTheEdgesInTheGivenColour) {
  VideoFrame f = Filled(8, 6, 1, 2, 3);
  DrawBorder(f, 0xFF6464, 2);  // 0x00BBGGRR: blue 0xFF, green 0x64, red 0x64
  const std::array<int, 4> border{0xFF, 0x64, 0x64, 0xFF};
  const std::array<int, 4> inside{1, 2, 3, 255};
  struct Case {
    int x, y;
    bool onBorder;
  };
  // A border of 2 on 8 x 6 leaves x 2 to 5 and y 2 to 3 inside. The points (2, 2) and (5, 3) are
  // opposite corners of that area, and (4, 4) is just below it.
  for (const Case& c : std::vector<Case>{{0, 0, true}, {7, 5, true}, {1, 3, true}, {6, 2, true}, {3, 1, true},
                                         {4, 4, true}, {2, 2, false}, {5, 3, false}}) {
    EXPECT_EQ(Pixel(f, c.x, c.y), c.onBorder ? border : inside) << c.x << "," << c.y;
  }
  VideoFrame small = Filled(3, 3, 0, 0, 0);
  DrawBorder(small, 0x0000FF, 5);  // thicker than the picture: all of it, no overrun
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Pixel(small, x, y), (std::array<int, 4>{0, 0, 0xFF, 0xFF}));
  }
}

TEST(PictureAdjustTest, CropKeepsThePartInsideThePicture) {
  VideoFrame f = Filled(10, 8, 0, 0, 0);
  for (int y = 0; y < 8; ++y) {
    // The blue byte encodes the position as y * 10 + x, at most 79, so the first byte of a crop
    // tells where it was cut.
    for (int x = 0; x < 10; ++x) f.pixels[static_cast<size_t>(y * f.stride + x * 4)] = static_cast<uint8_t>(y * 10 + x);
  }
  f.timestampMs = 1234;
  f.frameNumber = 7;
  struct Case {
    PlaySdkRect rect;
    int width, height, firstValue;  // width 0: nothing
  };
  // Right and bottom are exclusive, and the rectangle is clipped to the picture: (-5, -5, 3, 2)
  // becomes 3 x 2 from the origin, and (8, 6, 20, 20) becomes 2 x 2 starting at value 68.
  // Rectangles that are empty, inverted or wholly outside give a null result.
  const std::vector<Case> cases = {
      {{2, 3, 6, 5}, 4, 2, 32},  {{-5, -5, 3, 2}, 3, 2, 0},   {{8, 6, 20, 20}, 2, 2, 68},
      {{0, 0, 10, 8}, 10, 8, 0}, {{10, 0, 12, 8}, 0, 0, 0},   {{3, 3, 3, 6}, 0, 0, 0},
      {{5, 5, 2, 2}, 0, 0, 0},   {{-9, -9, -1, -1}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom);
    auto part = CropPicture(f, c.rect);
    if (c.width == 0) {
      EXPECT_EQ(part, nullptr);
      continue;
    }
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->width, c.width);
    EXPECT_EQ(part->height, c.height);
    // The crop has its own packed rows instead of keeping the source's stride of 40 bytes.
    EXPECT_EQ(part->stride, c.width * 4);
    EXPECT_EQ(part->pixels.size(), static_cast<size_t>(c.width * c.height * 4));
    EXPECT_EQ(part->pixels[0], c.firstValue);
    // The start of the last row shows that rows were copied with the source's stride: the first
    // case expects 32 + 10 = 42.
    EXPECT_EQ(part->pixels[static_cast<size_t>(part->stride * (c.height - 1))], c.firstValue + (c.height - 1) * 10);
    EXPECT_EQ(part->timestampMs, 1234);
    EXPECT_EQ(part->frameNumber, 7u);
  }
}

}  // namespace
}  // namespace tavix::playsdk::test
