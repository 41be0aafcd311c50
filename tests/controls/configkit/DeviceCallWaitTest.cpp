// The two page bases' shared page message, and the one wait for a device call: the call runs
// on the queue's worker while the UI thread's loop turns; a control's deferred delete and
// put-off calls wait for its last wait.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "controls/configkit/DeviceCallWait.h"
#include "ui/DeviceCallQueue.h"
#include "ui/kit/CControlPage.h"

namespace tavix::configkit {
namespace {

// Counts what the base page passes to its two hooks. OnLoadMessage goes on to RunLoad, so the
// tests can compare the messages received with the loads reported by Loads().
class CountingPage : public ui::CControlPage {
 public:
  CountingPage() : ui::CControlPage(ui::DialogTemplate{}, nullptr) {}
  int loadMessages = 0;
  int inserted = 0;

 protected:
  void OnLoadMessage() override {
    ++loadMessages;
    RunLoad();
  }
  void OnInserted() override { ++inserted; }
};

struct MessageCase {
  int32_t wParam;
  int32_t lParam;
  int loads;
  int inserted;
};

// Each pair is tried twice, called directly and posted. (0, 0) loads, (1, 0) reports the
// insertion, and a nonzero lParam or any other wParam in the table must leave the counters at 0.
TEST(ControlPageTest, OnlyTheTwoPairsOfThePageMessageDoAnything) {
  const MessageCase cases[] = {{0, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 0}, {1, 1, 0, 0},
                               {2, 0, 0, 0}, {-1, 0, 0, 0}, {0, -1, 0, 0}};
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.wParam << ", " << c.lParam << ")");
    CountingPage now;
    now.PageMessage(c.wParam, c.lParam);
    EXPECT_EQ(now.Loads(), c.loads);
    EXPECT_EQ(now.loadMessages, c.loads);
    EXPECT_EQ(now.inserted, c.inserted);

    CountingPage queued;
    queued.PostPageMessage(c.wParam, c.lParam);
    EXPECT_EQ(queued.Loads(), 0) << "a posted message waits for the loop";
    // Delivers just this page's posted events, so no event loop has to run.
    QCoreApplication::sendPostedEvents(&queued);
    EXPECT_EQ(queued.Loads(), c.loads);
    EXPECT_EQ(queued.inserted, c.inserted);
  }
}

// Qt removes the events posted to an object when it is destroyed. There is no value to compare:
// the test passes if the delivery runs through without touching the page.
TEST(ControlPageTest, AMessagePostedToAPageThatGoesIsDropped) {
  auto page = std::make_unique<CountingPage>();
  page->PostPageMessage(0, 0);
  page.reset();
  QCoreApplication::sendPostedEvents();  // nothing runs on the page that went
  SUCCEED();
}

TEST(DeviceCallWaitTest, TheCallRunsOnTheWorkerWhileTheUiLoopTurns) {
  DeviceCallQueue queue("wait test");
  std::promise<void> turned;
  std::future<void> uiTurned = turned.get_future();
  std::thread::id ranOn;
  // The worker's call can return 7 only if the UI thread runs the queued lambda in the meantime. A
  // wait that blocked the loop would leave both sides waiting for each other.
  const std::optional<int32_t> result = WaitInputHeld(queue, [&]() -> int32_t {
    ranOn = std::this_thread::get_id();
    // The UI thread answers a queued call while it waits.
    QMetaObject::invokeMethod(qApp, [&turned] { turned.set_value(); }, Qt::QueuedConnection);
    // The time limit turns such a standstill into the result -1, and so a failed test instead of a
    // hang.
    return uiTurned.wait_for(std::chrono::seconds(30)) == std::future_status::ready ? 7 : -1;
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, 7);
  EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(DeviceCallWaitTest, ARefusedCallIsNotWaitedFor) {
  DeviceCallQueue queue("wait test");
  // A closed queue takes no call, so the wait must come back at once with an empty result.
  queue.Close();
  bool ran = false;
  EXPECT_FALSE(WaitInputHeld(queue, [&ran] {
                 ran = true;
                 return 1;
               }).has_value());
  EXPECT_FALSE(ran);
}

class Owner : public QObject {
 public:
  CDeviceCallWaits waits{*this};
  // HoldDelete sees each event first; when it returns true the event ends here, so QObject never
  // gets the deferred delete that would destroy the owner.
  bool event(QEvent* e) override { return waits.HoldDelete(e) || QObject::event(e); }
};

struct WaitsCase {
  const char* name;
  bool deleteDuring;  // the host releases the owner during the inner wait
  bool nested;        // the inner wait runs inside another
};

TEST(DeviceCallWaitsTest, ADeleteAndPutOffCallsWaitForTheLastWait) {
  const WaitsCase cases[] = {{"put off only", false, false},
                             {"put off in nested waits", false, true},
                             {"released", true, false},
                             {"released in nested waits", true, true}};
  for (const WaitsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The owner must be on the heap because deleteLater will delete it; the QPointer turns null
    // when that happens.
    auto* owner = new Owner;
    QPointer<Owner> alive(owner);
    int putOffRan = 0;
    bool ranInside = false;
    auto inner = [&] {
      EXPECT_TRUE(owner->waits.PutOff([&putOffRan] { ++putOffRan; }));
      if (c.deleteDuring) {
        owner->deleteLater();
        // Deferred deletes are requested by type, since no event loop runs here to handle them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive) << "held while the wait runs";
      }
      return 0;
    };
    owner->waits.Counted([&] {
      if (c.nested) owner->waits.Counted(inner);
      else inner();
      // Read after the inner wait has ended but before the outer Counted returns, so in the nested
      // cases it shows whether the inner end ran the calls too early.
      ranInside = putOffRan > 0;
      return 0;
    });
    EXPECT_FALSE(ranInside) << "put-off calls wait for the outer wait";
    EXPECT_FALSE(owner->waits.Waiting());
    // Put-off calls run once after the last wait, or not at all when the owner is being deleted.
    EXPECT_EQ(putOffRan, c.deleteDuring ? 0 : 1);
    EXPECT_FALSE(owner->waits.PutOff([] {})) << "no wait runs";
    EXPECT_TRUE(alive);
    // The held delete takes effect only with this delivery, after the waits are over; until then
    // the owner still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(alive.isNull(), c.deleteDuring);
    // Frees the owner in the cases without a release; in the others the pointer is null and delete
    // does nothing.
    delete alive.data();
  }
}

}  // namespace
}  // namespace tavix::configkit
