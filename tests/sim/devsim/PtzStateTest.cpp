// The simulated camera's view under PTZ commands.
#include <gtest/gtest.h>

#include "sim/devsim/PtzState.h"

namespace tavix::devsim {
namespace ptz_state_test {
namespace {

// The default channel 1 is the second one, as channels count from 0, so channel 0 is left free to
// show that a command stays on its own channel.
devproto::PtzCommand Cmd(uint8_t command, uint32_t p1 = 0, uint32_t p2 = 0, uint32_t p3 = 0, bool stop = false,
                         uint8_t channel = 1) {
  return {command, channel, stop, p1, p2, p3};
}

TEST(PtzStateTest, MovementsRunUntilTheirStop) {
  struct Case {
    const char* what;
    devproto::PtzCommand start;
    PtzView after;  // after one second, then stopped
  };
  const int step = PtzState::kPixelsPerSecondPerStep;
  const Case cases[] = {
      {"right at speed 4", Cmd(PtzState::kRight, 0, 4), {4 * step, 0, 100}},
      {"left at speed 2", Cmd(PtzState::kLeft, 0, 2), {-2 * step, 0, 100}},
      {"up at speed 8", Cmd(PtzState::kUp, 0, 8), {0, -8 * step, 100}},
      {"down, speed 0 counts as 4", Cmd(PtzState::kDown, 0, 0), {0, 4 * step, 100}},
      {"right-down 1 and 3", Cmd(PtzState::kRightDown, 1, 3), {step, 3 * step, 100}},
      {"zoom in at 4", Cmd(PtzState::kZoomIn, 0, 4), {0, 0, 100 + 4 * PtzState::kZoomPercentPerSecondPerStep}},
      {"zoom out stays at 100", Cmd(PtzState::kZoomOut, 0, 4), {0, 0, 100}},
  };
  for (const auto& c : cases) {
    PtzState ptz(4);
    // Times are passed in as milliseconds, so no test has to sleep: started at 1000 and read at
    // 2000, a move has run one second, and speed 4 gives 4 * step pixels.
    ASSERT_TRUE(ptz.Apply(c.start, 1000));
    EXPECT_EQ(ptz.View(1, 2000), c.after) << c.what;
    // A stop is the same command with its stop flag set, and it is counted too, hence two commands
    // below.
    auto stop = c.start;
    stop.stop = true;
    ASSERT_TRUE(ptz.Apply(stop, 2000));
    EXPECT_EQ(ptz.View(1, 5000), c.after) << c.what << ": moved after its stop";
    EXPECT_EQ(ptz.View(0, 5000), PtzView{}) << c.what << ": another channel moved";
    EXPECT_EQ(ptz.commands(1), 2u);
  }
}

TEST(PtzStateTest, PresetsAndPositioning) {
  PtzState ptz(2);
  // Positions are fractions of 16384 over a 704 x 576 picture: 16384 / 2 gives 352 and -16384 / 4
  // gives -144. The negative value travels as its unsigned bit pattern.
  ptz.Apply(Cmd(PtzState::kPosition, 16384 / 2, static_cast<uint32_t>(-16384 / 4), 2), 0);
  const PtzView positioned = ptz.View(1, 0);
  EXPECT_EQ(positioned, (PtzView{352, -144, 200}));
  ptz.Apply(Cmd(PtzState::kSetPreset, 0, 7), 0);
  // Moves the view off the preset, so that going back to it has something to restore; the negative
  // zoom also ends at the lower limit of 100.
  ptz.Apply(Cmd(PtzState::kPosition, 0, 0, static_cast<uint32_t>(-4)), 0);
  EXPECT_EQ(ptz.View(1, 0).zoom, 100);
  ptz.Apply(Cmd(PtzState::kGotoPreset, 0, 7), 0);
  EXPECT_EQ(ptz.View(1, 0), positioned);
  ptz.Apply(Cmd(PtzState::kGotoPreset, 0, 9), 0);  // unknown preset: home
  EXPECT_EQ(ptz.View(1, 0), PtzView{});
  EXPECT_EQ(ptz.lastCommand(1), PtzState::kGotoPreset);
}

TEST(PtzStateTest, ChannelsOutsideTheDeviceAreRefused) {
  PtzState ptz(2);
  // Channel 2 is the first one past a device of two.
  EXPECT_FALSE(ptz.Apply(Cmd(PtzState::kRight, 0, 4, 0, false, 2), 0));
  EXPECT_EQ(ptz.View(5, 1000), PtzView{});
  EXPECT_EQ(ptz.lastCommand(5), -1);
}

}  // namespace
}  // namespace ptz_state_test
}  // namespace tavix::devsim
