#pragma once
// The scheme run panel over a real core on the generated skin: a video grid control in a
// stand-in main window, a host that opens the scheme's channels through the core into the
// grid's windows and records what the panel asks of the grid, the modal double, and devsim
// devices on loopback. The clock's monotonic time follows the system (the SDK and devsim
// wait on it) plus what the test advances; its wall time is set by the test.
#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "View/schedules/CSchemeDlg.h"
#include "View/schedules/ISchemePanelHost.h"
#include "config/LogQuery.h"
#include "config/OperatorRights.h"
#include "core/DiskSpaceProvider.h"
#include "platform/Clock.h"
#include "platform/ProcessSlots.h"
#include "sdk/playsdk/PlaySdk.h"
#include "sdk/vistagrid/CVistagridctrl1.h"
#include "tests/config/LogTestSupport.h"
#include "tests/support/Artefacts.h"
#include "tests/support/LiveCoreFixture.h"
#include "tests/support/SkinProgram.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::test {

namespace fs = std::filesystem;

// Monotonic: the system's steady clock plus what was advanced; wall: as set, plus what was
// advanced.
class SteppedClock : public platform::IClockSource {
 public:
  int64_t MonotonicMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() +
           offset_.load();
  }
  int64_t WallMs() override { return wall_.load(); }
  void Advance(int64_t ms) {
    offset_ += ms;
    wall_ += ms;
  }
  void SetLocal(int year, int month, int day, int hour, int minute, int second) {
    wall_ = static_cast<int64_t>(LocalTime(year, month, day, hour, minute, second)) * 1000;
  }

 private:
  std::atomic<int64_t> offset_{0};
  std::atomic<int64_t> wall_{static_cast<int64_t>(LocalTime(2026, 12, 14, 12, 0, 0)) * 1000};
};

class RoomyDrive : public IDiskSpaceProvider {
 public:
  uint64_t FreeBytes(const std::string&) override { return uint64_t{100000} * 1048576; }
  std::string Drive(const std::string&) override { return "D"; }
};

// The main window as the panel sees it: the grid control and the core.
class RecordingPanelHost : public ISchemePanelHost {
 public:
  struct Open {
    int window, deviceId, channel, streamType;
    bool operator==(const Open&) const = default;
  };
  int OpenSchemeChannel(int window, int deviceId, int channel, int streamType) override {
    opens.push_back({window, deviceId, channel, streamType});
    if (!core || !grid) return -1;
    return core->OpenVideo(deviceId, channel, window, grid->GetWindowHandle(window), nullptr, streamType);
  }
  void SetWindowState(int window, int kind, int value) override {
    ++stateCalls;
    if (grid) grid->SetWindowState(window, kind, static_cast<int16_t>(value));
  }
  void SetSplitMode(int windows) override {
    splits.push_back(windows);
    if (grid) grid->SetSplitCount(windows);
  }
  int SelectedWindow() override { return grid ? grid->GetSelectedWindow() : -1; }
  void SelectWindow(int window) override {
    selections.push_back(window);
    if (grid) grid->SelectWindow(window);
  }
  int WindowCount() override { return grid ? grid->Control()->WindowsShown() : 0; }
  void SetRecordPlanButtonText(const std::string& text) override { planCaptions.push_back(text); }
  void ExpandPanel(int panel, int expand) override { expands.emplace_back(panel, expand); }

  CClientCore* core = nullptr;
  vistagrid::CVistagridctrl1* grid = nullptr;
  std::vector<Open> opens;
  int stateCalls = 0;
  std::vector<int> splits;
  std::vector<int> selections;
  std::vector<std::string> planCaptions;
  std::vector<std::pair<int, int>> expands;
};

class SchemeRunFixture : public LiveCoreFixture {
 protected:
  void SetUp() override {
    LiveCoreFixture::SetUp();
    previousClock_ = platform::SetClockSource(&clock_);
    ProcessSchemeRunState() = SchemeRunState();
  }
  void TearDown() override {
    panel_.reset();
    main_.reset();
    if (core_) {
      for (int w = 0; w < core_->WindowCount(); ++w) core_->CloseVideo(w, -1, 0);
    }
    SetRightsSource(nullptr, nullptr);
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, nullptr);
    ProcessSchemeRunState() = SchemeRunState();
    LiveCoreFixture::TearDown();
    platform::SetClockSource(previousClock_);
  }

  // A core of `windows` main windows on the generated skin and a grid of `split` windows.
  void MakeCore(int windows = 16, int split = 4) {
    const fs::path program = MakeSkinProgram("scheme-program", {{"Version_Info", "VideoWndMax", std::to_string(windows)}});
    program_ = program.string() + "/";
    config_ = std::make_unique<CClientConfig>(program_);
    config_->SetSaveOnDestroy(false);
    files_ = fs::canonical(MakeTempDir("scheme-files")).string();
    fs::create_directories(files_ + "/rec");
    config_->RecordDefalutDir = files_ + "/rec";
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, config_.get());
    CoreParts parts;
    parts.netSdk = &CountingLiveSdk();
    parts.diskSpace = &disk_;
    core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
    core_->SetPtzSleep([](int) {});
    SetRightsSource(&core_->Users(), config_.get());
    LoginAs("admin", "qelvo");
    main_ = std::make_unique<QWidget>();
    main_->resize(900, 560);
    grid_.Create(main_.get())->setGeometry(0, 0, 640, 480);
    grid_.SetSplitCount(split);
    host_.core = core_.get();
    host_.grid = &grid_;
    main_->show();
  }

  // The panel made and its settings applied (the plan stays stopped unless autoPlan).
  void MakePanel(bool autoPlan = false) {
    if (!core_) MakeCore();
    config_->Tavix_AutoStartRecordPlan = autoPlan ? 1 : 0;
    panel_ = std::make_unique<CSchemeDlg>(*core_, *config_, host_, main_.get(), [] { return 3000; });
    ASSERT_TRUE(panel_->Create());
  }

  // An operator with the rights number (the super user: "admin").
  void LoginAs(const std::string& id, const std::string& password, long rights = 0) {
    if (id != "admin" && core_->Users().FindUser(id).id.empty()) {
      UserInfo user;
      user.id = id;
      user.psw = password;
      user.rights = std::to_string(rights);
      user.systemdir = "./" + id;
      core_->Users().AddUser(user);
    }
    ASSERT_EQ(core_->Users().Login(id, password), 0) << id;
  }

  // A task of `windows` windows stored under the name; its id.
  int32_t StoreTask(const std::string& name, int windows, std::map<int32_t, std::vector<MonitorTaskChannel>> channels = {}) {
    MonitorTask task;
    task.name = name;
    task.windowCount = windows;
    task.windows = std::move(channels);
    EXPECT_EQ(core_->MonitorSchemes().AddTask(name, task), 0);
    std::vector<MonitorTask> found;
    core_->MonitorSchemes().GetTasks(name, found);
    return found.empty() ? 0 : found.front().id;
  }
  void StoreProject(const std::string& name, int mode, std::vector<TimedEntry> entries) {
    MonitorProject project;
    project.name = name;
    project.mode = mode;
    project.entries = std::move(entries);
    EXPECT_EQ(core_->MonitorSchemes().SetProject(name, project), 0);
  }

  // The operation-log rows of the sub types, in order, as "subtype text".
  std::vector<std::string> SchemeRows() {
    core_->LogDb().Close();
    std::vector<std::string> out;
    const time_t now = static_cast<time_t>(clock_.WallMs() / 1000);
    std::tm local{};
    localtime_r(&now, &local);
    LogQuery query;
    query.year = local.tm_year + 1900;
    query.month = local.tm_mon + 1;
    query.logType = 1;
    core_->LogDb().Query(query);
    for (const LogEntry& row : query.results) {
      if (row.subType >= 1010 && row.subType <= 1019) out.push_back(std::to_string(row.subType) + " " + row.information);
    }
    const size_t seen = rowsSeen_;
    rowsSeen_ = out.size();
    return std::vector<std::string>(out.begin() + static_cast<std::ptrdiff_t>(std::min(seen, out.size())), out.end());
  }

  // What main window `window` shows first: "device/channel/stream", "" for nothing.
  std::string Shows(int window) {
    VideoWndInfo info;
    if (core_->GetWindowInfo(window, info) != 0 || !info.pictures[0].HasStream()) return "";
    const SubWndInfo& p = info.pictures[0];
    return std::to_string(p.deviceId) + "/" + std::to_string(p.channel) + "/" + std::to_string(p.streamType);
  }

  // Waits (bounded) until the window decoded a picture.
  bool WaitForPicture(int window) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      VideoWndInfo info;
      int32_t w = 0, h = 0;
      if (core_->GetWindowInfo(window, info) == 0 && info.pictures[0].port >= 0 &&
          PlaySdk_GetPictureSize(info.pictures[0].port, &w, &h) != 0 && w > 0 &&
          grid_.Control()->Window(window)->PicturesShown() > 0) {
        return true;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
  }

  void Tick() { panel_->OnTimer(CSchemeDlg::kTimerScheme); }

  SteppedClock clock_;
  platform::IClockSource* previousClock_ = nullptr;
  RoomyDrive disk_;
  ui::ScriptedModalService script_;
  ui::ScopedModalService scopedScript_{&script_};
  RecordingPanelHost host_;
  std::string files_;
  std::unique_ptr<QWidget> main_;
  vistagrid::CVistagridctrl1 grid_;
  std::unique_ptr<CSchemeDlg> panel_;
  size_t rowsSeen_ = 0;
};

}  // namespace tavix::test
