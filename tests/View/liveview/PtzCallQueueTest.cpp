// The device call queue: calls run off the posting thread, one at a time, in the order
// posted; results come back to a live receiver only; closing runs what was posted and
// refuses the rest; a full queue refuses. Calls are held by gates, never by sleeps.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/liveview/PtzPreset.h"
#include "ui/DeviceCallQueue.h"

namespace tavix::test {
namespace {

// A call that blocks the worker until opened.
struct Gate {
  std::promise<void> open;
  std::shared_future<void> opened{open.get_future().share()};
  std::promise<void> entered;
  DeviceCallQueue::Call Call() {
    return [this] {
      entered.set_value();
      opened.wait();
    };
  }
};

TEST(DeviceCallQueueTest, RunsCallsInOrderOffThePostingThreadWithoutBlockingIt) {
  DeviceCallQueue queue("test");
  Gate gate;
  std::vector<int> order;  // written by the worker only, read after WaitIdle
  std::thread::id worker;
  ASSERT_TRUE(queue.Post(gate.Call()));
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(queue.Post([&order, &worker, &queue, i] {
      EXPECT_TRUE(queue.OnWorker());
      worker = std::this_thread::get_id();
      order.push_back(i);
    }));
  }
  // Every post returned while the first call still blocks the worker.
  gate.entered.get_future().wait();
  EXPECT_EQ(queue.Pending(), 51u);
  EXPECT_FALSE(queue.WaitIdle(0));
  gate.open.set_value();
  ASSERT_TRUE(queue.WaitIdle(30000));
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_FALSE(queue.OnWorker());
}

TEST(DeviceCallQueueTest, ResultsReachALiveReceiverOnItsThreadOnly) {
  DeviceCallQueue queue("test");
  QObject alive;
  auto gone = std::make_unique<QObject>();
  std::vector<std::pair<int, bool>> results;
  ASSERT_TRUE(queue.Post<int>([] { return 7; }, &alive, [&](int r) {
    results.emplace_back(r, QThread::currentThread() == alive.thread());
  }));
  ASSERT_TRUE(queue.Post<int>([] { return 8; }, gone.get(), [&](int r) { results.emplace_back(r, false); }));
  ASSERT_TRUE(queue.WaitIdle(30000));
  gone.reset();
  EXPECT_TRUE(results.empty()) << "results wait for the receiver's event loop";
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(results, (std::vector<std::pair<int, bool>>{{7, true}}));
}

TEST(DeviceCallQueueTest, ClosingRunsWhatWasPostedAndRefusesTheRest) {
  auto queue = std::make_unique<DeviceCallQueue>("test");
  Gate gate;
  int ran = 0;
  ASSERT_TRUE(queue->Post(gate.Call()));
  ASSERT_TRUE(queue->Post([&ran] { ++ran; }));
  ASSERT_TRUE(queue->Post([&ran] { ++ran; }));
  gate.entered.get_future().wait();
  std::thread closer([&] { queue->Close(); });
  // The close waits for the posted calls; new ones are refused once it began.
  while (!queue->Closed()) std::this_thread::yield();
  EXPECT_FALSE(queue->Post([&ran] { ran += 100; }));
  gate.open.set_value();
  closer.join();
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(queue->Refused(), 1u);
  queue.reset();  // a second close in the destructor does nothing
}

TEST(DeviceCallQueueTest, AFullQueueAndEmptyCallsAreRefused) {
  DeviceCallQueue queue("test", 2);
  Gate gate;
  ASSERT_TRUE(queue.Post(gate.Call()));
  gate.entered.get_future().wait();  // running: no longer waiting
  EXPECT_TRUE(queue.Post([] {}));
  EXPECT_TRUE(queue.Post([] {}));
  EXPECT_FALSE(queue.Post([] {}));
  EXPECT_FALSE(queue.Post(DeviceCallQueue::Call()));
  EXPECT_EQ(queue.Refused(), 2u);
  gate.open.set_value();
  EXPECT_TRUE(queue.WaitIdle(30000));
  EXPECT_TRUE(queue.Post([] {}));
}

TEST(DeviceCallQueueTest, AThrowingCallDoesNotStopTheQueue) {
  DeviceCallQueue queue("test");
  int ran = 0;
  ASSERT_TRUE(queue.Post([] { throw std::runtime_error("device gone"); }));
  ASSERT_TRUE(queue.Post([&ran] { ++ran; }));
  ASSERT_TRUE(queue.WaitIdle(30000));
  EXPECT_EQ(ran, 1);
}

TEST(PtzPresetTest, OnlyARealPresetIsSentAndOnlyWhenTheChannelOpened) {
  struct Case {
    bool opened;
    int preset;
    bool sent;
  };
  const Case cases[] = {
      {true, 1, true},    {true, 0, true},     {true, 254, true}, {true, 5, true},
      {true, -1, false},  {true, 255, false},  {true, 256, false}, {true, -2, false},
      {false, 5, false},  {false, -1, false},  {false, 255, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PresetOnStep(c.opened, c.preset), c.sent) << c.opened << " " << c.preset;
  }
}

}  // namespace
}  // namespace tavix::test
