// Live ports on the shared decode workers: each port's frames in order and one at a time,
// on no more threads than the pool has; Stop still waits for a callback in progress; a
// surface that stops taking pictures has them dropped and counted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sdk/playsdk/PlaySdk.h"
#include "sdk/playsdk/VideoSurface.h"
#include "sdk/playsdk/internal/DecodePool.h"
#include "tests/sdk/playsdk/TestStreams.h"

namespace tavix::playsdk::test {
namespace decode_pool_test {
namespace {

constexpr int kFrames = 30;
constexpr int kGop = 10;
constexpr int32_t kFirstPort = 200;

class DecodePoolTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { stream_ = new TestStream(MakeH264Stream(kFrames, 64, 48, kGop)); }
  static void TearDownTestSuite() {
    delete stream_;
    stream_ = nullptr;
  }
  void SetUp() override { ASSERT_FALSE(stream_->headers.empty()) << kNoEncoder; }
  void TearDown() override {
    for (int32_t port : opened_) PlaySdk_CloseStream(port);
  }
  int32_t OpenLive(int32_t port) {
    EXPECT_EQ(PlaySdk_SetStreamMode(port, 0), 1);
    EXPECT_EQ(PlaySdk_OpenStream(port, nullptr, 0, 1 << 20), 1);
    opened_.push_back(port);
    return port;
  }
  static bool FeedAll(int32_t port) {
    return PlaySdk_InputData(port, stream_->bytes.data(), static_cast<uint32_t>(stream_->bytes.size())) == 1;
  }

  static TestStream* stream_;
  std::vector<int32_t> opened_;
};

TestStream* DecodePoolTest::stream_ = nullptr;

// What the draw callbacks of many ports saw.
struct Record {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<int32_t, std::vector<uint32_t>> frames;  // frame numbers by port, in call order
  std::set<std::thread::id> threads;
  std::map<int32_t, int> inside;  // callbacks of the port running now
  int overlaps = 0;               // a port's callback entered while another of it ran
  size_t total = 0;

  static void Callback(int32_t port, PlaySdkDrawContext* dc, intptr_t user) {
    auto* self = reinterpret_cast<Record*>(user);
    {
      std::lock_guard lock(self->mutex);
      if (self->inside[port]++ > 0) ++self->overlaps;
      self->threads.insert(std::this_thread::get_id());
    }
    std::this_thread::yield();  // gives another worker the chance to enter the same port
    std::lock_guard lock(self->mutex);
    --self->inside[port];
    self->frames[port].push_back(dc->frameNumber);
    ++self->total;
    self->changed.notify_all();
  }
  bool WaitForTotal(size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), [&] { return total >= count; });
  }
};

TEST_F(DecodePoolTest, EachPortDecodesInOrderOnOneWorkerAtATime) {
  const size_t workers = DecodePool::Instance().workers();
  ASSERT_GE(workers, 2u);
  // More ports than workers.
  const int ports = static_cast<int>(workers) + 8;
  Record record;
  for (int i = 0; i < ports; ++i) {
    const int32_t port = OpenLive(kFirstPort + i);
    ASSERT_EQ(PlaySdk_SetDrawCallback(port, &Record::Callback, reinterpret_cast<intptr_t>(&record)), 1);
    ASSERT_EQ(PlaySdk_Play(port, 0), 1);
  }
  // Frame by frame across the ports, so that frames of a port arrive while it is decoded.
  for (size_t f = 0; f < stream_->offsets.size(); ++f) {
    const size_t end = f + 1 < stream_->offsets.size() ? stream_->offsets[f + 1] : stream_->bytes.size();
    for (int i = 0; i < ports; ++i) {
      ASSERT_EQ(PlaySdk_InputData(kFirstPort + i, stream_->bytes.data() + stream_->offsets[f],
                                  static_cast<uint32_t>(end - stream_->offsets[f])),
                1);
    }
  }
  ASSERT_TRUE(record.WaitForTotal(static_cast<size_t>(ports) * kFrames));

  std::lock_guard lock(record.mutex);
  EXPECT_EQ(record.overlaps, 0) << "a port ran on two workers at once";
  EXPECT_LE(record.threads.size(), workers) << "pictures came from more threads than the pool has";
  std::vector<uint32_t> expected(kFrames);
  for (int f = 0; f < kFrames; ++f) expected[static_cast<size_t>(f)] = static_cast<uint32_t>(f);
  for (int i = 0; i < ports; ++i) EXPECT_EQ(record.frames[kFirstPort + i], expected) << "port " << kFirstPort + i;
}

// The scheduler state of one of this process's threads ('R', 'S', ...).
char ThreadState(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() ? line[paren + 2] : '?';
}

// Holds the first draw callback of a port until released.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  int calls = 0;
  int late = 0;  // calls after Stop returned
  bool entered = false;
  bool released = false;
  bool finished = false;
  bool stopped = false;

  static void Callback(int32_t, PlaySdkDrawContext*, intptr_t user) {
    auto* self = reinterpret_cast<Gate*>(user);
    std::unique_lock lock(self->mutex);
    if (self->stopped) ++self->late;
    if (self->calls++ > 0) return;
    self->entered = true;
    self->changed.notify_all();
    self->changed.wait(lock, [&] { return self->released; });
    self->finished = true;
  }
};

TEST_F(DecodePoolTest, StopWaitsForACallbackInProgressWhileOtherPortsGoOn) {
  Gate gate;
  const int32_t held = OpenLive(kFirstPort + 100);
  ASSERT_EQ(PlaySdk_SetDrawCallback(held, &Gate::Callback, reinterpret_cast<intptr_t>(&gate)), 1);
  ASSERT_EQ(PlaySdk_Play(held, 0), 1);
  ASSERT_TRUE(FeedAll(held));
  {
    std::unique_lock lock(gate.mutex);
    gate.changed.wait(lock, [&] { return gate.entered; });
  }
  // The held callback keeps one worker; another port still decodes all its frames.
  Record record;
  const int32_t other = OpenLive(kFirstPort + 101);
  ASSERT_EQ(PlaySdk_SetDrawCallback(other, &Record::Callback, reinterpret_cast<intptr_t>(&record)), 1);
  ASSERT_EQ(PlaySdk_Play(other, 0), 1);
  ASSERT_TRUE(FeedAll(other));
  ASSERT_TRUE(record.WaitForTotal(kFrames));

  std::atomic<pid_t> stopperTid{0};
  std::atomic<bool> stopReturned{false};
  bool finishedWhenStopReturned = false;
  std::thread stopper([&] {
    stopperTid = gettid();
    PlaySdk_Stop(held);
    stopReturned = true;
    std::lock_guard lock(gate.mutex);
    finishedWhenStopReturned = gate.finished;
    gate.stopped = true;
  });
  // The callback is released once Stop returned (a fault) or the stopping thread sleeps,
  // which it does only waiting for the callback.
  while (!stopReturned && (stopperTid == 0 || ThreadState(stopperTid) != 'S')) std::this_thread::yield();
  {
    std::lock_guard lock(gate.mutex);
    gate.released = true;
    gate.changed.notify_all();
  }
  stopper.join();
  EXPECT_TRUE(finishedWhenStopReturned) << "Stop returned while the port's callback still ran";
  // Frames fed after the stop are not decoded; nothing calls back any more.
  PlaySdk_InputData(held, stream_->bytes.data(), static_cast<uint32_t>(stream_->bytes.size()));
  EXPECT_EQ(PlaySdk_CloseStream(held), 1);
  std::lock_guard lock(gate.mutex);
  EXPECT_EQ(gate.late, 0);
}

// Counts FrameReady calls and takes nothing once told to stop taking.
class StallingSurface : public VideoSurface {
 public:
  void FrameReady(int32_t port) override {
    std::lock_guard lock(mutex_);
    if (taking_) TakeFrame(port);
    ++calls_;
    changed_.notify_all();
  }
  void StopTaking() {
    std::lock_guard lock(mutex_);
    taking_ = false;
  }
  bool WaitForCalls(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return calls_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool taking_ = true;
  int calls_ = 0;
};

TEST_F(DecodePoolTest, PicturesASurfaceStopsTakingAreDroppedAndCounted) {
  struct Case {
    int fluency;  // pictures the queue holds
    int taken;    // pictures the surface takes before it stalls
  };
  const Case cases[] = {{1, 0}, {3, 10}, {6, 5}};
  int32_t port = kFirstPort + 110;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fluency " << c.fluency << ", taken " << c.taken);
    StallingSurface surface;
    const intptr_t window = 0x7A00 + port;
    ASSERT_TRUE(RegisterSurface(window, &surface));
    OpenLive(port);
    ASSERT_EQ(PlaySdk_SetFluency(port, c.fluency), 1);
    ASSERT_EQ(PlaySdk_Play(port, window), 1);
    // The first pictures are taken; the rest pile up behind a surface that takes none.
    const size_t split = stream_->offsets[static_cast<size_t>(c.taken)];
    if (c.taken > 0) {
      ASSERT_EQ(PlaySdk_InputData(port, stream_->bytes.data(), static_cast<uint32_t>(split)), 1);
      ASSERT_TRUE(surface.WaitForCalls(c.taken));
    }
    surface.StopTaking();
    ASSERT_EQ(PlaySdk_InputData(port, stream_->bytes.data() + split,
                                static_cast<uint32_t>(stream_->bytes.size() - split)), 1);
    ASSERT_TRUE(surface.WaitForCalls(kFrames));
    EXPECT_EQ(PlaySdk_GetDroppedCount(port), static_cast<uint32_t>(kFrames - c.taken - c.fluency));
    EXPECT_EQ(PlaySdk_GetBufferedCount(port, 3), static_cast<uint32_t>(c.fluency));
    int32_t info[6] = {};
    int32_t written = 0;
    ASSERT_EQ(PlaySdk_QueryInfo(port, 3, info, sizeof info, &written), 1);
    EXPECT_EQ(info[4], kFrames) << "pictures decoded";
    EXPECT_EQ(info[5], kFrames - c.taken - c.fluency) << "pictures dropped";
    PlaySdk_Stop(port);
    UnregisterSurface(window);
    ++port;
  }
}

}  // namespace
}  // namespace decode_pool_test
}  // namespace tavix::playsdk::test
