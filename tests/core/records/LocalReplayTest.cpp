// The replay manager's local file reader: blocks, flow control, seeks, handles, closing
// and stopping. Files are written by the test; no device is involved.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <future>
#include <memory>
#include <mutex>

#include "LocalSink.h"
#include "core/records/CReplayManager.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::test {
namespace {

std::string MakeFile(const std::string& name, size_t size) {
  const auto path = MakeTempDir("local") / name;
  EXPECT_TRUE(WriteFile(path, Pattern(size)));
  return path.string();
}

int32_t Open(CReplayManager& manager, const std::string& path, int32_t* kb = nullptr) {
  int32_t size = -1;
  const int32_t handle = manager.OpenLocalFile(path, &size);
  if (kb) *kb = size;
  return handle;
}

// Waits until a second file of `size` bytes was taken whole: every pass that delivered it
// also visited the readers already open.
void DrainAnotherFile(CReplayManager& manager, LocalSink& sink, size_t size = 9000) {
  const int32_t other = Open(manager, MakeFile("other.tvr", size));
  ASSERT_GT(other, 0);
  ASSERT_TRUE(sink.WaitTaken(other, size));
  manager.Control(other, 5, 1, 0);
}

TEST(LocalReplay, AFileGoesOutInBlocksOf4096AndThenNothingMore) {
  LocalSink sink;
  CReplayManager manager(sink.Callbacks());
  int32_t kb = -1;
  const int32_t handle = Open(manager, MakeFile("a.tvr", 10000), &kb);
  ASSERT_GT(handle, 0);
  EXPECT_EQ(kb, 9);
  ASSERT_TRUE(sink.WaitTaken(handle, 10000));
  DrainAnotherFile(manager, sink);
  const auto offers = sink.offers(handle);
  ASSERT_EQ(offers.size(), 3u) << "a reader at its end offers nothing";
  EXPECT_EQ(offers[0].bytes.size(), 4096u);
  EXPECT_EQ(offers[1].bytes.size(), 4096u);
  EXPECT_EQ(offers[2].bytes.size(), 1808u);
  EXPECT_EQ(sink.taken(handle), Pattern(10000));
  EXPECT_EQ(sink.badTypes(), 0);
  CReplayManager::LocalState state;
  ASSERT_TRUE(manager.GetLocalState(handle, &state)) << "an ended reader stays until it is closed";
  EXPECT_TRUE(state.open);
  EXPECT_EQ(state.size, 10000);
  EXPECT_EQ(state.position, 10000);
  EXPECT_EQ(manager.Control(handle, 5, 1, 0), 0);
  EXPECT_FALSE(manager.GetLocalState(handle, &state));
  EXPECT_EQ(manager.LocalReaderCount(), 0u);
}

TEST(LocalReplay, ARefusedBlockIsOfferedAgainUnchanged) {
  LocalSink sink;
  int refusals = 3;
  sink.SetPolicy([&](int32_t, const std::string&) { return refusals-- > 0 ? 0 : 1; });
  CReplayManager manager(sink.Callbacks());
  const int32_t handle = Open(manager, MakeFile("b.tvr", 6000));
  ASSERT_GT(handle, 0);
  ASSERT_TRUE(sink.WaitTaken(handle, 6000));
  const auto offers = sink.offers(handle);
  ASSERT_EQ(offers.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(offers[i].answer, i < 3 ? 0 : 1);
    EXPECT_EQ(offers[i].bytes, Pattern(4096)) << "offer " << i;
  }
  EXPECT_EQ(sink.taken(handle), Pattern(6000)) << "the position moved only when a block was taken";
}

TEST(LocalReplay, PositionOperationSetsKilobytesIn64Bits) {
  LocalSink sink;
  sink.SetPolicy([](int32_t, const std::string&) { return 0; });  // the position moves only by seeks
  CReplayManager manager(sink.Callbacks());
  const int32_t handle = Open(manager, MakeFile("c.tvr", 10000));
  ASSERT_GT(handle, 0);
  const struct {
    int32_t kb;
    int64_t position;
  } cases[] = {{100, 102400}, {3000000, int64_t{3072000000}}, {INT32_MAX, int64_t{INT32_MAX} * 1024},
               {-1, -1024}, {0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(manager.Control(handle, 5, 2, c.kb), 0);
    CReplayManager::LocalState state;
    ASSERT_TRUE(manager.GetLocalState(handle, &state));
    EXPECT_EQ(state.position, c.position) << c.kb << " KB";
  }
  // From 2 KB on, the next block taken starts there. A block read before the seek may still
  // be on its way; the sink takes only the continuation from 2 KB.
  manager.Control(handle, 5, 2, 2);
  auto next = std::make_shared<size_t>(2048);
  sink.SetPolicy([handle, next, file = Pattern(10000)](int32_t h, const std::string& bytes) {
    if (h != handle) return 1;
    if (bytes != file.substr(*next, bytes.size())) return 0;
    *next += bytes.size();
    return 1;
  });
  ASSERT_TRUE(sink.WaitTaken(handle, 10000 - 2048));
  EXPECT_EQ(sink.taken(handle), Pattern(10000).substr(2048));
  // Past the end: nothing more.
  manager.Control(handle, 5, 2, 100);
  const size_t before = sink.offers(handle).size();
  DrainAnotherFile(manager, sink);
  EXPECT_EQ(sink.offers(handle).size(), before);
}

TEST(LocalReplay, AReaderAtItsEndIsWokenByASeekBack) {
  // With nothing to offer the reader thread waits without a time limit; the seek wakes it.
  LocalSink sink;
  CReplayManager manager(sink.Callbacks());
  const int32_t handle = Open(manager, MakeFile("e.tvr", 5000));
  ASSERT_GT(handle, 0);
  ASSERT_TRUE(sink.WaitTaken(handle, 5000));
  EXPECT_EQ(manager.Control(handle, 5, 2, 4), 0);
  ASSERT_TRUE(sink.WaitTaken(handle, 5000 + 5000 - 4096));
  EXPECT_EQ(sink.taken(handle), Pattern(5000) + Pattern(5000).substr(4096));
}

TEST(LocalReplay, FilesThatCannotBeReadAreRefused) {
  LocalSink sink;
  CReplayManager manager(sink.Callbacks());
  const auto folder = MakeTempDir("bad");
  int32_t kb = 77;
  for (const std::string& path : {(folder / "missing.tvr").string(), folder.string(), std::string(),
                                  std::string("a\0b", 3)}) {
    EXPECT_EQ(manager.OpenLocalFile(path, &kb), -1) << path;
  }
  EXPECT_EQ(kb, 77);
  EXPECT_EQ(manager.LocalReaderCount(), 0u);
  const int32_t empty = Open(manager, MakeFile("empty.tvr", 0), &kb);
  EXPECT_GT(empty, 0) << "an empty file opens and delivers nothing";
  EXPECT_EQ(kb, 0);
  EXPECT_EQ(manager.Control(12345, 5, 1, 0), 0) << "unknown handles are ignored";
  EXPECT_EQ(manager.Control(empty, 9, 9, 0), 0);
  EXPECT_EQ(manager.LocalReaderCount(), 1u);
}

TEST(LocalReplay, HandlesAreTableEntriesBelowEverySdkHandle) {
  LocalSink sink;
  sink.SetPolicy([](int32_t, const std::string&) { return 0; });
  CReplayManager manager(sink.Callbacks());
  const std::string path = MakeFile("d.tvr", 5000);
  const int32_t a = Open(manager, path), b = Open(manager, path), c = Open(manager, path);
  for (int32_t h : {a, b, c}) {
    EXPECT_GE(h, 256);
    EXPECT_LT(h, 1 << 20) << "an SDK handle (generation >= 1 above bit 20) can never be equal";
  }
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  manager.Control(b, 5, 1, 0);
  const int32_t d = Open(manager, path);
  ASSERT_GT(d, 0);
  EXPECT_NE(d, b) << "a reused slot gets a new generation";
  manager.Control(b, 5, 2, 3);
  CReplayManager::LocalState state;
  ASSERT_TRUE(manager.GetLocalState(d, &state));
  EXPECT_EQ(state.position, 0) << "the stale handle reached nothing";
  EXPECT_FALSE(manager.GetLocalState(b, &state));
  EXPECT_FALSE(manager.GetLocalState(a | (1 << 20), &state));
  for (int32_t entry : {(1 << 20) | 0, (1 << 20) | 255, (2047 << 20) | 7}) {
    const int32_t local = CReplayManager::LocalHandleFromEntry(entry);
    EXPECT_LT(local, 1 << 20);
    EXPECT_EQ(CReplayManager::EntryFromLocalHandle(local), entry);
  }
  EXPECT_EQ(CReplayManager::LocalHandleFromEntry((1 << 20) | 256), -1) << "more readers than the range holds";
}

// The consumer's data callback takes its own lock (the core's playback lock); a seek made
// while holding that lock must not wait for the reader.
TEST(LocalReplay, ASeekUnderTheConsumersLockDoesNotWaitForTheReader) {
  LocalSink sink;
  std::mutex consumerLock;
  std::promise<void> entered;
  bool first = true;
  sink.SetPolicy([&](int32_t, const std::string&) {
    if (first) {
      first = false;
      entered.set_value();
    }
    std::lock_guard<std::mutex> lock(consumerLock);
    return 1;
  });
  CReplayManager manager(sink.Callbacks());
  std::unique_lock<std::mutex> hold(consumerLock);
  const int32_t handle = Open(manager, MakeFile("e.tvr", 10000));
  ASSERT_GT(handle, 0);
  entered.get_future().wait();
  auto seek = std::async(std::launch::async, [&] { return manager.Control(handle, 5, 2, 1); });
  ASSERT_EQ(seek.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "seek and reader deadlocked";
  hold.unlock();
  // The block taken while the seek happened does not move the new position.
  const std::string expected = Pattern(4096) + Pattern(10000).substr(1024);
  ASSERT_TRUE(sink.WaitTaken(handle, expected.size()));
  EXPECT_EQ(sink.taken(handle), expected);
}

TEST(LocalReplay, NoBlockOfAClosedHandleFollowsTheClose) {
  LocalSink sink;
  CReplayManager manager(sink.Callbacks());
  // Closed from another thread while the reader keeps offering refused blocks.
  sink.SetPolicy([](int32_t, const std::string&) { return 0; });
  const int32_t refused = Open(manager, MakeFile("f.tvr", 10000));
  ASSERT_TRUE(sink.WaitOffers(refused, 3));
  manager.Control(refused, 5, 1, 0);
  const size_t offered = sink.offers(refused).size();
  sink.SetPolicy(nullptr);
  DrainAnotherFile(manager, sink);
  EXPECT_EQ(sink.offers(refused).size(), offered);
  // Closed from inside its own callback: the close returns at once.
  std::promise<void> closed;
  std::atomic<bool> closeNext{true};
  sink.SetPolicy([&](int32_t handle, const std::string&) {
    if (closeNext.exchange(false)) {
      manager.Control(handle, 5, 1, 0);
      closed.set_value();
    }
    return 1;
  });
  const int32_t own = Open(manager, MakeFile("g.tvr", 10000));
  ASSERT_GT(own, 0);
  ASSERT_EQ(closed.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  DrainAnotherFile(manager, sink);
  EXPECT_EQ(sink.offers(own).size(), 1u);
  EXPECT_EQ(manager.LocalReaderCount(), 0u);
}

// A data callback that does not return until released.
struct StuckCallback {
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> first{true};
  void Install(LocalSink& sink) {
    sink.SetPolicy([this](int32_t, const std::string&) {
      if (first.exchange(false)) {
        entered.set_value();
        const std::shared_future<void> wait = released;  // its own hold on the shared state
        wait.wait();
      }
      return 1;
    });
  }
};

class ManualClockScope {
 public:
  ManualClockScope() : previous_(platform::SetClockSource(&clock_)) {}
  ~ManualClockScope() { platform::SetClockSource(previous_); }
  // Moves the clock on until the future is ready (the wait's bound is on this clock);
  // false when it is not ready long after the bound.
  template <typename Future>
  bool AdvanceUntilReady(Future& future) {
    for (int64_t moved = 0; moved <= 40 * CReplayManager::kStopWaitMs; moved += 1000) {
      if (future.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready) return true;
      clock_.Advance(1000);
    }
    return false;
  }

 private:
  platform::ManualClock clock_{1000, 0};
  platform::IClockSource* previous_;
};

TEST(LocalReplay, StopWaitsForTheReaderThreadWithABound) {
  LocalSink sink;
  StuckCallback stuck;
  stuck.Install(sink);
  ManualClockScope clock;
  CReplayManager manager(sink.Callbacks());
  EXPECT_FALSE(manager.IsStopRequested());
  ASSERT_GT(Open(manager, MakeFile("h.tvr", 10000)), 0);
  stuck.entered.get_future().wait();
  auto stopped = std::async(std::launch::async, [&] { return manager.Stop(); });
  if (!clock.AdvanceUntilReady(stopped)) {
    stuck.release.set_value();
    FAIL() << "Stop waits without a bound";
  }
  EXPECT_FALSE(stopped.get()) << "the reader is still inside the callback";
  EXPECT_TRUE(manager.IsStopRequested());
  EXPECT_TRUE(manager.IsReaderRunning());
  stuck.release.set_value();
  EXPECT_TRUE(manager.Stop());
  EXPECT_FALSE(manager.IsReaderRunning());
}

TEST(LocalReplay, DestructionReturnsAfterTheBoundWhenTheCallbackHangs) {
  // The reader thread left behind still calls these after this test, up to the process's
  // end: they are never destroyed.
  static LocalSink& sink = *new LocalSink;
  static StuckCallback& stuck = *new StuckCallback;
  stuck.Install(sink);
  ManualClockScope clock;
  auto manager = std::make_unique<CReplayManager>(sink.Callbacks());
  ASSERT_GT(Open(*manager, MakeFile("i.tvr", 10000)), 0);
  stuck.entered.get_future().wait();
  auto destroyed = std::async(std::launch::async, [&] { manager.reset(); });
  if (!clock.AdvanceUntilReady(destroyed)) {
    stuck.release.set_value();
    FAIL() << "destruction waits without a bound";
  }
  destroyed.get();
  EXPECT_EQ(manager, nullptr);
  stuck.release.set_value();
}

}  // namespace
}  // namespace tavix::test
