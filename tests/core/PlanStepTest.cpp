// The record plan's step over the record schedule.
#include <filesystem>

#include "tests/core/StreamRecordFixture.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using test::FakeStreams;
using test::IndexRow;
using test::Message;

// SetUp plans three channels but logs in device 1001 alone, so a test sees two recordings unless
// it adds device 1002 itself.
class PlanStepTest : public test::StreamRecordFixture {
 protected:
  void SetUp() override {
    StreamRecordFixture::SetUp();
    MakeStreamCore();
    AddDevice(1001, 8);
    // Mondays 08:00 to 09:00 for channels 2 and 3 of 1001 and channel 0 of 1002.
    CRecordScheme& schedule = core_->RecordSchedule();
    RecordPlanTemplet morning;
    morning.name = "Morning";
    morning.periods[0] = {8, 0, 9, 0};
    ASSERT_EQ(schedule.SetTemplate(morning), 0);
    std::vector<RecordPlanTemplet> found;
    // The template is read back by name because a channel's plan refers to it by id, and that id
    // comes from the schedule.
    ASSERT_EQ(schedule.GetTemplates("Morning", found), 0);
    for (auto [device, channel] : {std::pair{1001, 2}, {1001, 3}, {1002, 0}}) {
      RecordTaskInfo plan;
      // Index 1 is Monday, which is the weekday of the date that At sets.
      plan.dayTemplate[1] = found.at(0).id;
      ASSERT_EQ(schedule.AddChannelPlan(device, channel, plan), 0);
    }
    // A file is full after 30 minutes; the rollover times in the first test follow from this
    // value.
    schedule.SetPackFileRecordTime(30);
  }
  // The plan acts only when it is stepped, so a test sets the clock first and then calls
  // RunRecordPlan.
  void At(int hour, int minute, int second) { SetLocalTime(2026, 12, 14, hour, minute, second); }  // a Monday
  std::map<int32_t, VideoWndInfo> Plans() { return core_->PlanRecordings(); }
  // The key is device * 10000 + channel, so channel 2 of 1001 is 10010002. A missing key makes
  // at() throw, hence the size checks before it.
  std::string PathOf(int32_t key) { return Plans().at(key).pictures[0].recordPath; }
};

TEST_F(PlanStepTest, PeriodStartsRollsOverAndEndsTheRecordingWithRows) {
  At(7, 59, 49);
  EXPECT_EQ(core_->RunRecordPlan(0), 0);
  EXPECT_TRUE(Plans().empty()) << "more than 10 seconds before the period";
  // Eight seconds ahead of 08:00 is inside the 10-second lead; the 11 seconds of the step before
  // were not.
  At(7, 59, 52);
  EXPECT_EQ(core_->RunRecordPlan(0), 0);
  ASSERT_EQ(Plans().size(), 2u);
  const std::string first = PathOf(10010002);
  EXPECT_NE(first.find("_RecordPlan_"), std::string::npos);
  EXPECT_EQ(FakeStreams::Count("start "), 2u);

  At(8, 29, 51);
  EXPECT_EQ(core_->RunRecordPlan(0), 0);
  EXPECT_EQ(PathOf(10010002), first);
  // The first file began at 07:59:52, so it is exactly 30 minutes old here and was one second
  // short at 08:29:51.
  At(8, 29, 52);
  EXPECT_EQ(core_->RunRecordPlan(0), 0);
  const std::string second = PathOf(10010002);
  EXPECT_NE(second, first);
  // One row for each channel whose file was closed. Channel 2 comes first, so its files are rows
  // 0, 2 and 4.
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_EQ(Rows()[0].path, first);

  // Still in the period's end minute: the second file has its 30 minutes and rolls over.
  At(9, 0, 59);
  EXPECT_EQ(core_->RunRecordPlan(0), 0);
  ASSERT_EQ(Plans().size(), 2u);
  const std::string third = PathOf(10010002);
  EXPECT_NE(third, second);
  ASSERT_EQ(Rows().size(), 4u);
  EXPECT_EQ(Rows()[2].path, second);
  EXPECT_EQ(Rows()[2].start, "2026-12-14 08:29:52");
  EXPECT_EQ(Rows()[2].end, "2026-12-14 09:00:59");

  // The end minute 09:00 still belongs to the period, which makes 09:01:00 the first second
  // outside it. The third file gets its rows although it lasted one second.
  At(9, 1, 0);
  EXPECT_EQ(core_->RunRecordPlan(0), 0);
  EXPECT_TRUE(Plans().empty());
  const std::vector<IndexRow> rows = Rows();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[4].path, third);
  EXPECT_EQ(rows[4].start, "2026-12-14 09:00:59");
  EXPECT_EQ(rows[4].end, "2026-12-14 09:01:00");
  for (const IndexRow& row : rows) {
    EXPECT_EQ(row.deviceId, 1001);
    EXPECT_EQ(row.type, 0);
    EXPECT_EQ(row.srcDevice, 0);
    EXPECT_TRUE(fs::exists(row.path)) << row.path;
  }
  // Three files were written for each channel but its stream stopped once: a rollover changes the
  // file and keeps the stream.
  EXPECT_EQ(FakeStreams::Count("stop "), 2u);
}

TEST_F(PlanStepTest, LoggedOutDeviceIsAnnouncedAndItsRecordingEnds) {
  AddDevice(1002, 4);
  At(8, 0, 0);
  core_->RunRecordPlan(0);
  ASSERT_EQ(Plans().size(), 3u);
  // Takes the messages so far, so that the comparison below sees only the lost connection.
  Delivered();
  SetLoggedIn(1002, 0);
  At(8, 0, 10);
  core_->RunRecordPlan(0);
  EXPECT_EQ(Plans().size(), 2u);
  EXPECT_EQ(Plans().count(10020000), 0u);
  EXPECT_EQ(Delivered(), (std::vector<Message>{{platform::WM_CONNECTION_LOST, 1002, 0}}));
  const std::vector<IndexRow> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].deviceId, 1002);
  EXPECT_EQ(rows[0].channel, 0);
}

TEST_F(PlanStepTest, LogoutStopAndShutdownEndEveryPlanRecording) {
  At(8, 10, 0);
  core_->RunRecordPlan(0);
  ASSERT_EQ(Plans().size(), 2u);
  EXPECT_EQ(core_->LogoutDevice(1001, 1), 0);
  EXPECT_TRUE(Plans().empty());
  EXPECT_EQ(Rows().size(), 2u);

  // The period is still running, so the next step starts both channels again.
  SetLoggedIn(1001, 1);
  core_->RunRecordPlan(0);
  ASSERT_EQ(Plans().size(), 2u);
  EXPECT_EQ(core_->RunRecordPlan(1), 0);
  EXPECT_TRUE(Plans().empty());
  // A second stop finds nothing to end and adds no rows: the count stays at 4.
  EXPECT_EQ(core_->RunRecordPlan(1), 0);
  EXPECT_EQ(Rows().size(), 4u);

  core_->RunRecordPlan(0);
  ASSERT_EQ(Plans().size(), 2u);
  EXPECT_EQ(core_->Shutdown(), 0);
  EXPECT_TRUE(Plans().empty());
  EXPECT_EQ(Rows().size(), 6u);
  EXPECT_EQ(FakeStreams::Count("start "), FakeStreams::Count("stop "));
}

TEST_F(PlanStepTest, StreamFailureRetriesAndAShortDriveEndsTheRecording) {
  At(8, 10, 0);
  // One start fails, so one of the two planned channels is left without a recording.
  FakeStreams::Get().failStarts = 1;
  core_->RunRecordPlan(0);
  EXPECT_EQ(Plans().size(), 1u);
  At(8, 10, 10);
  core_->RunRecordPlan(0);
  ASSERT_EQ(Plans().size(), 2u) << "the channel whose stream failed tries again at the next step";
  // Above the configured limit the folder stays usable, but a file of more than 10 KB on a
  // drive with less than 100 MB ends its recording; a smaller file goes on.
  const uint8_t block[20000] = {};
  core_->RealPlayShare().WriteRecordData(Plans().at(10010002).pictures[0].realPlayHandle, block, sizeof block);
  config_->DriveFreeSpaceLimit = 50;
  // 90 lies above the limit of 50 but below 100, so only the size of the file decides.
  drives_.Set(recordings_, "R", 90);
  At(8, 10, 20);
  core_->RunRecordPlan(0);
  ASSERT_EQ(Plans().size(), 1u);
  EXPECT_EQ(Plans().count(10010003), 1u);
  ASSERT_EQ(Rows().size(), 1u);
  // 20000 / 1024 is 19.5, and the row keeps whole kilobytes.
  EXPECT_EQ(Rows()[0].lengthKb, 19);
  // No usable folder: nothing is wanted.
  drives_.Set(recordings_, "R", 10);
  At(8, 10, 30);
  core_->RunRecordPlan(0);
  EXPECT_TRUE(Plans().empty());
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(PlanStepTest, FileWhoseRowFailsIsKept) {
  At(8, 10, 0);
  core_->RunRecordPlan(0);
  ASSERT_EQ(Plans().size(), 2u);
  const std::string path = PathOf(10010003);
  // The folder does not exist, so the list cannot be opened there and the rows of the stop below
  // cannot be written.
  core_->RecordList().Open((fs::path(recordings_) / "no-such-folder" / "RecordList.db").string());
  EXPECT_EQ(core_->RunRecordPlan(1), 0);
  EXPECT_TRUE(Plans().empty());
  EXPECT_TRUE(fs::exists(path));
}

}  // namespace
}  // namespace tavix
