// A Monday 08:00-09:00 motion plan made in the alarm record plan dialog over a real core
// and devsim on loopback: devsim's motion at 08:30 queues the plan's camera, whose
// recording leaves a file and a row of type 100; motion at 09:01 queues nothing. The wall
// clock is stepped; the links keep real time.
#include <QCoreApplication>
#include <QTreeWidget>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "View/alarms/CAlarmPlanDlg.h"
#include "config/CUserStore.h"
#include "config/OperatorRights.h"
#include "core/CClientCore.h"
#include "tests/View/schedules/PlanWindowsFixture.h"
#include "tests/config/LogTestSupport.h"
#include "tests/core/AlarmRecordFixture.h"
#include "ui/kit/ReportListView.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using Message = std::tuple<uint32_t, intptr_t, intptr_t>;
constexpr uint8_t kMotionKind = 2;

// The steady clock as the monotonic clock and a wall clock the test sets.
class SteppedWallClock : public platform::IClockSource {
 public:
  int64_t MonotonicMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  int64_t WallMs() override { return wallMs.load(); }
  std::atomic<int64_t> wallMs{0};
};

struct Row {
  int type = 0;
  int srcDevice = 0;
  int srcChannel = 0;
  std::string path;
};

std::vector<Row> RecordRows(const std::string& db) {
  std::vector<Row> rows;
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(handle, "SELECT I_Type, L_SrcDevID, I_SrcChannelIndex, C_FilePath FROM D_RecordList", -1, &st,
                       nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* path = sqlite3_column_text(st, 3);
      rows.push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1), sqlite3_column_int(st, 2),
                      path ? reinterpret_cast<const char*>(path) : ""});
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(handle);
  return rows;
}

class AlarmPlanRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousClock_ = platform::SetClockSource(&clock_);
    SetLocal(8, 0, 0);
    platform::SetMainWindowTarget(&receiver_);
    server_ = test::StartRecorder(4);
    ASSERT_NE(server_->port(), 0);
    recordings_ = test::MakeTempDir("alarmplanrec").string();
    program_ = test::MakeProgramFolder("", "[Login_Info]\nRecordDefalutDir=" + recordings_ +
                                               "\nAddNotDefendAlarmInfoToRecord=1\n");
    config_ = std::make_unique<CClientConfig>(program_);
    config_->SetSaveOnDestroy(false);
    config_->SpecialSettings.EnableNVROpenReal = 1;  // devsim's recorder is an NVR
    ASSERT_TRUE(test::WriteFile(config_->DeviceFile, test::GateDeviceList(server_->port())));
    // Motion is listed (and not armed): the test waits for the listing.
    ASSERT_TRUE(test::WriteFile(config_->AlarmGlobalFile,
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AlarmGlobal>\n  <Notice>\n"
                                "    <MotionDetect sound=\"0\" view=\"1\" file=\"\" linkPriorty=\"0\"/>\n"
                                "  </Notice>\n</AlarmGlobal>\n"));
    CoreParts parts;
    parts.proxy = &test::QuietProxyApi();
    parts.vorn = &test::QuietVornApi();
    core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
    core_->SetDiskSpace(&drives_);
    core_->SetAlarmHandlingEnabled(1);  // lists the (disarmed) alarms: the test waits for them
    drives_.Set(recordings_, "R", 5000);
    ASSERT_EQ(core_->LoginDevice(1001), 0);
    ASSERT_TRUE(server_->WaitForSubscribers(kMotionKind, 1, 20000));
    Delivered();

    users_ = std::make_unique<CUserStore>(*config_);
    ASSERT_EQ(users_->Load((fs::path(program_) / "planusers.xml").string()), 0);
    UserInfo op;
    op.id = "op";
    op.psw = "pw";
    op.rights = std::to_string(static_cast<long>(RIGHTS_ALL));
    ASSERT_EQ(users_->AddUser(op), 0);
    ASSERT_EQ(users_->Login("op", "pw"), 0);
    SetRightsSource(users_.get(), config_.get());
  }
  void TearDown() override {
    SetRightsSource(nullptr, nullptr);
    dlg_.reset();
    core_.reset();
    config_.reset();
    if (server_) server_->Stop();
    platform::SetMainWindowTarget(nullptr);
    platform::SetClockSource(previousClock_);
  }
  // Monday 2 March 2026, local time.
  void SetLocal(int hour, int minute, int second) {
    clock_.wallMs = static_cast<int64_t>(test::LocalTime(2026, 3, 2, hour, minute, second)) * 1000;
  }
  std::vector<Message> Delivered() {
    QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
    return std::exchange(messages_, {});
  }
  size_t Listed() {
    std::vector<AlarmInfoRecord> listed;
    core_->QueryRecentAlarms(-1, 0, listed);
    return listed.size();
  }
  // Sends devsim's motion states, one message after the other, and waits until the core
  // has listed `listed` records (an alarm that ends is not listed; the messages of a link
  // are handled in order).
  std::vector<Message> Motion(const std::vector<std::vector<uint8_t>>& messages, size_t listed) {
    for (const std::vector<uint8_t>& states : messages) EXPECT_EQ(server_->SendNotification(kMotionKind, states), 1u);
    std::vector<Message> got;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Listed() < listed && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(Listed(), listed);
    for (const Message& m : Delivered()) got.push_back(m);
    return got;
  }

  SteppedWallClock clock_;
  platform::IClockSource* previousClock_ = nullptr;
  test::TableDriveSpace drives_;
  std::unique_ptr<devsim::DeviceServer> server_;
  std::string recordings_;
  std::string program_;
  std::unique_ptr<CClientConfig> config_;
  std::unique_ptr<CClientCore> core_;
  std::unique_ptr<CUserStore> users_;
  ui::ScriptedModalService script_;
  ui::ScopedModalService scope_{&script_};
  std::unique_ptr<CAlarmPlanDlg> dlg_;
  std::vector<Message> messages_;
  platform::AppMessageReceiver receiver_{[this](uint32_t m, intptr_t w, intptr_t l) { messages_.emplace_back(m, w, l); }};
};

TEST_F(AlarmPlanRecordTest, AMondayMorningPlanRecordsAt0830AndNotAt0901) {
  using D = CAlarmPlanDlg;
  using F = test::PlanWindowsFixture;
  dlg_ = std::make_unique<D>(*core_, *config_);
  dlg_->setAttribute(Qt::WA_DontShowOnScreen);
  dlg_->LoadPlans(1);
  dlg_->ReloadDevices();
  dlg_->show();
  QTreeWidget* tree = dlg_->SourceTree();
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  ASSERT_GE(tree->topLevelItem(0)->childCount(), 4);  // channels, then alarm inputs
  tree->setCurrentItem(tree->topLevelItem(0)->child(2));
  ASSERT_EQ(dlg_->CurrentAlarmType(), 3);
  F::Click(*dlg_, D::kFirstDay + 1);
  const int period[4] = {8, 0, 9, 0};
  for (int f = 0; f < 4; ++f) F::Type(dlg_->PeriodEdit(0, f), std::to_string(period[f]));
  F::Choose(*dlg_, D::kLinkDevice, 1001);
  auto* cameras = dlg_->Item<QComboBox>(D::kLinkCamera);
  ASSERT_GE(cameras->count(), 2);
  cameras->setCurrentIndex(1);
  emit cameras->activated(1);
  F::Type(*dlg_, D::kStay, "30");
  F::Click(*dlg_, D::kAdd);
  ASSERT_EQ(dlg_->List()->GetItemCount(), 1);
  F::Click(*dlg_, D::kOk);
  ASSERT_FALSE(dlg_->isVisible());
  ASSERT_EQ(core_->AlarmRecordPlans().Plans().size(), 1u);
  EXPECT_TRUE(fs::exists(config_->AlarmRecordPlanFile));

  // 08:30: motion on channel 2 queues the plan's camera.
  SetLocal(8, 30, 0);
  const Message queued{platform::WM_ALARM_RECORD_ACTION, 0, 1};
  const std::vector<Message> at0830 = Motion({{0, 0, 1, 0}}, 1);
  EXPECT_EQ(std::count(at0830.begin(), at0830.end(), queued), 1);
  AlarmLinkAction action;
  ASSERT_EQ(core_->TakeAlarmListAction(action), 0);
  EXPECT_EQ(action[AlarmLinkAction::kDevice], 1001);
  EXPECT_EQ(action[AlarmLinkAction::kChannel], 1);
  EXPECT_EQ(action[AlarmLinkAction::kStaySeconds], 30);
  // What the main window does with it.
  ASSERT_EQ(core_->StartAlarmRecord(action), 0);
  ASSERT_EQ(core_->AlarmRecordings(0).size(), 1u);
  const std::string path = core_->AlarmRecordings(0)[0].pictures[0].recordPath;

  // 09:01: the end and a new start of motion queue nothing.
  SetLocal(9, 1, 0);
  const std::vector<Message> at0901 = Motion({{0, 0, 0, 0}, {0, 0, 1, 0}}, 2);
  EXPECT_EQ(std::count(at0901.begin(), at0901.end(), queued), 0);
  AlarmLinkAction none;
  EXPECT_EQ(core_->TakeAlarmListAction(none), -1);

  // The logout ends the recording with its row.
  ASSERT_EQ(core_->LogoutDevice(1001, 1), 0);
  EXPECT_TRUE(core_->AlarmRecordings(0).empty());
  EXPECT_TRUE(fs::exists(path)) << path;
  const std::vector<Row> rows = RecordRows(config_->RecordListFile);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].type, 100);
  EXPECT_EQ(rows[0].srcDevice, 1001);
  EXPECT_EQ(rows[0].srcChannel, 2);
  EXPECT_EQ(rows[0].path, path);
}

}  // namespace
}  // namespace tavix
