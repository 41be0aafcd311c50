// The extended screens on a desktop of several screens: the test starts this suite again
// with an offscreen platform of its own screens (the first by name is the primary) and
// the real core with devsim devices.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QWindow>
#include <cstdlib>
#include <fstream>
#include <set>

#include "View/liveview/CExtScreenManageDlg.h"
#include "View/liveview/CExtScreens.h"
#include "tests/View/liveview/GridHostFixture.h"
#include "tests/support/Artefacts.h"
#include "ui/kit/ReportListView.h"

namespace tavix::test {
namespace {

// Each scenario is a pair of tests with the same name. The parent writes a screen layout as JSON,
// starts this executable again with a filter for the child test and passes the platform string and
// this variable in the environment. A process of its own is needed because Qt picks its platform
// once, when the application object is made. The child fixture skips itself when the variable is
// absent, so a plain run of the suite does not execute it on the wrong desktop. The parent judges
// the child by its exit code and its printed summary.
constexpr const char* kChildVariable = "TAVIX_EXTSCREEN_SCREENS";

// A primary screen "A" and `extra` screens "B", "C", ... of 640 x 480 to its right.
std::string ScreensJson(int extra) {
  std::string json = R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false, "screens": [)";
  json += R"({"name": "A", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})";
  for (int i = 0; i < extra; ++i) {
    // Screen i starts at 800 + i * 640: B at 800, C at 1440, D at 2080 and E at 2720, so the
    // screens touch without overlapping.
    json += R"(, {"name": ")" + std::string(1, static_cast<char>('B' + i)) + R"(", "x": )" + std::to_string(800 + i * 640) +
            R"(, "y": 0, "width": 640, "height": 480, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})";
  }
  return json + "]}";
}

// Runs the child test on a desktop of one primary and `extra` screens; its exit code.
int RunChild(const std::string& test, int extra, std::string& output) {
  const fs::path config = MakeTempDir("screens") / "screens.json";
  std::ofstream(config) << ScreensJson(extra);
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TAVIX_TEST_QPA", QString::fromStdString("offscreen:configfile=" + config.string()));
  env.insert(kChildVariable, QString::number(extra));
  child.setProcessEnvironment(env);
  // One stream keeps the child's failures and Qt's own messages in order, for the parent to print
  // when the check fails.
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QString::fromStdString("--gtest_filter=ExtScreenScreensChild." + test)});
  // The child gets ten minutes; after a kill the second wait lets the process end before its
  // output is read.
  if (!child.waitForFinished(600000)) {
    child.kill();
    child.waitForFinished();
  }
  output = child.readAll().toStdString();
  // A crashed or killed child has no meaningful exit code, so it becomes -1 and fails the parent's
  // comparison with 0.
  return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

TEST(ExtScreenScreens, TwoExtraScreens) {
  std::string output;
  EXPECT_EQ(RunChild("TwoExtraScreens", 2, output), 0) << output;
  // Exit code 0 is not enough: a child that was skipped, or a filter that matched nothing, also
  // ends with 0.
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST(ExtScreenScreens, FourExtraScreens) {
  std::string output;
  EXPECT_EQ(RunChild("FourExtraScreens", 4, output), 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

std::string ExtArtefactDir() { return ArtefactFolder("liveview").string(); }

// Also false when xmllint cannot be run, since the shell then returns a non-zero status.
bool XmlWellFormed(const std::string& path) {
  return std::system(("xmllint --noout '" + path + "'").c_str()) == 0;
}

class ExtScreenScreensChild : public GridHostFixture {
 protected:
  void SetUp() override {
    if (std::getenv(kChildVariable) == nullptr) GTEST_SKIP() << "started by ExtScreenScreens";
    // GoogleTest calls TearDown even after a skip in SetUp; this flag keeps it from tearing down a
    // base fixture that was not set up.
    started_ = true;
    GridHostFixture::SetUp();
  }
  void TearDown() override {
    if (!started_) return;
    // The screens were built on the base fixture's core and display, so they go before it.
    screens_.reset();
    GridHostFixture::TearDown();
  }
  // Loads the configuration and last state from the files each time, which lets a test call it
  // again to act out a restart.
  void MakeScreens() {
    const ExtScreenStores stores{core_->ExtScreens(), core_->PlayPorts(), core_->RecordList(), core_->MonitorSchemes()};
    screens_ = std::make_unique<CExtScreens>(*core_, stores, *config_, display_.get(), &host_, &CountingLiveSdk());
    ASSERT_EQ(core_->ExtScreens().Load(config_->ExtScrCfgFile, config_->ExtScrLastStateFile), 0);
  }
  // Every window of the screen below `count` got a picture (bounded wait).
  bool WaitForScreenPictures(int screen, int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      int shown = 0;
      for (int w = 0; w < count; ++w) {
        if (screens_->Screen(screen)->Grid().Control()->Window(w)->PicturesShown() > 0) ++shown;
      }
      if (shown == count) return true;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
  }
  // Gives "device:channel", such as "1001:2", or "-" for a window without a stream.
  std::string Shows(int screen, int window) {
    ExtScreenWndInfo info;
    core_->ExtScreens().GetWindowInfo(screen, window, info);
    if (!info.picture.HasStream()) return "-";
    return std::to_string(info.picture.deviceId) + ":" + std::to_string(info.picture.channel);
  }

  // Every file below the picture folder.
  std::set<std::string> PictureFiles() {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(files_ + "/pic")) {
      if (e.is_regular_file()) out.insert(e.path().string());
    }
    return out;
  }
  // Reads the database through the sqlite3 tool, independently of the code under test. Columns
  // come back joined by "|", with a newline after each row.
  static std::string Sqlite(const std::string& db, const std::string& query) {
    QProcess p;
    p.start("sqlite3", {QString::fromStdString(db), QString::fromStdString(query)});
    p.waitForFinished(60000);
    return p.readAllStandardOutput().toStdString();
  }

  bool started_ = false;
  std::unique_ptr<CExtScreens> screens_;
};

TEST_F(ExtScreenScreensChild, TwoExtraScreens) {
  ASSERT_EQ(QGuiApplication::screens().size(), 3);
  ASSERT_EQ(QGuiApplication::primaryScreen()->name(), "A");
  MakeGrid(16);
  devsim::DeviceServer& dev = LiveDevice(1001, {0, 1, 2, 3});
  display_->SetSplitMode(4);
  MakeScreens();
  // The first login wrote both files.
  EXPECT_TRUE(XmlWellFormed(config_->ExtScrCfgFile));
  EXPECT_TRUE(XmlWellFormed(config_->ExtScrLastStateFile));
  const auto& monitors = core_->ExtScreens().GetExtScreenConfig().GetMonitors();
  ASSERT_EQ(monitors.size(), 2u);
  EXPECT_EQ(monitors[0].systemId, "B");
  EXPECT_EQ(monitors[1].systemId, "C");

  screens_->CreateExtScreens();
  ASSERT_EQ(screens_->ScreenCount(), 2u);
  EXPECT_EQ(screens_->ScreenNames(), (std::vector<std::string>{"Extend Screen 1", "Extend Screen 2"}));
  for (int i = 0; i < 2; ++i) {
    CExtScrVideo* w = screens_->Screen(i);
    // Entry 0 is the primary screen A, so extended screen i is desktop screen i + 1.
    QScreen* screen = QGuiApplication::screens()[i + 1];
    EXPECT_EQ(w->geometry(), screen->geometry());
    ASSERT_NE(w->windowHandle(), nullptr);
    EXPECT_EQ(w->windowHandle()->screen(), screen);
    EXPECT_EQ(w->Grid().Control()->geometry(), QRect(QPoint(0, 0), screen->geometry().size()));
  }

  // "Output All Windows To Extend Screen": own connections, one per window.
  LiveSdkCalls::Take();
  screens_->OutputViewWindows(1, -1, 0);
  // The output is started by a posted call; this runs it now instead of waiting for the event
  // loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  const std::vector<std::string> calls = LiveSdkCalls::Take();
  // The calls of the main window were taken out above, so these four starts belong to the output,
  // one for each window of the split of 4.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("start ", 0) == 0; }),
            4);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(Shows(1, c), "1001:" + std::to_string(c));
    // A connection of the screen's own, beside the main window's.
    ExtScreenWndInfo ext;
    VideoWndInfo main;
    core_->ExtScreens().GetWindowInfo(1, c, ext);
    ASSERT_EQ(core_->GetWindowInfo(c, main), 0);
    EXPECT_NE(ext.picture.realPlayHandle, main.pictures[0].realPlayHandle);
    EXPECT_NE(ext.picture.port, main.pictures[0].port);
    EXPECT_EQ(core_->RealPlayShare().Users(ext.picture.realPlayHandle), 0);  // not shared
    EXPECT_EQ(dev.live().viewers(c, 0), 1u);
  }
  EXPECT_TRUE(WaitForScreenPictures(1, 4));
  screens_->Screen(1)->grab().save(QString::fromStdString(ExtArtefactDir() + "/extscreen-output-all.png"));

  // Snapshot of a screen's window: the picture and its index row.
  const std::string db = files_ + "/RecordList.db";
  ASSERT_EQ(core_->RecordList().Open(db), 1);
  core_->RecordList().EnsureTable();
  // Cleared so that the snapshot's notice is the first one.
  host_.notices.clear();
  screens_->Screen(1)->OnToolButton(2, 2, 0);
  ASSERT_EQ(host_.notices.size(), 1u);
  const std::string picture = host_.notices[0].text;
  ASSERT_TRUE(fs::exists(picture)) << picture;
  // Window 2 shows channel 2, hence "1001|2"; the fifth column is the comparison of start and end
  // time, and 1 means they are equal.
  EXPECT_EQ(Sqlite(db, "SELECT L_DevID, I_ChannelIndex, I_Type, I_FileType, C_StartTime = C_EndTime, C_FilePath "
                       "FROM D_RecordList"),
            "1001|2|0|1|1|" + picture + "\n");
  // A row that cannot be added leaves no file.
  core_->RecordList().Open(files_ + "/missing/RecordList.db");
  const auto before = PictureFiles();
  screens_->Screen(1)->OnToolButton(3, 2, 0);
  ASSERT_EQ(host_.notices.size(), 2u);
  EXPECT_EQ(host_.notices[1].text, "Capture Pic Fail");
  EXPECT_EQ(PictureFiles(), before);

  // Restart: the last output comes back.
  screens_->DestroyExtScreens();
  // The stream is gone, but the state file still holds the four windows; the task name is empty
  // because the output came from the main view and not from a saved task.
  EXPECT_EQ(Shows(1, 0), "-");
  EXPECT_NE(ReadFile(config_->ExtScrLastStateFile).find("<Task Name=\"\" Id=\"0\" WndCount=\"4\">"), std::string::npos);
  screens_.reset();
  MakeScreens();
  screens_->CreateExtScreens();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(Shows(1, c), "1001:" + std::to_string(c));
  // Only screen 1 had an output, so screen 0 must stay empty after the restart.
  EXPECT_EQ(Shows(0, 0), "-");
  screens_->DestroyExtScreens();
}

TEST_F(ExtScreenScreensChild, FourExtraScreens) {
  ASSERT_EQ(QGuiApplication::screens().size(), 5);
  MakeGrid(16);
  MakeScreens();
  const auto& monitors = core_->ExtScreens().GetExtScreenConfig().GetMonitors();
  ASSERT_EQ(monitors.size(), 4u);
  std::vector<int> enables;
  for (const ExtScreenMonitor& m : monitors) enables.push_back(m.enable);
  // At most three extended screens may be enabled, so the fourth monitor is kept in the list but
  // starts disabled.
  EXPECT_EQ(enables, (std::vector<int>{1, 1, 1, 0}));
  screens_->CreateExtScreens();
  ASSERT_EQ(screens_->ScreenCount(), 3u);
  EXPECT_EQ(screens_->Screen(2)->MonitorId(), "D");
  EXPECT_EQ(screens_->GetExtScreenVideo(3), nullptr);  // the fourth monitor has no window
  EXPECT_EQ(screens_->GetExtScreenVideo(2), screens_->Screen(2));

  // The management dialog refuses a fourth tick.
  CExtScreenManageDlg dialog(core_->ExtScreens(), *config_);
  dialog.ReloadConfig();
  ASSERT_EQ(dialog.List().GetItemCount(), 4);
  EXPECT_EQ(dialog.TickedCount(), 3);
  script_.ClearCalls();
  // The refused tick must be taken back as well as reported, which the check state and the count
  // below confirm.
  dialog.List().SetCheck(3, true);
  const auto boxes = script_.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The number of the extend screen is not larger than 3.");
  EXPECT_FALSE(dialog.List().GetCheck(3));
  EXPECT_EQ(dialog.TickedCount(), 3);
  dialog.show();
  dialog.grab().save(QString::fromStdString(ExtArtefactDir() + "/extscreen-manage.png"));
  // Recognize: a number on each monitor.
  dialog.Item<QAbstractButton>(CExtScreenManageDlg::kRecognize)->click();
  const std::vector<QWidget*> numbers = screens_->NumberWindows();
  // The disabled fourth monitor gets its number too: three screens are in use but four numbers
  // appear, the last on desktop screen 4, at x = 2720.
  ASSERT_EQ(numbers.size(), 4u);
  EXPECT_EQ(numbers[3]->geometry(), QGuiApplication::screens()[4]->geometry());
  screens_->DestroyExtScreens();
}

}  // namespace
}  // namespace tavix::test
