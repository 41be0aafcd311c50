// Pictures made at the size their window shows them (when the window is no larger than the
// picture): the surface, the draw callback and the queue get the picture at that size;
// snapshots and the picture size stay the decoded ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "sdk/playsdk/PlaySdk.h"
#include "sdk/playsdk/VideoSurface.h"
#include "tests/sdk/playsdk/TestStreams.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::playsdk::test {
namespace shown_size_test {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kGop = 10;

// Notes the size of every picture the draw callback is given; paints it white when asked.
struct DrawSizes {
  static void Callback(int32_t, PlaySdkDrawContext* dc, intptr_t user) {
    auto* self = reinterpret_cast<DrawSizes*>(user);
    if (self->paintWhite) {
      for (int32_t y = 0; y < dc->height; ++y) {
        std::fill_n(dc->pixels + y * dc->stride, static_cast<size_t>(dc->width) * 4, uint8_t{0xFF});
      }
    }
    std::lock_guard lock(self->mutex);
    self->sizes.emplace_back(dc->width, dc->height);
  }
  std::vector<std::pair<int, int>> Sizes() {
    std::lock_guard lock(mutex);
    return sizes;
  }
  bool paintWhite = false;
  std::mutex mutex;
  std::vector<std::pair<int, int>> sizes;
};

class ShownSizeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { stream_ = new TestStream(MakeH264Stream(kGop, kWidth, kHeight, kGop)); }
  static void TearDownTestSuite() {
    delete stream_;
    stream_ = nullptr;
  }
  void SetUp() override { ASSERT_FALSE(stream_->headers.empty()) << kNoEncoder; }
  void TearDown() override {
    for (int32_t port : opened_) PlaySdk_CloseStream(port);
    for (intptr_t window : windows_) UnregisterSurface(window);
  }
  // A live port showing in `window`, with the draw callback, fed the whole test stream.
  int32_t Show(int32_t port, intptr_t window, TestSurface& surface, DrawSizes& draw) {
    EXPECT_TRUE(RegisterSurface(window, &surface));
    windows_.push_back(window);
    EXPECT_EQ(PlaySdk_OpenStream(port, nullptr, 0, 921600), 1);
    opened_.push_back(port);
    EXPECT_EQ(PlaySdk_SetDrawCallback(port, &DrawSizes::Callback, reinterpret_cast<intptr_t>(&draw)), 1);
    return port;
  }
  static void FeedAll(int32_t port) {
    ASSERT_EQ(PlaySdk_Play(port, port + 0x7700), 1);
    ASSERT_EQ(PlaySdk_InputData(port, stream_->bytes.data(), static_cast<uint32_t>(stream_->bytes.size())), 1);
  }

  static TestStream* stream_;
  std::vector<int32_t> opened_;
  std::vector<intptr_t> windows_;
};

TestStream* ShownSizeTest::stream_ = nullptr;

std::string Snapshot(int32_t port, const std::string& name) {
  const auto path = tavix::test::MakeTempDir("shown") / name;
  EXPECT_EQ(PlaySdk_Snapshot(port, path.c_str()), 1);
  return tavix::test::ReadFile(path);
}

TEST_F(ShownSizeTest, PicturesAreMadeAtTheShownSize) {
  struct Case {
    int shownWidth, shownHeight;
    int width, height;
  };
  const Case cases[] = {
      {80, 60, 80, 60},          // half
      {70, 50, 70, 50},          // halved, then scaled the rest of the way
      {75, 45, 75, 45},          // odd sides
      {40, 30, 40, 30},          // a quarter
      {20, 15, 20, 15},          // a quarter, then scaled
      {0, 0, kWidth, kHeight},   // not told: decoded size
      {100, 90, 100, 90},        // scaled from the decoded size
      {100, 130, kWidth, kHeight},  // taller than decoded: the surface scales
      {400, 90, kWidth, kHeight},   // wider than decoded: the surface scales
  };
  int32_t port = 140;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.shownWidth) + "x" + std::to_string(c.shownHeight));
    TestSurface surface;
    DrawSizes draw;
    const intptr_t window = port + 0x7700;
    Show(port, window, surface, draw);
    ASSERT_TRUE(SetSurfaceSize(window, c.shownWidth, c.shownHeight));
    FeedAll(port);
    ASSERT_TRUE(surface.WaitForCount(kGop));
    const auto pictures = surface.Pictures();
    for (const auto& picture : pictures) {
      ASSERT_EQ(picture->width, c.width);
      ASSERT_EQ(picture->height, c.height);
      ASSERT_GE(picture->pixels.size(), static_cast<size_t>(picture->stride) * static_cast<size_t>(c.height));
    }
    for (const auto& size : draw.Sizes()) EXPECT_EQ(size, std::make_pair(c.width, c.height));
    int32_t w = 0;
    int32_t h = 0;
    ASSERT_EQ(PlaySdk_GetPictureSize(port, &w, &h), 1);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    // The last picture shown is the snapshot's picture resized: each pixel near the mean
    // of the snapshot's pixels under it.
    const std::string bmp = Snapshot(port, "p" + std::to_string(port) + ".bmp");
    ASSERT_EQ(bmp.size(), 54u + kWidth * 3 * kHeight);
    const VideoFrame& shown = *pictures.back();
    long difference = 0;
    for (int y = 0; y < c.height; ++y) {
      const int top = y * kHeight / c.height;
      const int bottom = std::max(top + 1, (y + 1) * kHeight / c.height);
      for (int x = 0; x < c.width; ++x) {
        const int left = x * kWidth / c.width;
        const int right = std::max(left + 1, (x + 1) * kWidth / c.width);
        for (int channel = 0; channel < 3; ++channel) {
          int sum = 0;
          for (int sy = top; sy < bottom; ++sy) {
            for (int sx = left; sx < right; ++sx) {
              const int row = kHeight - 1 - sy;  // BMP rows run bottom up
              sum += static_cast<uint8_t>(bmp[54 + static_cast<size_t>(row * kWidth * 3 + sx * 3 + channel)]);
            }
          }
          const int mean = sum / ((bottom - top) * (right - left));
          difference += std::abs(mean - shown.pixels[static_cast<size_t>(y * shown.stride + x * 4 + channel)]);
        }
      }
    }
    // Bilinear filtering differs a little from the plain box mean.
    EXPECT_LE(difference / (c.width * c.height * 3), 5) << "the picture is not the decoded one resized";
    ++port;
  }
}

TEST_F(ShownSizeTest, SnapshotOfAPortShownSmallerIsTheWholeCleanPicture) {
  // Two ports take the same frames with the same colour settings and a draw callback that
  // paints everything white; one shows at full size, one at a quarter.
  TestSurface fullSurface;
  TestSurface smallSurface;
  DrawSizes fullDraw;
  DrawSizes smallDraw;
  fullDraw.paintWhite = smallDraw.paintWhite = true;
  const int32_t full = Show(150, 150 + 0x7700, fullSurface, fullDraw);
  const int32_t small = Show(151, 151 + 0x7700, smallSurface, smallDraw);
  ASSERT_TRUE(SetSurfaceSize(small + 0x7700, kWidth / 2, kHeight / 2));
  for (int32_t port : {full, small}) ASSERT_EQ(PlaySdk_SetColour(port, 0, 80, 70, 90, 30), 1);
  FeedAll(full);
  FeedAll(small);
  ASSERT_TRUE(fullSurface.WaitForCount(kGop));
  ASSERT_TRUE(smallSurface.WaitForCount(kGop));
  EXPECT_EQ(smallSurface.Pictures().back()->pixels[0], 0xFF) << "the window shows the overlay";

  const std::string a = Snapshot(full, "full.bmp");
  const std::string b = Snapshot(small, "small.bmp");
  ASSERT_GE(a.size(), 54u);
  ASSERT_EQ(a.size(), b.size()) << "the snapshot has the decoded size";
  ASSERT_EQ(a.substr(0, 54), b.substr(0, 54));
  long difference = 0;
  size_t white = 0;
  for (size_t i = 54; i < a.size(); ++i) {
    difference += std::abs(static_cast<int>(static_cast<uint8_t>(a[i])) - static_cast<int>(static_cast<uint8_t>(b[i])));
    white += static_cast<uint8_t>(b[i]) == 0xFF;
  }
  EXPECT_LT(white, (b.size() - 54) / 2) << "the snapshot holds the overlay";
  EXPECT_LE(difference / static_cast<long>(a.size() - 54), 1) << "colour and hue are those of the full-size port";
}

TEST_F(ShownSizeTest, DisplayRegionKeepsTheWholePicture) {
  TestSurface surface;
  DrawSizes draw;
  const int32_t port = Show(152, 152 + 0x7700, surface, draw);
  ASSERT_TRUE(SetSurfaceSize(port + 0x7700, 40, 30));
  const PlaySdkRect part{20, 10, 100, 70};
  ASSERT_EQ(PlaySdk_SetDisplayRegion(port, 0, &part, 0, 1), 1);
  FeedAll(port);
  ASSERT_TRUE(surface.WaitForCount(kGop));
  for (const auto& picture : surface.Pictures()) {
    ASSERT_EQ(picture->width, kWidth);
    ASSERT_EQ(picture->height, kHeight);
    ASSERT_TRUE(picture->regionEnabled);
    EXPECT_EQ(picture->region.left, 20);
    EXPECT_EQ(picture->region.bottom, 70);
  }
}

TEST_F(ShownSizeTest, SizeNeedsARegisteredSurfaceAndNoNegativeSide) {
  TestSurface surface;
  EXPECT_FALSE(SetSurfaceSize(0x7790, 80, 60)) << "nothing registered";
  ASSERT_TRUE(RegisterSurface(0x7790, &surface));
  windows_.push_back(0x7790);
  EXPECT_FALSE(SetSurfaceSize(0x7790, -1, 60));
  EXPECT_FALSE(SetSurfaceSize(0x7790, 80, -1));
  EXPECT_TRUE(SetSurfaceSize(0x7790, 80, 60));
  EXPECT_TRUE(SetSurfaceSize(0x7790, 0, 0));
}

}  // namespace
}  // namespace shown_size_test
}  // namespace tavix::playsdk::test
