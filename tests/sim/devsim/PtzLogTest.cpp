// The simulated camera's command log: what it received, in order, bounded, and awaitable
// from another thread.
#include <gtest/gtest.h>

#include <thread>

#include "sim/devsim/PtzState.h"

namespace tavix::devsim {
namespace {

using Entry = PtzState::LogEntry;

// Takes the stop flag last, so that calls read in the order of the log text; the struct has it
// third, before the parameters.
devproto::PtzCommand Cmd(uint8_t command, uint8_t channel, uint32_t p1, uint32_t p2, uint32_t p3, bool stop) {
  return {command, channel, stop, p1, p2, p3};
}

// Turns an entry into one line, channel before command, such as "1:13,2,0,76 @400", so that a
// failed comparison prints the whole log readably.
std::string Text(const Entry& e) {
  return std::to_string(e.channel) + ":" + std::to_string(e.command) + "," + std::to_string(e.param1) + "," +
         std::to_string(e.param2) + "," + std::to_string(e.param3) + (e.stop ? " stop" : "") +
         (e.refused ? " refused" : "") + " @" + std::to_string(e.timeMs);
}

TEST(PtzLogTest, LogsEveryCommandWithItsParametersStopFlagAndTime) {
  PtzState ptz(2);
  ptz.Apply(Cmd(0, 0, 0, 5, 0, false), 100);
  ptz.Apply(Cmd(0, 0, 0, 5, 0, true), 350);
  ptz.Apply(Cmd(13, 1, 2, 0, 76, false), 400);
  // Negative parameters are passed as unsigned numbers, -8192 as 4294959104, and the log must give
  // them back with their sign.
  ptz.Apply(Cmd(51, 1, static_cast<uint32_t>(-8192), 4096, static_cast<uint32_t>(-2), false), 410);
  // With two cameras, channel 2 is the first that does not exist. The command is refused but still
  // logged.
  EXPECT_FALSE(ptz.Apply(Cmd(3, 2, 0, 4, 0, false), 500));
  std::vector<std::string> texts;
  for (const Entry& e : ptz.Log()) texts.push_back(Text(e));
  EXPECT_EQ(texts, (std::vector<std::string>{"0:0,0,5,0 @100", "0:0,0,5,0 stop @350", "1:13,2,0,76 @400",
                                             "1:51,-8192,4096,-2 @410", "2:3,0,4,0 refused @500"}));
  EXPECT_EQ(ptz.LogCount(), 5u);
  // The refused command moved nothing and counted for no camera.
  EXPECT_EQ(ptz.commands(1), 2u);

  ptz.ClearLog();
  EXPECT_TRUE(ptz.Log().empty());
  EXPECT_EQ(ptz.LogCount(), 0u);
}

TEST(PtzLogTest, KeepsTheNewestEntriesOnly) {
  PtzState ptz(1);
  const size_t total = PtzState::kLogCapacity + 10;
  // The time equals the index, so it shows which entries remain: the first ten are dropped and the
  // oldest one left has time 10. LogCount still includes the dropped ones.
  for (size_t i = 0; i < total; ++i) ptz.Apply(Cmd(10, 0, 0, static_cast<uint32_t>(i % 200), 0, false), static_cast<int64_t>(i));
  const std::vector<Entry> log = ptz.Log();
  ASSERT_EQ(log.size(), PtzState::kLogCapacity);
  EXPECT_EQ(log.front().timeMs, 10);
  EXPECT_EQ(log.back().timeMs, static_cast<int64_t>(total - 1));
  EXPECT_EQ(ptz.LogCount(), total);
}

TEST(PtzLogTest, WaitForLogReturnsOnceTheCommandsArrived) {
  PtzState ptz(1);
  EXPECT_FALSE(ptz.WaitForLog(1, 0));
  std::thread sender([&] {
    ptz.Apply(Cmd(2, 0, 0, 3, 0, false), 1);
    ptz.Apply(Cmd(2, 0, 0, 3, 0, true), 2);
  });
  // The 30 seconds are a limit, not the expected wait. EXPECT matters here: an ASSERT would return
  // before the join, and destroying a running std::thread ends the program.
  EXPECT_TRUE(ptz.WaitForLog(2, 30000));
  sender.join();
  EXPECT_EQ(ptz.Log().size(), 2u);
}

// The encoder and tests read the view many times a second: a movement must not get lost in
// steps below a pixel between two reads.
TEST(PtzLogTest, AMovementReadEveryMillisecondStillMovesAtItsSpeed) {
  PtzState ptz(1);
  ptz.Apply(Cmd(PtzState::kUp, 0, 0, 5, 0, false), 0);
  for (int64_t t = 1; t <= 1000; ++t) ptz.View(0, t);
  EXPECT_EQ(ptz.View(0, 1000).tilt, -5 * PtzState::kPixelsPerSecondPerStep);
  // After the stop the tilt must stay where it is, while two seconds of zooming at step 1 add to
  // the starting 100 percent.
  ptz.Apply(Cmd(PtzState::kUp, 0, 0, 5, 0, true), 1000);
  ptz.Apply(Cmd(PtzState::kZoomIn, 0, 0, 1, 0, false), 1000);
  for (int64_t t = 1001; t <= 3000; ++t) ptz.View(0, t);
  const PtzView view = ptz.View(0, 3000);
  EXPECT_EQ(view.tilt, -5 * PtzState::kPixelsPerSecondPerStep);
  EXPECT_EQ(view.zoom, 100 + 2 * PtzState::kZoomPercentPerSecondPerStep);
}

}  // namespace
}  // namespace tavix::devsim
