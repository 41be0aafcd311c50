#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ui/base/CScopedLock.h"
#include "ui/base/CSectionLock.h"

namespace tavix {
namespace {

// Whether another thread can take the lock right now (it gives it back at once).
bool FreeForOtherThread(CSectionLock& lock) {
  return std::async(std::launch::async, [&lock] {
           if (!lock.TryLock()) return false;
           lock.Unlock();
           return true;
         }).get();
}

TEST(SectionLockTest, OwnerReentersAndOthersWaitUntilLastUnlock) {
  CSectionLock lock;
  lock.Init();
  EXPECT_EQ(lock.Lock(), 0);
  EXPECT_EQ(lock.Lock(), 0);  // re-entry by the owner does not block
  EXPECT_TRUE(lock.IsHeldByCurrentThread());
  EXPECT_FALSE(FreeForOtherThread(lock));
  EXPECT_EQ(lock.Unlock(), 0);
  EXPECT_FALSE(FreeForOtherThread(lock));
  EXPECT_EQ(lock.Unlock(), 0);
  EXPECT_FALSE(lock.IsHeldByCurrentThread());
  EXPECT_TRUE(FreeForOtherThread(lock));
}

TEST(SectionLockTest, UsableWithoutInitAndAfterDestroyTwice) {
  CSectionLock lock;  // no Init: ready all the same
  EXPECT_FALSE(lock.IsDestroyed());
  EXPECT_EQ(lock.Lock(), 0);
  EXPECT_EQ(lock.Unlock(), 0);

  lock.Destroy();
  lock.Destroy();  // second call is harmless
  EXPECT_TRUE(lock.IsDestroyed());
  EXPECT_EQ(lock.Lock(), 0);  // a late user does not crash
  EXPECT_EQ(lock.Unlock(), 0);

  EXPECT_FALSE(lock.Init().IsDestroyed());  // Init re-arms
  EXPECT_TRUE(FreeForOtherThread(lock));
}

TEST(SectionLockTest, UnlockByThreadThatDoesNotHoldItIsRefused) {
  CSectionLock lock;
  lock.Init();
  lock.Lock();
  const int other = std::async(std::launch::async, [&lock] { return lock.Unlock(); }).get();
  EXPECT_EQ(other, -1);
  EXPECT_TRUE(lock.IsHeldByCurrentThread());
  EXPECT_FALSE(FreeForOtherThread(lock));
  lock.Unlock();
  EXPECT_EQ(lock.Unlock(), -1);  // one Unlock too many
  EXPECT_TRUE(FreeForOtherThread(lock));
}

TEST(SectionLockTest, SerialisesThreads) {
  CSectionLock lock;
  lock.Init();
  int counter = 0;  // guarded by lock
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        CScopedLock guard(&lock);
        ++counter;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, kThreads * kRounds);
}

// Sequences of guard calls; after the guard is gone the section must be free, and while it
// lives the guard holds the section exactly when it says so.
struct GuardCase {
  const char* name;
  std::vector<char> calls;  // 'U' Unlock, 'L' Lock
  std::vector<int> results;
};

TEST(ScopedLockTest, EveryCallSequenceLeavesTheSectionFree) {
  const std::vector<GuardCase> cases = {
      {"destruction only", {}, {}},
      {"unlock before destruction", {'U'}, {0}},
      {"unlock twice", {'U', 'U'}, {0, -1}},
      {"unlock lock unlock", {'U', 'L', 'U'}, {0, 0, 0}},
      {"unlock lock", {'U', 'L'}, {0, 0}},
      {"lock while held", {'L'}, {0}},
      {"lock twice while held", {'L', 'L', 'U'}, {0, 0, 0}},
      {"unlock lock lock", {'U', 'L', 'L'}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSectionLock lock;
    lock.Init();
    {
      CScopedLock guard(&lock);
      EXPECT_TRUE(guard.IsHeld());
      for (size_t i = 0; i < c.calls.size(); ++i) {
        const int result = c.calls[i] == 'U' ? guard.Unlock() : guard.Lock();
        EXPECT_EQ(result, c.results[i]) << "call " << i;
        EXPECT_EQ(FreeForOtherThread(lock), !guard.IsHeld()) << "call " << i;
      }
    }
    EXPECT_FALSE(lock.IsHeldByCurrentThread());
    EXPECT_TRUE(FreeForOtherThread(lock));
  }
}

TEST(ScopedLockTest, GuardLeavesOnlyItsOwnEntry) {
  CSectionLock lock;
  lock.Init();
  lock.Lock();  // an outer hold by the same thread
  {
    CScopedLock guard(lock);
    guard.Unlock();
    guard.Unlock();
  }  // must not leave the outer hold
  EXPECT_TRUE(lock.IsHeldByCurrentThread());
  EXPECT_FALSE(FreeForOtherThread(lock));
  lock.Unlock();
  EXPECT_TRUE(FreeForOtherThread(lock));
}

TEST(ScopedLockTest, GuardWithoutLockDoesNothing) {
  CScopedLock guard(static_cast<CSectionLock*>(nullptr));
  EXPECT_FALSE(guard.IsHeld());
  EXPECT_EQ(guard.Lock(), -1);
  EXPECT_EQ(guard.Unlock(), -1);
}

}  // namespace
}  // namespace tavix
