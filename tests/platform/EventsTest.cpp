/*
 * Exercises the event and the semaphore, first on one thread, where each wait has a known result,
 * then with threads that block and are woken. A wait returns true when it was satisfied and false
 * when its time ran out. Threads are joined before results are compared, so no check depends on
 * timing.
 */
#include "platform/Events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace tavix::platform;

namespace {

// The short time-outs below expire because nothing signals; they never race a signal.
constexpr int64_t kShort = 10;

TEST(CEvent, AutoResetReleasesOneWaitThenClears) {
  // The first argument selects manual reset, the second the initial state.
  CEvent event(false, false);
  EXPECT_FALSE(event.IsSet());
  EXPECT_FALSE(event.Wait(kShort));
  event.Set();
  EXPECT_TRUE(event.IsSet());
  // A time-out of 0 only polls, but success still clears an auto-reset event.
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.IsSet());
  EXPECT_FALSE(event.Wait(kShort));
}

TEST(CEvent, ManualResetStaysSetUntilReset) {
  CEvent event(true, true);
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.Wait(kShort));
  EXPECT_TRUE(event.IsSet());
  event.Reset();
  EXPECT_FALSE(event.Wait(kShort));
  event.Set();
  EXPECT_TRUE(event.Wait(kWaitForever));
}

TEST(CEvent, WakesWaitersOnOtherThreads) {
  CEvent manual(true);
  CEvent done(false);
  int woken = 0;
  std::mutex m;
  std::thread a([&] {
    manual.Wait();
    std::lock_guard<std::mutex> lock(m);
    ++woken;
  });
  std::thread b([&] {
    manual.Wait();
    {
      std::lock_guard<std::mutex> lock(m);
      ++woken;
    }
    done.Set();
  });
  // A manual-reset event stays set, so a thread that reaches its wait only after this call passes
  // too.
  manual.Set();
  a.join();
  b.join();
  EXPECT_TRUE(done.Wait(0));
  EXPECT_EQ(woken, 2);
}

TEST(CEvent, AutoResetHandsEachSetToOneWaiter) {
  CEvent event(false);
  CEvent ready(true);
  std::atomic<int> passed{0};
  std::thread waiter([&] {
    ready.Set();
    for (int i = 0; i < 3; ++i) {
      event.Wait();
      ++passed;
    }
  });
  ready.Wait();
  for (int i = 0; i < 3; ++i) {
    // Each Set is taken by the waiter before the next one, so none is lost.
    while (event.IsSet()) std::this_thread::yield();
    event.Set();
  }
  waiter.join();
  EXPECT_EQ(passed.load(), 3);
}

TEST(CSemaphore, CountsAndRefusesPastMaximum) {
  CSemaphore sem(2, 3);
  EXPECT_EQ(sem.Count(), 2);
  EXPECT_TRUE(sem.Wait(0));
  EXPECT_TRUE(sem.Wait(kShort));
  EXPECT_FALSE(sem.Wait(kShort));
  // A release that would pass the maximum is refused whole: 0 + 4 is above 3, so the count stays 0
  // instead of rising to 3.
  EXPECT_FALSE(sem.Release(4));
  EXPECT_EQ(sem.Count(), 0);
  EXPECT_FALSE(sem.Release(0));
  EXPECT_FALSE(sem.Release(-1));
  EXPECT_TRUE(sem.Release(3));
  EXPECT_FALSE(sem.Release(1));
  EXPECT_EQ(sem.Count(), 3);
}

TEST(CSemaphore, BadConstructionIsClamped) {
  // The maximum 0 is raised to 1, then the initial 5 is cut to that maximum.
  CSemaphore sem(5, 0);
  EXPECT_EQ(sem.Count(), 1);
  CSemaphore negative(-3, 2);
  EXPECT_EQ(negative.Count(), 0);
}

TEST(CSemaphore, ReleaseWakesAWaiter) {
  CSemaphore sem(0, 10);
  std::atomic<int> taken{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) {
    threads.emplace_back([&] {
      if (sem.Wait(kWaitForever)) ++taken;
    });
  }
  // Units released before a thread waits stay in the count, so the start order of the threads does
  // not matter.
  EXPECT_TRUE(sem.Release(3));
  for (auto& t : threads) t.join();
  EXPECT_EQ(taken.load(), 3);
  EXPECT_EQ(sem.Count(), 0);
}

}  // namespace
