// Surfaces: registration by window handle and the promise that no FrameReady call runs
// after UnregisterSurface returns.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sdk/playsdk/PlaySdk.h"
#include "sdk/playsdk/VideoSurface.h"
#include "tests/sdk/playsdk/TestStreams.h"

namespace tavix::playsdk::test {
namespace {

// Holds the first FrameReady call until released.
class GateSurface : public VideoSurface {
 public:
  // Waiting on changed_ gives up mutex_, so WaitEntered, Release and Finished can take it while
  // this call is held. finished_ is set only after the gate opens, so true means the first call
  // got past its wait.
  void FrameReady(int32_t) override {
    std::unique_lock lock(mutex_);
    // Later pictures return at once; only the first call meets the gate.
    if (calls_++ > 0) return;
    entered_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_; });
    finished_ = true;
  }
  void WaitEntered() {
    std::unique_lock lock(mutex_);
    // The flag is tested before sleeping, so it does not matter whether FrameReady came in before
    // or after this wait began.
    changed_.wait(lock, [&] { return entered_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  bool Finished() {
    std::lock_guard lock(mutex_);
    return finished_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int calls_ = 0;
  bool entered_ = false;
  bool released_ = false;
  bool finished_ = false;
};

// Gives each test twelve frames of 96 x 64 with a key frame every six. Without the encoder the
// stream is empty, and the fatal failure in SetUp keeps the test body from running.
class SurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stream_ = MakeH264Stream(12, 96, 64, 6);
    ASSERT_FALSE(stream_.headers.empty()) << kNoEncoder;
  }
  TestStream stream_;
};

TEST_F(SurfaceTest, RegistrationNeedsAHandleAndASurface) {
  GateSurface surface;
  EXPECT_FALSE(RegisterSurface(0, &surface));
  EXPECT_FALSE(RegisterSurface(0x7001, nullptr));
  EXPECT_TRUE(RegisterSurface(0x7001, &surface));
  UnregisterSurface(0x7001);
  UnregisterSurface(0x7001);  // twice is harmless
  EXPECT_TRUE(RegisterSurface(0x7001, &surface)) << "the handle is free again";
  UnregisterSurface(0x7001);
}

TEST_F(SurfaceTest, UnregisterWaitsForACallInProgress) {
  GateSurface surface;
  const intptr_t window = 0x7002;
  ASSERT_TRUE(RegisterSurface(window, &surface));
  const int32_t port = 70;
  ASSERT_EQ(PlaySdk_OpenStream(port, nullptr, 0, 921600), 1);
  ASSERT_EQ(PlaySdk_Play(port, window), 1);
  ASSERT_EQ(PlaySdk_InputData(port, stream_.bytes.data(), static_cast<uint32_t>(stream_.bytes.size())), 1);
  // From here on FrameReady is known to have been entered, so the surface has been called before
  // anyone tries to unregister it.
  surface.WaitEntered();
  std::atomic<bool> finishedAtReturn{false};
  // Unregistering needs its own thread: it waits for the held FrameReady call, and this thread is
  // the one that has to release that call.
  std::thread unregister([&] {
    UnregisterSurface(window);
    // Read directly after the return. Had UnregisterSurface come back while the call was still
    // held, Finished would give false here.
    finishedAtReturn = surface.Finished();
  });
  surface.Release();
  unregister.join();
  EXPECT_TRUE(finishedAtReturn) << "UnregisterSurface returned while FrameReady was running";
  EXPECT_EQ(PlaySdk_CloseStream(port), 1);
}

// A surface that unregisters itself and stops another port from FrameReady.
class SelfRemovingSurface : public VideoSurface {
 public:
  intptr_t window = 0;
  int32_t otherPort = -1;
  std::atomic<int> calls{0};
  void FrameReady(int32_t) override {
    // Only the first call acts. UnregisterSurface then runs inside the very FrameReady call that
    // it would otherwise wait for, so waiting here without exception would never end.
    if (++calls == 1) {
      PlaySdk_Stop(otherPort);
      UnregisterSurface(window);
    }
  }
};

// The surfaces are crossed: the one on port 71 stops 72, and the one on 72 stops 71, possibly at
// the same moment. The test has to finish without the two blocking each other.
TEST_F(SurfaceTest, FrameReadyMayStopPortsAndUnregisterItself) {
  SelfRemovingSurface first;
  SelfRemovingSurface second;
  first.window = 0x7003;
  second.window = 0x7004;
  first.otherPort = 72;
  second.otherPort = 71;
  ASSERT_TRUE(RegisterSurface(first.window, &first));
  ASSERT_TRUE(RegisterSurface(second.window, &second));
  DrawLog log1, log2;
  for (auto [port, window, log] : {std::tuple{71, first.window, &log1}, std::tuple{72, second.window, &log2}}) {
    ASSERT_EQ(PlaySdk_OpenStream(port, nullptr, 0, 921600), 1);
    ASSERT_EQ(PlaySdk_SetDrawCallback(port, &DrawLog::Callback, reinterpret_cast<intptr_t>(log)), 1);
    ASSERT_EQ(PlaySdk_Play(port, window), 1);
  }
  ASSERT_EQ(PlaySdk_InputData(71, stream_.bytes.data(), static_cast<uint32_t>(stream_.bytes.size())), 1);
  ASSERT_EQ(PlaySdk_InputData(72, stream_.bytes.data(), static_cast<uint32_t>(stream_.bytes.size())), 1);
  // Both ports end: stopped by the other surface, or stopped before they had a picture.
  EXPECT_EQ(PlaySdk_CloseStream(71), 1);
  EXPECT_EQ(PlaySdk_CloseStream(72), 1);
  // One call is the limit, because the surface unregisters itself during it. Zero is allowed too,
  // when the other surface stopped the port first.
  EXPECT_LE(first.calls.load(), 1);
  EXPECT_LE(second.calls.load(), 1);
  // A surface whose FrameReady was never called is still registered, and it is about to go out of
  // scope. For the other one this is a second, harmless call.
  UnregisterSurface(first.window);
  UnregisterSurface(second.window);
}

}  // namespace
}  // namespace tavix::playsdk::test
