// Locks, buffers and port numbers of the network library.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "libs/relayhub/net/CLockGuard.h"
#include "libs/relayhub/net/CNetBuffer.h"
#include "libs/relayhub/net/CNetEngine.h"
#include "libs/relayhub/net/CRWLock.h"

namespace tavix::relaynet {
namespace primitives_test {
namespace {

// Checks the parts the network library is built from: lock re-entry and exclusion, the guard's
// unlock and relock, buffer ownership and counting, and the engine's port numbers and starting
// pool sizes. Exclusion is tested from a second thread, because the exclusive holder itself may
// enter again.
constexpr auto kWait = std::chrono::seconds(5);

TEST(CRWLockTest, ExclusiveHolderMayReenterBothWays) {
  CRWLock lock;
  lock.AcquireExclusive();
  lock.AcquireShared();
  lock.AcquireExclusive();
  // Two of the three acquisitions are given back here, which leaves one exclusive hold.
  lock.ReleaseExclusive();
  lock.ReleaseShared();
  // Still held once: another thread cannot take it.
  std::atomic<bool> taken{false};
  std::thread other([&] {
    lock.AcquireExclusive();
    taken = true;
    lock.ReleaseExclusive();
  });
  EXPECT_FALSE(taken.load());
  // Must come before the join: the other thread cannot end until this last hold is gone.
  lock.ReleaseExclusive();
  other.join();
  EXPECT_TRUE(taken.load());
}

TEST(CRWLockTest, SharedHoldersRunTogetherAndExcludeAWriter) {
  CRWLock lock;
  lock.AcquireShared();
  // A second reader gets in while the first holds it.
  auto reader = std::async(std::launch::async, [&] {
    CLockGuard guard(lock, false);
    return true;
  });
  ASSERT_EQ(reader.wait_for(kWait), std::future_status::ready);
  std::atomic<bool> written{false};
  std::thread writer([&] {
    CLockGuard guard(lock, true);
    written = true;
  });
  EXPECT_FALSE(written.load());
  // The reader's hold ended before its future became ready, so this is the last shared hold and
  // the writer can go ahead.
  lock.ReleaseShared();
  writer.join();
  EXPECT_TRUE(written.load());
}

TEST(CLockGuardTest, UnlockAndRelock) {
  CRWLock lock;
  CLockGuard guard(lock, true);
  guard.Unlock();
  auto other = std::async(std::launch::async, [&] {
    CLockGuard g(lock, true);
    return true;
  });
  // Once the future is ready the other thread's guard is gone, so Relock finds the lock free.
  ASSERT_EQ(other.wait_for(kWait), std::future_status::ready);
  guard.Relock();
  guard.Relock();  // already held: no second acquisition to release
}

TEST(CNetBufferTest, CreateFollowsLengthDataAndCopyRules) {
  uint8_t text[] = {'a', 'b', 'c'};
  // The length is checked whatever the data: 0 is refused even with a valid pointer, and so is a
  // negative length.
  EXPECT_EQ(CNetBuffer::Create(0, text, true), nullptr);
  EXPECT_EQ(CNetBuffer::Create(-5, nullptr, false), nullptr);

  CNetBuffer* copy = CNetBuffer::Create(3, text, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->length(), 3u);
  EXPECT_NE(copy->data(), text);
  // Compares four bytes although the length is 3: the copy has a terminator behind it that
  // length() does not count.
  EXPECT_EQ(std::memcmp(copy->data(), "abc", 4), 0);  // with its NUL

  // A copy of null data keeps the length but has no block, while the same call without copying
  // gives a zero-filled one.
  CNetBuffer* empty = CNetBuffer::Create(16, nullptr, true);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->length(), 16u);
  EXPECT_EQ(empty->data(), nullptr);

  CNetBuffer* zeroed = CNetBuffer::Create(8, nullptr, false);
  ASSERT_NE(zeroed, nullptr);
  EXPECT_EQ(std::memcmp(zeroed->data(), "\0\0\0\0\0\0\0\0", 8), 0);

  // Without copying, the buffer takes over this very block, so the test does not delete it.
  uint8_t* block = new uint8_t[4]{1, 2, 3, 4};
  CNetBuffer* owned = CNetBuffer::Create(4, block, false);
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(owned->data(), block);

  for (CNetBuffer* b : {copy, empty, zeroed, owned}) {
    b->AddRef();
    b->AddRef();
    // The count goes from 0 to 2 with the two AddRef calls, then to 1 (false) and 0 (true). True
    // means the last reference is gone, and the buffer must not be used after it.
    EXPECT_FALSE(b->Release());
    EXPECT_TRUE(b->Release());
  }
}

TEST(CNetEngineTest, LocalPortsAreEvenAndWrap) {
  CNetEngine* engine = CNetEngine::Create(1, 1);
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->NextLocalPort(), 10000);
  EXPECT_EQ(engine->NextLocalPort(), 10002);
  int last = 10002;
  while (last != 19998) last = engine->NextLocalPort();
  // 19998 is followed by 10000, not 20000, so the cycle has 5,000 even numbers.
  EXPECT_EQ(engine->NextLocalPort(), 10000);
  EXPECT_EQ(engine->NextLocalPort(), 10002);
  EXPECT_EQ(CNetEngine::Destroy(engine), 1);
}

TEST(CNetEngineTest, ThreadCountsStartAtTheFloorOrAsAsked) {
  struct Case {
    int pollThreads, workers;
    size_t expectedPoll, expectedWorkers;
  };
  // Whatever the processor count: pools asked for with 0 start at the floor.
  const Case cases[] = {{0, 0, CNetEngine::kPoolFloor, CNetEngine::kPoolFloor}, {2, 3, 2, 3}, {0, 5, CNetEngine::kPoolFloor, 5}};
  for (const Case& c : cases) {
    CNetEngine* engine = CNetEngine::Create(c.pollThreads, c.workers);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->pollThreadCount(), c.expectedPoll);
    EXPECT_EQ(engine->workerCount(), c.expectedWorkers);
    EXPECT_FALSE(engine->serverPollRunning());
    EXPECT_EQ(CNetEngine::Destroy(engine), 1);
  }
  // A null engine counts as stopped, so cleanup code needs no check of its own.
  EXPECT_EQ(CNetEngine::Destroy(nullptr), 1);
}

}  // namespace
}  // namespace primitives_test
}  // namespace tavix::relaynet
