/*
 * Exercises the record plan list from the stored scheme to the screen and back. Reload copies the
 * store's plans into rows, which are then added, updated, deleted or refreshed against the device
 * table without touching the store; Commit writes the rows of known devices back and saves the XML
 * file. The day line tests turn a plan's templates into painted minutes. The setting tests follow
 * the dialog's model, where SetPlan comes first, then the offers and presets, and Collect builds
 * the resulting plan.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/schedules/CChannelPlanSetting.h"
#include "core/schedules/CRecordScheme.h"
#include "core/schedules/RecordPlanRows.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace record_plan_rows_test {
namespace {

namespace fs = std::filesystem;
using Result = CRecordPlanRows::Result;
using Kind = CRecordPlanRows::EditRequest::Kind;

// Ids 1 and 2 belong to the built-in empty and full day templates, so the first template stored
// with id 0 is given 3.
constexpr int32_t kOfficeId = 3;

RecordDayPeriods OnePeriod(const RecordPeriod& period) {
  RecordDayPeriods periods{};
  periods[0] = period;
  return periods;
}

// Gives all seven days the same template. It sets neither the day flags nor enable, so tests that
// expect those see values that came from elsewhere.
RecordTaskInfo PlanFor(int32_t device, int32_t channel, int32_t templateId = kFullDayTempletId) {
  RecordTaskInfo plan;
  plan.deviceId = device;
  plan.channelIndex = channel;
  plan.dayTemplate.fill(templateId);
  return plan;
}

// The flag after the title decides whether the setting dialog offers the device, so 1003 is never
// offered. The empty names at Gate's channels 1 and 3 exercise the fallback names.
std::vector<PlanDevice> Devices() {
  return {
      {1001, "Gate", true, {"Door", "", "Yard", ""}},
      {1002, "Hall", true, {"Lobby", "Stairs"}},
      {1003, "Recorder", false, {"Cam"}},
  };
}

// Texts of the rows as the list shows them: number, title, channel number, name.
std::vector<std::string> RowTexts(const CRecordPlanRows& rows) {
  std::vector<std::string> out;
  for (size_t i = 0; i < rows.Rows().size(); ++i) {
    const auto& row = rows.Rows()[i];
    out.push_back(CRecordPlanRows::RowNumberText(static_cast<int>(i)) + " " + row.deviceTitle + " " +
                  CRecordPlanRows::ChannelNumberText(row.plan.channelIndex) + " " + row.channelName);
  }
  return out;
}

// Every test starts from three saved plans: 1001/3 with the Office template, then 1002/0 and
// 1009/0 with the full day. The last belongs to a device that Devices() does not list, so it shows
// which calls drop such rows.
class RecordPlanRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = test::MakeTempDir("plans") / "RecordPlan.xml";
    // The file does not exist yet in the fresh folder, and loading still answers 0.
    ASSERT_EQ(store_.LoadFile(path_.string()), 0);
    store_.SetMaxPlanCount(0);
    ASSERT_EQ(store_.SetTemplate(RecordPlanTemplet{0, "Office", OnePeriod({8, 0, 9, 0})}), 0);
    RecordTaskInfo a = PlanFor(1001, 3, kOfficeId);
    RecordTaskInfo b = PlanFor(1002, 0);
    RecordTaskInfo c = PlanFor(1009, 0);  // a device no longer in the table
    ASSERT_EQ(store_.AddChannelPlan(1001, 3, a), 0);
    ASSERT_EQ(store_.AddChannelPlan(1002, 0, b), 0);
    ASSERT_EQ(store_.AddChannelPlan(1009, 0, c), 0);
    ASSERT_EQ(store_.Save(), 0);
    rows_.Reload(store_, Devices());
  }

  fs::path path_;
  CRecordScheme store_;
  CRecordPlanRows rows_;
};

TEST_F(RecordPlanRowsTest, ReloadListsThePlansInKeyOrder) {
  // Reload names a nameless channel with a plain number, so channel index 3 becomes Channel4,
  // whereas Refresh and AddOrUpdate pad it to Channel004. A plan of an unknown device is still
  // listed, with empty title and name.
  EXPECT_EQ(RowTexts(rows_), (std::vector<std::string>{"001 Gate 004 Channel4", "002 Hall 001 Lobby", "003  001 "}));
  EXPECT_EQ(rows_.Find(1002, 0), 1);
  EXPECT_EQ(rows_.Find(1002, 1), -1);
  EXPECT_EQ(rows_.Plans().size(), 3u);
  EXPECT_EQ(rows_.Rows()[0].plan.enable, 1);
}

TEST_F(RecordPlanRowsTest, AddOrUpdateAndDelete) {
  Result why = Result::Ok;
  // The second argument allows replacing an existing row. Without it a listed channel is refused
  // with -1 and its row keeps the Office template; with it the row is changed in place and its
  // index returned.
  EXPECT_EQ(rows_.AddOrUpdate(PlanFor(1001, 3), false, &why), -1);
  EXPECT_EQ(why, Result::AlreadyListed);
  EXPECT_EQ(CRecordPlanRows::Message(why), "Already in the list!");
  EXPECT_EQ(rows_.Rows()[0].plan.dayTemplate[0], kOfficeId);
  EXPECT_EQ(rows_.AddOrUpdate(PlanFor(1001, 3), true, &why), 0);
  EXPECT_EQ(rows_.Rows()[0].plan.dayTemplate[0], kFullDayTempletId);
  EXPECT_EQ(rows_.AddOrUpdate(PlanFor(0, 1), false, &why), -1);
  EXPECT_EQ(why, Result::Invalid);
  EXPECT_EQ(rows_.AddOrUpdate(PlanFor(1001, -1), false, &why), -1);
  // A channel without a name is named "Channel%03d" when its row is added.
  EXPECT_EQ(rows_.AddOrUpdate(PlanFor(1001, 1), false, &why), 3);
  EXPECT_EQ(why, Result::Ok);
  EXPECT_EQ(RowTexts(rows_).back(), "004 Gate 002 Channel002");
  ASSERT_TRUE(rows_.Delete(0));
  // One row has just gone, so the remaining three end at index 2.
  EXPECT_FALSE(rows_.Delete(3));
  EXPECT_EQ(RowTexts(rows_), (std::vector<std::string>{"001 Hall 001 Lobby", "002  001 ", "003 Gate 002 Channel002"}));
}

// Refresh returns the row to select afterwards. If the selected row is dropped, the row that moves
// into its place is taken, or the last one if none follows; with no rows or no selection the
// answer is -1.
TEST_F(RecordPlanRowsTest, RefreshDropsRowsOfDeletedDevicesAndKeepsTheSelection) {
  struct Case {
    const char* what;
    std::vector<PlanDevice> devices;
    int selected, next;
    std::vector<std::string> texts;
  };
  std::vector<PlanDevice> renamed = Devices();
  renamed[1].title = "Entrance";
  std::vector<PlanDevice> withoutGate = Devices();
  withoutGate.erase(withoutGate.begin());
  // Gate now has two channels, so its row for channel index 3 goes although the device is still
  // there. Row 2 goes too, and the selection falls back from 2 to 0.
  const std::vector<PlanDevice> fewerChannels = {{1001, "Gate", true, {"Door", ""}}, {1002, "Hall", true, {"Lobby"}}};
  const std::vector<Case> cases = {
      {"unknown device dropped, names rewritten", renamed, 1, 1, {"001 Gate 004 Channel004", "002 Entrance 001 Lobby"}},
      {"selected row dropped: the next moves in", withoutGate, 0, 0, {"001 Hall 001 Lobby"}},
      {"channel beyond the count", fewerChannels, 2, 0, {"001 Hall 001 Lobby"}},
      {"last row selected and dropped", Devices(), 2, 1, {"001 Gate 004 Channel004", "002 Hall 001 Lobby"}},
      {"no device left", {}, 1, -1, {}},
      {"nothing selected", Devices(), -1, -1, {"001 Gate 004 Channel004", "002 Hall 001 Lobby"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Refresh removes rows for good, so each case needs the full list again.
    rows_.Reload(store_, Devices());
    EXPECT_EQ(rows_.Refresh(c.devices, c.selected), c.next);
    EXPECT_EQ(RowTexts(rows_), c.texts);
  }
}

// The limit concerns only new rows. With three rows, a limit of 3 blocks another and 4 still
// allows one.
TEST_F(RecordPlanRowsTest, PlanLimitAndOpenForChannel) {
  struct Case {
    int32_t configured;
    int32_t device, channel;
    Kind kind;
    int row;
  };
  const std::vector<Case> cases = {
      // clang-format off
      {30, 1002, 0, Kind::Modify, 1},  // a channel with a row edits it, whatever the limit
      {3, 1002, 0, Kind::Modify, 1},
      {30, 1002, 1, Kind::Add, -1},
      {3, 1002, 1, Kind::Limit, -1},
      {4, 1002, 1, Kind::Add, -1},
      {0, 1002, 1, Kind::Add, -1},  // 0 means 30
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.configured) + "/" + std::to_string(c.channel));
    // Opening only returns a request and adds no row, which is why 1002/1 is still answered with
    // row -1 in the later cases.
    const auto request = rows_.OpenForChannel(c.device, c.channel, c.configured);
    EXPECT_EQ(request.kind, c.kind);
    EXPECT_EQ(request.row, c.row);
    EXPECT_EQ(request.plan.deviceId, c.device);
    EXPECT_EQ(request.plan.channelIndex, c.channel);
  }
  EXPECT_EQ(rows_.AddNew(3).kind, Kind::Limit);
  EXPECT_EQ(rows_.AddNew(4).kind, Kind::Add);
  EXPECT_EQ(rows_.AddNew(4).plan, RecordTaskInfo{});
  EXPECT_EQ(CRecordPlanRows::Message(Result::PlanLimit), "Recordplan count is in the max count!");
}

// The store still holds 1001/3 and 1009/0 from SetUp, so finding just two plans afterwards shows
// that Commit also removes plans that have no row or no known device.
TEST_F(RecordPlanRowsTest, CommitWritesTheRowsOfKnownDevices) {
  ASSERT_EQ(rows_.AddOrUpdate(PlanFor(1002, 1, kOfficeId), false), 3);
  ASSERT_TRUE(rows_.Delete(0));
  int saved = -1;
  ASSERT_EQ(rows_.Commit(store_, Devices(), 3, 1, &saved), Result::Ok);
  EXPECT_EQ(saved, 0);
  // A second store reads the file itself, so the checks cover what was written and not what store_
  // holds in memory.
  CRecordScheme reread;
  ASSERT_EQ(reread.Load(path_.string()), 0);
  std::vector<RecordTaskInfo> plans;
  reread.GetAllPlans(plans);
  ASSERT_EQ(plans.size(), 2u);  // device 1009 dropped, 1001/3 deleted
  EXPECT_EQ(plans[0].deviceId, 1002);
  EXPECT_EQ(plans[1].channelIndex, 1);
  EXPECT_EQ(plans[1].dayEnable[0], 1);
  // The 3 given to Commit is a choice and not a number of minutes; it reads back as 60.
  EXPECT_EQ(reread.PackFileRecordTime(), 60);
  EXPECT_EQ(reread.AutoBestow(), 1);
}

TEST_F(RecordPlanRowsTest, CommitReportsStoreRefusalsAndFailedSaves) {
  store_.SetMaxPlanCount(1);
  int saved = -1;
  // Two rows belong to known devices but the store takes one. The result reports the refusal, yet
  // the save still ran, so saved is 0 and one plan remains.
  EXPECT_EQ(rows_.Commit(store_, Devices(), 0, 0, &saved), Result::NotStored);
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(store_.PlanCount(), 1u);

  CRecordScheme broken;
  // Loading from a folder that does not exist answers 0; the missing folder only shows when Commit
  // tries to write.
  ASSERT_EQ(broken.LoadFile((test::MakeTempDir("plans-nowrite") / "no-folder" / "RecordPlan.xml").string()), 0);
  EXPECT_EQ(rows_.Commit(broken, Devices(), 0, 0, &saved), Result::SaveFailed);
  EXPECT_EQ(saved, CRecordScheme::kWriteFailed);
  EXPECT_EQ(CRecordPlanRows::Message(Result::SaveFailed), "Save failed!");
}

TEST_F(RecordPlanRowsTest, DayLinesShowTheTemplatesCurrentPeriods) {
  struct Case {
    const char* what;
    RecordTaskInfo plan;
    int day;
    std::vector<std::pair<int, int>> ranges;
  };
  RecordTaskInfo mondayFull;
  // Day index 0 is Sunday, so 1 is Monday.
  mondayFull.dayTemplate[1] = kFullDayTempletId;
  mondayFull.dayEnable[1] = 1;
  RecordTaskInfo flagOff = mondayFull;
  flagOff.dayEnable[1] = 0;
  ASSERT_EQ(
      store_.SetTemplate(RecordPlanTemplet{0, "Blink", {{{6, 0, 6, 1}, {7, 0, 6, 0}, {9, 0, 9, 0}, {23, 0, 23, 59}}}}),
      0);
  RecordTaskInfo blink;
  // Blink is stored after Office took id 3, so it gets 4.
  blink.dayTemplate[2] = store_.GetTemplateById(4).id;
  blink.dayEnable[2] = 1;
  const std::vector<Case> cases = {
      {"Monday full day: six periods of 00:00-23:59", mondayFull, 1, std::vector<std::pair<int, int>>(6, {0, 1439})},
      {"Sunday without template", mondayFull, 0, {}},
      {"day flag off", flagOff, 1, {}},
      {"one minute drawn as two, wrong and empty skipped", blink, 2, {{360, 362}, {1380, 1439}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Ranges leave their end out. 23:00-23:59 gives 1380 to 1439, so its last minute is not
    // painted, but 06:00-06:01 is widened to 360 to 362 and covers two cells. A day needs both a
    // template and its flag to give any range.
    EXPECT_EQ(PlanDayRanges(store_, c.plan, c.day), c.ranges);
  }
  CDayLineCells line;
  // The line is filled with another colour first, to show that ShowPlanDay clears old cells. Cell
  // 1439 turns to background because the full day range stops before it.
  line.SetRange(0, 1440, RGB(1, 2, 3), 0);
  ShowPlanDay(store_, mondayFull, 1, line);
  EXPECT_EQ(line.Runs(0),
            (std::vector<DayLineRun>{{0, 1438, kPlanLineColor}, {1439, 1439, CDayLineCells::kBackground}}));
  // A day without a template still clears Monday's painting, leaving one run.
  ShowPlanDay(store_, mondayFull, 0, line);
  EXPECT_EQ(line.Runs(0).size(), 1u);
}

// The record time setting dialog's offers and result.
TEST(ChannelPlanSetting, OffersWhenAddingAndModifying) {
  const std::vector<PlanDevice> devices = Devices();
  CChannelPlanSetting adding;
  const RecordTaskInfo fresh{};
  adding.SetPlan(&fresh, true);
  // Channels that already have a plan are not offered when adding: 1 and 3 are taken on Gate,
  // which leaves 0 and 2.
  adding.SetExistingChannels({PlanFor(1001, 1), PlanFor(1001, 3), PlanFor(1002, 0)});
  std::vector<int32_t> ids;
  for (const PlanDevice& d : adding.OfferedDevices(devices)) ids.push_back(d.id);
  EXPECT_EQ(ids, (std::vector<int32_t>{1001, 1002}));  // type not shown: not offered
  EXPECT_EQ(adding.OfferedChannels(devices[0]),
            (std::vector<CChannelPlanSetting::ChannelOffer>{{0, "Door"}, {2, "Yard"}}));
  EXPECT_EQ(adding.Caption(), "AddingChannelRecordPlan");
  const auto none = adding.PresetFor(devices);
  EXPECT_EQ(none.deviceId, 0);
  EXPECT_FALSE(none.deviceLocked);

  CChannelPlanSetting modifying;
  const RecordTaskInfo existing = PlanFor(1001, 3);
  modifying.SetPlan(&existing, false);
  modifying.SetExistingChannels({existing});
  ASSERT_EQ(modifying.OfferedDevices(devices).size(), 1u);
  // When modifying, the plan's own channel is the sole offer even though it is in the existing
  // list. Its empty name is passed on without a fallback.
  EXPECT_EQ(modifying.OfferedChannels(devices[0]), (std::vector<CChannelPlanSetting::ChannelOffer>{{3, ""}}));
  EXPECT_TRUE(modifying.OfferedChannels(devices[1]).empty());
  const auto locked = modifying.PresetFor(devices);
  EXPECT_EQ(locked.deviceId, 1001);
  EXPECT_TRUE(locked.deviceLocked && locked.channelLocked);
  EXPECT_EQ(locked.channel, 3);
  // Without a plan the dialog is not adding, whatever the second argument says.
  modifying.SetPlan(nullptr, true);
  EXPECT_FALSE(modifying.Adding());
}

// A preset holds only for a device that is in the table and shown; otherwise the device is 0 and
// nothing is locked. A channel of -1 locks the device but leaves the channel open.
TEST(ChannelPlanSetting, PresetChannelIsChosenAndLocked) {
  struct Case {
    const char* what;
    int32_t device, channel;
    int32_t presetDevice;
    bool channelLocked;
  };
  const std::vector<Case> cases = {
      {"device and channel", 1002, 1, 1002, true},
      {"device only", 1002, -1, 1002, false},
      {"unknown device", 1777, 0, 0, false},
      {"type not shown", 1003, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CChannelPlanSetting setting;
    const RecordTaskInfo plan = PlanFor(c.device, c.channel, 0);
    setting.SetPlan(&plan, true);
    const auto preset = setting.PresetFor(Devices());
    EXPECT_EQ(preset.deviceId, c.presetDevice);
    EXPECT_EQ(preset.deviceLocked, c.presetDevice != 0);
    EXPECT_EQ(preset.channelLocked, c.channelLocked);
  }
}

// A day's flag is 1 when its template exists in the store and is not the empty one, and enable is
// 1 as soon as one day is flagged. Id 9 is not in the store, so it counts like no template.
TEST(ChannelPlanSetting, CollectSetsTheDayFlagsFromTheTemplates) {
  CRecordScheme store;
  ASSERT_EQ(store.LoadFile((test::MakeTempDir("setting") / "RecordPlan.xml").string()), 0);
  ASSERT_EQ(store.SetTemplate(RecordPlanTemplet{0, "Office", OnePeriod({8, 0, 9, 0})}), 0);
  EXPECT_EQ(
      CChannelPlanSetting::TemplateChoices(store),
      (std::vector<CChannelPlanSetting::TemplateChoice>{{"Empty Templet", 1}, {"Full Day Templet", 2}, {"Office", 3}}));
  struct Case {
    const char* what;
    int32_t allDays;
    int monday;  // -1: untouched
    std::array<int32_t, 7> flags;
    int32_t enable;
  };
  const std::vector<Case> cases = {
      {"full day on all days", kFullDayTempletId, -1, {1, 1, 1, 1, 1, 1, 1}, 1},
      {"empty on all days", kEmptyTempletId, -1, {}, 0},
      {"office on Monday only", kEmptyTempletId, kOfficeId, {0, 1, 0, 0, 0, 0, 0}, 1},
      {"a deleted template", 9, -1, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CChannelPlanSetting setting;
    const RecordTaskInfo plan = PlanFor(1001, 2, 0);
    setting.SetPlan(&plan, true);
    // Day -1 assigns all seven days, so it has to come before the Monday assignment or it would
    // overwrite it.
    setting.Assign(-1, c.allDays);
    if (c.monday >= 0) setting.Assign(1, c.monday);
    RecordTaskInfo out;
    // When adding, a channel without a device is not enough. The failed call leaves out unchanged,
    // and the next call on the same setting still succeeds.
    EXPECT_EQ(setting.Collect(store, std::nullopt, 2, out), CChannelPlanSetting::Result::ChannelEmpty);
    EXPECT_EQ(out, RecordTaskInfo{});
    ASSERT_EQ(setting.Collect(store, 1002, 1, out), CChannelPlanSetting::Result::Ok);
    // The device and channel passed to Collect win over the 1001/2 of the plan given to SetPlan.
    EXPECT_EQ(out.deviceId, 1002);
    EXPECT_EQ(out.channelIndex, 1);
    EXPECT_EQ(out.dayEnable, c.flags);
    EXPECT_EQ(out.enable, c.enable);
  }
  // Modifying keeps the plan's channel; the day edits show the template names.
  CChannelPlanSetting modifying;
  RecordTaskInfo plan = PlanFor(1001, 2, 0);
  plan.dayTemplate = {0, kOfficeId, kFullDayTempletId, 9, 0, 0, kEmptyTempletId};
  modifying.SetPlan(&plan, false);
  RecordTaskInfo out;
  ASSERT_EQ(modifying.Collect(store, std::nullopt, std::nullopt, out), CChannelPlanSetting::Result::Ok);
  EXPECT_EQ(out.deviceId, 1001);
  EXPECT_EQ(out.channelIndex, 2);
  std::vector<std::string> texts;
  for (int d = 0; d < 7; ++d) texts.push_back(modifying.DayTemplateText(store, d));
  // Both an unassigned day, id 0, and the unknown id 9 show an empty text, while the empty
  // template shows its name.
  EXPECT_EQ(texts, (std::vector<std::string>{"", "Office", "Full Day Templet", "", "", "", "Empty Templet"}));
  EXPECT_EQ(CChannelPlanSetting::Message(CChannelPlanSetting::Result::ChannelEmpty), "Channel is empty!");
}

}  // namespace
}  // namespace record_plan_rows_test
}  // namespace tavix
