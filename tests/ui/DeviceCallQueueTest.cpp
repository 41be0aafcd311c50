// The device call queue as the device tree uses it (results as ints back on the context's
// thread), and a close that gives up on a call stuck in the SDK after its wait. The stuck
// call is held by a latch, never by a sleep.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "ui/DeviceCallQueue.h"

namespace tavix::test {
namespace {

TEST(DeviceCallQueueTest, CallsRunInOrderOffTheCallersThreadAndReportBackOnIt) {
  QObject context;
  std::vector<int> ran, reported;
  std::vector<std::thread::id> threads, reportThreads;
  {
    DeviceCallQueue worker;
    for (int i = 0; i < 20; ++i) {
      worker.Post(
          [&, i] {
            ran.push_back(i);
            threads.push_back(std::this_thread::get_id());
            return i * 2;
          },
          &context,
          [&](int result) {
            reportThreads.push_back(std::this_thread::get_id());
            reported.push_back(result);
          });
    }
    worker.WaitIdle();
    EXPECT_TRUE(reported.empty());  // results wait for the context's thread
  }
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(ran.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(ran[static_cast<size_t>(i)], i);
    EXPECT_EQ(reported[static_cast<size_t>(i)], i * 2);
    EXPECT_NE(threads[static_cast<size_t>(i)], std::this_thread::get_id());
    EXPECT_EQ(reportThreads[static_cast<size_t>(i)], std::this_thread::get_id());
  }
}

TEST(DeviceCallQueueTest, ACloseGivesUpOnAStuckCallAfterItsWaitAndDropsWhatIsQueued) {
  constexpr int kWaitMs = 300;
  constexpr int kMarginMs = 5000;
  // Shared with the call, which outlives the queue.
  struct Latch {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released{release.get_future().share()};
    std::promise<void> returned;
  };
  auto latch = std::make_shared<Latch>();
  std::future<void> entered = latch->entered.get_future();
  std::future<void> returned = latch->returned.get_future();
  auto ran = std::make_shared<std::atomic<int>>(0);

  auto queue = std::make_unique<DeviceCallQueue>("test", DeviceCallQueue::kDefaultCapacity, kWaitMs);
  ASSERT_TRUE(queue->Post([latch] {
    latch->entered.set_value();
    latch->released.wait();  // in the SDK until released
    latch->returned.set_value();
  }));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue->Post([ran] { ++*ran; }));
  entered.wait();

  const auto start = std::chrono::steady_clock::now();
  std::future<void> close = std::async(std::launch::async, [&queue] { queue->Close(); });
  const bool inTime = close.wait_for(std::chrono::milliseconds(kWaitMs + kMarginMs)) == std::future_status::ready;
  const auto took = std::chrono::steady_clock::now() - start;
  if (!inTime) latch->release.set_value();  // a close that waits for the call ends with it
  close.wait();
  ASSERT_TRUE(inTime) << "the close waited for the stuck call";
  EXPECT_GE(took, std::chrono::milliseconds(kWaitMs));
  EXPECT_EQ(queue->Dropped(), 3u);
  EXPECT_EQ(ran.use_count(), 1) << "the queued calls are gone, not waiting";
  EXPECT_FALSE(queue->Post([ran] { ++*ran; }));
  queue.reset();  // a second close does not wait for the stuck call either

  // The end of the program waits for the worker left behind, bounded.
  EXPECT_EQ(DeviceCallQueue::DetachedRunning(), 1u);
  EXPECT_FALSE(DeviceCallQueue::WaitDetached(50));
  latch->release.set_value();
  EXPECT_TRUE(DeviceCallQueue::WaitDetached(30000));
  EXPECT_EQ(DeviceCallQueue::DetachedRunning(), 0u);
  ASSERT_EQ(returned.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(ran->load(), 0);
}

}  // namespace
}  // namespace tavix::test
