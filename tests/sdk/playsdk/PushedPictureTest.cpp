// Pictures pushed to a surface by a source that is not a port: handed over like a port's,
// one waiting picture per surface, refused when malformed or when nobody is registered, and
// no call reaches a surface after it unregistered.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "sdk/playsdk/PlaySdk.h"
#include "sdk/playsdk/VideoSurface.h"

namespace tavix::playsdk::test {
namespace {

// Checks pictures given to PushPicture by building small frames, pushing them to a registered
// PushSurface, and reading back either the recorded FrameReady ports or the waiting picture. A
// surface must be registered under its window handle before a push can succeed, and it is
// registered by address, so it has to be unregistered before it is destroyed. The tests use
// separate handles, so a picture left waiting in one cannot turn up in another. The last test
// pushes from a second thread to check the moment of unregistering.
std::shared_ptr<VideoFrame> Picture(int width, int height, uint8_t value) {
  auto picture = std::make_shared<VideoFrame>();
  picture->width = width;
  picture->height = height;
  picture->stride = width * 4;
  picture->pixels.assign(static_cast<size_t>(picture->stride) * static_cast<size_t>(height), value);
  return picture;
}

// Notes the port of every FrameReady call and, when asked, takes the pushed picture there.
class PushSurface : public VideoSurface {
 public:
  explicit PushSurface(intptr_t window, bool takes) : window_(window), takes_(takes) {}
  // Runs inside PushPicture: the first test reads the recorded port as soon as the push returns.
  // The loop takes pictures until TakeFrameFor gives null, so a surface that takes leaves nothing
  // waiting.
  void FrameReady(int32_t port) override {
    std::lock_guard lock(mutex_);
    ports.push_back(port);
    if (takes_) {
      while (auto picture = TakeFrameFor(port, window_)) taken.push_back(picture);
    }
  }
  // Returns a copy made under the lock, so a test can count calls while another thread is still
  // pushing.
  std::vector<int32_t> Ports() {
    std::lock_guard lock(mutex_);
    return ports;
  }

  std::vector<int32_t> ports;
  std::vector<std::shared_ptr<const VideoFrame>> taken;

 private:
  std::mutex mutex_;
  intptr_t window_;
  bool takes_;
};

TEST(PushedPictureTest, APushedPictureIsHandedOverOnceUnderThePortlessNumber) {
  const intptr_t window = 0x7101;
  PushSurface surface(window, true);
  ASSERT_TRUE(RegisterSurface(window, &surface));
  auto picture = Picture(16, 8, 0x40);
  ASSERT_TRUE(PushPicture(window, picture));
  ASSERT_EQ(surface.Ports(), std::vector<int32_t>{kPushedPicturePort});
  ASSERT_EQ(surface.taken.size(), 1u);
  // Comparing shared pointers compares addresses, so an equal picture in a new buffer would fail
  // here.
  EXPECT_EQ(surface.taken[0], picture) << "the pushed picture itself, not a copy";
  EXPECT_EQ(TakeFrameFor(kPushedPicturePort, window), nullptr) << "taken once";
  EXPECT_EQ(TakeFrame(kPushedPicturePort), nullptr) << "not a port";
  UnregisterSurface(window);
}

TEST(PushedPictureTest, OnePictureWaitsAndANewerOneReplacesIt) {
  const intptr_t window = 0x7102;
  PushSurface surface(window, false);  // takes nothing when told
  ASSERT_TRUE(RegisterSurface(window, &surface));
  ASSERT_TRUE(PushPicture(window, Picture(16, 8, 1)));
  auto newer = Picture(32, 16, 2);
  ASSERT_TRUE(PushPicture(window, newer));
  // Both pushes are announced although only one picture can wait, so a surface may be told more
  // often than it finds something to take.
  EXPECT_EQ(surface.Ports().size(), 2u);
  EXPECT_EQ(TakeFrameFor(kPushedPicturePort, window), newer);
  EXPECT_EQ(TakeFrameFor(kPushedPicturePort, window), nullptr);
  EXPECT_EQ(TakeFrameFor(kPushedPicturePort, 0x7199), nullptr) << "another window has none";
  // A picture still waiting goes with the surface: the handle registered again starts empty.
  ASSERT_TRUE(PushPicture(window, Picture(16, 8, 3)));
  UnregisterSurface(window);
  ASSERT_TRUE(RegisterSurface(window, &surface));
  EXPECT_EQ(TakeFrameFor(kPushedPicturePort, window), nullptr);
  UnregisterSurface(window);
}

TEST(PushedPictureTest, MalformedPicturesAndUnknownWindowsAreRefused) {
  const intptr_t window = 0x7103;
  PushSurface surface(window, true);
  ASSERT_TRUE(RegisterSurface(window, &surface));
  struct Case {
    const char* name;
    std::shared_ptr<VideoFrame> picture;
  };
  auto shortPixels = Picture(16, 8, 0);
  // A 16 x 8 picture has stride 64 and 512 bytes; this leaves 511, one short of stride x height.
  shortPixels->pixels.resize(shortPixels->pixels.size() - 1);
  auto narrowStride = Picture(16, 8, 0);
  // A row needs 16 x 4 = 64 bytes. The 512 bytes still cover 60 x 8 = 480, so only the stride
  // check can refuse this one.
  narrowStride->stride = 60;
  auto noWidth = Picture(16, 8, 0);
  noWidth->width = 0;
  auto negativeHeight = Picture(16, 8, 0);
  negativeHeight->height = -8;
  const Case cases[] = {
      {"null", nullptr}, {"pixels short of stride x height", shortPixels}, {"stride below width x 4", narrowStride},
      {"zero width", noWidth}, {"negative height", negativeHeight},
  };
  for (const Case& c : cases) EXPECT_FALSE(PushPicture(window, c.picture)) << c.name;
  EXPECT_TRUE(surface.Ports().empty()) << "a refused picture tells nobody";
  EXPECT_FALSE(PushPicture(0x7198, Picture(16, 8, 0))) << "no surface under the handle";
  EXPECT_FALSE(PushPicture(0, Picture(16, 8, 0)));
  UnregisterSurface(window);
  EXPECT_FALSE(PushPicture(window, Picture(16, 8, 0))) << "unregistered";
}

TEST(PushedPictureTest, TheShownSizeIsReadableForRegisteredSurfacesOnly) {
  const intptr_t window = 0x7104;
  PushSurface surface(window, true);
  // Starting from -1 shows that a failed call writes zeros instead of leaving the variables alone.
  int width = -1;
  int height = -1;
  EXPECT_FALSE(GetSurfaceSize(window, &width, &height));
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  ASSERT_TRUE(RegisterSurface(window, &surface));
  EXPECT_TRUE(GetSurfaceSize(window, &width, &height));
  EXPECT_EQ(width, 0) << "never given";
  ASSERT_TRUE(SetSurfaceSize(window, 700, 500));
  EXPECT_TRUE(GetSurfaceSize(window, &width, &height));
  EXPECT_EQ(width, 700);
  EXPECT_EQ(height, 500);
  // Both outputs may be null, which turns the call into a plain check that the handle is
  // registered.
  EXPECT_TRUE(GetSurfaceSize(window, nullptr, nullptr));
  UnregisterSurface(window);
  EXPECT_FALSE(GetSurfaceSize(window, &width, &height));
}

// Pushing from another thread while the surface goes: after UnregisterSurface returns no
// call reaches it, and nothing crashes.
TEST(PushedPictureTest, NoCallReachesASurfaceAfterItUnregistered) {
  const intptr_t window = 0x7105;
  for (int round = 0; round < 20; ++round) {
    auto surface = std::make_unique<PushSurface>(window, true);
    ASSERT_TRUE(RegisterSurface(window, surface.get()));
    std::atomic<bool> stop{false};
    std::thread pusher([&] {
      auto picture = Picture(8, 8, 5);
      while (!stop) PushPicture(window, picture);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    UnregisterSurface(window);
    // Counted only once UnregisterSurface has returned. The pusher keeps going for 2 ms more, so a
    // call still running or arriving late would raise the count.
    const size_t calls = surface->Ports().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(surface->Ports().size(), calls) << "round " << round;
    stop = true;
    // The thread uses stop by reference, so it must be joined before the round's locals go away.
    pusher.join();
  }
}

}  // namespace
}  // namespace tavix::playsdk::test
