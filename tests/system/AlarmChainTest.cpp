// A devsim alarm through the whole program, set up the way an operator sets it up: the
// alarm configuration opened from the main menu arms motion on the recorder's third
// channel, links it to the camera in alarm window "1" at preset 3 for 10 s, publishes
// "Gate é" and sounds the alarm tone; after OK a motion notification of the recorder is
// listed, logged, published once, sounded once and shown for its stay, then its window
// closes and the camera is no longer watched.
#include <QAbstractButton>
#include <QCheckBox>
#include <QListWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "View/alarms/CAlarmConfigDlg.h"
#include "View/alarms/CAlarmEnablePage.h"
#include "View/alarms/CAlarmGlobalPage.h"
#include "View/alarms/CAlarmLinkPage.h"
#include "View/alarms/CAlarmOutputDlg.h"
#include "app/ProgramPanels.h"
#include "config/LogQuery.h"
#include "platform/AppMessages.h"
#include "platform/Folders.h"
#include "platform/com/ControlRegistration.h"
#include "tests/core/alarms/PublishTestSupport.h"
#include "tests/system/ReachabilityFixture.h"
#include "ui/kit/CDialogControls.h"

namespace tavix {
namespace {

using test::ArtefactDir;
using test::Await;

// The program's loudspeaker: what it was asked to play, from any thread.
class ListeningSpeaker : public platform::ISoundPlayer {
 public:
  bool PlayLoop(const std::string& path) override {
    std::lock_guard<std::mutex> hold(lock_);
    plays_.push_back(path);
    return true;
  }
  void Stop() override {}
  std::vector<std::string> Plays() {
    std::lock_guard<std::mutex> hold(lock_);
    return plays_;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> plays_;
};

// Counts the window-state messages that reach the main window.
class StateMessageWatch : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == platform::AppMessageEvent::EventType()) {
      const auto* message = static_cast<platform::AppMessageEvent*>(event);
      if (message->message() == platform::WM_VIDEO_STATE) seen.emplace_back(message->wParam(), message->lParam());
    }
    return QObject::eventFilter(watched, event);
  }
  std::vector<std::pair<intptr_t, intptr_t>> seen;
};

test::ProgramOptions ChainOptions() {
  test::ProgramOptions options;
  options.configure = [](CClientConfig& config) {
    config.Tavix_SupportAlarmInfoOutput = 1;
    config.Tavix_AlarmInfoOutputIP = "127.0.0.1";
    config.Tavix_AlarmInfoOutputPort = 0;  // any free port; the test asks the server
    // The operator's own switch, read again at each login: the pop-up opens on alarms.
    platform::WritePrivateProfileString("Login_Info", "Tavix_AutoShowAlarmInfoDlg", "1",
                                        config.ProgramDir + "UserLogin.ini");
  };
  options.soundPlayer = std::make_unique<ListeningSpeaker>();
  return options;
}

class AlarmChainTest : public test::ReachabilityTest {
 protected:
  AlarmChainTest() : ReachabilityTest(ChainOptions()) {}
  void SetUp() override {
    ASSERT_TRUE(com::RegisterControlFile(platform::ModuleFolder() + "atlasviewer.dsx").Ok());
    SeedDemoMap();
    if (HasFatalFailure()) return;
    ReachabilityTest::SetUp();
  }

  ListeningSpeaker& Speaker() { return *static_cast<ListeningSpeaker*>(soundPlayer_); }

  static int DeviceRow(QListWidget& list, int deviceId) {
    for (int row = 0; row < list.count(); ++row) {
      if (list.item(row)->data(Qt::UserRole).toInt() == deviceId) return row;
    }
    return -1;
  }
  int OutputTreeIndex(CAlarmOutputDlg& page, int deviceId) {
    auto* tree = page.Item<QTreeWidget>(CAlarmOutputDlg::kTree);
    if (!tree || tree->topLevelItemCount() == 0) return -1;
    QTreeWidgetItem* root = tree->topLevelItem(0);
    const QString title = QString::fromUtf8(Core().GetDevice(deviceId).title);
    for (int i = 0; i < root->childCount(); ++i) {
      if (root->child(i)->text(0) == title) return i;
    }
    return -1;
  }

  // A press on a button or box of the window (found by id), as a click on it gives.
  static void Press(QWidget* window, int id) {
    auto* button = qobject_cast<QAbstractButton*>(window ? ui::CDialogControls::FindControl(window, id) : nullptr);
    ASSERT_NE(button, nullptr) << "control " << id;
    ASSERT_TRUE(button->isEnabled() && button->isVisible()) << "control " << id;
    button->click();
  }

  // The operator's set-up, page by page, then OK.
  void SetUpThroughTheDialog(CAlarmConfigDlg& d) {
    d.ShowPage(CAlarmConfigDlg::kEnable);
    CAlarmEnablePage& enable = d.EnablePage();
    auto* devices = enable.Item<QListWidget>(CAlarmEnablePage::kDeviceList);
    ASSERT_NE(devices, nullptr);
    const int row = DeviceRow(*devices, 1001);
    ASSERT_GE(row, 0);
    enable.SelectDeviceRow(row);
    if (!enable.IsDlgButtonChecked(CAlarmEnablePage::kMotionType)) Press(&enable, CAlarmEnablePage::kMotionType);
    Press(&enable.Grid(), CAlarmEnableSubPage::kMotionBase + 2);

    // The tree's linkage item of the recorder's third channel selects it so.
    d.SelectLinkSource(2, 1001, 2, 0);
    CAlarmLinkPage& link = d.LinkPage();
    auto* cameras = link.Item<QComboBox>(CAlarmLinkPage::kCamera);
    ASSERT_NE(cameras, nullptr);
    const int camera = cameras->findData(10030000);
    ASSERT_GE(camera, 0);
    cameras->setCurrentIndex(camera);
    link.SetCurSel(CAlarmLinkPage::kWindow, 0);
    link.SetItemText(CAlarmLinkPage::kPreset, "3");
    link.SetItemText(CAlarmLinkPage::kStay, "10");
    Press(&link, CAlarmLinkPage::kAdd);

    d.ShowPage(CAlarmConfigDlg::kOutput);
    CAlarmOutputDlg& output = d.OutputPage();
    const int index = OutputTreeIndex(output, 1001);
    ASSERT_GE(index, 0);
    output.ToggleCheck(index, 2);
    output.SetItemText(CAlarmOutputDlg::kPlusInfo, "Gate é");
    Press(&output, CAlarmOutputDlg::kAdd);

    // Motion: the alarm tone, and listed among the alarm records.
    d.ShowPage(CAlarmConfigDlg::kGlobal);
    const CAlarmGlobalPage::TypeControls& motion = CAlarmGlobalPage::kTypes[0];
    Press(&d.GlobalPage(), motion.sound);
    Press(&d.GlobalPage(), motion.record);
    Save(&d, "CAlarmConfigDlg-chain");
    Press(&d, CAlarmConfigDlg::kOk);
  }

  size_t Recorder() {
    for (size_t d = 0; d < demo_->size(); ++d) {
      if (demo_->device(d).profile.channels == 4) return d;
    }
    return demo_->size();
  }
  size_t CameraServer() {
    for (size_t d = 0; d < demo_->size(); ++d) {
      if (demo_->device(d).profile.channels == 1) return d;
    }
    return demo_->size();
  }
};

TEST_F(AlarmChainTest, AnAlarmSetUpFromTheMainMenuIsListedLoggedPublishedSoundedAndShownForItsStay) {
  ASSERT_TRUE(Await([&] { return Core().GetDevice(1003).loggedIn == 1; }, 20000));
  // The E-Map page with the demonstration map, on which the alarm's camera blinks.
  ClickControl(bottom_, ids::bottombar::kEMap);
  QWidget* emap = nullptr;
  ASSERT_TRUE(Await([&] { return (emap = VisibleNamed("CEmapDlg")) != nullptr; }, 5000));
  QWidget* viewer = emap->findChild<QWidget*>("AtlasViewerCtrl");
  ASSERT_NE(viewer, nullptr) << "the page shows no map viewer";
  EXPECT_TRUE(viewer->property("flashCodes").toStringList().isEmpty());
  test::PublishSubscriber subscriber;
  ASSERT_TRUE(subscriber.Connect(Core().AlarmPublisher()));

  AnswerMenu(kCmdAlarmConfig);
  dlg_->ShowMainMenu(0, 0, dlg_.get());
  auto* config = dynamic_cast<CAlarmConfigDlg*>(VisibleNamed("CAlarmConfigDlg"));
  ASSERT_NE(config, nullptr);
  SetUpThroughTheDialog(*config);
  if (HasFatalFailure()) return;
  EXPECT_FALSE(config->isVisible());
  for (const std::string& file : {Config().AlarmGlobalFile, Config().AlarmEnableFile, Config().AlarmLinkFile,
                                  Config().AlarmInfoOutPutConfigFile}) {
    EXPECT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0) << file;
  }
  const size_t logsBefore = ThisMonthsLogRows(1).size();

  const size_t recorder = Recorder();
  const size_t camera = CameraServer();
  ASSERT_LT(recorder, demo_->size());
  ASSERT_LT(camera, demo_->size());
  // The camera's streams served by devsim (windows of one channel may share one).
  auto cameraViewers = [&] {
    return demo_->server(camera).live().viewers(0, 0) + demo_->server(camera).live().viewers(0, 1);
  };
  // The restored live windows have their streams before the alarm comes.
  ASSERT_TRUE(Await([&] { return StreamsServed() >= static_cast<size_t>(test::kLiveWindows); }, 20000));
  const size_t ptzBefore = demo_->server(camera).ptz().LogCount();
  const size_t servedBefore = cameraViewers();
  StateMessageWatch watch;
  dlg_->installEventFilter(&watch);
  ASSERT_TRUE(demo_->server(recorder).WaitForSubscribers(2, 1, 20000));
  ASSERT_EQ(demo_->server(recorder).SendNotification(2, {0, 0, 1, 0}), 1u);
  const auto alarmSent = std::chrono::steady_clock::now();

  // Shown: the camera in the alarm video's first window, moved to preset 3.
  auto shows = [this](int window) {
    VideoWndInfo info;
    return Core().GetAlarmWindowInfo(window, info) == 0 && info.pictures[0].HasStream() &&
           info.pictures[0].deviceId == 1003 && info.pictures[0].channel == 0;
  };
  ASSERT_TRUE(Await([&] { return shows(0); }, 10000));
  ASSERT_TRUE(demo_->server(camera).ptz().WaitForLog(ptzBefore + 1, 5000));
  const devsim::PtzState::LogEntry goTo = demo_->server(camera).ptz().Log().back();
  EXPECT_EQ(goTo.channel, 0);
  EXPECT_EQ(goTo.command, devsim::PtzState::kGotoPreset);
  EXPECT_EQ(goTo.param2, 3) << goTo.param1 << " " << goTo.param3;
  auto* video = dynamic_cast<CAlarmLinkVideoDlg*>(dlg_->Panels().alarmVideo->Window());
  ASSERT_NE(video, nullptr);
  EXPECT_TRUE(video->isVisible());
  vistagrid::CVistagrid* grid = video->Grid().Control();
  ASSERT_TRUE(grid && grid->Window(0));
  EXPECT_TRUE(Await([&] { return grid->Window(0)->PicturesShown() > 5; }, 10000));
  EXPECT_TRUE(video->grab().toImage().save(QString::fromStdString(ArtefactDir("alarm-chain") + "/alarm-video.png")));

  // Blinking on the map.
  EXPECT_TRUE(Await([&] { return viewer->property("flashCodes").toStringList().contains("10010002"); }, 5000))
      << viewer->property("flashCodes").toStringList().join(",").toStdString();
  EXPECT_TRUE(emap->grab().toImage().save(QString::fromStdString(ArtefactDir("alarm-chain") + "/emap.png")));

  // Listed once in the pop-up, which opened by itself.
  CDeviceAlarmPopupDlg* popup = nullptr;
  EXPECT_TRUE(Await([&] {
    popup = dynamic_cast<CDeviceAlarmPopupDlg*>(VisibleNamed("CDeviceAlarmPopupDlg"));
    return popup != nullptr;
  }, 5000));
  if (popup) {
    popup->Refresh(popup->FilterIndex());
    ASSERT_NE(popup->List(), nullptr);
    EXPECT_EQ(popup->List()->GetItemCount(), 1);
    EXPECT_TRUE(popup->grab().toImage().save(QString::fromStdString(ArtefactDir("alarm-chain") + "/popup.png")));
  }

  // Logged once in this month's alarm log, published once as the operator's text, sounded once.
  EXPECT_TRUE(Await([&] { return ThisMonthsLogRows(1).size() == logsBefore + 1; }, 5000));
  const std::vector<LogEntry> rows = ThisMonthsLogRows(1);
  if (rows.size() == logsBefore + 1) {
    EXPECT_EQ(rows.back().srcDeviceId, 1001);
    EXPECT_EQ(rows.back().srcChannelIndex, 2);
  }
  const std::string published = subscriber.ReadMessage();
  EXPECT_NE(published.find("filename=SaveData"), std::string::npos) << published.substr(0, 300);
  EXPECT_NE(published.find("Gate \xc3\xa9"), std::string::npos) << published.substr(0, 300);
  const std::vector<std::string> plays = Speaker().Plays();
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0], Core().GetAlarmSoundPath());

  // The stay ends: the window closes, its close is announced, the camera is let go.
  EXPECT_TRUE(Await([&] { return !shows(0); }, 15000));
  // Never before its 10 s (a loaded machine only makes it later).
  EXPECT_GE(std::chrono::steady_clock::now() - alarmSent, std::chrono::seconds(10));
  auto announced = [&] {
    for (const auto& [window, state] : watch.seen) {
      if (window == 0 && state == 258) return true;
    }
    return false;
  };
  EXPECT_TRUE(Await(announced, 2000));
  EXPECT_TRUE(Await([&] { return cameraViewers() == servedBefore; }, 5000))
      << cameraViewers() << " served, " << servedBefore << " before the alarm";
  dlg_->removeEventFilter(&watch);
}

}  // namespace
}  // namespace tavix
