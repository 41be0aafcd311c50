#pragma once
// The video grid host over a real core: a recording main dialog, the modal double, a
// program folder on the generated skin, the play library's display regions counted on
// their way through, a decoder-server table that records plans, and devsim devices on
// loopback (tests/support/LiveCoreFixture.h) whose channels the fake main dialog opens into
// the grid's windows.
#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "View/liveview/CVideoDisplay.h"
#include "View/liveview/IVideoDisplayHost.h"
#include "config/OperatorRights.h"
#include "core/DiskSpaceProvider.h"
#include "core/decoders/CVornServerMgr.h"
#include "platform/AppMessages.h"
#include "platform/ProfileIni.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "tests/sdk/vistagrid/GridTestSupport.h"
#include "tests/support/Artefacts.h"
#include "tests/support/LiveCoreFixture.h"
#include "tests/support/SkinProgram.h"
#include "tests/support/TestEnvironment.h"
#include "ui/kit/MenuModel.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::test {

namespace fs = std::filesystem;

// build/tests/artefacts/shell/.
inline std::string GridArtefactDir() { return ArtefactFolder("shell").string(); }

// The play library's display-region calls (region, enable, rectangle in picture pixels).
struct RegionCall {
  int32_t port, region, enable, left, top, right, bottom;
  bool operator==(const RegionCall&) const = default;
};
struct RegionCalls {
  std::mutex mutex;
  std::vector<RegionCall> calls;
  static RegionCalls& Get() {
    static RegionCalls instance;
    return instance;
  }
  static std::vector<RegionCall> Take() {
    std::lock_guard lock(Get().mutex);
    return std::exchange(Get().calls, {});
  }
};
inline const PlaySdkApi& RegionCountingPlaySdk() {
  static const PlaySdkApi api = [] {
    PlaySdkApi a = RealPlaySdkApi();
    a.SetDisplayRegion = [](int32_t port, int32_t region, const PlaySdkRect* rect, intptr_t window, int32_t enable) {
      {
        std::lock_guard lock(RegionCalls::Get().mutex);
        RegionCalls::Get().calls.push_back(RegionCall{port, region, enable, rect ? rect->left : 0, rect ? rect->top : 0,
                                                      rect ? rect->right : 0, rect ? rect->bottom : 0});
      }
      return PlaySdk_SetDisplayRegion(port, region, rect, window, enable);
    };
    return a;
  }();
  return api;
}

// Decoder servers that are logged in and take plans.
class RecordingVornServers : public CVornServerMgr {
 public:
  int GetLoggedServers(std::vector<VornServerInfo>& out) override {
    out = servers;
    return 0;
  }
  VornServerInfo GetServer(int id) override {
    for (const VornServerInfo& s : servers) {
      if (s.id == id) return s;
    }
    return {};
  }
  int MakeTask(const VornServerInfo& server, int, const std::vector<VornTaskRecord>& records) override {
    plans.emplace_back(server.id, records);
    return 0;
  }
  int SetPlan(const VornServerInfo&, int, int, int) override { return planAnswer; }
  int planAnswer = 0;  // what the server answers: 0, or the library's code of a refusal
  std::vector<VornServerInfo> servers;
  std::vector<std::pair<int, std::vector<VornTaskRecord>>> plans;
};

// Every folder on one roomy drive.
class RoomyDisk : public IDiskSpaceProvider {
 public:
  uint64_t FreeBytes(const std::string&) override { return uint64_t{100000} * 1048576; }
  std::string Drive(const std::string&) override { return "D"; }
};

// The main dialog as the grid host sees it: records every call; opening goes through the
// core into the grid window's handle.
class RecordingDisplayHost : public IVideoDisplayHost {
 public:
  struct OpenCall {
    int window, deviceId, channel, streamType, removeBinding, quiet, withTitle, skipTaskCheck;
  };
  struct NoticeCall {
    std::string title, text;
    int kind, appear, stay, disappear, spare;
  };
  struct TaskCall {
    std::string task;
    int window;
    TaskChannelEntry entry;
  };

  int OpenChannelVideo(int window, int deviceId, int channel, const AlarmLinkAction* alarm, int streamType,
                       int removeBinding, int quiet, QWidget*, int withTitle, int skipTaskCheck) override {
    opens.push_back({window, deviceId, channel, streamType, removeBinding, quiet, withTitle, skipTaskCheck});
    if (core == nullptr || display == nullptr) return -1;
    if (removeBinding == 1) core->RemoveWindowBindingsOf(window, -1);
    return core->OpenVideo(deviceId, channel, window, display->Grid().GetWindowHandle(window), alarm, streamType);
  }
  void PopupNotice(const std::string& title, const std::string& text, int kind, int appearMs, int stayMs,
                   int disappearMs, int spare) override {
    notices.push_back({title, text, kind, appearMs, stayMs, disappearMs, spare});
  }
  bool MainFullScreen() override { return fullScreen; }
  void LeaveMainFullScreen() override { ++leaves; }
  QObject* PtzPadReceiver() override { return &ptzPad; }
  QObject* ColourReceiver() override { return &colour; }
  int FillTalkFormatMenu(ui::MenuModel& menu, const DeviceInfo&) override {
    for (const auto& [id, checked] : talkFormats) {
      menu.AppendMenu(ui::MF_STRING | (checked ? ui::MF_CHECKED : 0u), id, "format " + std::to_string(id));
    }
    return static_cast<int>(talkFormats.size());
  }
  void TalkFormatChosen(const DeviceInfo& device, uint32_t id, bool checked) override {
    talks.push_back(std::to_string(device.id) + " " + std::to_string(id) + (checked ? " end" : " start"));
  }
  std::vector<std::string> TaskNames() override { return tasks; }
  std::string RunningTask() override { return runningTask; }
  bool MonitorTaskRunning() override { return !runningTask.empty(); }
  int AddChannelToTask(int kind, const std::string& task, int window, const TaskChannelEntry& entry) override {
    EXPECT_EQ(kind, 1);
    taskAdds.push_back({task, window, entry});
    return 0;
  }
  int AddChannelsToTask(const std::string& task, const std::vector<std::pair<int, TaskChannelEntry>>& windows) override {
    for (const auto& [window, entry] : windows) taskAdds.push_back({task, window, entry});
    ++taskBatches;
    return static_cast<int>(windows.size());
  }
  std::vector<std::string> ExtScreenNames() override { return extScreens; }
  void OutputViewWindows(int screen, int window, int source) override {
    outputs.push_back(std::to_string(screen) + " " + std::to_string(window) + " " + std::to_string(source));
  }
  std::vector<std::string> VornDisplayChannels(const VornServerInfo& server) override {
    auto it = vornChannels.find(server.id);
    return it == vornChannels.end() ? std::vector<std::string>{} : it->second;
  }

  // Selection messages delivered so far to the PTZ pad and the colour panel.
  std::vector<intptr_t> PtzMessages() {
    QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
    return std::exchange(ptzSeen, {});
  }

  CClientCore* core = nullptr;
  CVideoDisplay* display = nullptr;
  std::vector<OpenCall> opens;
  std::vector<NoticeCall> notices;
  bool fullScreen = false;
  int leaves = 0;
  std::vector<std::pair<uint32_t, bool>> talkFormats;
  std::vector<std::string> talks;
  std::vector<std::string> tasks;
  std::string runningTask;
  std::vector<TaskCall> taskAdds;
  int taskBatches = 0;  // calls that added several windows at once
  std::vector<std::string> extScreens;
  std::vector<std::string> outputs;
  std::map<int, std::vector<std::string>> vornChannels;
  std::vector<intptr_t> ptzSeen;
  std::vector<intptr_t> colourSeen;
  platform::AppMessageReceiver ptzPad{[this](uint32_t m, intptr_t w, intptr_t) {
    if (m == platform::WM_SELECTED_WINDOW_CHANGED) ptzSeen.push_back(w);
  }};
  platform::AppMessageReceiver colour{[this](uint32_t m, intptr_t w, intptr_t) {
    if (m == platform::WM_SELECTED_WINDOW_CHANGED) colourSeen.push_back(w);
  }};
};

using vistagrid::test::ClickAt;
using vistagrid::test::DragFromTo;
using vistagrid::test::SendMouse;

// The texts of a menu's items, submenus as "text>{...}", separators as "-".
inline std::string MenuText(const ui::MenuModel& menu) {
  std::string out;
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    const ui::MenuItem* item = menu.GetItem(i);
    if (!out.empty()) out += "|";
    if (menu.IsSeparator(i)) {
      out += "-";
    } else if (item->submenu) {
      out += item->text + ">{" + MenuText(*item->submenu) + "}";
    } else {
      out += item->text + ":" + std::to_string(item->id);
    }
  }
  return out;
}

class GridHostFixture : public LiveCoreFixture {
 protected:
  void SetUp() override {
    LiveCoreFixture::SetUp();
    RegionCalls::Take();
  }
  void TearDown() override {
    if (core_) {
      for (int w = 0; w < core_->WindowCount(); ++w) core_->CloseVideo(w, -1, 0);
    }
    display_.reset();
    SetRightsSource(nullptr, nullptr);
    LiveCoreFixture::TearDown();
  }

  // A core of `windows` main windows over a program folder on the generated skin, and the
  // grid host on it (800 x 600 unless given), shown.
  void MakeGrid(int windows = 121, const std::string& mainIni = "", QSize size = QSize(800, 600)) {
    const fs::path program = MakeSkinProgram("grid-program", {{"Version_Info", "VideoWndMax", std::to_string(windows)}});
    const std::string ini = (program / "Tavix_Config.ini").string();
    if (!mainIni.empty()) {
      std::string section;
      for (size_t start = 0; start < mainIni.size();) {
        size_t end = mainIni.find('\n', start);
        if (end == std::string::npos) end = mainIni.size();
        const std::string line = mainIni.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        if (line.front() == '[') {
          section = line.substr(1, line.size() - 2);
        } else if (const size_t eq = line.find('='); eq != std::string::npos) {
          platform::WritePrivateProfileString(section, line.substr(0, eq), line.substr(eq + 1), ini);
        }
      }
    }
    program_ = program.string() + "/";
    config_ = std::make_unique<CClientConfig>(program_);
    config_->SetSaveOnDestroy(false);
    if (exactWindowCount_ > 0) config_->VideoWndMax = exactWindowCount_;
    files_ = fs::canonical(MakeTempDir("grid-files")).string();
    fs::create_directories(files_ + "/rec");
    fs::create_directories(files_ + "/pic");
    config_->RecordDefalutDir = files_ + "/rec";
    config_->CapturePicDefalutDir = files_ + "/pic";
    CoreParts parts;
    parts.netSdk = &CountingLiveSdk();
    parts.playSdk = &RegionCountingPlaySdk();
    auto vorn = std::make_unique<RecordingVornServers>();
    vorn_ = vorn.get();
    parts.vornServers = std::move(vorn);
    parts.diskSpace = &disk_;
    core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
    core_->SetPtzSleep([this](int ms) { pauses_.push_back(ms); });
    SetRightsSource(&core_->Users(), config_.get());
    LoginAs("admin", "qelvo");

    display_ = std::make_unique<CVideoDisplay>(*core_, *config_, host_);
    host_.core = core_.get();
    host_.display = display_.get();
    display_->resize(size);
    EXPECT_TRUE(display_->Create());
    display_->show();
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

  vistagrid::CVistagrid& Control() { return *display_->Grid().Control(); }
  // A point in the picture area of a window, in control pixels.
  QPoint PictureAt(int window, QPoint offset) {
    return Control().Window(window)->geometry().topLeft() + offset;
  }
  QPoint PictureCentre(int window) { return Control().Window(window)->geometry().center(); }

  // A devsim device with `channels` channels logged in as `id`, and its channels opened in
  // the windows given (channel i in windows[i]).
  devsim::DeviceServer& LiveDevice(int id, const std::vector<int>& windows, int32_t extra = 0) {
    devsim::DeviceServer& dev = StartDevice(4, true);
    AddDevice(dev, id, extra);
    for (size_t i = 0; i < windows.size(); ++i) {
      EXPECT_EQ(host_.OpenChannelVideo(windows[i], id, static_cast<int>(i), nullptr, 0, 1, 1, nullptr, 1, 0), 0);
    }
    host_.opens.clear();
    return dev;
  }

  // AddLoggedIn that stops the test when the login fails.
  void AddDevice(devsim::DeviceServer& server, int id, int32_t extra = 0) { ASSERT_GT(AddLoggedIn(server, id, extra), 0); }

  // Waits (bounded) until the window showed a decoded picture.
  bool WaitForPicture(int window) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      VideoWndInfo info;
      int32_t w = 0, h = 0;
      if (core_->GetWindowInfo(window, info) == 0 && info.pictures[0].port >= 0 &&
          PlaySdk_GetPictureSize(info.pictures[0].port, &w, &h) != 0 && w > 0 &&
          Control().Window(window)->PicturesShown() > 0) {
        return true;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
  }

  // The menus tracked since the last call.
  std::vector<ui::ModalCall> Menus() {
    std::vector<ui::ModalCall> menus = script_.CallsOf(ui::ModalKind::Menu);
    script_.ClearCalls();
    return menus;
  }

  ui::ScriptedModalService script_;
  ui::ScopedModalService scopedScript_{&script_};
  RecordingDisplayHost host_;
  RoomyDisk disk_;
  RecordingVornServers* vorn_ = nullptr;
  std::string files_;
  // A main window count the settings file cannot give (it keeps squares); 0: as loaded.
  int exactWindowCount_ = 0;
  std::unique_ptr<CVideoDisplay> display_;
};

}  // namespace tavix::test
