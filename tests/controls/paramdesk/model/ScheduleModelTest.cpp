// The schedule rules without a window: the cells a section paints, the period dialog's
// flag codings and overlap rules, the storage dialog's checks and the snapshot lists.
#include <gtest/gtest.h>

#include <cstring>

#include "controls/paramdesk/model/ScheduleModel.h"
#include "controls/paramdesk/model/SnapPageModel.h"

namespace tavix::paramdesk {
namespace schedule_model_test {
namespace {

namespace s = schedule;

// Arguments go in the order flags, begin hour, minute, second, then end hour, minute, second. They
// fill TimeSection by position, so reordering its fields would silently shift the times in the
// tests below.
TimeSection Section(uint32_t flags, uint32_t bh, uint32_t bm, uint32_t bs, uint32_t eh, uint32_t em, uint32_t es) {
  return TimeSection{flags, bh, bm, bs, eh, em, es};
}

// A bar has 720 cells for 24 hours, so a cell is two minutes: 08:00 is minute 480 and cell 240,
// 12:00 is minute 720 and cell 360. A begin minute past 59 or an hour past 24 must not push a span
// beyond cell 720.
TEST(ScheduleSpans, SectionsPaintTheirTypesRows) {
  struct Case {
    const char* name;
    TimeSection section;
    s::DrawOptions options;
    std::vector<s::BarSpan> spans;
  };
  // The options are the level that picks the flag coding, whether motion is shown, the number of
  // rows, and whether the snapshot bars exist. Row 3, motion-and-alarm, needs the row count of 4.
  const s::DrawOptions level5{5, true, 4, true};
  const s::DrawOptions level5ThreeRows{5, true, 3, true};
  const s::DrawOptions level4{4, true, 3, true};
  const s::DrawOptions noMotion{5, false, 3, true};
  const s::DrawOptions noSnapBars{5, true, 3, false};
  // A span reads: on the snapshot bar or not, row, first cell, end cell, colour. At level 5, 4 is
  // regular, 1 motion, 2 alarm and 8 motion-and-alarm, so 12 paints rows 0 and 3. The same high
  // bits change meaning with the level: 0x40000 is regular on the main bar at level 4 but regular
  // on the snapshot bar at level 5.
  const Case cases[] = {
      {"regular 08:00-12:00", Section(4, 8, 0, 0, 12, 0, 0), level5, {{false, 0, 240, 360, s::kRegularColour}}},
      {"seconds never move a cell", Section(4, 8, 0, 59, 12, 1, 59), level5, {{false, 0, 240, 360, s::kRegularColour}}},
      {"end of day", Section(4, 0, 0, 0, 24, 0, 0), level5, {{false, 0, 0, 720, s::kRegularColour}}},
      {"regular and motion-and-alarm", Section(12, 8, 0, 0, 12, 0, 0), level5,
       {{false, 0, 240, 360, s::kRegularColour}, {false, 3, 240, 360, s::kMotionAlarmColour}}},
      {"motion-and-alarm row absent", Section(12, 8, 0, 0, 12, 0, 0), level5ThreeRows,
       {{false, 0, 240, 360, s::kRegularColour}}},
      {"old coding: regular and motion", Section(0x60000, 1, 0, 0, 2, 0, 0), level4,
       {{false, 0, 30, 60, s::kRegularColour}, {false, 1, 30, 60, s::kMotionColour}}},
      {"motion hidden", Section(3, 1, 0, 0, 2, 0, 0), noMotion, {{false, 2, 30, 60, s::kAlarmColour}}},
      {"snapshot bits on the snapshot bar", Section(0x50000, 1, 0, 0, 2, 0, 0), level5,
       {{true, 0, 30, 60, s::kRegularColour}, {true, 1, 30, 60, s::kMotionColour}}},
      {"no snapshot bar", Section(0x40000, 1, 0, 0, 2, 0, 0), noSnapBars, {}},
      {"reversed range", Section(4, 12, 0, 0, 8, 0, 0), level5, {}},
      {"hours past the day clamp", Section(4, 23, 0, 0, 99, 99, 0), level5, {{false, 0, 690, 720, s::kRegularColour}}},
  };
  for (const Case& c : cases) EXPECT_EQ(s::Spans(c.section, c.options), c.spans) << c.name;
}

// Storing must replace just the bits its mode owns, and showing the stored word must give the same
// checks back. The old word is preset with foreign bits so that a lost one is noticed.
TEST(PeriodFlags, EachModeCodesItsBitsAndKeepsTheOthers) {
  s::Checks regularMotion;
  regularMotion.regular = regularMotion.motion = true;
  s::Checks all;
  all.regular = all.motion = all.alarm = all.motionAlarm = all.snapRegular = all.snapMotion = all.snapAlarm = true;
  struct Case {
    int mode;
    uint32_t old;
    s::Checks checks;
    uint32_t stored;
  };
  // With kEnableOnly the whole word is overwritten, so 0xFFFF0000 becomes 1. With kNewTypes,
  // 0x8000000F loses its low four bits, gains 4 and 1 for regular and motion, and keeps the top
  // bit. With kTwoPeriods, 0x80000 is an owned bit and goes, while 0x100 stays.
  const Case cases[] = {
      {s::kEnableOnly, 0xFFFF0000u, regularMotion, 1u},
      {s::kEnableOnly, 1u, s::Checks{}, 0u},
      {s::kOldTypes, 1u, regularMotion, 1u | 0x20000u | 0x40000u},  // a device's bit 0 stays
      {s::kTwoPeriods, 0x80000u | 0x100u, s::Checks{}, 0x100u},
      {s::kNewTypes, 0x80000000u | 0xFu, regularMotion, 0x80000000u | 4u | 1u},
      {s::kNewTypes, 0u, all, 0xFu | 0x70000u},
  };
  for (const Case& c : cases) {
    const uint32_t stored = s::StoreFlags(c.old, c.checks, c.mode);
    EXPECT_EQ(stored, c.stored) << "mode " << c.mode;
    // kEnableOnly is left out of the round trip because its word holds one state: the motion check
    // of the first case is not stored and could not come back.
    if (c.mode != s::kEnableOnly) {
      EXPECT_EQ(s::ShowFlags(stored, c.mode), c.checks) << "mode " << c.mode;
    }
  }
  EXPECT_TRUE(s::ShowFlags(1u, s::kEnableOnly).regular);
  EXPECT_FALSE(s::ShowFlags(3u, s::kEnableOnly).regular);  // only a word of exactly 1 is on
}

// Rows hold begin hour, end hour, motion, alarm and motion-and-alarm. Periods not listed keep
// their value-initialised state. The list must not be longer than Periods, because i is not
// checked against its size.
s::Periods Day(std::initializer_list<std::tuple<int, int, bool, bool, bool>> rows) {
  s::Periods periods{};
  size_t i = 0;
  for (const auto& [begin, end, motion, alarm, motionAlarm] : rows) {
    periods[i].begin = begin * 3600;
    periods[i].end = end * 3600;
    periods[i].checks.motion = motion;
    periods[i].checks.alarm = alarm;
    periods[i].checks.motionAlarm = motionAlarm;
    ++i;
  }
  return periods;
}

TEST(PeriodOverlap, MotionAndAlarmClearsOverlappingPeriodsOnly) {
  // Period 1 08-12 with MD&Alarm; period 2 11-13 and period 3 12-14 with MD and Alarm.
  s::Periods periods = Day({{8, 12, true, true, true}, {11, 13, true, true, false}, {12, 14, true, false, false}});
  // The second argument is the index of the period whose box changed. The rule clears and disables
  // that period's own motion and alarm, then clears them in periods that overlap it. Ranges are
  // half open, so 12-14 does not meet 08-12.
  s::MotionAlarmRule(periods, 0);
  EXPECT_FALSE(periods[0].checks.motion || periods[0].checks.alarm);
  EXPECT_FALSE(periods[0].motionEnabled || periods[0].alarmEnabled);
  EXPECT_FALSE(periods[1].checks.motion || periods[1].checks.alarm) << "11-13 overlaps 08-12";
  EXPECT_TRUE(periods[2].checks.motion) << "touching periods do not overlap";

  // MD checked on an overlapping period is taken back; elsewhere it stays.
  periods[1].checks.motion = true;
  periods[2].checks.alarm = true;
  // Period 0 still has motion-and-alarm checked here, and that is what takes the motion check of
  // period 1 back. Clearing it before these two calls would make the test meaningless.
  s::MotionRule(periods, 1);
  s::MotionRule(periods, 2);
  EXPECT_FALSE(periods[1].checks.motion);
  EXPECT_TRUE(periods[2].checks.motion && periods[2].checks.alarm);

  // Unchecked MD&Alarm enables its MD and Alarm again and clears nothing.
  periods[0].checks.motionAlarm = false;
  periods[1].checks.alarm = true;
  // Sweep gets no index and works on the whole set. The alarm just set on period 1 would be lost
  // if the overlapping period 0 still counted as motion-and-alarm.
  s::Sweep(periods);
  EXPECT_TRUE(periods[0].motionEnabled && periods[0].alarmEnabled);
  EXPECT_TRUE(periods[1].checks.alarm);
}

// 24:00:00 is shown as 86399 seconds, 23:59:59, and 86399 is stored as 24:00:00 again, so opening
// and saving a full-day period leaves its end alone.
TEST(PeriodTimes, EndOfDayShowsAsLastSecondAndIsStoredBack) {
  TimeSection section = Section(0, 0, 0, 0, 24, 0, 0);
  EXPECT_EQ(s::ShownEndSeconds(section), 24 * 3600 - 1);
  s::StoreTimes(section, 8 * 3600 + 30, 24 * 3600 - 1);
  EXPECT_EQ(section.beginHour, 8u);
  EXPECT_EQ(section.beginSecond, 30u);
  EXPECT_EQ(section.endHour, 24u);
  EXPECT_EQ(section.endMinute, 0u);
  // 12 * 3600 + 61 is 43261 seconds, which splits into 12:01:01; this shows the carry from seconds
  // into minutes.
  s::StoreTimes(section, 0, 12 * 3600 + 61);
  EXPECT_EQ(section.endHour, 12u);
  EXPECT_EQ(section.endMinute, 1u);
  EXPECT_EQ(section.endSecond, 1u);
  EXPECT_EQ(s::PeriodError("Period", 3, "TimeSetting Error!"), "Period 3 TimeSetting Error!");
}

TEST(StorageChecks, ClicksFollowTheStorageRules) {
  using C = s::Column;
  struct Case {
    const char* name;
    s::Triple before;  // the boxes after the click changed the clicked one
    C clicked;
    s::Triple after;
  };
  // A Triple reads local, net, emergency, emergency enabled. One of local and net has to stay on:
  // unchecking net with local off turns local on, and that in turn clears and disables emergency.
  const Case cases[] = {
      {"local checked drops emergency", {true, false, true, true}, C::Local, {true, false, false, false}},
      {"local unchecked checks net", {false, false, false, true}, C::Local, {false, true, false, true}},
      {"net unchecked checks local", {false, false, true, true}, C::Net, {true, false, false, false}},
      {"net checked keeps local off", {false, true, true, true}, C::Net, {false, true, true, true}},
      {"emergency refused beside local", {true, false, true, false}, C::Exigency, {true, false, false, false}},
      {"emergency alone", {false, true, true, true}, C::Exigency, {false, true, true, true}},
  };
  for (const Case& c : cases) {
    s::Triple t = c.before;
    s::Click(t, c.clicked);
    EXPECT_EQ(t, c.after) << c.name;
  }
  // A record with local and emergency both set shows local only and drops emergency.
  RecordStorageRecord r{};
  r.localMask = 1u << 2;
  r.exigencyMask = (1u << 2) | (1u << 3);
  // ShowType also changes the record. For index 2 the emergency mask 0b1100 becomes 0b1000,
  // because local wins there; bit 3 belongs to another index and stays.
  const s::Triple shown = s::ShowType(r, 2);
  EXPECT_TRUE(shown.local && !shown.exigency && !shown.exigencyEnabled);
  EXPECT_EQ(r.exigencyMask, 1u << 3);
  // Storing clears as well as sets: bit 3 leaves the emergency mask and enters the net mask.
  s::StoreType(r, 3, {false, true, false, true});
  EXPECT_EQ(r.exigencyMask, 0u);
  EXPECT_EQ(r.netMask, 1u << 3);
}

TEST(SnapLists, ChannelAbilitiesGiveTheirItems) {
  SnapCapEntry cap{};
  cap.frameRateCount = 3;
  cap.frameRates[0] = 1;
  cap.frameRates[1] = 0;
  cap.frameRates[2] = -5;
  // A positive rate means sheets per second and a negative one seconds per sheet, with the sign
  // kept in the item's value. The zero entry is skipped, so three rates give two items.
  const auto rates = snap::FrameRateItems(cap, "Sheet", "Second");
  ASSERT_EQ(rates.size(), 2u);
  EXPECT_EQ(rates[0], (snap::Item{"1Sheet/Second", 1}));
  EXPECT_EQ(rates[1], (snap::Item{"5Second/Sheet", -5}));

  cap.qualityCount = 10;
  for (int i = 0; i < 10; ++i) cap.qualities[i] = static_cast<int8_t>(10 * (i + 1));
  // The limit keeps the last entries, not the first: of ten qualities, 10 to 100, a limit of 6
  // drops four and starts at 50.
  const auto qualities = snap::QualityItems(cap, 6);
  ASSERT_EQ(qualities.size(), 6u);
  EXPECT_EQ(qualities.front(), (snap::Item{"50%", 50}));
  EXPECT_EQ(qualities.back(), (snap::Item{"100%", 100}));

  // Counts past their arrays are held to them.
  cap.qualityCount = 1000;
  cap.frameRateCount = -3;
  cap.modeCount = 99;
  // The cap is 160 qualities and 16 modes, and a negative count gives an empty list. Zero
  // qualities are not filtered out as zero frame rates are, since just ten entries were filled.
  EXPECT_EQ(snap::QualityItems(cap, 1000).size(), 160u);
  EXPECT_TRUE(snap::FrameRateItems(cap, "a", "b").empty());
  EXPECT_EQ(snap::Modes(cap).size(), 16u);

  cap.resolutionMask = (1u << 3) | (1u << 16);
  const auto resolutions = snap::ResolutionItems(cap);
  ASSERT_EQ(resolutions.size(), 1u);
  EXPECT_EQ(resolutions[0], (snap::Item{"CIF", 3}));
  // Bit 16 is in the mask but gets no item of its own. It still matters when storing: with both
  // bits set, 1 is stored as 3 and 4 as 16, so the mask must be passed along with the choice.
  EXPECT_EQ(snap::StoredResolution(1, cap.resolutionMask), 3);
  EXPECT_EQ(snap::StoredResolution(4, cap.resolutionMask), 16);
}

}  // namespace
}  // namespace schedule_model_test
}  // namespace tavix::paramdesk
