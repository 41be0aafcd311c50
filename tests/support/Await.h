#pragma once
// Waiting in tests without sleeping a fixed time: the application's events run (posted
// messages, timers, queued calls) until a condition holds or the time is up.
#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <functional>
#include <thread>

namespace tavix::test {

// Runs the events until the condition holds; false when it still fails after timeoutMs.
// Await([] { return false; }, ms) runs the events for that long.
inline bool Await(const std::function<bool()>& done, int timeoutMs = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace tavix::test
