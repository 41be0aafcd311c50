#include "platform/Clock.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

using namespace tavix::platform;

namespace {

TEST(Clock, ManualClockInstalledAndRemoved) {
  ManualClock manual(1000, 1'700'000'000'500);
  IClockSource* before = SetClockSource(&manual);
  EXPECT_EQ(before, nullptr);
  EXPECT_EQ(MonotonicMs(), 1000);
  EXPECT_EQ(WallMs(), 1'700'000'000'500);
  EXPECT_EQ(WallTime(), 1'700'000'000);
  manual.Advance(2500);
  EXPECT_EQ(MonotonicMs(), 3500);
  EXPECT_EQ(WallTime(), 1'700'000'003);
  manual.Advance(-100);  // the monotonic clock never goes back
  EXPECT_EQ(MonotonicMs(), 3500);
  manual.SetWallMs(-1500);  // the wall clock may
  EXPECT_EQ(MonotonicMs(), 3500);
  EXPECT_EQ(WallTime(), -2);  // rounded down, also before 1970
  EXPECT_EQ(SetClockSource(nullptr), &manual);

  // Back on the system clocks.
  int64_t first = MonotonicMs();
  EXPECT_GE(MonotonicMs(), first);
  EXPECT_GT(WallTime(), 1'600'000'000);
}

}  // namespace
