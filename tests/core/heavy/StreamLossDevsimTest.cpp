// A simulated recorder drops the live link of one channel: the network library reports the
// stream lost, and the core closes that channel's pictures and ends its alarm and plan
// recordings with their rows, while another channel of the device keeps streaming.
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/schedules/RecordPlanRecords.h"
#include "sim/devsim/DeviceServer.h"
#include "tests/core/StreamRecordFixture.h"
#include "tests/support/Await.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using test::IndexRow;
using test::Message;

AlarmLinkAction MotionAction(int channel) {
  AlarmLinkAction action;
  action[AlarmLinkAction::kDevice] = 1001;
  action[AlarmLinkAction::kChannel] = channel;
  action[AlarmLinkAction::kPreset] = 255;
  action[AlarmLinkAction::kStaySeconds] = 300;
  action[AlarmLinkAction::kAlarmDevice] = 1001;
  action[AlarmLinkAction::kAlarmChannel] = channel;
  action[AlarmLinkAction::kAlarmType] = 3;
  return action;
}

std::vector<Message> OfKind(const std::vector<Message>& messages, uint32_t kind) {
  std::vector<Message> out;
  for (const Message& m : messages) {
    if (std::get<0>(m) == kind) out.push_back(m);
  }
  return out;
}

// The system clocks: devsim and the network library keep their links alive in real time.
class StreamLossDevsimTest : public test::AlarmRecordFixture {
 protected:
  void SetUp() override {
    AlarmRecordFixture::SetUp();
    platform::SetClockSource(nullptr);
    server_ = test::StartRecorder(4);
    ASSERT_NE(server_->port(), 0);
    recordings_ = test::MakeTempDir("recordings").string();
    MakeCore("", "[Login_Info]\nRecordDefalutDir=" + recordings_ + "\n", test::GateDeviceList(server_->port()));
    drives_.Set(recordings_, "R", 5000);
    ASSERT_EQ(core_->LoginDevice(1001), 0);
    Delivered();
  }
  void TearDown() override {
    AlarmRecordFixture::TearDown();
    server_.reset();
  }

  // Messages posted until `wanted` has come (bounded: a lost stream is reported within the
  // library's own time).
  std::vector<Message> DeliveredUntil(const Message& wanted) {
    std::vector<Message> got;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < limit) {
      for (const Message& m : Delivered()) got.push_back(m);
      if (std::find(got.begin(), got.end(), wanted) != got.end()) break;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return got;
  }

  // Waits until the recording of `handle` into `path` holds more than `bytes`.
  bool AwaitRecordGrowth(int32_t handle, const std::string& path, int64_t bytes) {
    return test::Await([&] { return core_->RealPlayShare().GetRecordFileSize(handle, path) > bytes; });
  }

  std::unique_ptr<devsim::DeviceServer> server_;
  std::string recordings_;
};

TEST_F(StreamLossDevsimTest, DroppedChannelEndsItsPicturesAndRecordingsOnly) {
  for (int channel : {2, 3}) {
    RecordTaskInfo plan;
    plan.dayTemplate.fill(kFullDayTempletId);
    ASSERT_EQ(core_->RecordSchedule().AddChannelPlan(1001, channel, plan), 0);
  }
  ASSERT_EQ(core_->RunRecordPlan(0), 0);
  ASSERT_EQ(core_->PlanRecordings().size(), 2u);
  ASSERT_EQ(core_->OpenVideo(1001, 2, 0, 0, nullptr, 0), 0);
  ASSERT_EQ(core_->OpenVideo(1001, 2, 1, 0, nullptr, 0), 0);
  ASSERT_EQ(core_->OpenVideo(1001, 3, 2, 0, nullptr, 0), 0);
  ASSERT_EQ(core_->StartAlarmRecord(MotionAction(2)), 0);
  ASSERT_EQ(core_->StartAlarmLinkRecord(MotionAction(2)), 0);
  ASSERT_EQ(core_->StartAlarmLinkRecord(MotionAction(3)), 0);
  EXPECT_EQ(core_->RealPlayShare().ConnectionCount(), 2u) << "one stream per channel";
  ASSERT_TRUE(server_->live().WaitForViewers(2, 0, 1, 10000));
  ASSERT_TRUE(server_->live().WaitForViewers(3, 0, 1, 10000));
  const SubWndInfo kept = core_->AlarmRecordings(1).at(1).pictures[0];
  ASSERT_EQ(kept.channel, 3);
  ASSERT_TRUE(AwaitRecordGrowth(kept.realPlayHandle, kept.recordPath, 0));
  Delivered();

  EXPECT_EQ(server_->live().DropChannelLinks(2), 1u);
  const Message lost{platform::WM_STREAM_EVENT, CClientCore::StreamKey(1001, 2), 1};
  const std::vector<Message> reported = DeliveredUntil(lost);
  ASSERT_EQ(OfKind(reported, platform::WM_STREAM_EVENT), std::vector<Message>{lost});

  // What the main dialog does with the report.
  EXPECT_EQ(core_->HandleStreamEvent(1, 1001, 2), 0);
  EXPECT_EQ(OfKind(Delivered(), platform::WM_VIDEO_STATE),
            (std::vector<Message>{{platform::WM_VIDEO_STATE, 0, 256}, {platform::WM_VIDEO_STATE, 1, 256}}));
  VideoWndInfo window;
  for (int w : {0, 1}) {
    ASSERT_EQ(core_->GetWindowInfo(w, window), 0);
    EXPECT_FALSE(window.pictures[0].HasStream()) << w;
  }
  ASSERT_EQ(core_->GetWindowInfo(2, window), 0);
  EXPECT_TRUE(window.pictures[0].HasStream());
  EXPECT_TRUE(core_->AlarmRecordings(0).empty());
  ASSERT_EQ(core_->AlarmRecordings(1).size(), 1u);
  EXPECT_EQ(core_->AlarmRecordings(1)[0].pictures[0].channel, 3);
  const std::map<int32_t, VideoWndInfo> plans = core_->PlanRecordings();
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_EQ(plans.count(10010003), 1u);
  const std::vector<IndexRow> rows = test::ReadIndexRows(config_->RecordListFile);
  ASSERT_EQ(rows.size(), 3u);
  for (const IndexRow& row : rows) {
    EXPECT_EQ(row.deviceId, 1001);
    EXPECT_EQ(row.channel, 2);
    EXPECT_TRUE(fs::exists(row.path)) << row.path;
  }
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const IndexRow& r) { return r.type == 100; }), 2);
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const IndexRow& r) { return r.type == 0; }), 1);

  // Channel 3 streams on: its device still serves it and its recording still grows.
  EXPECT_EQ(core_->RealPlayShare().ConnectionCount(), 1u);
  EXPECT_EQ(server_->live().viewers(3, 0), 1u);
  const int64_t before = core_->RealPlayShare().GetRecordFileSize(kept.realPlayHandle, kept.recordPath);
  EXPECT_TRUE(AwaitRecordGrowth(kept.realPlayHandle, kept.recordPath, before));
}

}  // namespace
}  // namespace tavix
