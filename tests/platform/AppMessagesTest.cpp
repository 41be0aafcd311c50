#include "platform/AppMessages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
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
  for (int round = 0; round < 10000 && got.size() < count; ++round) QCoreApplication::processEvents();
}

// Collects log lines for one test and restores the previous sink.
class LogCapture {
 public:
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
  EXPECT_EQ(AppMessageEvent::EventType(), type);
  AppMessageEvent event(WM_USER + 5, -1, 2);
  const AppMessageEvent* seen = AppMessageEvent::From(&event);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->message(), WM_USER + 5);
  EXPECT_EQ(seen->wParam(), -1);
  QEvent other(QEvent::Timer);
  EXPECT_EQ(AppMessageEvent::From(&other), nullptr);
  EXPECT_EQ(AppMessageEvent::From(nullptr), nullptr);
}

TEST(AppMessages, PointerSizedParametersArriveWhole) {
  std::vector<Received> got;
  AppMessageReceiver receiver([&](uint32_t m, intptr_t w, intptr_t l) { got.push_back({m, w, l}); });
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
      for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(PostToMainWindow(WM_USER + 7, t, i), 0);
    });
  }
  for (auto& th : threads) th.join();
  PumpUntil(got, kThreads * kPerThread);
  SetMainWindowTarget(nullptr);

  ASSERT_EQ(got.size(), static_cast<size_t>(kThreads * kPerThread));
  std::vector<intptr_t> next(kThreads, 0);
  for (const Received& r : got) {
    EXPECT_EQ(r.message, WM_USER + 7);
    ASSERT_GE(r.wParam, 0);
    ASSERT_LT(r.wParam, kThreads);
    EXPECT_EQ(r.lParam, next[r.wParam]) << "thread " << r.wParam << " out of order";
    next[r.wParam] = r.lParam + 1;
  }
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
  EXPECT_EQ(PostToMainWindow(WM_USER + 1, 1, 2), 0);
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
  receiver.event(&other);
  QEvent none(QEvent::None);
  EXPECT_FALSE(receiver.event(&none));
  EXPECT_EQ(calls, 0);
}

}  // namespace
