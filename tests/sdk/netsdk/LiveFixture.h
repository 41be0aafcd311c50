/*
 * Records live packets on whichever thread the SDK calls back, while the test thread blocks until
 * enough have arrived. The static callback finds its log through the user value, so a log has to
 * outlive the real-play it is attached to. The fixture registers the stream-event log before it
 * logs in; Start then opens a real-play on that login and attaches the log in a second call.
 */
#pragma once
// Live-video helpers over the netsdk fixture: a real-data recorder that can act from inside
// its callback; the stream-event recorder and the counting surface are in
// tests/support/LiveRecorders.h.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "sdk/devproto/StreamFrame.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/playsdk/PlaySdk.h"
#include "tests/sdk/netsdk/NetSdkFixture.h"
#include "tests/support/LiveRecorders.h"

namespace tavix::netsdk::test {

using tavix::test::CountingSurface;
using tavix::test::kLiveWaitMs;
using tavix::test::StreamEvent;
using tavix::test::StreamEventLog;

// What one real-play's callback received; an optional hook runs inside the callback.
class RealDataLog {
 public:
  static void Callback(int32_t handle, int32_t type, const uint8_t* data, uint32_t length, intptr_t user) {
    auto* log = reinterpret_cast<RealDataLog*>(user);
    std::function<void(int32_t)> hook;
    {
      std::lock_guard<std::mutex> lock(log->mutex_);
      // The hook is copied here and runs without the lock, so it may block or stop the real-play
      // while another thread reads running() or calls().
      hook = log->hook_;
      ++log->running_;
    }
    if (log->port_ >= 0 && type == NETSDK_DATA_VIDEO) PlaySdk_InputData(log->port_, data, length);
    auto header = devproto::DecodeFrameHeader(data, length);
    if (hook) hook(handle);
    std::lock_guard<std::mutex> lock(log->mutex_);
    --log->running_;
    // Counted after the hook and together with the drop of running_, so a waiter that sees this
    // call also knows its hook has finished.
    log->calls_++;
    log->handle_ = handle;
    log->types_.push_back(type);
    // The buffer must be exactly one frame: a truncated frame, or two in one call, counts as
    // broken.
    if (header && header->payloadLength + devproto::kFrameHeaderSize == length) {
      log->headers_.push_back(*header);
    } else {
      log->broken_++;
    }
    log->changed_.notify_all();
  }
  void FeedPort(int32_t port) { port_ = port; }
  void SetHook(std::function<void(int32_t)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = std::move(hook);
  }
  // The count is a total since the log was made, not an increment; false means the wait timed out.
  bool WaitCalls(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kLiveWaitMs), [&] { return calls_ >= count; });
  }
  size_t calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  int running() {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
  }
  std::vector<devproto::FrameHeader> headers() {
    std::lock_guard<std::mutex> lock(mutex_);
    return headers_;
  }
  size_t broken() {
    std::lock_guard<std::mutex> lock(mutex_);
    return broken_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void(int32_t)> hook_;
  // Negative means no player port is fed. Atomic because the callback reads it outside the lock.
  std::atomic<int32_t> port_{-1};
  size_t calls_ = 0;
  int running_ = 0;
  int32_t handle_ = 0;
  size_t broken_ = 0;
  std::vector<int32_t> types_;
  std::vector<devproto::FrameHeader> headers_;
};

class LiveTest : public NetSdkTest {
 protected:
  void SetUp() override {
    NetSdkTest::SetUp();
    ASSERT_EQ(NetSdk_Ordinal157(&StreamEventLog::Callback, reinterpret_cast<intptr_t>(&events_)), 1);
    login_ = Login();
    ASSERT_GT(login_, 0);
  }
  int32_t Start(int32_t channel, int32_t sdkType, RealDataLog& log) {
    const int32_t handle = NetSdk_StartRealPlay(login_, channel, 0, sdkType);
    // A fatal assertion cannot be used in a function that returns a value, so a failed start is
    // recorded and the handle still goes back to the caller.
    EXPECT_GT(handle, 0) << "error " << std::hex << NetSdk_GetLastError();
    if (handle > 0) {
      EXPECT_EQ(NetSdk_SetRealDataCallback(handle, &RealDataLog::Callback, reinterpret_cast<intptr_t>(&log)), 1);
    }
    return handle;
  }

  int32_t login_ = 0;
  StreamEventLog events_;
};

}  // namespace tavix::netsdk::test
