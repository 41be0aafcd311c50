// Decoded pictures are recycled once nobody holds them: a picture a caller still holds is
// never written over, however many pictures follow it.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "sdk/playsdk/PlaySdk.h"
#include "sdk/playsdk/VideoSurface.h"
#include "tests/sdk/playsdk/TestStreams.h"

namespace tavix::playsdk::test {
namespace picture_reuse_test {
namespace {

class CountingSurface : public VideoSurface {
 public:
  void FrameReady(int32_t) override {
    std::lock_guard lock(mutex_);
    ++ready_;
    changed_.notify_all();
  }
  bool WaitForCount(size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return ready_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t ready_ = 0;
};

uint64_t Hash(const VideoFrame& picture) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : picture.pixels) h = (h ^ b) * 1099511628211ull;
  return h;
}

struct Held {
  std::shared_ptr<const VideoFrame> picture;
  uint32_t frameNumber = 0;
  uint64_t hash = 0;
};

TEST(PictureReuseTest, HeldPicturesKeepTheirPixelsWhileLaterOnesAreRecycled) {
  constexpr int kFrames = 40;
  const TestStream stream = MakeH264Stream(kFrames, 96, 64, 10);
  ASSERT_FALSE(stream.headers.empty()) << kNoEncoder;
  CountingSurface surface;
  const intptr_t window = 0x6A00;
  ASSERT_TRUE(RegisterSurface(window, &surface));
  const int32_t port = 70;
  ASSERT_EQ(PlaySdk_SetStreamMode(port, 0), 1);
  ASSERT_EQ(PlaySdk_OpenStream(port, nullptr, 0, 921600), 1);
  ASSERT_EQ(PlaySdk_Play(port, window), 1);
  // One frame at a time; every picture is taken as it comes. Pictures 0, 1, 2 and 20 are
  // kept; the others are let go at once, so their buffers go back to the decoder.
  std::vector<Held> held;
  std::vector<uint64_t> seen;
  for (int i = 0; i < kFrames; ++i) {
    const size_t at = stream.offsets[static_cast<size_t>(i)];
    const size_t end = i + 1 < kFrames ? stream.offsets[static_cast<size_t>(i) + 1] : stream.bytes.size();
    ASSERT_EQ(PlaySdk_InputData(port, stream.bytes.data() + at, static_cast<uint32_t>(end - at)), 1);
    ASSERT_TRUE(surface.WaitForCount(static_cast<size_t>(i) + 1)) << "frame " << i;
    while (auto picture = TakeFrame(port)) {
      seen.push_back(Hash(*picture));
      if (picture->frameNumber < 3 || picture->frameNumber == 20) {
        held.push_back({picture, picture->frameNumber, Hash(*picture)});
      }
    }
  }
  PlaySdk_Stop(port);
  EXPECT_EQ(PlaySdk_CloseStream(port), 1);
  UnregisterSurface(window);

  ASSERT_EQ(held.size(), 4u);
  ASSERT_EQ(seen.size(), static_cast<size_t>(kFrames));
  for (const auto& h : held) {
    EXPECT_EQ(h.picture->frameNumber, h.frameNumber);
    EXPECT_EQ(Hash(*h.picture), h.hash) << "picture " << h.frameNumber << " was written over";
  }
  // The content moves every frame, so a written-over picture could not go unnoticed.
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]) << "picture " << i;
}

}  // namespace
}  // namespace picture_reuse_test
}  // namespace tavix::playsdk::test
