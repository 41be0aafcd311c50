// The device configuration window: the control's sequence through a recording control
// registered for its class, the cases that end a load, the timers per device, close, the
// operation log row, and the "not installed" state without the control.
#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "View/devices/CDevConfigDlg.h"
#include "config/LogQuery.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "tests/View/devices/DeviceWindowsFixture.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {
namespace {

using test::DeviceWindowsFixture;

// A control that records every dispatch call as text.
class RecordingControl : public ui::ControlHandle {
 public:
  // The widget belongs to its Qt parent and is not deleted here. The list is held by reference, so
  // it must outlive the control.
  explicit RecordingControl(QWidget* parent, std::vector<std::string>& calls, int64_t loginAnswer)
      : widget_(new QWidget(parent)), calls_(calls), loginAnswer_(loginAnswer) {}
  QWidget* Widget() const override { return widget_; }
  // Writes a call as "id(arg, arg)", with integers bare and strings in quotes; for instance 4 with
  // 0 and 256 becomes "4(0, 256)". An argument of another type leaves its place empty. The
  // expected texts in the tests depend on this exact spacing.
  bool Call(int dispatchId, const ui::ControlArgs& args, ui::ControlValue* result) override {
    std::string text = std::to_string(dispatchId) + "(";
    for (size_t i = 0; i < args.size(); ++i) {
      if (i > 0) text += ", ";
      if (const auto* n = std::get_if<int64_t>(&args[i])) text += std::to_string(*n);
      if (const auto* s = std::get_if<std::string>(&args[i])) text += "\"" + *s + "\"";
    }
    calls_.push_back(text + ")");
    // Only the login call gets the answer chosen by the test; every other call answers 0. Callers
    // may pass null when they want no result.
    if (result != nullptr) *result = dispatchId == COptionHost::kSetLoginHandleIni ? loginAnswer_ : int64_t{0};
    return true;
  }
  bool SetProperty(int, const ui::ControlValue&) override { return false; }
  bool GetProperty(int, ui::ControlValue*) override { return false; }

 private:
  QWidget* widget_;
  std::vector<std::string>& calls_;
  int64_t loginAnswer_;
};

// Tests register the control first and then make the window, because the control is looked up
// while the window is being made. They mostly call OnTimer themselves instead of waiting for the
// timer.
class DevConfigTest : public DeviceWindowsFixture {
 protected:
  void SetUp() override {
    DeviceWindowsFixture::SetUp();
    MakeWindowsCore();
  }
  // The window goes first, while the core and configuration it was built on are still in place.
  // The class is then unregistered, because registration is process-wide and would otherwise reach
  // the next test.
  void TearDown() override {
    dlg_.reset();
    ui::UnregisterControlClass(COptionHost::kClassId);
    DeviceWindowsFixture::TearDown();
  }
  // The answer is captured by value because the factory runs later, when the window is made.
  // Registration must succeed, so a test that registers twice has to unregister in between.
  void RegisterControl(int64_t loginAnswer = 1) {
    ASSERT_TRUE(ui::RegisterControlClass(COptionHost::kClassId, [this, loginAnswer](QWidget* parent) {
      return std::make_unique<RecordingControl>(parent, calls_, loginAnswer);
    }));
  }
  // Any earlier window is destroyed once the new one is constructed, before Create runs.
  void MakeWindow() {
    dlg_ = std::make_unique<CDevConfigDlg>(*core_, *config_);
    ASSERT_TRUE(dlg_->Create());
  }
  std::string Title() const { return Tr(config_->DevCfg.Title.Text); }
  // The login call as the recorder writes it: handle, user, language file and parameter text. User
  // "admin" is what LoggedInDevice stores. The parameters are spelled out by hand, so a change to
  // BuildParameters shows up here too.
  std::string LoginCall(int login) const {
    return "8(" + std::to_string(login) + ", \"admin\", \"" + config_->CurDevCfgOcxLanguageFilePath +
           "\", \"Exparam[]=IP[:]127.0.0.1\r\nIniFile[:]" + config_->iniGeneral->path + "\r\n\")";
  }
  // Reads this month's rows that carry the window's log code. The tm fields count years from 1900
  // and months from 0, hence the additions.
  std::vector<LogEntry> ConfigLogRows() {
    core_->LogDb().Close();
    const time_t now = platform::WallTime();
    struct tm local {};
    localtime_r(&now, &local);
    LogQuery query;
    query.year = local.tm_year + 1900;
    query.month = local.tm_mon + 1;
    query.subType = CDevConfigDlg::kLogCode;
    EXPECT_EQ(core_->LogDb().Query(query), 0);
    return query.results;
  }

  // Declared before the window, so it is destroyed after it and the control's reference stays
  // valid.
  std::vector<std::string> calls_;
  std::unique_ptr<CDevConfigDlg> dlg_;
};

TEST_F(DevConfigTest, OpeningALoggedInDeviceRunsTheControlSequenceAndCloseTearsThePagesDown) {
  LoggedInDevice(1001, 0);
  const int login = core_->GetDevice(1001).loginHandle;
  RegisterControl();
  MakeWindow();
  EXPECT_TRUE(dlg_->Control().Installed());
  EXPECT_FALSE(dlg_->isVisible());
  dlg_->show();
  // Opening only sets the caption and starts a timer with the device id as its key; the control is
  // not touched yet.
  EXPECT_EQ(dlg_->OpenDevice(1001), 1);
  EXPECT_EQ(dlg_->CaptionText(), Title() + "      " + Tr("Loading..."));
  EXPECT_TRUE(dlg_->TimerPending(1001));
  EXPECT_TRUE(calls_.empty());  // the load waits for the timer
  // SavePicture processes events, so the timer may fire here already. The OnTimer call below then
  // does nothing and the recorded calls stay the same.
  SavePicture(dlg_.get(), "DevConfigLoading.png");
  dlg_->OnTimer(1001);
  EXPECT_FALSE(dlg_->TimerPending(1001));
  // The order matters: the 4(0, 256) call goes out before the login, and 4(1, 256) only after the
  // login was accepted.
  EXPECT_EQ(calls_, (std::vector<std::string>{"4(0, 256)", LoginCall(login), "4(1, 256)"}));
  EXPECT_EQ(dlg_->CaptionText(), Title());
  const std::vector<LogEntry> rows = ConfigLogRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].logType, 1);
  EXPECT_EQ(rows[0].information, "[dev1001]:" + Tr("Device Config"));
  // Emptied so that the call made by closing is seen alone.
  calls_.clear();
  dlg_->Close();
  EXPECT_EQ(calls_, (std::vector<std::string>{"4(0, -1)"}));
  EXPECT_FALSE(dlg_->isVisible());
}

TEST_F(DevConfigTest, ALoadEndsQuietlyForAnUnknownOrLoggedOutDeviceAndARefusedLogin) {
  LoggedInDevice(1001, 0);
  DeviceInfo offline;
  offline.id = 1002;
  SetText(offline.title, "offline");
  SetText(offline.ip, "127.0.0.1");
  ASSERT_EQ(core_->Devices().AddDevice(offline), 0);
  const int login = core_->GetDevice(1001).loginHandle;
  // The first call goes out in every case. Only the refused login gets as far as dispatch 8, and
  // none reaches 4(1, 256).
  struct Case {
    const char* what;
    int device;
    int64_t loginAnswer;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"unknown device", 4242, 1, {"4(0, 256)"}},
      {"logged out", 1002, 1, {"4(0, 256)"}},
      {"login refused", 1001, 0, {"4(0, 256)", LoginCall(login)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each pass needs its own login answer, so the previous factory must be removed before a new
    // one can be registered.
    ui::UnregisterControlClass(COptionHost::kClassId);
    RegisterControl(c.loginAnswer);
    // Cleared before MakeWindow destroys the previous window, so a call made by that destruction
    // would fail the comparison too.
    calls_.clear();
    MakeWindow();
    dlg_->show();
    dlg_->OpenDevice(c.device);
    dlg_->OnTimer(c.device);
    EXPECT_EQ(calls_, c.calls);
    EXPECT_EQ(dlg_->CaptionText(), Title());
    EXPECT_TRUE(dlg_->isVisible());
    // No message box may appear: the load just stops, the caption loses its loading text and the
    // window stays open.
    EXPECT_TRUE(script_.Calls().empty());
  }
  EXPECT_TRUE(ConfigLogRows().empty());
}

// Timers are kept per device, so opening 1002 doesn't cancel 1001, and opening 1001 again adds no
// second load.
TEST_F(DevConfigTest, EachDeviceOpenedInQuickSuccessionLoadsOnce) {
  LoggedInDevice(1001, 0);
  LoggedInDevice(1002, 0);
  RegisterControl();
  MakeWindow();
  dlg_->OpenDevice(1001);
  dlg_->OpenDevice(1002);
  dlg_->OpenDevice(1001);  // the same timer again
  EXPECT_TRUE(dlg_->TimerPending(1001));
  EXPECT_TRUE(dlg_->TimerPending(1002));
  dlg_->OnTimer(1002);
  dlg_->OnTimer(1001);
  dlg_->OnTimer(1001);  // a timer already fired does nothing
  int shows = 0;
  for (const std::string& call : calls_) shows += call == "4(1, 256)" ? 1 : 0;
  EXPECT_EQ(shows, 2);
  // Two loads of three calls each; a third load from the repeated OnTimer would make nine.
  EXPECT_EQ(calls_.size(), 6u);
}

TEST_F(DevConfigTest, TheTimerFiresOnItsOwn) {
  LoggedInDevice(1001, 0);
  RegisterControl();
  MakeWindow();
  dlg_->OpenDevice(1001);
  // The ten-second limit turns a timer that never fires into a failed check instead of a hang.
  const int64_t deadline = platform::MonotonicMs() + 10000;
  while (dlg_->TimerPending(1001) && platform::MonotonicMs() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  EXPECT_FALSE(dlg_->TimerPending(1001));
  EXPECT_EQ(calls_.size(), 3u);
}

TEST_F(DevConfigTest, WithoutTheControlTheWindowSaysNotInstalledLogsTheClassOnceAndCloses) {
  LoggedInDevice(1001, 0);
  // The factory logs a missing class once per process: start from a class it has not logged.
  RegisterControl();
  ui::UnregisterControlClass(COptionHost::kClassId);
  std::vector<std::string> lines;
  // The sink is replaced only while the window is made, which is when the missing class is logged.
  // It must be put back before the local list it writes to goes out of scope.
  const platform::LogSink previous = platform::SetLogSink([&lines](platform::LogLevel, const std::string& line) {
    lines.push_back(line);
  });
  MakeWindow();
  platform::SetLogSink(previous);
  EXPECT_FALSE(dlg_->Control().Installed());
  auto* area = qobject_cast<QLabel*>(dlg_->GetDlgItem(CDevConfigDlg::kNotInstalledId));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->text().toStdString(), Tr("Device configuration is not installed."));
  // Other lines may be logged as well, so only those naming the class are counted.
  int naming = 0;
  for (const std::string& line : lines) naming += line.find(COptionHost::kClassId) != std::string::npos ? 1 : 0;
  EXPECT_EQ(naming, 1);
  // A child widget reports itself visible only once its window is shown, so this comes before the
  // check.
  dlg_->show();
  EXPECT_TRUE(area->isVisible());
  // Opening behaves as usual without the control; it is the load that returns 0, restores the
  // caption and writes no log row.
  EXPECT_EQ(dlg_->OpenDevice(1001), 1);
  dlg_->OnTimer(1001);
  EXPECT_EQ(dlg_->LoadDevice(1001), 0);
  EXPECT_EQ(dlg_->CaptionText(), Title());
  EXPECT_TRUE(ConfigLogRows().empty());
  SavePicture(dlg_.get(), "DevConfigNotInstalled.png");
  auto* close = qobject_cast<QAbstractButton*>(dlg_->GetDlgItem(CDevConfigDlg::kClose));
  ASSERT_NE(close, nullptr);
  close->click();
  EXPECT_FALSE(dlg_->isVisible());
}

// Both lines end in a carriage return and line feed, the last one included.
TEST_F(DevConfigTest, TheParameterTextEndsWithALineBreakAfterTheSettingsPath) {
  EXPECT_EQ(CDevConfigDlg::BuildParameters("10.0.0.5", "/home/op/Tavix_Config.ini"),
            "Exparam[]=IP[:]10.0.0.5\r\nIniFile[:]/home/op/Tavix_Config.ini\r\n");
}

}  // namespace
}  // namespace tavix
