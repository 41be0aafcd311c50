#pragma once
// The main dialog over a real client core without devices on the network: the generated
// skin in a temporary program folder, a core with quiet SDK parts whose live calls are
// answered here (stream handles, rates) so windows can show "video" of devices entered
// as logged in, the core's shell view with the operation-log rows recorded on the way,
// recording doubles of the panels, the manual clock and the modal seam's double, whose
// dialog drivers log operators in and answer the lock and exit prompts.
#include <QApplication>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "View/liveview/CVideoDisplay.h"
#include "app/CClientCoreShell.h"
#include "app/CExitSoftDlg.h"
#include "app/CLoginDlg.h"
#include "app/CMainDlg.h"
#include "app/CUnlockDlg.h"
#include "app/IAutoRunCore.h"
#include "app/IShellCore.h"
#include "config/CClientConfig.h"
#include "config/CUserStore.h"
#include "config/OperatorRights.h"
#include "core/CClientCore.h"
#include "core/RelayHubApi.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "platform/MessageBox.h"
#include "platform/ProfileIni.h"
#include "tests/app/RecordingPanels.h"
#include "tests/support/QuietCoreParts.h"
#include "tests/support/ShellTestSupport.h"
#include "ui/kit/HotKeys.h"

namespace tavix::test {

// The live entry points of the SDK for devices that exist only in the device table: every
// stream starts, gets a handle and reports the rate set for it.
// A device proxy library that keeps the handles of the devices it holds.
struct MainDlgProxy {
  static std::set<ProxyDeviceHandle>& Held() {
    static std::set<ProxyDeviceHandle> held;
    return held;
  }
  static const RelayHubApi& Api() {
    static const RelayHubApi api = [] {
      RelayHubApi a;
      a.Init = [] { return int32_t{1}; };
      a.Cleanup = [] { return int32_t{1}; };
      a.AddDevice = [](int32_t, const ProxyDeviceRecord*) {
        static int32_t next = 0;
        const ProxyDeviceHandle handle{++next};
        Held().insert(handle);
        return handle;
      };
      a.DeleteDevice = [](ProxyDeviceHandle handle) { return Held().erase(handle) == 1 ? int32_t{1} : int32_t{0}; };
      return a;
    }();
    return api;
  }
};

struct MainDlgSdk {
  std::mutex mutex;
  int32_t nextHandle = 100;
  std::map<int32_t, int32_t> rates;  // by handle; missing: 0
  std::vector<std::string> calls;    // "start <channel>", "stop <handle>", "logout <login>"

  static MainDlgSdk& Get() {
    static MainDlgSdk sdk;
    return sdk;
  }
  static void Reset() {
    MainDlgSdk& s = Get();
    std::lock_guard lock(s.mutex);
    s.nextHandle = 100;
    s.rates.clear();
    s.calls.clear();
  }
  static void ClearCalls() {
    std::lock_guard lock(Get().mutex);
    Get().calls.clear();
  }
  static std::vector<std::string> Calls() {
    std::lock_guard lock(Get().mutex);
    return Get().calls;
  }
  static const NetSdkApi& Api() {
    static const NetSdkApi api = [] {
      NetSdkApi a = QuietSdkApi();
      a.StartRealPlay = [](int32_t, int32_t channel, intptr_t, int32_t) {
        std::lock_guard lock(Get().mutex);
        Get().calls.push_back("start " + std::to_string(channel));
        return Get().nextHandle++;
      };
      a.StopRealPlay = [](int32_t handle) {
        std::lock_guard lock(Get().mutex);
        Get().calls.push_back("stop " + std::to_string(handle));
        return int32_t{1};
      };
      a.SetRealDataCallback = [](int32_t, NetSdkRealDataCallback, intptr_t) { return int32_t{1}; };
      a.GetStreamRate = [](int32_t, int32_t handle) {
        std::lock_guard lock(Get().mutex);
        const auto found = Get().rates.find(handle);
        return found == Get().rates.end() ? int32_t{0} : found->second;
      };
      a.Logout = [](int32_t login) {
        std::lock_guard lock(Get().mutex);
        Get().calls.push_back("logout " + std::to_string(login));
        return int32_t{1};
      };
      return a;
    }();
    return api;
  }
};

// The core's shell view with every operation-log row kept as well.
class LoggingShellCore : public IShellCore {
 public:
  explicit LoggingShellCore(IShellCore& inner) : inner_(inner) {}
  CUserStore& Users() override {
    if (onUsers) onUsers();
    return inner_.Users();
  }
  int LoadUserConfig() override {
    ++reloads;
    if (onReload) onReload();
    return inner_.LoadUserConfig();
  }
  void WriteAppLog(int logType, int subType, const std::string& info, const std::string& other) override {
    rows.push_back({logType, subType, info});
    inner_.WriteAppLog(logType, subType, info, other);
  }
  int Count(const std::string& info) const {
    int n = 0;
    for (const LogRow& row : rows) n += row.info == info ? 1 : 0;
    return n;
  }

  std::vector<LogRow> rows;
  int reloads = 0;
  std::function<void()> onReload;  // runs at each reload (a login's end)
  std::function<void()> onUsers;   // runs whenever the user store is asked for

 private:
  IShellCore& inner_;
};

struct PostedMessage {
  uint32_t message;
  intptr_t wParam;
  intptr_t lParam;
};

struct Notice {
  std::string title;
  std::string text;
  int kind;
};

// The main dialog with what tests look at: the application messages it received (+118 is
// answered here by what its handler does, so the tests do not depend on the message
// table), the notices it showed, and the channels opened through OpenChannelVideo.
class TestMainDlg : public CMainDlg {
 public:
  using CMainDlg::CMainDlg;

  struct OpenCall {
    int window, deviceId, channel, streamType, removeBinding, quiet, skipTaskCheck;
    bool alarm;
  };

  int OpenChannelVideo(int window, int deviceId, int channel, const AlarmLinkAction* alarm, int streamType,
                       int removeBinding, int quiet, QWidget*, int, int skipTaskCheck) override {
    opened.push_back({window, deviceId, channel, streamType, removeBinding, quiet, skipTaskCheck, alarm != nullptr});
    return openResult;
  }
  void PopupNotice(const std::string& title, const std::string& text, int kind, int appearMs, int stayMs,
                   int disappearMs, int spare) override {
    if (platform::PopupsAllowed()) notices.push_back({title, text, kind});
    CMainDlg::PopupNotice(title, text, kind, appearMs, stayMs, disappearMs, spare);
  }

  std::vector<PostedMessage> received;
  std::vector<Notice> notices;
  std::vector<OpenCall> opened;
  int openResult = 0;

 protected:
  bool event(QEvent* e) override {
    if (const platform::AppMessageEvent* m = platform::AppMessageEvent::From(e)) {
      received.push_back({m->message(), m->wParam(), m->lParam()});
      if (m->message() == platform::WM_TOGGLE_MAXIMISE) {
        ToggleMaximise();
        return true;
      }
    }
    return CMainDlg::event(e);
  }
};

// One hot key of an operator's settings file.
struct HotKeySetting {
  std::string name;
  std::string keyText;
  uint16_t value;
  uint16_t modifiers;
};

class MainDlgFixture : public ::testing::Test {
 protected:
  static constexpr int kDevice = 1001;
  static constexpr int kDeviceLogin = 7001;
  static constexpr const char* kSuperPassword = "Root_99";

  MainDlgFixture() {
    platform::SetClockSource(&clock);
    platform::SetPopupsAllowed(true);
    MainDlgSdk::Reset();
    CoreParts parts = QuietCoreParts();
    parts.netSdk = &MainDlgSdk::Api();
    MainDlgProxy::Held().clear();
    parts.proxy = &MainDlgProxy::Api();
    shell = std::make_unique<CClientCoreShell>(std::make_unique<CClientCore>(Config(), std::move(parts)), Config());
    logging = std::make_unique<LoggingShellCore>(*shell);
    SetRightsSource(&shell->Users(), &Config());
    UserInfo op;
    op.id = "op1";
    op.name = "Operator One";
    op.psw = "Secret_1";
    op.rights = std::to_string(RIGHT_DEVICE_MANAGE | RIGHT_RECORD_PLAN_CONFIG);
    op.systemdir = "./op1";
    shell->Users().AddUser(op);
    UserInfo op2 = op;
    op2.id = "op2";
    op2.psw = "Secret_2";
    op2.rights = std::to_string(RIGHT_SYSTEM_CONFIG | RIGHT_SCHEME_TASK_CONFIG);
    op2.systemdir = "./op2";
    shell->Users().AddUser(op2);
    EXPECT_EQ(shell->Users().Save(""), 0);
    // Not the built-in password, which would force a change at every login.
    EXPECT_EQ(shell->Users().ChangePassword(Config().SUser_ID, kBuiltInSuperUserPassword, kSuperPassword), 0);
  }
  ~MainDlgFixture() override {
    // The play library's ports outlive a core: close what the windows hold.
    for (int w = 0; w < Core().WindowCount(); ++w) Core().CloseVideo(w, -1, 0);
    dlg.reset();
    SetRightsSource(nullptr, nullptr);
    logging.reset();
    shell.reset();
    platform::SetPopupsAllowed(true);
    platform::SetClockSource(nullptr);
  }

  CClientConfig& Config() { return skin.Config(); }
  CClientCore& Core() { return shell->Core(); }
  std::string ProgramDir() { return Config().ProgramDir; }

  // The main dialog with the recording panels (or the given factory).
  TestMainDlg& MakeDialog(std::function<ShellPanels(QWidget*, CClientCore&, CClientConfig&)> panels = {}) {
    MainDlgParts parts;
    parts.panels = panels ? std::move(panels) : RecordingPanelsFactory(log, set);
    dlg = std::make_unique<TestMainDlg>(Core(), Config(), *logging, std::move(parts));
    return *dlg;
  }

  // Queues a login dialog run that logs the operator in with the password.
  void QueueLogin(const std::string& id, const std::string& password,
                  std::function<void()> atLogin = {}) {
    skin.script.QueueDialogDriver([id, password, atLogin](QDialog* shown) {
      auto* login = dynamic_cast<CLoginDlg*>(shown);
      EXPECT_NE(login, nullptr) << "not the login dialog";
      if (!login) return static_cast<int>(platform::IDCANCEL);
      if (atLogin) atLogin();
      login->SkinSet().userName.setText(QString::fromStdString(id));
      login->SkinSet().password.setText(QString::fromStdString(password));
      login->OnLogin();
      return login->result() == platform::IDOK ? static_cast<int>(platform::IDOK)
                                               : static_cast<int>(platform::IDCANCEL);
    });
  }
  void QueueLoginCancel(std::function<void()> atLogin = {}) {
    skin.script.QueueDialogDriver([atLogin](QDialog* shown) {
      EXPECT_NE(dynamic_cast<CLoginDlg*>(shown), nullptr) << "not the login dialog";
      if (atLogin) atLogin();
      return static_cast<int>(platform::IDCANCEL);
    });
  }
  // Queues an exit prompt answered with the password.
  void QueueExitPrompt(const std::string& password, std::string* title = nullptr) {
    skin.script.QueueDialogDriver([password, title](QDialog* shown) {
      auto* prompt = dynamic_cast<CExitSoftDlg*>(shown);
      EXPECT_NE(prompt, nullptr) << "not the exit prompt";
      if (!prompt) return static_cast<int>(platform::IDCANCEL);
      if (title) *title = prompt->SkinSet().title.Text();
      prompt->SkinSet().password.setText(QString::fromStdString(password));
      prompt->OnConfirm();
      return prompt->result() == platform::IDOK ? static_cast<int>(platform::IDOK)
                                                 : static_cast<int>(platform::IDCANCEL);
    });
  }

  // Writes an operator's hot keys and start-up settings ("" = the super user's folder).
  void WriteOperatorSettings(const std::string& folder, const std::vector<HotKeySetting>& keys,
                             const std::vector<std::pair<std::string, std::string>>& loginInfo = {}) {
    const std::string dir = folder.empty() ? ProgramDir() : ProgramDir() + folder + "/";
    std::filesystem::create_directories(dir);
    const std::string file = dir + "UserLogin.ini";
    platform::WritePrivateProfileString("ShortKey", "ShortKeyCount", std::to_string(keys.size()), file);
    for (size_t i = 0; i < keys.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      platform::WritePrivateProfileString("ShortKey", "ShortKey_ItemName" + n, keys[i].name, file);
      platform::WritePrivateProfileString("ShortKey", "ShortKey_ItemKey" + n, keys[i].keyText, file);
      platform::WritePrivateProfileString("ShortKey", "ShortKey_KeyValue" + n, std::to_string(keys[i].value), file);
      platform::WritePrivateProfileString("ShortKey", "ShortKey_KeyModifiers" + n,
                                          std::to_string(keys[i].modifiers), file);
    }
    for (const auto& [key, value] : loginInfo) platform::WritePrivateProfileString("Login_Info", key, value, file);
  }

  // A device of the table entered as logged in, with channels.
  void AddLoggedInDevice(int id, const std::string& title, int channels = 4) {
    DeviceInfo d;
    d.id = id;
    std::snprintf(d.title, sizeof d.title, "%s", title.c_str());
    std::snprintf(d.ip, sizeof d.ip, "%s", "127.0.0.1");
    d.loggedIn = 1;
    d.loginHandle = kDeviceLogin + id - kDevice;
    d.channelCount = channels;
    ASSERT_EQ(Core().Devices().AddDevice(d), 0);
  }
  int OpenLive(int window, int deviceId, int channel) {
    return Core().OpenVideo(deviceId, channel, window, dlg->VideoDisplay()->Grid().GetWindowHandle(window), nullptr,
                            0);
  }
  VideoWndInfo Window(int index) {
    VideoWndInfo info;
    EXPECT_EQ(Core().GetWindowInfo(index, info), 0);
    return info;
  }
  int StreamsOpen() {
    int open = 0;
    for (int w = 0; w < Core().WindowCount(); ++w) {
      for (const SubWndInfo& p : Window(w).pictures) open += p.HasStream() ? 1 : 0;
    }
    return open;
  }

  // Delivers the application messages posted so far.
  static void Deliver() { QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType()); }

  ScopedEnv artefacts_{"TAVIX_SKIN_ARTEFACTS", ShellArtefactDir()};
  platform::ManualClock clock{1'000'000, 1'700'000'000'000};
  GeneratedSkin skin;
  std::unique_ptr<CClientCoreShell> shell;
  std::unique_ptr<LoggingShellCore> logging;
  PanelLog log;
  RecordingPanelSet set;
  std::unique_ptr<TestMainDlg> dlg;
};

}  // namespace tavix::test
