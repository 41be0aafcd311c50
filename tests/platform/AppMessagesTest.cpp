/*
 * Checks messages that travel as Qt events, each with a number, two pointer-sized parameters and
 * an optional owned payload. Tests post to a receiver or to the registered main window, then run
 * the event queue on the test's own thread, where handlers record what arrives. Payloads that
 * count their destruction show that each one is freed exactly once, whether it is borrowed, taken,
 * ignored or dropped. The main window target, the drop counters and the log sink are shared by the
 * whole process, so tests compare counter differences and leave no target of their own behind.
 */
#include "platform/AppMessages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <latch>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/Log.h"

using namespace tavix::platform;

namespace {

struct Received {
  uint32_t message;
  intptr_t wParam;
  intptr_t lParam;
};

// Delivers posted events until the count is reached; bounded by rounds, not by time.
void PumpUntil(const std::vector<Received>& got, size_t count) {
  // Handlers run inside processEvents on this thread, so got needs no lock. If a message is lost,
  // the loop gives up after 10000 rounds and the caller's size check fails instead of the test
  // hanging.
  for (int round = 0; round < 10000 && got.size() < count; ++round) QCoreApplication::processEvents();
}

// Collects log lines for one test and restores the previous sink.
class LogCapture {
 public:
  // The sink captures this, so the object must stay where it is until the destructor swaps the old
  // sink back. Captures therefore have to end in the reverse order of their start.
  LogCapture() {
    previous_ = SetLogSink([this](LogLevel, const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() { SetLogSink(std::move(previous_)); }
  std::vector<std::string> lines;

 private:
  LogSink previous_;
};

TEST(AppMessages, EventTypeIsRegisteredOnce) {
  QEvent::Type type = AppMessageEvent::EventType();
  EXPECT_GE(static_cast<int>(type), static_cast<int>(QEvent::User));
  // Both calls must agree, or events would carry a type that the receiving side does not
  // recognise.
  EXPECT_EQ(AppMessageEvent::EventType(), type);
  AppMessageEvent event(WM_USER + 5, -1, 2);
  const AppMessageEvent* seen = AppMessageEvent::From(&event);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->message(), WM_USER + 5);
  EXPECT_EQ(seen->wParam(), -1);
  QEvent other(QEvent::Timer);
  // From doubles as the type check: another event or a null pointer gives null, so callers need no
  // test of their own before calling it.
  EXPECT_EQ(AppMessageEvent::From(&other), nullptr);
  EXPECT_EQ(AppMessageEvent::From(nullptr), nullptr);
}

TEST(AppMessages, PointerSizedParametersArriveWhole) {
  std::vector<Received> got;
  AppMessageReceiver receiver([&](uint32_t m, intptr_t w, intptr_t l) { got.push_back({m, w, l}); });
  // The value needs 57 bits, so a parameter squeezed through 32 bits would arrive as 0x89ABCDEF.
  // Its negative in lParam checks that the sign survives too.
  const intptr_t big = static_cast<intptr_t>(0x123456789ABCDEFLL);
  ASSERT_TRUE(PostAppMessage(&receiver, WM_SLIDER_POSITION, big, -big));
  EXPECT_FALSE(PostAppMessage(nullptr, WM_USER, 0, 0));
  PumpUntil(got, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, WM_SLIDER_POSITION);
  EXPECT_EQ(got[0].wParam, big);
  EXPECT_EQ(got[0].lParam, -big);
}

TEST(AppMessages, ManyThreadsPostToMainWindowInOrderNoneLost) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 200;
  std::vector<Received> got;
  AppMessageReceiver receiver([&](uint32_t m, intptr_t w, intptr_t l) { got.push_back({m, w, l}); });
  SetMainWindowTarget(&receiver);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // wParam carries the thread and lParam its running number, which lets the receiving side
      // check order for each sender.
      for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(PostToMainWindow(WM_USER + 7, t, i), 0);
    });
  }
  // All 800 messages are queued before the first is handled, because the queue is only run by this
  // thread after the joins.
  for (auto& th : threads) th.join();
  PumpUntil(got, kThreads * kPerThread);
  SetMainWindowTarget(nullptr);

  ASSERT_EQ(got.size(), static_cast<size_t>(kThreads * kPerThread));
  // Holds the number expected next from each thread. Order is promised per sender only: 0, 1 from
  // thread 2 may be mixed with those of thread 3, but 1 before 0 fails.
  std::vector<intptr_t> next(kThreads, 0);
  for (const Received& r : got) {
    EXPECT_EQ(r.message, WM_USER + 7);
    // wParam is about to index next, so a bad value has to end the test here.
    ASSERT_GE(r.wParam, 0);
    ASSERT_LT(r.wParam, kThreads);
    EXPECT_EQ(r.lParam, next[r.wParam]) << "thread " << r.wParam << " out of order";
    next[r.wParam] = r.lParam + 1;
  }
  // With the total already checked, a final 200 for each thread means nothing was lost or
  // delivered twice.
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kPerThread);
}

TEST(AppMessages, WithoutMainWindowMessagesAreDroppedAndLogged) {
  LogCapture log;
  std::vector<Received> got;
  auto receiver = std::make_unique<AppMessageReceiver>(
      [&](uint32_t m, intptr_t w, intptr_t l) { got.push_back({m, w, l}); });
  SetMainWindowTarget(receiver.get());
  EXPECT_EQ(MainWindowTarget(), receiver.get());
  SetMainWindowTarget(nullptr);
  // A dropped message answers 0 just like a posted one, so the caller cannot tell them apart by
  // the result. Only the log line shows the drop.
  EXPECT_EQ(PostToMainWindow(WM_USER + 1, 1, 2), 0);
  // Running the queue proves that the message was not held back for a later target.
  QCoreApplication::processEvents();
  EXPECT_TRUE(got.empty());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("dropped"), std::string::npos);

  // A target that goes away clears itself.
  SetMainWindowTarget(receiver.get());
  receiver.reset();
  EXPECT_EQ(MainWindowTarget(), nullptr);
  EXPECT_EQ(PostToMainWindow(WM_USER + 1, 1, 2), 0);
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST(AppMessages, ReceiverHandlesOnlyApplicationMessages) {
  int calls = 0;
  AppMessageReceiver receiver([&](uint32_t, intptr_t, intptr_t) { ++calls; });
  QEvent other(QEvent::User);
  // The result is not checked because QObject::event accepts custom types such as User and returns
  // true. QEvent::None below is the one that can show a refusal.
  receiver.event(&other);
  QEvent none(QEvent::None);
  EXPECT_FALSE(receiver.event(&none));
  EXPECT_EQ(calls, 0);
}

// A payload that counts its own destruction.
class Counted {
 public:
  // The counter is borrowed and must outlive the payload, so tests declare it before anything that
  // may own one.
  Counted(int value, std::atomic<int>* freedCount) : value_(value), freed_(freedCount) {}
  ~Counted() { freed_->fetch_add(1); }
  // A copy would add a second destruction and spoil the count of one per value.
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  int value() const { return value_; }

 private:
  int value_;
  std::atomic<int>* freed_;
};

// A null receiver means all receivers living in this thread, and the type filter leaves other
// queued events alone.
void DeliverPosted() { QCoreApplication::sendPostedEvents(nullptr, AppMessageEvent::EventType()); }

// A set drops repeats, so it is smaller than the list when two messages of one receiver share a
// number. Repeats across receivers are allowed.
TEST(AppMessageNumbers, NoTwoMeaningsShareANumberAtOneReceiver) {
  struct Group {
    const char* receiver;
    std::vector<uint32_t> numbers;
  };
  const Group groups[] = {
      {"main window", {kMainWindowMessages.begin(), kMainWindowMessages.end()}},
      {"device tree panel", {kDeviceTreePanelMessages.begin(), kDeviceTreePanelMessages.end()}},
      {"decoder page", {kDecoderPageMessages.begin(), kDecoderPageMessages.end()}},
      {"record manager", {kRecordManagerMessages.begin(), kRecordManagerMessages.end()}},
      {"colour panel", {kColourPanelMessages.begin(), kColourPanelMessages.end()}},
      {"video attribute popup", {kVideoAttributePopupMessages.begin(), kVideoAttributePopupMessages.end()}},
      {"zoom slider parent", {kZoomSliderParentMessages.begin(), kZoomSliderParentMessages.end()}},
  };
  for (const Group& group : groups) {
    std::set<uint32_t> distinct(group.numbers.begin(), group.numbers.end());
    EXPECT_EQ(distinct.size(), group.numbers.size()) << group.receiver;
  }
  // The selected-window message goes to the panels, never to the main window.
  std::set<uint32_t> main(kMainWindowMessages.begin(), kMainWindowMessages.end());
  EXPECT_EQ(main.count(WM_SELECTED_WINDOW_CHANGED), 0u);
  EXPECT_EQ(main.count(WM_SLIDER_POSITION), 0u);
}

// Pins the values, so renumbering a message fails here. 3246 appears twice, which is fine as long
// as no single receiver handles both meanings.
TEST(AppMessageNumbers, FixedNumbers) {
  struct Fixed {
    uint32_t name;
    uint32_t number;
  };
  const Fixed fixed[] = {
      {WM_TREE_DROP_ON_WINDOW, 1027},   {WM_DEVICE_LOGIN_STATE, 1131}, {WM_VIDEO_STATE, 1136},
      {WM_STREAM_STATE, 1144},          {WM_NOTIFIER_CLICK, 1147},     {WM_SLIDER_POSITION, 0x46C},
      {WM_RECORD_DAY_QUERY, 0x480},     {WM_CONFIG_PROGRESS_POS, 1074}, {WM_DECODE_CARD_PROGRESS, 2315},
      {WM_REGION_GRID_SELECTION, 3246}, {WM_MONTH_PICKED, 3246},       {WM_PAGE_LOAD, 0x7FFF},
      {WM_SLIDER_POSCHANGED, 10450},    {WM_TRAY_CALLBACK, 32868},
  };
  for (const Fixed& f : fixed) EXPECT_EQ(f.name, f.number) << "expected " << f.number;
}

TEST(AppMessages, PayloadLivesUntilTheHandlerIsDone) {
  enum class Handling { Borrow, TakeAndKeep, NotUnderstood };
  struct Case {
    const char* name;
    Handling handling;
    // Destructions expected right after delivery: 1 when the event still owned the payload, 0 when
    // the handler took it.
    int freedAfterDelivery;
  };
  const Case cases[] = {
      {"borrowed", Handling::Borrow, 1},
      {"taken", Handling::TakeAndKeep, 0},
      {"receiver ignores it", Handling::NotUnderstood, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> freed{0};
    std::vector<int> seen;
    std::unique_ptr<Counted> kept;
    std::unique_ptr<QObject> receiver;
    if (c.handling == Handling::NotUnderstood) {
      // A plain QObject knows nothing of these messages, yet the payload must still be freed along
      // with its event.
      receiver = std::make_unique<QObject>();
    } else {
      // Naming EventHandler selects the handler form that gets the event itself, which is needed
      // to reach the payload.
      receiver = std::make_unique<AppMessageReceiver>(AppMessageReceiver::EventHandler([&](AppMessageEvent& m) {
        EXPECT_EQ(m.Payload<int>(), nullptr);  // another type
        // Taking with the wrong type must leave the payload in place, since the right type is
        // asked for next.
        EXPECT_EQ(m.TakePayload<int>(), nullptr);
        if (c.handling == Handling::Borrow) {
          // The event keeps ownership, so this pointer is good only until the event is destroyed
          // after delivery.
          const Counted* borrowed = m.Payload<Counted>();
          seen.push_back(borrowed ? borrowed->value() : -1);
        } else {
          kept = m.TakePayload<Counted>();
          seen.push_back(kept ? kept->value() : -1);
          EXPECT_FALSE(m.HasPayload());
        }
      }));
    }
    const uint64_t droppedBefore = AppMessagesDroppedCount();
    ASSERT_TRUE(PostAppMessage(receiver.get(), WM_NOTICE_RECORD, 1, 2, std::make_unique<Counted>(42, &freed)));
    EXPECT_EQ(freed.load(), 0);
    DeliverPosted();
    EXPECT_EQ(freed.load(), c.freedAfterDelivery);
    if (c.handling != Handling::NotUnderstood) {
      EXPECT_EQ(seen, std::vector<int>{42});
    }
    kept.reset();
    receiver.reset();
    // In the taken case the count moves from 0 to 1 when kept lets go. In the others it was 1
    // already and must not reach 2.
    EXPECT_EQ(freed.load(), 1);
    EXPECT_EQ(AppMessagesDroppedCount(), droppedBefore);  // delivered, not dropped
  }
}

TEST(AppMessages, NullReceiverFreesThePayloadAtOnce) {
  std::atomic<int> freed{0};
  // The payload is moved into the call, so a refused post has to free it; the caller no longer
  // holds it.
  EXPECT_FALSE(PostAppMessage(nullptr, WM_USER, 0, 0, std::make_unique<Counted>(1, &freed)));
  EXPECT_EQ(freed.load(), 1);
}

TEST(AppMessages, ReceiverDestroyedBeforeDeliveryFreesAndCountsItsMessages) {
  enum class Kind { PlainObject, Receiver, ChildOfDeletedParent };
  const Kind kinds[] = {Kind::PlainObject, Kind::Receiver, Kind::ChildOfDeletedParent};
  for (Kind kind : kinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    std::atomic<int> freed{0};
    int handled = 0;
    std::unique_ptr<QObject> owner;
    QObject* receiver = nullptr;
    switch (kind) {
      case Kind::PlainObject:
        owner = std::make_unique<QObject>();
        receiver = owner.get();
        break;
      case Kind::Receiver:
        owner = std::make_unique<AppMessageReceiver>([&](uint32_t, intptr_t, intptr_t) { ++handled; });
        receiver = owner.get();
        break;
      case Kind::ChildOfDeletedParent:
        owner = std::make_unique<QObject>();
        // The parent owns this receiver, so resetting owner deletes it as well and the raw pointer
        // must not be used afterwards.
        receiver = new AppMessageReceiver([&](uint32_t, intptr_t, intptr_t) { ++handled; }, owner.get());
        break;
    }
    const uint64_t before = AppMessagesDroppedCount();
    ASSERT_TRUE(PostAppMessage(receiver, WM_STREAM_STATE, 1, 1, std::make_unique<Counted>(1, &freed)));
    ASSERT_TRUE(PostAppMessage(receiver, WM_STREAM_STATE, 2, 1, std::make_unique<Counted>(2, &freed)));
    ASSERT_TRUE(PostAppMessage(receiver, WM_STREAM_STATE, 3, 1));
    // Qt removes the queued events of a QObject that is destroyed, and that is where payloads are
    // freed and drops counted. Three messages are dropped but only two carried a payload, hence 2
    // freed and 3 counted.
    owner.reset();
    EXPECT_EQ(freed.load(), 2);
    EXPECT_EQ(AppMessagesDroppedCount() - before, 3u);
    // Running the queue afterwards shows that no event was left behind for a dead receiver.
    DeliverPosted();
    EXPECT_EQ(handled, 0);
  }
}

TEST(AppMessages, WithoutMainWindowThePayloadIsFreedAndCounted) {
  LogCapture log;
  SetMainWindowTarget(nullptr);
  std::atomic<int> freed{0};
  // Drops for want of a main window have a counter apart from the one for receivers destroyed
  // before delivery.
  const uint64_t before = AppMessagesDroppedNoMainWindowCount();
  EXPECT_EQ(PostToMainWindow(WM_NOTIFIER_CLICK, 0, 1, std::make_unique<Counted>(1, &freed)), 0);
  EXPECT_EQ(PostToMainWindow(WM_ALARMS_ARRIVED, 0, 0), 0);
  EXPECT_EQ(freed.load(), 1);
  EXPECT_EQ(AppMessagesDroppedNoMainWindowCount() - before, 2u);
  EXPECT_EQ(log.lines.size(), 2u);
}

class RoutedWindow : public QObject {
 public:
  AppMessageRouter router;
  std::vector<uint32_t> passedOn;

  bool event(QEvent* event) override {
    // A true result means a handler ran, and the event goes no further. Unhandled numbers are
    // noted in passedOn, then QObject::event still gets the event so that ordinary Qt events keep
    // working.
    if (router.Dispatch(event)) return true;
    if (const AppMessageEvent* message = AppMessageEvent::From(event)) passedOn.push_back(message->message());
    return QObject::event(event);
  }
};

TEST(AppMessageRouter, DispatchesPerNumberAndReportsTheRest) {
  RoutedWindow window;
  std::vector<std::string> calls;
  std::atomic<int> freed{0};
  std::unique_ptr<Counted> taken;
  window.router
      .On(WM_DEVICE_LOGIN_STATE,
          [&](const AppMessageEvent& m) { calls.push_back("login " + std::to_string(m.wParam()) + "," + std::to_string(m.lParam())); })
      .On(WM_VIDEO_STATE, [&](const AppMessageEvent& m) { calls.push_back("video " + std::to_string(m.lParam())); })
      .On(WM_NOTICE_RECORD, [&](AppMessageEvent& m) { taken = m.TakePayload<Counted>(); });
  EXPECT_TRUE(window.router.Handles(WM_VIDEO_STATE));
  EXPECT_FALSE(window.router.Handles(WM_STREAM_EVENT));

  PostAppMessage(&window, WM_DEVICE_LOGIN_STATE, 7, 1);
  PostAppMessage(&window, WM_STREAM_EVENT, 70003, 2);
  PostAppMessage(&window, WM_VIDEO_STATE, 5, 0x10100);
  PostAppMessage(&window, WM_NOTICE_RECORD, 0, 0, std::make_unique<Counted>(9, &freed));
  PostAppMessage(&window, WM_DEVICE_LOGIN_STATE, 8, 0);
  DeliverPosted();

  // The calls follow posting order, and the unhandled message between them does not disturb it.
  // 0x10100 is 65536 + 256 = 65792.
  EXPECT_EQ(calls, (std::vector<std::string>{"login 7,1", "video 65792", "login 8,0"}));
  EXPECT_EQ(window.passedOn, std::vector<uint32_t>{WM_STREAM_EVENT});
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->value(), 9);
  EXPECT_EQ(freed.load(), 0);

  QEvent timer(QEvent::Timer);
  EXPECT_FALSE(window.router.Dispatch(&timer));
}

TEST(AppMessageRouter, HandlersCanBeReplacedAndRemovedEvenWhileRunning) {
  AppMessageRouter router;
  std::vector<std::string> calls;
  // The handler replaces itself while it runs. Dispatch must keep the running one alive until it
  // returns, or reading the captured tag after On would touch a destroyed string.
  router.On(WM_TOGGLE_MAXIMISE, [&router, &calls, tag = std::string("first")](const AppMessageEvent&) {
    router.On(WM_TOGGLE_MAXIMISE, [&calls](const AppMessageEvent&) { calls.push_back("second"); });
    calls.push_back(tag);  // the running handler is still alive
  });
  AppMessageEvent event(WM_TOGGLE_MAXIMISE, 0, 0);
  EXPECT_TRUE(router.Dispatch(event));
  EXPECT_TRUE(router.Dispatch(event));
  // The replacement takes effect from the next dispatch, so each call adds exactly one entry.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  // A null handler removes the entry, and Dispatch then reports the number as unhandled.
  router.On(WM_TOGGLE_MAXIMISE, nullptr);
  EXPECT_FALSE(router.Dispatch(event));
}

TEST(AppMessages, MainWindowDestroyedWhileThreadsPostLosesNothingUncounted) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 300;
  LogCapture log;
  std::atomic<int> freed{0};
  std::atomic<int> handled{0};
  auto window = std::make_unique<AppMessageReceiver>([&](uint32_t, intptr_t, intptr_t) { ++handled; });
  SetMainWindowTarget(window.get());  // never cleared by hand: its destruction clears it
  const uint64_t destroyedBefore = AppMessagesDroppedCount();
  const uint64_t noWindowBefore = AppMessagesDroppedNoMainWindowCount();

  // Waiting for one post from each thread puts at least four messages in the queue before the
  // window goes, which is what the lower bound on destroyed relies on.
  std::latch everyThreadPosted(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        PostToMainWindow(WM_STREAM_STATE, t, i, std::make_unique<Counted>(i, &freed));
        // Counts once per thread; counting down past zero is not allowed for a latch.
        if (i == 0) everyThreadPosted.count_down();
      }
    });
  }
  everyThreadPosted.wait();
  // Destroys the window while the threads are still posting. Each message either was queued and is
  // dropped with the window, or finds no target and is counted there.
  window.reset();
  for (auto& th : threads) th.join();
  DeliverPosted();

  const uint64_t destroyed = AppMessagesDroppedCount() - destroyedBefore;
  const uint64_t noWindow = AppMessagesDroppedNoMainWindowCount() - noWindowBefore;
  EXPECT_EQ(MainWindowTarget(), nullptr);
  // This thread never ran the queue while the window lived, so no handler can have been called.
  EXPECT_EQ(handled.load(), 0);
  EXPECT_GE(destroyed, static_cast<uint64_t>(kThreads));
  // The split between the two counters depends on timing, but their sum must be all 1200 posts.
  EXPECT_EQ(destroyed + noWindow, static_cast<uint64_t>(kThreads * kPerThread));
  EXPECT_EQ(freed.load(), kThreads * kPerThread);
}

TEST(AppMessages, CopyOfAnEventCarriesNoPayload) {
  std::atomic<int> freed{0};
  {
    AppMessageEvent event(WM_NOTICE_RECORD, 3, 4, AppMessagePayload(std::make_unique<Counted>(5, &freed)));
    std::unique_ptr<AppMessageEvent> copy(event.clone());
    EXPECT_EQ(copy->message(), WM_NOTICE_RECORD);
    EXPECT_EQ(copy->lParam(), 4);
    // The payload has a single owner, so a clone takes the number and parameters only. If both
    // events held it, it would be freed twice.
    EXPECT_FALSE(copy->HasPayload());
    ASSERT_NE(event.Payload<Counted>(), nullptr);
    EXPECT_EQ(event.Payload<Counted>()->value(), 5);
  }
  // Both events are gone after the inner block, and only the original had something to free.
  EXPECT_EQ(freed.load(), 1);
}

}  // namespace
