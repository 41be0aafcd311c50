// Pacing of file-mode ports: when each picture is due, at every speed step.
#include <gtest/gtest.h>

#include "sdk/playsdk/internal/PlayPacer.h"

namespace tavix::playsdk::test {
namespace {

TEST(PlayPacerTest, PicturesAreDueAtTheirSpacingDividedByTheSpeed) {
  struct Step {
    int64_t timestampMs;
    int64_t nowMs;
    int64_t dueMs;
  };
  struct Case {
    const char* name;
    int speedSteps;  // PlaySdk_Fast (+1) or PlaySdk_Slow (-1) calls before the pictures
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"normal", 0, {{5000, 100, 100}, {5040, 100, 140}, {5080, 150, 180}, {5120, 400, 220}}},
      {"fast x2", 1, {{5000, 100, 100}, {5040, 100, 120}, {5080, 120, 140}}},
      {"fast x16", 4, {{5000, 100, 100}, {5040, 100, 102}, {5160, 100, 110}}},
      {"clamped at x16", 9, {{5000, 100, 100}, {5160, 100, 110}}},
      {"slow /2", -1, {{5000, 100, 100}, {5040, 100, 180}}},
      {"slow /16", -4, {{5000, 100, 100}, {5040, 100, 740}}},
      {"clamped at /16", -7, {{5000, 100, 100}, {5040, 100, 740}}},
      // A jump over 10 s or back in time restarts at the current clock.
      {"jump ahead", 0, {{5000, 100, 100}, {15001, 130, 130}, {15041, 130, 170}}},
      {"ten seconds still paced", 0, {{5000, 100, 100}, {15000, 130, 10100}}},
      {"back in time", 0, {{5000, 100, 100}, {4960, 300, 300}, {5000, 300, 340}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayPacer pacer;
    for (int i = 0; i < std::abs(c.speedSteps); ++i) pacer.ChangeSpeed(c.speedSteps > 0 ? 1 : -1);
    for (const Step& s : c.steps) EXPECT_EQ(pacer.DueMs(s.timestampMs, s.nowMs), s.dueMs) << s.timestampMs;
  }
}

TEST(PlayPacerTest, RebaseAndSpeedChangesRestartAtTheNextPicture) {
  PlayPacer pacer;
  EXPECT_EQ(pacer.DueMs(1000, 50), 50);
  EXPECT_EQ(pacer.DueMs(1040, 60), 90);
  pacer.Rebase();  // pause, flush or seek
  EXPECT_EQ(pacer.DueMs(9000, 500), 500);
  EXPECT_EQ(pacer.DueMs(9040, 500), 540);
  pacer.ChangeSpeed(1);
  EXPECT_EQ(pacer.speedStep(), 1);
  EXPECT_EQ(pacer.DueMs(9080, 700), 700) << "a speed change restarts the pacing";
  EXPECT_EQ(pacer.DueMs(9160, 700), 740);
}

}  // namespace
}  // namespace tavix::playsdk::test
