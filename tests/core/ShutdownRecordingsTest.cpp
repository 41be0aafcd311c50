// Leaving the program ends every running alarm and plan recording with its row, before the
// network library is cleaned up.
#include <string>
#include <vector>

#include "core/schedules/RecordPlanRecords.h"
#include "tests/core/StreamRecordFixture.h"

namespace tavix {
namespace {

using test::FakeStreams;
using test::IndexRow;

AlarmLinkAction Motion(int device, int channel) {
  AlarmLinkAction a;
  a[AlarmLinkAction::kDevice] = device;
  a[AlarmLinkAction::kChannel] = channel;
  a[AlarmLinkAction::kPreset] = 255;
  a[AlarmLinkAction::kStaySeconds] = 300;
  a[AlarmLinkAction::kAlarmDevice] = 1002;
  a[AlarmLinkAction::kAlarmChannel] = 5;
  a[AlarmLinkAction::kAlarmType] = 3;
  return a;
}

class ShutdownRecordingsTest : public test::StreamRecordFixture {
 protected:
  // The stream core, with the core's steps recorded among the SDK calls.
  void MakeTracedCore() {
    program_ = test::MakeProgramFolder("", "[Login_Info]\nRecordDefalutDir=" + recordings_ + "\n");
    config_ = std::make_unique<CClientConfig>(program_);
    config_->SetSaveOnDestroy(false);
    CoreParts parts = test::QuietCoreParts();
    parts.netSdk = &FakeStreams::Api();
    parts.trace = [](const char* step) {
      std::lock_guard lock(FakeStreams::Get().mutex);
      FakeStreams::Get().calls.push_back(std::string("step ") + step);
    };
    core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
    core_->SetDiskSpace(&drives_);
    drives_.Set(recordings_, "R", 5000);
  }
};

TEST_F(ShutdownRecordingsTest, EveryAlarmAndPlanRecordingEndsWithItsRowBeforeTheSdkGoes) {
  MakeTracedCore();
  AddDevice(1001, 8);
  AddDevice(1003, 4);
  RecordTaskInfo plan;
  plan.dayTemplate.fill(kFullDayTempletId);
  ASSERT_EQ(core_->RecordSchedule().AddChannelPlan(1003, 0, plan), 0);
  SetLocalTime(2026, 12, 14, 10, 0, 0);
  ASSERT_EQ(core_->RunRecordPlan(0), 0);
  ASSERT_EQ(core_->StartAlarmRecord(Motion(1001, 1)), 0);
  ASSERT_EQ(core_->StartAlarmRecord(Motion(1003, 2)), 0);
  ASSERT_EQ(core_->StartAlarmLinkRecord(Motion(1001, 4)), 0);
  ASSERT_EQ(FakeStreams::Count("start "), 4u);

  ASSERT_EQ(core_->Shutdown(), 0);
  EXPECT_TRUE(core_->AlarmRecordings(0).empty());
  EXPECT_TRUE(core_->AlarmRecordings(1).empty());
  EXPECT_TRUE(core_->PlanRecordings().empty());
  const std::vector<IndexRow> rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  std::vector<std::tuple<int, int, int>> got;
  for (const IndexRow& row : rows) got.emplace_back(row.deviceId, row.channel, row.type);
  // The link list first, then the alarm-plan list, then the record plan.
  EXPECT_EQ(got, (std::vector<std::tuple<int, int, int>>{{1001, 4, 100}, {1001, 1, 100}, {1003, 2, 100}, {1003, 0, 0}}));
  EXPECT_EQ(rows[0].srcDevice, 1002);

  // Every stream stops before the network library is cleaned up.
  const std::vector<std::string> calls = FakeStreams::Calls();
  const auto cleanup = std::find(calls.begin(), calls.end(), "step NetSdk_Cleanup");
  ASSERT_NE(cleanup, calls.end());
  EXPECT_EQ(std::count_if(calls.begin(), cleanup, [](const std::string& c) { return c.rfind("stop ", 0) == 0; }), 4);
}

}  // namespace
}  // namespace tavix
