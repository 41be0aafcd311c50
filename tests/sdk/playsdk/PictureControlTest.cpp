// What a port does to the pictures it shows: display regions in windows of their own,
// colour settings, the overlay frame, pacing by an injected clock, and the sound state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "sdk/playsdk/PlaySdk.h"
#include "sdk/playsdk/VideoSurface.h"
#include "tests/sdk/playsdk/TestStreams.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::playsdk::test {
namespace picture_control_test {
namespace {

// Each test drives ports through the exported PlaySdk calls, feeds them whole frames of a shared
// H.264 test stream and checks the pictures that arrive at a WindowSurface. The port hands over
// its pictures asynchronously, so the tests wait for a picture count before they look at pixels,
// time stamps or clocks. The fixture encodes the stream once for the suite and closes the ports
// opened through Open after each test. Tests use port numbers and window handles of their own, so
// state left on one port cannot colour the result of another.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kGop = 10;

// A surface that takes the pictures queued for its own window and notes the monotonic
// clock at each.
class WindowSurface : public VideoSurface {
 public:
  // Registration comes in the constructor body, when the mutex and the vectors already exist,
  // because FrameReady may be called from then on. A handle that is already taken fails the
  // expectation.
  explicit WindowSurface(intptr_t window) : window_(window) { EXPECT_TRUE(RegisterSurface(window, this)); }
  ~WindowSurface() override { UnregisterSurface(window_); }
  // A notification may find no picture for this window, and then nothing is recorded. Picture and
  // clock are appended under one lock, so entry i of pictures_ and entry i of clocks_ belong
  // together.
  void FrameReady(int32_t port) override {
    auto picture = TakeFrameFor(port, window_);
    if (!picture) return;
    std::lock_guard lock(mutex_);
    pictures_.push_back(std::move(picture));
    clocks_.push_back(platform::MonotonicMs());
    changed_.notify_all();
  }
  bool WaitForCount(size_t count) {
    std::unique_lock lock(mutex_);
    // The 20 seconds are real time even while a ManualClock is installed, so a picture that never
    // comes ends in false and not in a hang. More pictures than asked for also satisfy the wait.
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return pictures_.size() >= count; });
  }
  // Returns a copy taken under the lock. Its shared pointers keep the pictures alive while the
  // test compares them and new ones arrive.
  std::vector<std::shared_ptr<const VideoFrame>> Pictures() {
    std::lock_guard lock(mutex_);
    return pictures_;
  }
  std::vector<int64_t> Clocks() {
    std::lock_guard lock(mutex_);
    return clocks_;
  }
  intptr_t window() const { return window_; }

 private:
  const intptr_t window_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::shared_ptr<const VideoFrame>> pictures_;
  std::vector<int64_t> clocks_;
};

class PictureControlTest : public ::testing::Test {
 protected:
  // 3 * kGop gives 30 frames with key frames at 0, 10 and 20, so a feed that begins at a multiple
  // of kGop can be decoded without what came before.
  static void SetUpTestSuite() { stream_ = new TestStream(MakeH264Stream(3 * kGop, kWidth, kHeight, kGop)); }
  static void TearDownTestSuite() {
    delete stream_;
    stream_ = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(stream_->headers.empty()) << kNoEncoder;
  }
  // Runs after the locals of the test body are destroyed, so the surfaces are unregistered by
  // then. The result is ignored because a test may have closed its port itself.
  void TearDown() override {
    for (int32_t port : opened_) PlaySdk_CloseStream(port);
  }
  int32_t Open(int32_t port, int32_t mode) {
    // The mode has to be set first, since an open port refuses to change it.
    EXPECT_EQ(PlaySdk_SetStreamMode(port, mode), 1);
    EXPECT_EQ(PlaySdk_OpenStream(port, nullptr, 0, 921600), 1);
    opened_.push_back(port);
    return port;
  }
  // Frames [first, last) of the test stream.
  static void Feed(int32_t port, size_t first, size_t last) {
    const size_t from = stream_->offsets[first];
    // The frame at index last marks the end of the range. When last equals the frame count, as in
    // [20, 30), there is no such offset and the end of the stream is used.
    const size_t to = last < stream_->offsets.size() ? stream_->offsets[last] : stream_->bytes.size();
    ASSERT_EQ(PlaySdk_InputData(port, stream_->bytes.data() + from, static_cast<uint32_t>(to - from)), 1);
  }
  static TestStream* stream_;
  std::vector<int32_t> opened_;
};

TestStream* PictureControlTest::stream_ = nullptr;

TEST_F(PictureControlTest, RegionShowsItsPartOfThePictureInItsOwnWindow) {
  WindowSurface main(0x6101);
  WindowSurface zoom(0x6102);
  const int32_t port = Open(120, 0);
  const PlaySdkRect part{40, 30, 120, 90};
  // The region is set before Play so that the zoom window gets the very first picture too, and
  // index i means the same frame on both surfaces.
  ASSERT_EQ(PlaySdk_SetDisplayRegion(port, 1, &part, zoom.window(), 1), 1);
  ASSERT_EQ(PlaySdk_Play(port, main.window()), 1);
  Feed(port, 0, kGop);
  ASSERT_TRUE(main.WaitForCount(kGop));
  ASSERT_TRUE(zoom.WaitForCount(kGop));
  const auto whole = main.Pictures();
  const auto zoomed = zoom.Pictures();
  for (size_t i = 0; i < zoomed.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(zoomed[i]->width, 80);
    ASSERT_EQ(zoomed[i]->height, 60);
    EXPECT_EQ(zoomed[i]->timestampMs, whole[i]->timestampMs);
    for (int y = 0; y < 60; y += 7) {
      const uint8_t* a = zoomed[i]->pixels.data() + y * zoomed[i]->stride;
      // The region starts at column 40 and row 30, with 4 bytes per pixel. Row 7 of the zoomed
      // picture must therefore equal 80 pixels of row 37 of the whole one, starting 160 bytes in.
      const uint8_t* b = whole[i]->pixels.data() + (30 + y) * whole[i]->stride + 40 * 4;
      ASSERT_EQ(std::memcmp(a, b, 80 * 4), 0) << "row " << y;
    }
  }
  EXPECT_FALSE(zoomed.front()->regionEnabled);
  EXPECT_FALSE(whole.front()->regionEnabled) << "region 1 does not zoom the port's own window";

  // Region off: the next pictures reach the port's window only. A region's pictures are
  // handed out before the window's, so once the window has them nothing more can come.
  ASSERT_EQ(PlaySdk_SetDisplayRegion(port, 1, nullptr, 0, 0), 1);
  Feed(port, kGop, 2 * kGop);
  ASSERT_TRUE(main.WaitForCount(2 * kGop));
  EXPECT_EQ(zoom.Pictures().size(), static_cast<size_t>(kGop));
}

TEST_F(PictureControlTest, RegionArgumentsAreChecked) {
  const int32_t port = Open(121, 0);
  const PlaySdkRect good{0, 0, 10, 10};
  // Left and right are both 5, so the width is zero although the height is 4.
  const PlaySdkRect empty{5, 5, 5, 9};
  struct Case {
    const char* name;
    int32_t port, region;
    const PlaySdkRect* rect;
    intptr_t window;
    int32_t enable, result;
  };
  const std::vector<Case> cases = {
      {"region 1 on", port, 1, &good, 0x6201, 1, 1},     {"region 15 on", port, 15, &good, 0x6201, 1, 1},
      {"region 16", port, 16, &good, 0x6201, 1, 0},      {"negative region", port, -1, &good, 0x6201, 1, 0},
      {"no window", port, 2, &good, 0, 1, 0},            {"empty rectangle", port, 2, &empty, 0x6201, 1, 0},
      {"no rectangle", port, 2, nullptr, 0x6201, 1, 0},  {"off without rectangle", port, 3, nullptr, 0, 0, 1},
      {"region 0 needs no window", port, 0, &good, 0, 1, 1}, {"closed port", 122, 1, &good, 0x6201, 1, 0},
      {"port out of range", 500, 1, &good, 0x6201, 1, 0},
  };
  // No surface is registered for 0x6201, so a region is accepted on its arguments alone.
  for (const Case& c : cases) {
    EXPECT_EQ(PlaySdk_SetDisplayRegion(c.port, c.region, c.rect, c.window, c.enable), c.result) << c.name;
  }
}

// Mean of the first picture's channels (B, G, R) on a port with the given colour.
std::array<double, 3> MeanColour(int32_t port, intptr_t window, const std::array<int32_t, 4>& colour,
                                 const TestStream& stream) {
  // The surface lives only in this call, so it has to exist before Play and the port is stopped
  // before it is unregistered on return.
  WindowSurface surface(window);
  EXPECT_EQ(PlaySdk_SetColour(port, 0, colour[0], colour[1], colour[2], colour[3]), 1);
  EXPECT_EQ(PlaySdk_Play(port, window), 1);
  const size_t end = stream.offsets[kGop];
  EXPECT_EQ(PlaySdk_InputData(port, stream.bytes.data(), static_cast<uint32_t>(end)), 1);
  EXPECT_TRUE(surface.WaitForCount(1));
  PlaySdk_Stop(port);
  std::array<double, 3> sum{0, 0, 0};
  const auto pictures = surface.Pictures();
  // After a timeout there is no front picture to read. The zeros returned here come on top of the
  // failure already recorded by the wait.
  if (pictures.empty()) return sum;
  const auto& p = *pictures.front();
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      // Pixels take 4 bytes and the fourth is left out. Rows are addressed by stride, which need
      // not equal width * 4.
      for (int c = 0; c < 3; ++c) sum[static_cast<size_t>(c)] += p.pixels[static_cast<size_t>(y * p.stride + x * 4 + c)];
    }
  }
  for (double& s : sum) s /= p.width * p.height;
  return sum;
}

TEST_F(PictureControlTest, ColourSettingsChangeTheDecodedPicture) {
  const auto neutral = MeanColour(Open(123, 0), 0x6301, {64, 64, 64, 64}, *stream_);
  // The means are in the order B, G, R, so index 0 takes the small blue weight. The chroma measure
  // below is 0 for a pure grey; means of 50, 60, 90 give 30 + 10 = 40.
  auto luma = [](const std::array<double, 3>& m) { return 0.0722 * m[0] + 0.7152 * m[1] + 0.2126 * m[2]; };
  auto chroma = [](const std::array<double, 3>& m) { return std::abs(m[2] - m[1]) + std::abs(m[0] - m[1]); };
  // The hue case expects red to fall below blue. That proves a change only if red is clearly above
  // blue in the neutral picture.
  ASSERT_GT(neutral[2], neutral[0] + 10) << "the test picture is reddish";
  struct Case {
    const char* name;
    std::array<int32_t, 4> colour;  // brightness, contrast, saturation, hue
    std::function<void(const std::array<double, 3>&)> check;
  };
  const std::vector<Case> cases = {
      {"brighter", {128, 64, 64, 64}, [&](const auto& m) { EXPECT_GT(luma(m), luma(neutral) + 20); }},
      {"darker", {0, 64, 64, 64}, [&](const auto& m) { EXPECT_LT(luma(m), luma(neutral) - 20); }},
      {"grey", {64, 64, 0, 64}, [&](const auto& m) { EXPECT_LT(chroma(m), 3.0); }},
      {"stronger colour", {64, 64, 128, 64}, [&](const auto& m) { EXPECT_GT(chroma(m), chroma(neutral) * 1.5); }},
      {"hue turned", {64, 64, 64, 0}, [&](const auto& m) {
         EXPECT_LT(m[2], m[0]) << "red turns towards cyan";
         EXPECT_NEAR(luma(m), luma(neutral), 4.0);
       }},
  };
  int32_t port = 124;
  intptr_t window = 0x6302;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh port and window for every case keep the settings of one case out of the next.
    c.check(MeanColour(Open(port++, 0), window++, c.colour, *stream_));
  }
}

// The bytes B, G, R of the bottom-left pixel of a 24-bit bottom-up BMP file.
std::array<int, 3> BmpBottomLeft(const std::string& bmp) {
  // The pixel data starts after 54 header bytes and the bottom row is stored first, so bytes 54 to
  // 56 are the pixel wanted. A shorter file gives -1, which no byte can equal.
  if (bmp.size() < 57) return {-1, -1, -1};
  return {static_cast<uint8_t>(bmp[54]), static_cast<uint8_t>(bmp[55]), static_cast<uint8_t>(bmp[56])};
}

TEST_F(PictureControlTest, OverlayFrameIsOnShownPicturesOnly) {
  WindowSurface surface(0x6401);
  const int32_t port = Open(140, 0);
  EXPECT_EQ(PlaySdk_Ordinal39(141, 1, 0xFF6464), 0) << "closed port";
  ASSERT_EQ(PlaySdk_Ordinal39(port, 1, 0xFF6464), 1);
  ASSERT_EQ(PlaySdk_Play(port, surface.window()), 1);
  Feed(port, 0, kGop);
  ASSERT_TRUE(surface.WaitForCount(kGop));
  auto corner = [](const VideoFrame& p, int x, int y) {
    const uint8_t* px = p.pixels.data() + y * p.stride + x * 4;
    return std::array<int, 3>{px[0], px[1], px[2]};
  };
  // In B, G, R order the top byte of 0xFF6464 is blue.
  const std::array<int, 3> border{0xFF, 0x64, 0x64};
  const auto framed = surface.Pictures().back();
  EXPECT_EQ(corner(*framed, 0, kHeight - 1), border);
  // This pixel lies one in from the right and one in from the top, so a frame a single pixel thick
  // would not reach it.
  EXPECT_EQ(corner(*framed, kWidth - 2, 1), border);
  EXPECT_NE(corner(*framed, kWidth / 2, kHeight / 2), border);
  const auto path = tavix::test::MakeTempDir("overlay") / "clean.bmp";
  ASSERT_EQ(PlaySdk_Snapshot(port, path.c_str()), 1);
  // This is the same pixel that showed the border on the surface at (0, kHeight - 1), taken while
  // the overlay is still switched on.
  EXPECT_NE(BmpBottomLeft(tavix::test::ReadFile(path)), border) << "snapshots are taken without the overlay";

  ASSERT_EQ(PlaySdk_Ordinal39(port, 0, 0xFF6464), 1);
  Feed(port, kGop, 2 * kGop);
  ASSERT_TRUE(surface.WaitForCount(2 * kGop));
  EXPECT_NE(corner(*surface.Pictures().back(), 0, kHeight - 1), border) << "flag 0 removes the frame";
}

// Installs a manual monotonic clock for the test's duration.
class ClockGuard {
 public:
  // The guard does not own the clock. Declare it after the clock, so that the previous source is
  // back before the clock is destroyed.
  explicit ClockGuard(platform::ManualClock* clock) { previous_ = platform::SetClockSource(clock); }
  ~ClockGuard() { platform::SetClockSource(previous_); }

 private:
  platform::IClockSource* previous_ = nullptr;
};

TEST_F(PictureControlTest, FilePortShowsPicturesWhenTheInjectedClockReachesThem) {
  struct Case {
    // The sign chooses Fast or Slow and the size is the number of calls. Each call doubles or
    // halves the speed: 2 gives 40 / 4 = 10 ms, -1 gives 40 * 2 = 80 ms.
    int speedSteps;
    int64_t spacingMs;  // 40 ms between time stamps, divided by the speed
  };
  int32_t port = 150;
  intptr_t window = 0x6501;
  for (const Case& c : std::vector<Case>{{0, 40}, {2, 10}, {-1, 80}}) {
    SCOPED_TRACE(c.speedSteps);
    platform::ManualClock clock(1000000, kStreamStartMs);
    ClockGuard guard(&clock);
    WindowSurface surface(window++);
    const int32_t p = Open(port++, 1);
    for (int i = 0; i < std::abs(c.speedSteps); ++i) {
      ASSERT_EQ(c.speedSteps > 0 ? PlaySdk_Fast(p) : PlaySdk_Slow(p), 1);
    }
    ASSERT_EQ(PlaySdk_Play(p, surface.window()), 1);
    Feed(p, 0, 6);
    ASSERT_TRUE(surface.WaitForCount(1));  // the first picture starts the pacing
    for (size_t k = 1; k < 6; ++k) {
      // The clock moves only after the previous picture has been noted, so each recorded clock is
      // exact. Advancing further at once would give several pictures the same late reading.
      clock.Advance(c.spacingMs);
      ASSERT_TRUE(surface.WaitForCount(k + 1)) << k;
    }
    // Each picture came exactly when the clock reached it, never earlier.
    std::vector<int64_t> expected;
    for (int64_t k = 0; k < 6; ++k) expected.push_back(1000000 + k * c.spacingMs);
    EXPECT_EQ(surface.Clocks(), expected);
    PlaySdk_Stop(p);
  }
}

TEST_F(PictureControlTest, SoundSwitchAndVolumeAreKeptWhileThePortIsOpen) {
  const int32_t port = Open(160, 0);
  struct Step {
    const char* name;
    std::function<int32_t()> call;
    // The sound state and volume expected after the call. Steps build on each other, so their
    // order matters: reopening, for example, must bring back 0xFFFF and not the 300 set earlier.
    int32_t result, soundOn, volume;
  };
  const std::vector<Step> steps = {
      {"opened", [] { return 1; }, 1, 0, 0xFFFF},
      {"sound on", [&] { return PlaySdk_PlaySound(port); }, 1, 1, 0xFFFF},
      {"volume", [&] { return PlaySdk_SetVolume(port, 1234); }, 1, 1, 1234},
      {"volume below", [&] { return PlaySdk_SetVolume(port, -5); }, 1, 1, 0},
      {"volume above", [&] { return PlaySdk_SetVolume(port, 70000); }, 1, 1, 0xFFFF},
      {"volume again", [&] { return PlaySdk_SetVolume(port, 300); }, 1, 1, 300},
      {"play", [&] { return PlaySdk_Play(port, 0); }, 1, 1, 300},
      {"stop", [&] { return PlaySdk_Stop(port); }, 1, 1, 300},
      {"sound off", [&] { return PlaySdk_StopSound(port); }, 1, 0, 300},
      {"closed", [&] { return PlaySdk_CloseStream(port); }, 1, 0, -1},
      {"closed: on", [&] { return PlaySdk_PlaySound(port); }, 0, 0, -1},
      {"closed: volume", [&] { return PlaySdk_SetVolume(port, 5); }, 0, 0, -1},
      {"reopened", [&] { return PlaySdk_OpenStream(port, nullptr, 0, 921600); }, 1, 0, 0xFFFF},
      {"out of range", [] { return PlaySdk_StopSound(-1); }, 0, 0, 0xFFFF},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // The call has to run before the two queries below. Volumes outside 0 to 0xFFFF are clamped
    // and still answer 1, while a closed port reports volume -1.
    EXPECT_EQ(s.call(), s.result);
    EXPECT_EQ(PlaySdk_IsSoundOn(port), s.soundOn);
    EXPECT_EQ(PlaySdk_GetVolume(port), s.volume);
  }
  EXPECT_EQ(PlaySdk_GetVolume(500), -1);
  EXPECT_EQ(PlaySdk_IsSoundOn(-1), 0);
}

}  // namespace
}  // namespace picture_control_test
}  // namespace tavix::playsdk::test
