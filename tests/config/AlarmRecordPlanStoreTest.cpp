/*
 * Plans that tie an alarm source (device, channel, alarm type) to recording targets are loaded,
 * matched against a time, pruned and saved. A plan holds 7 days of 6 periods, and the source
 * triple is its key, so setting a plan with the same triple replaces the old one. LoadFile
 * remembers its path for later saves, whereas Load does not. Pruning depends on a device lookup
 * set beforehand, while removing a device works from the plans alone and writes the file itself.
 */
#include <gtest/gtest.h>

#include "config/CAlarmRecordPlanStore.h"
#include "tests/config/XmlStoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

using test::CanonicalXmlFile;
using test::CopyFixture;
using test::MakeTempDir;
using test::WriteFile;

// The periods keep their default values, as the tests that use this helper look at sources and
// targets alone.
AlarmPlanItem Plan(int device, int channel, int type, std::vector<AlarmRecordTarget> targets) {
  AlarmPlanItem plan;
  plan.deviceId = device;
  plan.channelIndex = channel;
  plan.alarmType = type;
  plan.targets = std::move(targets);
  return plan;
}

// One string per plan: "device:channel:type", then " device/channel" for each target, as in
// "1001:0:3 1001/0 1002/4". The other two target fields are not shown.
std::vector<std::string> Sources(CAlarmRecordPlanStore& store) {
  std::vector<std::string> out;
  for (const AlarmPlanItem& p : store.Plans()) {
    std::string text = std::to_string(p.deviceId) + ":" + std::to_string(p.channelIndex) + ":" + std::to_string(p.alarmType);
    for (const auto& t : p.targets) text += " " + std::to_string(t.deviceId) + "/" + std::to_string(t.channelIndex);
    out.push_back(text);
  }
  return out;
}

TEST(AlarmRecordPlanStore, FixtureRoundTripsWithEveryElement) {
  auto source = CopyFixture("AlarmRecordPlan.xml");
  CAlarmRecordPlanStore store;
  ASSERT_EQ(store.LoadFile(source.string()), 0);
  EXPECT_EQ(Sources(store), (std::vector<std::string>{"1001:0:3 1001/0 1002/4", "1002:2:2 1001/1", "0:0:1"}));
  AlarmPlanItem plan;
  ASSERT_EQ(store.GetPlan(1001, 0, 3, plan), 0);
  // Indexed by day, then period; the four numbers are start hour, start minute, end hour and end
  // minute, here 13:30 to 18:45.
  EXPECT_EQ(plan.periods[1][1], (AlarmPeriod{13, 30, 18, 45}));
  EXPECT_EQ(plan.targets[1], (AlarmRecordTarget{1002, 4, 120, 17}));
  EXPECT_EQ(store.GetPlan(1001, 0, 4, plan), -1);

  auto saved = MakeTempDir("plan-out") / "AlarmRecordPlan.xml";
  ASSERT_EQ(store.Save(saved.string()), 0);
  EXPECT_EQ(CanonicalXmlFile(saved), CanonicalXmlFile(source));
  // This save overwrites the source file, which is then compared with the copy saved before.
  ASSERT_EQ(store.Save(""), 0);  // the remembered path
  EXPECT_EQ(CanonicalXmlFile(source), CanonicalXmlFile(saved));
}

TEST(AlarmRecordPlanStore, MatchTimeIncludesBothEndsAtMinuteResolution) {
  CAlarmRecordPlanStore store;
  ASSERT_EQ(store.LoadFile(CopyFixture("AlarmRecordPlan.xml").string()), 0);
  struct Case {
    int day, hour, minute;
    int rc;
  };
  // On day 1 the end minute 12:00 still matches with the 59 seconds passed below, and 12:01 does
  // not. Days -1 and 7 lie outside the week's 0 to 6 and must be refused before they are used as
  // an index.
  const std::vector<Case> cases = {
      {1, 8, 0, 0},   {1, 12, 0, 0},  {1, 12, 1, -1}, {1, 7, 59, -1}, {0, 8, 0, -1}, {0, 0, 0, -1},
      {3, 0, 0, 0},   {3, 23, 59, 0}, {1, 13, 30, 0}, {1, 18, 45, 0}, {1, 18, 46, -1}, {7, 8, 0, -1},
      {-1, 8, 0, -1}, {6, 22, 30, 0},
  };
  for (const Case& c : cases) {
    std::vector<AlarmRecordTarget> out;
    EXPECT_EQ(store.MatchTime(1001, 0, 3, c.day, c.hour, c.minute, 59, out), c.rc)
        << c.day << " " << c.hour << ":" << c.minute;
    // A match fills in both targets of the plan; a miss leaves the list empty.
    EXPECT_EQ(out.size(), c.rc == 0 ? 2u : 0u);
  }
  std::vector<AlarmRecordTarget> out;
  EXPECT_EQ(store.MatchTime(9999, 0, 3, 1, 8, 0, 0, out), -1);
}

TEST(AlarmRecordPlanStore, OutOfRangeDaysAndPeriodsAreSkipped) {
  auto path = MakeTempDir("plan") / "AlarmRecordPlan.xml";
  // Day 7 and period 6 are one past their ranges and are skipped without failing the load, whereas
  // period 5 is the last valid one. Attributes left out read as 0, so THour 3 alone gives {0, 0,
  // 3, 0}.
  WriteFile(path, "<?xml version=\"1.0\"?><AlarmRecordScheme><AlarmRecordPlanInfo AlarmDevID=\"4294967295\">"
                  "<WeekDay><WeekDayInfo WeekDay=\"7\"><PeriodList PeriodIndex=\"0\" FHour=\"1\"/></WeekDayInfo>"
                  "<WeekDayInfo WeekDay=\"2\"><PeriodList PeriodIndex=\"6\" FHour=\"1\"/><PeriodList PeriodIndex=\"5\" THour=\"3\"/></WeekDayInfo>"
                  "</WeekDay><AlarmRecord><Record DevID=\"7\"/></AlarmRecord></AlarmRecordPlanInfo></AlarmRecordScheme>");
  CAlarmRecordPlanStore store;
  ASSERT_EQ(store.Load(path.string()), 0);
  AlarmPlanItem plan;
  // The file holds the device id as unsigned 32-bit text, so 4294967295 is found as -1.
  ASSERT_EQ(store.GetPlan(-1, 0, 0, plan), 0);
  EXPECT_EQ(plan.periods[2][5], (AlarmPeriod{0, 0, 3, 0}));
  for (int d = 0; d < 7; ++d) {
    for (int p = 0; p < 6; ++p) {
      if (d != 2 || p != 5) {
        EXPECT_EQ(plan.periods[d][p], AlarmPeriod{}) << d << " " << p;
      }
    }
  }
  EXPECT_EQ(plan.targets, (std::vector<AlarmRecordTarget>{{7, 0, 0, 0}}));
}

TEST(AlarmRecordPlanStore, MissingEmptyAndPathlessFiles) {
  auto folder = MakeTempDir("plan");
  CAlarmRecordPlanStore store;
  store.SetPlan(Plan(1, 0, 3, {}));
  // A missing file counts as an empty plan list: the result is 0 and the plan set before is gone.
  // A file of zero length is treated alike.
  EXPECT_EQ(store.Load((folder / "none.xml").string()), 0);
  EXPECT_TRUE(store.Plans().empty());
  WriteFile(folder / "empty.xml", "");
  EXPECT_EQ(store.Load((folder / "empty.xml").string()), 0);
  // Load left no remembered path, so saving without one gives -2.
  EXPECT_EQ(store.Save(""), -2);
  store.SetPlan(Plan(1, 0, 3, {{1, 0, 5, 255}}));
  store.SetPlan(Plan(1, 0, 3, {{1, 1, 5, 255}}));  // same source: replaced
  EXPECT_EQ(Sources(store), (std::vector<std::string>{"1:0:3 1/1"}));
}

TEST(AlarmRecordPlanStore, PruneAgainstTheDeviceTable) {
  CAlarmRecordPlanStore store;
  // The two numbers are the channel count and the alarm input count. Both are upper limits for
  // zero-based indexes: with 4 channels, target channel 4 on device 1001 is already out of range.
  store.SetDeviceLookup([](int id, PlanDeviceInfo& out) {
    if (id == 1001) out = {4, 2};
    else if (id == 1002) out = {8, 0};
    else return false;
    return true;
  });
  // Type 2 plans are checked against the input count and the other types here against the channel
  // count. That is why channel 2 of device 1001 fails for type 2 with 2 inputs.
  store.SetPlans({
      Plan(0, 9, 3, {}),                          // device 0: untouched
      Plan(1001, 1, 3, {{1002, 7, 5, 255}}),     // kept
      Plan(1001, 1, 1, {{1001, 4, 5, 255}}),     // only target out of range: removed
      Plan(1003, 0, 3, {{1001, 0, 5, 255}}),     // device gone: removed
      Plan(1001, 2, 3, {}),                      // no targets: removed
      Plan(1001, 1, 2, {{1001, 0, 5, 255}}),     // input 1 < alarmInCount 2: kept
      Plan(1001, 2, 2, {{1001, 0, 5, 255}}),     // input 2: removed
      Plan(1002, 0, 2, {{1001, 0, 5, 255}}),     // no inputs: removed
      Plan(1002, 7, 4, {{1003, 0, 5, 255}, {1002, 1, 5, 255}}),  // loses the missing device's target
  });
  // Device -1 stands for no new plan: the stored ones are pruned and nothing is added. Of the nine
  // plans four remain.
  ASSERT_EQ(store.PruneRecords(Plan(-1, 0, 0, {})), 0);
  EXPECT_EQ(Sources(store),
            (std::vector<std::string>{"0:9:3", "1001:1:3 1002/7", "1001:1:2 1001/0", "1002:7:4 1002/1"}));
  // A plan passed in takes the place of the stored one with the same source, so the target changes
  // from 1002/7 to 1001/3.
  ASSERT_EQ(store.PruneRecords(Plan(1001, 1, 3, {{1001, 3, 1, 255}})), 0);
  EXPECT_EQ(Sources(store)[1], "1001:1:3 1001/3");
  // Device 1009 is unknown to the lookup, so the plan is not kept, yet the call still returns 0.
  ASSERT_EQ(store.PruneRecords(Plan(1009, 1, 3, {{1001, 3, 1, 255}})), 0);
  EXPECT_EQ(store.Plans().size(), 4u);
}

TEST(AlarmRecordPlanStore, RemoveDeviceTouchesOnlyThatDevicesPlans) {
  auto path = MakeTempDir("plan") / "AlarmRecordPlan.xml";
  CAlarmRecordPlanStore store;
  // The file does not exist yet. Loading it gives 0 and sets the path that the removal later
  // writes to.
  ASSERT_EQ(store.LoadFile(path.string()), 0);
  store.SetPlans({
      Plan(1001, 0, 3, {{1002, 0, 5, 255}}),
      Plan(1002, 0, 3, {}),                                       // another device's plan without targets
      Plan(1002, 1, 3, {{1001, 0, 5, 255}}),                      // only target on the device
      Plan(1002, 2, 3, {{1001, 0, 5, 255}, {1002, 3, 5, 255}}),  // mixed
      Plan(1003, 0, 1, {{1002, 1, 5, 255}}),
  });
  // A plan goes if the device is its source or if the removal takes its last target. A plan that
  // had no targets before, such as 1002:0:3, stays, whereas pruning drops such a plan for a real
  // device.
  ASSERT_EQ(store.RemoveDevice(1001), 0);
  const std::vector<std::string> expected = {"1002:0:3", "1002:2:3 1002/3", "1003:0:1 1002/1"};
  EXPECT_EQ(Sources(store), expected);
  CAlarmRecordPlanStore reloaded;
  // No Save was called after the removal, so the reload shows that RemoveDevice wrote the file
  // itself.
  ASSERT_EQ(reloaded.Load(path.string()), 0);
  EXPECT_EQ(Sources(reloaded), expected);
}

TEST(AlarmRecordPlanStore, TruncatedFilesGiveTheirCodes) {
  // Every cut of the first plan (all its kinds of element) and into the second, and of the
  // last plan's end: about 40% of the file's cuts, its 7 x 6 periods a plan repeating.
  auto results = test::TruncationSweep(
      "AlarmRecordPlan.xml", -1,
      [](const std::string& path) {
        CAlarmRecordPlanStore store;
        return store.Load(path);
      },
      4900, 600);
  // Zero is accepted beside -1, since an empty file loads as an empty list.
  for (const auto& [rc, count] : results) EXPECT_TRUE(rc == 0 || rc == -1) << rc;
}

}  // namespace
}  // namespace tavix
