// The whole program against the device simulator (tests/system/ProgramFixture.h): live
// video from login to exit, and the record and device windows reaching the devices.
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QScreen>
#include <gtest/gtest.h>

#include <atomic>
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
#include "View/records/CPlayControlByTimeDlg.h"
#include "View/records/CQueryLinkageRecordDlg.h"
#include "View/records/CRecordManageDlg.h"
#include "View/records/CTvrToAviDlg.h"
#include "View/settings/CSystemConfigDlg.h"
#include "app/CBottomBar.h"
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
#include "libs/lanscout/LanScout.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/ProfileIni.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "sim/devsim/DemoSet.h"
#include "tests/support/ShellTestSupport.h"
#include "tests/system/ProgramFixture.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using test::Await;
using test::ArtefactDir;
using test::kLiveWindows;
namespace fs = std::filesystem;
using ShellLiveTest = test::ProgramFixture;

TEST_F(ShellLiveTest, AdminLogsInAndTheDemoChannelsPlayUntilExit) {
  ASSERT_TRUE(started_);
  QueueAdminLogin();
  dlg_ = MakeMainDlg();
  ASSERT_TRUE(dlg_->OnInitDialog());
  EXPECT_TRUE(Await([&] { return LoginRows(Tr("Login Succeed!")) == 1; }, 10000));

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

// The system clocks, the wall clock shifted by a chosen offset.
class ShiftedWallClock : public platform::IClockSource {
 public:
  int64_t MonotonicMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  int64_t WallMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + offsetMs.load();
  }
  std::atomic<int64_t> offsetMs{0};
};

// A live window's recording, started from its record button, rolls over once it has run
// the configured recording time: the main window's once-a-second timer does it, and the
// finished file gets its row in the recording index.
TEST_F(ShellLiveTest, ALiveRecordingRollsOverAtTheRecordingTimeWithItsRow) {
  ASSERT_TRUE(started_);
  QueueAdminLogin();
  dlg_ = MakeMainDlg();
  ASSERT_TRUE(dlg_->OnInitDialog());
  ASSERT_TRUE(Await([&] { return Grid().Window(0)->PicturesShown() > 0; }, 30000));
  const std::string folder = test::MakeTempDir("shell-live-records");
  Config().RecordDefalutDir = folder;
  Config().RecordTime = 2;
  dlg_->VideoDisplay()->OnToolButton(0, vistagrid::kButtonRecord, 1);
  VideoWndInfo info;
  ASSERT_EQ(Core().GetWindowInfo(0, info), 0);
  ASSERT_TRUE(info.pictures[0].IsRecording());
  const std::string first = info.pictures[0].recordPath;
  auto rows = [&] {
    std::vector<RecordFileRow> found;
    Core().RecordList().QueryByPaths(found, 8, {folder});
    return found;
  };
  ASSERT_TRUE(rows().empty());
  Await([] { return false; }, 1500);  // the timer runs and nothing rolls over yet
  ASSERT_EQ(Core().GetWindowInfo(0, info), 0);
  EXPECT_EQ(std::string(info.pictures[0].recordPath), first);

  ShiftedWallClock clock;
  platform::SetClockSource(&clock);
  clock.offsetMs = 3 * 60 * 1000;
  const bool rolled = Await([&] { return rows().size() == 1; }, 5000);
  platform::SetClockSource(nullptr);
  EXPECT_TRUE(rolled);
  ASSERT_EQ(Core().GetWindowInfo(0, info), 0);
  EXPECT_TRUE(info.pictures[0].IsRecording());
  EXPECT_NE(std::string(info.pictures[0].recordPath), first);
  if (rolled) {
    EXPECT_EQ(rows()[0].filePath, first);
  }
  dlg_->VideoDisplay()->OnToolButton(0, vistagrid::kButtonRecord, 1);
  dlg_->ExitProgram();
  dlg_->OnDestroy();
}

// "Save last monitor state": the split mode and the windows an exit leaves are what the next
// start shows.
TEST_F(ShellLiveTest, TheMonitorStateOfAnExitIsTheNextStartsState) {
  ASSERT_TRUE(started_);
  QueueAdminLogin();
  dlg_ = MakeMainDlg();
  ASSERT_TRUE(dlg_->OnInitDialog());
  ASSERT_TRUE(Await([&] { return Core().GetDevice(1001).loggedIn == 1; }, 20000));
  ASSERT_TRUE(Await([&] { return Core().GetWindowVideoState(0) != 0; }, 20000));
  dlg_->SetSplitMode(25);
  ASSERT_EQ(dlg_->VideoDisplay()->SplitMode(), 25);
  dlg_->ExitProgram();
  dlg_->OnDestroy();
  dlg_.reset();
  const std::string saved = test::ReadFile(Config().UserDataDir + "LastMonitor.xml");
  EXPECT_NE(saved.find("WndType=\"25\""), std::string::npos) << saved;

  QueueAdminLogin();
  dlg_ = MakeMainDlg();
  ASSERT_TRUE(dlg_->OnInitDialog());
  // (The core's services ended with the first window: only the state read back is checked.)
  EXPECT_EQ(dlg_->VideoDisplay()->SplitMode(), 25);
  dlg_->ExitProgram();
  dlg_->OnDestroy();
}

TEST_F(ShellLiveTest, TheRecordAndDeviceWindowsAreTheProgramsOwnAndReachTheDevices) {
  ASSERT_TRUE(started_);
  QueueAdminLogin();
  dlg_ = MakeMainDlg();
  ASSERT_TRUE(dlg_->OnInitDialog());
  EXPECT_TRUE(Await([&] { return Core().GetDevice(1001).loggedIn == 1; }, 20000));
  auto* bar = dynamic_cast<CBottomBar*>(dlg_->Panels().bottomBar.get());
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
  // Stop on the time bar: the window lets go of its stream, its picture and its pressed
  // buttons through the main window's window-state message.
  vistagrid::CVistagridctrl1& playback = *records->Grid();
  EXPECT_TRUE(Await([&] { return playback.Control()->Window(2)->PicturesShown() > 0; }, 10000));
  playback.SetWindowState(2, vistagrid::kButtonZoom, 1);
  records->TimeBar()->OnStop();
  EXPECT_TRUE(Await([&] { return playback.GetWindowState(2, vistagrid::kButtonZoom) == 0; }, 5000));
  ASSERT_EQ(Core().GetPlaybackWindowInfo(2, played), 0);
  EXPECT_EQ(played.pictures[0].realPlayHandle, 0);
  Await([] { return false; }, 200);
  EXPECT_TRUE(records->grab().toImage().save(QString::fromStdString(ArtefactDir() + "/record_manage_after_stop.png")));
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
