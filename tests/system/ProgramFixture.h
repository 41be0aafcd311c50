#pragma once
// The whole program against the device simulator: a program folder seeded as `make run`
// seeds it (the demo device list, the demo last monitor state, automatic device login and
// re-login), the program's own core and main dialog (its own windows), the modal seam's
// double for the login, and devsim's demonstration set in-process on loopback.
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "View/liveview/CVideoDisplay.h"
#include "app/CClientCoreShell.h"
#include "app/CLoginDlg.h"
#include "app/CMainDlg.h"
#include "app/IAutoRunCore.h"
#include "app/ProgramPanels.h"
#include "config/CClientConfig.h"
#include "config/CLogDb.h"
#include "config/CUserStore.h"
#include "config/LogQuery.h"
#include "config/OperatorRights.h"
#include "core/CClientCore.h"
#include "platform/MessageBox.h"
#include "platform/ProfileIni.h"
#include "platform/SoundPlayer.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "sim/devsim/CommandLine.h"
#include "sim/devsim/DemoSet.h"
#include "tests/BuildPaths.h"
#include "tests/support/Artefacts.h"
#include "tests/support/Await.h"
#include "tests/support/ShellTestSupport.h"
#include "ui/ControlIds.h"
#include "ui/kit/CDialogControls.h"

namespace tavix::test {

namespace fs = std::filesystem;

// artefacts/system (or its sub folder) beside the test binary, or below the folder
// TAVIX_SYSTEM_ARTEFACTS names.
inline std::string ArtefactDir(const std::string& sub = "") {
  fs::path dir = ArtefactFolder("system", "TAVIX_SYSTEM_ARTEFACTS");
  if (!sub.empty()) dir /= sub;
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir.string();
}

constexpr int kLiveWindows = 9;

// What a test may set before the program's core is made: settings of the program folder's
// files, and the platform parts the core is given (a loudspeaker the test listens to).
struct ProgramOptions {
  std::function<void(CClientConfig&)> configure;
  std::unique_ptr<platform::ISoundPlayer> soundPlayer;
  // Network decoders added to the demonstration set (devsim's decoder text, "nvd:16:4"),
  // with the set's credentials; they are in no device list.
  std::string decoders;
  // The set's LAN search responder on loopback, and the program's search pointed at it.
  bool lanSearch = false;
};

class ProgramFixture : public ::testing::Test {
 protected:
  static constexpr const char* kSuperPassword = "Root_99";

  explicit ProgramFixture(ProgramOptions options = {}) {
    platform::SetPopupsAllowed(true);
    devsim::DemoSet::Settings settings;
    settings.listenAddress = "127.0.0.1";
    settings.configFolder = test::MakeTempDir("shell-live-devsim");
    std::vector<devsim::DemoDevice> devices = devsim::DemoSet::DemonstrationDevices();
    if (!options.decoders.empty()) {
      std::string error;
      std::vector<devsim::DemoDevice> decoders = devsim::DevicesFromText(options.decoders, &error);
      EXPECT_FALSE(decoders.empty()) << error;
      for (devsim::DemoDevice& decoder : decoders) {
        decoder.profile.user = devices.front().profile.user;
        decoder.profile.password = devices.front().profile.password;
        devices.push_back(std::move(decoder));
      }
    }
    if (options.lanSearch) settings.searchPort = 0;
    demo_ = std::make_unique<devsim::DemoSet>(settings, std::move(devices));
    started_ = demo_->Start();
    // The operator files as `make run` seeds them, in the super user's folder.
    const std::string home = Config().ProgramDir;
    demo_->WriteDeviceList(home + "device.xml", true);
    fs::copy_file(fs::path(TAVIX_SOURCE_DIR) / "resources" / "demo" / "LastMonitor.xml", home + "LastMonitor.xml",
                  fs::copy_options::overwrite_existing);
    for (const char* key : {"SaveLastMonitorState", "Tavix_AutoLoginDevice", "AutoReLogin"}) {
      platform::WritePrivateProfileString("Login_Info", key, "1", home + "UserLogin.ini");
    }
    if (options.lanSearch) {
      const std::string main = Config().ProgramDir + "Tavix_Config.ini";
      platform::WritePrivateProfileString("Version_Info", "Tavix_LanSearchIP", "127.0.0.1", main);
      platform::WritePrivateProfileString("Version_Info", "Tavix_LanSearchPort", std::to_string(demo_->searchPort()), main);
    }
    Config().SetUserDataDir(Config().SUser_ID);
    if (options.configure) options.configure(Config());
    CoreParts parts;
    soundPlayer_ = options.soundPlayer.get();
    parts.soundPlayer = std::move(options.soundPlayer);
    shell_ = std::make_unique<CClientCoreShell>(std::make_unique<CClientCore>(Config(), std::move(parts)), Config());
    SetRightsSource(&shell_->Users(), &Config());
    // A changed super-user password: the built-in one forces a change at login.
    EXPECT_EQ(shell_->Users().ChangePassword(Config().SUser_ID, kBuiltInSuperUserPassword, kSuperPassword), 0);
  }
  ~ProgramFixture() override {
    dlg_.reset();
    SetRightsSource(nullptr, nullptr);
    shell_.reset();
    demo_->Stop();
    platform::SetPopupsAllowed(true);
  }

  // The program's main dialog with the program's own windows, as the program makes it.
  std::unique_ptr<CMainDlg> MakeMainDlg() {
    MainDlgParts parts;
    parts.panels = &ProgramPanelsFor;
    return std::make_unique<CMainDlg>(Core(), Config(), *shell_, std::move(parts));
  }
  CClientConfig& Config() { return skin_.Config(); }
  CClientCore& Core() { return shell_->Core(); }

  void QueueAdminLogin() { QueueLogin(Config().SUser_ID, kSuperPassword); }
  void QueueLogin(const std::string& id, const std::string& password) {
    skin_.script.QueueDialogDriver([id, password](QDialog* shown) {
      auto* login = dynamic_cast<CLoginDlg*>(shown);
      EXPECT_NE(login, nullptr) << "not the login dialog";
      if (!login) return static_cast<int>(platform::IDCANCEL);
      login->SkinSet().userName.setText(QString::fromStdString(id));
      login->SkinSet().password.setText(QString::fromStdString(password));
      login->OnLogin();
      return login->result() == platform::IDOK ? static_cast<int>(platform::IDOK)
                                               : static_cast<int>(platform::IDCANCEL);
    });
  }

  // This month's rows of the ordinary log (kind 0) or the alarm log (kind 1); empty when
  // the query fails.
  std::vector<LogEntry> ThisMonthsLogRows(int kind, int logType = -1) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    LogQuery query;
    query.year = local.tm_year + 1900;
    query.month = local.tm_mon + 1;
    query.kind = kind;
    query.logType = logType;
    if (Core().LogDb().Query(query) < 0) return {};
    return query.results;
  }
  int LoginRows(const std::string& text) {
    int n = 0;
    for (const LogEntry& row : ThisMonthsLogRows(0, 0)) n += row.information == text ? 1 : 0;
    return n;
  }

  // What make run seeds for the e-map: the demonstration map file and the pictures the
  // build drew.
  void SeedDemoMap() {
    fs::copy_file(std::string(TAVIX_SOURCE_DIR) + "/resources/demo/EMap.XML", Config().EMapFile,
                  fs::copy_options::overwrite_existing);
    fs::copy(fs::path(TAVIX_RESOURCES_DIR) / "demo" / "EMapImages", Config().EMapImageDir,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_TRUE(fs::exists(fs::path(Config().EMapImageDir) / "LocalDomain" / "site.jpg"));
  }

  static QWidget* VisibleNamed(const std::string& name) {
    for (QWidget* top : QApplication::allWidgets()) {
      if (top->isVisible() && top->objectName().toStdString() == name) return top;
    }
    return nullptr;
  }

  // The super user logged in to the program's own main window with the demo devices, then
  // the bottom bar's E-Map button pressed: the E-Map page, or null (with a failure).
  QWidget* OpenEmapPageAfterLogin() {
    QueueAdminLogin();
    dlg_ = MakeMainDlg();
    if (!dlg_->OnInitDialog()) {
      ADD_FAILURE() << "the login did not end with OK";
      return nullptr;
    }
    for (int id : {1001, 1002, 1003}) {
      if (!Await([&] { return Core().GetDevice(id).loggedIn == 1; }, 20000)) {
        ADD_FAILURE() << "device " << id << " did not log in";
        return nullptr;
      }
    }
    dlg_->setGeometry(0, 0, 1280, 900);
    QWidget* bottom = dlg_->Panels().bottomBar ? dlg_->Panels().bottomBar->Window() : nullptr;
    QWidget* button = bottom ? ui::CDialogControls::FindControl(bottom, ids::bottombar::kEMap) : nullptr;
    if (!button) {
      ADD_FAILURE() << "no E-Map button";
      return nullptr;
    }
    test::editinput::Click(button, Qt::LeftButton, button->rect().center());
    QWidget* page = nullptr;
    if (!Await([&] { return (page = VisibleNamed("CEmapDlg")) != nullptr; }, 5000)) ADD_FAILURE() << "no E-Map page";
    return page;
  }

  vistagrid::CVistagrid& Grid() { return *dlg_->VideoDisplay()->Grid().Control(); }

  // Channels with a viewer on the simulated devices.
  size_t StreamsServed() {
    size_t served = 0;
    for (size_t d = 0; d < demo_->size(); ++d) {
      for (int c = 0; c < demo_->device(d).profile.channels; ++c) {
        for (int s = 0; s < 2; ++s) served += demo_->server(d).live().viewers(c, s) > 0 ? 1 : 0;
      }
    }
    return served;
  }

  test::GeneratedSkin skin_;
  std::unique_ptr<devsim::DemoSet> demo_;
  bool started_ = false;
  std::unique_ptr<CClientCoreShell> shell_;
  std::unique_ptr<CMainDlg> dlg_;
  platform::ISoundPlayer* soundPlayer_ = nullptr;  // the core's, when the options gave one
};

}  // namespace tavix::test
