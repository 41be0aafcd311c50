// The whole shell against the device simulator: a program folder seeded as `make run`
// seeds it (the demo device list, the demo last monitor state, automatic device login and
// re-login), the program's own core, main dialog and stand-in panels, the modal seam's
// double for the login, and devsim's demonstration set in-process on loopback.
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QScreen>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "View/devices/CDevManageDlg.h"
#include "View/devices/CDeviceDlg.h"
#include "View/devices/CLogQueryDlg.h"
#include "View/devices/CSearchDeviceDlg.h"
#include "View/liveview/CVideoDisplay.h"
#include "View/records/CDevQueryFileDlg.h"
#include "View/records/CDownLoadListDlg.h"
#include "View/records/CLocalRecordQueryDlg.h"
#include "View/records/CQueryLinkageRecordDlg.h"
#include "View/records/CRecordManageDlg.h"
#include "View/records/CTvrToAviDlg.h"
#include "app/CBottomBarDlg.h"
#include "config/dialogs/CSystemConfigDlg.h"
#include "libs/lanscout/LanScout.h"
#include "platform/ui/ReportListView.h"
#include "app/CClientCoreShell.h"
#include "app/CLoginDlg.h"
#include "app/CMainDlg.h"
#include "app/IAutoRunCore.h"
#include "config/CClientConfig.h"
#include "config/CLogDb.h"
#include "config/CUserStore.h"
#include "config/LogQuery.h"
#include "config/OperatorRights.h"
#include "core/CClientCore.h"
#include "platform/AppMessages.h"
#include "platform/MessageBox.h"
#include "platform/ProfileIni.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "sim/devsim/DemoSet.h"
#include "tests/app/ShellTestSupport.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;

constexpr int kLiveWindows = 9;

// Runs the event loop until the condition holds or the time is up.
bool Await(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// artefacts/system beside the test binary, or the folder TAVIX_SYSTEM_ARTEFACTS names.
std::string ArtefactDir() {
  const char* chosen = std::getenv("TAVIX_SYSTEM_ARTEFACTS");
  const fs::path dir = chosen && *chosen ? fs::path(chosen)
                                         : fs::path(QCoreApplication::applicationDirPath().toStdString()) / "artefacts" / "system";
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir.string();
}

class ShellLiveTest : public ::testing::Test {
 protected:
  static constexpr const char* kSuperPassword = "Root_99";

  ShellLiveTest() {
    platform::SetPopupsAllowed(true);
    devsim::DemoSet::Settings settings;
    settings.listenAddress = "127.0.0.1";
    settings.configFolder = test::MakeTempDir("shell-live-devsim");
    demo_ = std::make_unique<devsim::DemoSet>(settings, devsim::DemoSet::DemonstrationDevices());
    started_ = demo_->Start();
    // The operator files as `make run` seeds them, in the super user's folder.
    const std::string home = Config().ProgramDir;
    demo_->WriteDeviceList(home + "device.xml", true);
    fs::copy_file(fs::path(TAVIX_SOURCE_DIR) / "resources" / "demo" / "LastMonitor.xml", home + "LastMonitor.xml",
                  fs::copy_options::overwrite_existing);
    for (const char* key : {"SaveLastMonitorState", "Tavix_AutoLoginDevice", "AutoReLogin"}) {
      platform::WritePrivateProfileString("Login_Info", key, "1", home + "UserLogin.ini");
    }
    Config().SetUserDataDir(Config().SUser_ID);
    shell_ = std::make_unique<CClientCoreShell>(std::make_unique<CClientCore>(Config()), Config());
    SetRightsSource(&shell_->Users(), &Config());
    // A changed super-user password: the built-in one forces a change at login.
    EXPECT_EQ(shell_->Users().ChangePassword(Config().SUser_ID, kBuiltInSuperUserPassword, kSuperPassword), 0);
  }
  ~ShellLiveTest() override {
    dlg_.reset();
    SetRightsSource(nullptr, nullptr);
    shell_.reset();
    demo_->Stop();
    platform::SetPopupsAllowed(true);
  }

  CClientConfig& Config() { return skin_.Config(); }
  CClientCore& Core() { return shell_->Core(); }

  void QueueAdminLogin() {
    const std::string id = Config().SUser_ID;
    const std::string password = kSuperPassword;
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

  int LoginRows(const std::string& text) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    LogQuery query;
    query.year = local.tm_year + 1900;
    query.month = local.tm_mon + 1;
    query.logType = 0;
    if (Core().LogDb().Query(query) < 0) return -1;
    int n = 0;
    for (const LogEntry& row : query.results) n += row.information == text ? 1 : 0;
    return n;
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
};

TEST_F(ShellLiveTest, AdminLogsInAndTheDemoChannelsPlayUntilExit) {
  ASSERT_TRUE(started_);
  QueueAdminLogin();
  dlg_ = std::make_unique<CMainDlg>(Core(), Config(), *shell_);
  ASSERT_TRUE(dlg_->OnInitDialog());
  EXPECT_TRUE(Await([&] { return LoginRows(CSkinDialog::Tr("Login Succeed!")) == 1; }, 10000));

  // First shown at the start size, then maximised through the posted message.
  EXPECT_EQ(dlg_->size(), QSize(CMainDlg::kStartWidth, CMainDlg::kStartHeight));
  EXPECT_TRUE(Await([&] { return dlg_->maximized == 1; }, 5000));

  // The start-up worker logs the three devices in; their bound windows reopen.
  for (int id : {1001, 1002, 1003}) {
    EXPECT_TRUE(Await([&] { return Core().GetDevice(id).loggedIn == 1; }, 20000)) << "device " << id;
  }
  EXPECT_EQ(dlg_->VideoDisplay()->SplitMode(), kLiveWindows);
  for (int w = 0; w < kLiveWindows; ++w) {
    EXPECT_TRUE(Await([&] { return Grid().Window(w)->PicturesShown() > 0; }, 30000)) << "window " << w;
  }
  EXPECT_EQ(StreamsServed(), static_cast<size_t>(kLiveWindows));

  // Timer 1, once a second: "[ <titles>] N Kbps M Fps S ", never 0 Kbps for a moving picture.
  auto titled = [&](int w) {
    const std::string text = Grid().Window(w)->title;
    int kbps = -1;
    int fps = -1;
    const size_t close = text.find("] ");
    if (text.rfind("[ ", 0) != 0 || close == std::string::npos || close < 3) return false;
    if (std::sscanf(text.c_str() + close + 2, "%d Kbps %d Fps", &kbps, &fps) != 2) return false;
    const std::string tail = " Kbps " + std::to_string(fps) + " Fps S ";
    return kbps > 0 && text == text.substr(0, close + 2) + std::to_string(kbps) + tail;
  };
  for (int w = 0; w < kLiveWindows; ++w) {
    EXPECT_TRUE(Await([&] { return titled(w); }, 10000)) << w << ": " << Grid().Window(w)->title;
  }
  EXPECT_NE(Grid().Window(0)->title.find(Core().GetDevice(1001).title), std::string::npos);

  // The main window with its bars and nine moving pictures.
  dlg_->setGeometry(0, 0, 1600, 1000);  // larger than the test screen, for legible pictures
  Await([] { return false; }, 500);     // a few more pictures at that size
  const QImage shot = dlg_->grab().toImage();
  EXPECT_TRUE(shot.save(QString::fromStdString(ArtefactDir() + "/main_window_live.png")));

  // Exit: every stream stops, every device logs out, the device list is saved.
  const std::string deviceFile = Config().ProgramDir + "device.xml";
  const auto before = fs::last_write_time(deviceFile);
  dlg_->ExitProgram();
  EXPECT_TRUE(dlg_->Ended());
  dlg_->OnDestroy();  // what Run does once the dialog's loop has ended
  for (size_t d = 0; d < demo_->size(); ++d) {
    EXPECT_TRUE(demo_->server(d).WaitForTrace("logout", 10000)) << demo_->device(d).title;
  }
  EXPECT_TRUE(Await([&] { return StreamsServed() == 0; }, 10000));
  EXPECT_GT(fs::last_write_time(deviceFile), before);
}

TEST_F(ShellLiveTest, TheRecordAndDeviceWindowsAreTheProgramsOwnAndReachTheDevices) {
  ASSERT_TRUE(started_);
  QueueAdminLogin();
  dlg_ = std::make_unique<CMainDlg>(Core(), Config(), *shell_);
  ASSERT_TRUE(dlg_->OnInitDialog());
  EXPECT_TRUE(Await([&] { return Core().GetDevice(1001).loggedIn == 1; }, 20000));
  auto* bar = dynamic_cast<CBottomBarDlg*>(dlg_->Panels().bottomBar.get());
  ASSERT_NE(bar, nullptr);

  // The record button opens the record management window on its device page; its five
  // pages are the program's, its grid is where the main dialog plays recordings, and the
  // re-posted record-day messages reach it.
  bar->ShowRecordManage(0);
  CRecordManageDlg* records = bar->RecordManageDialog();
  ASSERT_NE(records, nullptr);
  EXPECT_TRUE(records->isVisible());
  EXPECT_EQ(records->CurrentPage(), 0);
  EXPECT_EQ(bar->RecordManager(), records);
  EXPECT_EQ(dlg_->PlaybackGrid(), records->Grid());
  EXPECT_NE(dynamic_cast<CDevQueryFileDlg*>(records->Page(0)), nullptr);
  EXPECT_NE(dynamic_cast<CQueryLinkageRecordDlg*>(records->Page(1)), nullptr);
  EXPECT_NE(dynamic_cast<CLocalRecordQueryDlg*>(records->Page(2)), nullptr);
  EXPECT_NE(dynamic_cast<CDownLoadListDlg*>(records->Page(3)), nullptr);
  EXPECT_NE(dynamic_cast<CTvrToAviDlg*>(records->Page(4)), nullptr);

  records->Grid()->SelectWindow(2);
  const std::time_t yesterday = std::time(nullptr) - 24 * 3600;
  std::tm day{};
  localtime_r(&yesterday, &day);
  NetSdkTime start{};
  start.year = static_cast<uint32_t>(day.tm_year + 1900);
  start.month = static_cast<uint32_t>(day.tm_mon + 1);
  start.day = static_cast<uint32_t>(day.tm_mday);
  start.hour = 10;
  NetSdkTime end = start;
  end.hour = 11;
  EXPECT_EQ(dlg_->RecordHost().PlayBackByTime(-1, 1001, 0, start, end), 0);
  VideoWndInfo played;
  ASSERT_EQ(Core().GetPlaybackWindowInfo(2, played), 0);
  EXPECT_EQ(played.pictures[0].deviceId, 1001);
  EXPECT_NE(played.pictures[0].realPlayHandle, 0);
  platform::PostAppMessage(dlg_.get(), platform::WM_DEVICE_LOGIN_STATE, 1001, 1);
  Await([] { return false; }, 300);
  const QImage recordShot = records->grab().toImage();
  EXPECT_TRUE(recordShot.save(QString::fromStdString(ArtefactDir() + "/record_manage_program.png")));
  records->OnBnClickedClose();
  EXPECT_FALSE(records->isVisible());
  EXPECT_EQ(Core().GetPlaybackWindowInfo(2, played), 0);
  EXPECT_EQ(played.pictures[0].realPlayHandle, 0);

  // The device list editor takes a found device through the main window's message.
  auto* tree = dynamic_cast<CDeviceDlg*>(&dlg_->Panels().rightBar->Devices());
  ASSERT_NE(tree, nullptr);
  tree->ShowDevManageDlg();
  ASSERT_NE(tree->DevManageDialog(), nullptr);
  EXPECT_TRUE(tree->DevManageDialog()->isVisible());
  auto* search = dynamic_cast<CSearchDeviceDlg*>(tree->DevManageDialog()->SearchDlg());
  ASSERT_NE(search, nullptr);
  ::FoundDeviceRecord found{};
  found.address = 0x0100007F;
  found.mask = 0x00FFFFFF;
  found.gateway = 0xFE00007F;
  found.port = 37777;
  std::strncpy(found.ipText, "127.0.0.1", sizeof(found.ipText) - 1);
  std::strncpy(found.macText, "00:11:22:33:44:55", sizeof(found.macText) - 1);
  Core().QueueFoundDevice(found);
  platform::PostAppMessage(dlg_.get(), platform::WM_DEVICE_FOUND, 0, 0);
  EXPECT_TRUE(Await([&] { return search->List().GetItemCount() == 1; }, 5000));

  // The general settings and the log query are the bottom bar's own windows.
  bar->ShowSystemConfigDlg();
  ASSERT_NE(bar->SystemConfigDialog(), nullptr);
  EXPECT_TRUE(bar->SystemConfigDialog()->isVisible());
  bar->ShowLogQueryDlg();
  ASSERT_NE(bar->LogQueryDialog(), nullptr);
  EXPECT_TRUE(bar->LogQueryDialog()->isVisible());
  dlg_->CloseAllPopups();
  EXPECT_FALSE(tree->DevManageDialog()->isVisible());
  EXPECT_FALSE(bar->SystemConfigDialog()->isVisible());
  EXPECT_FALSE(bar->LogQueryDialog()->isVisible());

  dlg_->ExitProgram();
  dlg_->OnDestroy();
}

}  // namespace
}  // namespace tavix
