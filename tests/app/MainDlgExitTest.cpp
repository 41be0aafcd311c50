// The ends of an operator's period: the screen lock, log off and a new login, the reload
// after an import, and the exit with the destroy handler.
#include <QTimer>

#include <csignal>

#include <cstring>
#include <filesystem>

#include "app/SignalExit.h"
#include "tests/app/MainDlgFixture.h"

namespace tavix {
namespace {

using test::PanelLog;
using test::RecordingPanelSet;
using test::TestMainDlg;
using test::Translated;

class MainDlgExitTest : public test::MainDlgFixture {
 protected:
  // The main window after the super user's login, its first messages handled.
  TestMainDlg& Started() {
    TestMainDlg& main = MakeDialog();
    QueueLogin("admin", kSuperPassword);
    EXPECT_TRUE(main.OnInitDialog());
    Deliver();
    return main;
  }
  int CallIndex(const std::string& call) {
    for (size_t i = 0; i < log.calls.size(); ++i) {
      if (log.calls[i] == call) return static_cast<int>(i);
    }
    return -1;
  }
  static size_t CountOf(const std::vector<std::string>& calls, const std::string& prefix) {
    return static_cast<size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
};

TEST_F(MainDlgExitTest, TheLockEndsOnlyWithTheRightPasswordAndFreesTheScreensAfterIt) {
  TestMainDlg& main = Started();
  log.calls.clear();
  int results[2] = {0, 0};
  skin.script.QueueDialogDriver([&](QDialog* shown) {
    auto* lock = dynamic_cast<CUnlockDlg*>(shown);
    EXPECT_NE(lock, nullptr);
    if (!lock) return static_cast<int>(platform::IDCANCEL);
    EXPECT_FALSE(platform::PopupsAllowed());
    lock->ShowPasswordEntry();
    // The screens stay switched off while the entry is open and after a wrong password.
    lock->SkinSet().password.setText("QELVO");
    lock->OnUnlock();
    results[0] = lock->result();
    EXPECT_EQ(log.Count("SetExtScreensModal 0"), 0);
    lock->SkinSet().password.setText(kSuperPassword);
    lock->OnUnlock();
    results[1] = lock->result();
    return lock->result();
  });
  main.OnHotKey(12);
  EXPECT_NE(results[0], platform::IDOK);
  EXPECT_EQ(results[1], platform::IDOK);
  EXPECT_TRUE(platform::PopupsAllowed());
  // Popups closed first, screens off, and on again only after the right password.
  const int closed = CallIndex("IColorDlg::Close");
  const int off = CallIndex("SetExtScreensModal 1");
  const int on = CallIndex("SetExtScreensModal 0");
  ASSERT_GE(closed, 0);
  ASSERT_GT(off, closed);
  ASSERT_GT(on, off);
  EXPECT_EQ(log.Count("IAudioControlDlg::Close"), 1);
  EXPECT_FALSE(main.Ended());
}

TEST_F(MainDlgExitTest, LogOffLeavesNothingRunningAndTheNextOperatorStartsWithHisOwnSettings) {
  WriteOperatorSettings("", {{"Item0", "Ctrl+Alt+A", 'A', ui::MOD_CONTROL | ui::MOD_ALT},
                             {"Item1", "Ctrl+Alt+B", 'B', ui::MOD_CONTROL | ui::MOD_ALT},
                             {"Item2", "Ctrl+Alt+C", 'C', ui::MOD_CONTROL | ui::MOD_ALT}});
  WriteOperatorSettings("op1", {{"Item0", "Ctrl+Alt+Z", 'Z', ui::MOD_CONTROL | ui::MOD_ALT}},
                        {{"Tavix_AutoStartScheme", "0"}, {"Tavix_AutoStartTask", "1"},
                         {"Tavix_StartTaskName", "patrol"}});
  TestMainDlg& main = Started();
  ASSERT_EQ(main.HotKeys()->Count(), 3u);
  AddLoggedInDevice(kDevice, "Gate");
  ASSERT_EQ(OpenLive(0, kDevice, 0), 0);
  ASSERT_EQ(OpenLive(3, kDevice, 2), 0);
  ASSERT_EQ(StreamsOpen(), 2);
  // A registering device the proxy holds for this operator.
  ProxyDeviceRecord registering{};
  std::strncpy(registering.registrationName, "SN-1", sizeof(registering.registrationName) - 1);
  ASSERT_EQ(Core().DevProxy().AddDevice(2, registering), 0);
  ASSERT_EQ(Core().DevProxy().DeviceCount(), 1u);
  log.calls.clear();

  // While a box is open, log off does nothing.
  platform::SetPopupsAllowed(false);
  main.LogOff();
  platform::SetPopupsAllowed(true);
  EXPECT_EQ(logging->Count(Translated("Logoff Succeed!")), 0);

  bool checkedAtLogin = false;
  const std::string decoderFile = Config().DecoderWareFile;
  ASSERT_FALSE(decoderFile.empty());
  QueueLogin("op1", "Secret_1", [&] {
    EXPECT_TRUE(std::filesystem::exists(decoderFile));
    checkedAtLogin = true;
    EXPECT_FALSE(main.TimersRunning());
    EXPECT_EQ(main.HotKeys()->Count(), 0u);
    EXPECT_EQ(StreamsOpen(), 0);
    EXPECT_TRUE(main.LoginDialog().SuppressAutoLogin());
    const auto calls = test::MainDlgSdk::Calls();
    EXPECT_EQ(CountOf(calls, "stop"), 2u);
    EXPECT_EQ(CountOf(calls, "logout " + std::to_string(kDeviceLogin)), 1u);
    EXPECT_EQ(log.Count("ISchemeDlg::StopScheme"), 1);
    EXPECT_EQ(log.Count("ISchemeDlg::StopRecordPlan"), 1);
    EXPECT_EQ(log.Count("IColorDlg::Close"), 1);
    EXPECT_TRUE(std::filesystem::exists(Config().DeviceFile));
    EXPECT_EQ(Core().DevProxy().DeviceCount(), 0u);
    EXPECT_TRUE(test::MainDlgProxy::Held().empty());
  });
  std::filesystem::remove(Config().DeviceFile);
  std::filesystem::remove(decoderFile);
  main.LogOff();
  EXPECT_TRUE(checkedAtLogin);
  EXPECT_FALSE(main.Ended());
  EXPECT_EQ(shell->Users().CurrentUser().id, "op1");
  ASSERT_GE(logging->rows.size(), 3u);
  EXPECT_EQ(logging->rows[1].info, Translated("Logoff Succeed!"));
  EXPECT_EQ(logging->rows[1].subType, 1);
  EXPECT_EQ(logging->rows[2].info, Translated("Login Succeed!"));
  // The new operator's hot keys, timers and start-up task.
  EXPECT_EQ(main.HotKeys()->Count(), 1u);
  EXPECT_TRUE(main.HotKeys()->IsRegistered(0));
  EXPECT_TRUE(main.TimersRunning());
  EXPECT_EQ(log.Count("ISchemeDlg::StartStopTask patrol 0"), 1);
  EXPECT_EQ(log.Count("IRightBar::Refresh"), 1);
  EXPECT_EQ(log.Count("RefreshExtScreens"), 1);
  // And his rights: no scheme management, no decoder page.
  EXPECT_EQ(log.Count("ISchemeDlg::EnableManageButton 0"), 1);
  EXPECT_EQ(log.Count("ISchemeDlg::EnableManageButton 1"), 0);
  EXPECT_EQ(log.Count("IBottomBar::ShowDecoderPage 0"), 1);
}

TEST_F(MainDlgExitTest, ALoginCancelledAfterLogOffEndsTheProgram) {
  TestMainDlg& main = Started();
  QueueLoginCancel();
  main.LogOff();
  EXPECT_TRUE(main.Ended());
  EXPECT_FALSE(main.TimersRunning());
  EXPECT_EQ(logging->Count(Translated("Login Succeed!")), 1);
}

TEST_F(MainDlgExitTest, ExitAsksForThePasswordSavesTheDeviceListAndEndsTheLoop) {
  TestMainDlg& main = MakeDialog();
  QueueLogin("admin", kSuperPassword, [&] {
    QTimer::singleShot(0, &main, [&] {
      AddLoggedInDevice(kDevice, "Gate");
      ASSERT_EQ(OpenLive(0, kDevice, 0), 0);
      std::filesystem::remove(Config().DeviceFile);
      std::filesystem::remove(Config().DecoderWareFile);
      // A wrong password keeps the program; the right one ends it.
      QueueExitPrompt("wrong");
      main.OnClose();
      EXPECT_FALSE(main.Ended());
      EXPECT_FALSE(std::filesystem::exists(Config().DeviceFile));
      std::string title;
      QueueExitPrompt(kSuperPassword, &title);
      main.OnClose();
      EXPECT_EQ(title, Translated("Exit"));
    });
  });
  EXPECT_EQ(main.Run(), 0);
  EXPECT_TRUE(main.Ended());
  EXPECT_TRUE(std::filesystem::exists(Config().DeviceFile));
  EXPECT_TRUE(std::filesystem::exists(Config().DecoderWareFile));
  EXPECT_EQ(StreamsOpen(), 0);
  EXPECT_FALSE(main.TimersRunning());
  EXPECT_EQ(main.HotKeys()->Count(), 0u);
  EXPECT_EQ(logging->Count(Translated("Logoff Succeed!")), 1);
  // The destroy handler logged the device out with its row.
  EXPECT_EQ(logging->Count(Translated("Device") + "[Gate]:" + Translated("Logout")), 1);
  EXPECT_EQ(logging->rows.back().logType, 1);
  EXPECT_EQ(logging->rows.back().subType, 1015);
  EXPECT_EQ(CountOf(test::MainDlgSdk::Calls(), "logout"), 1u);
}

// A desktop session's end sends SIGTERM: the program ends as its exit does, without the
// password prompt, keeping the device list and closing every stream.
TEST_F(MainDlgExitTest, ASigtermEndsTheProgramAsItsExitDoesWithoutAPrompt) {
  TestMainDlg& main = MakeDialog();
  SignalExit signalExit([&](int) { main.EndOnSignal(); });
  ASSERT_TRUE(signalExit.Installed());
  QueueLogin("admin", kSuperPassword, [&] {
    QTimer::singleShot(0, &main, [&] {
      AddLoggedInDevice(kDevice, "Gate");
      ASSERT_EQ(OpenLive(0, kDevice, 0), 0);
      std::filesystem::remove(Config().DeviceFile);
      skin.script.ClearCalls();
      ::raise(SIGTERM);
    });
  });
  EXPECT_EQ(main.Run(), 0);
  EXPECT_TRUE(main.Ended());
  EXPECT_EQ(skin.script.CallCount(), 0u) << "no prompt";
  EXPECT_TRUE(std::filesystem::exists(Config().DeviceFile));
  EXPECT_EQ(StreamsOpen(), 0);
  EXPECT_FALSE(main.TimersRunning());
  EXPECT_EQ(logging->Count(Translated("Logoff Succeed!")), 1);
  EXPECT_EQ(logging->Count(Translated("Device") + "[Gate]:" + Translated("Logout")), 1);
}

TEST_F(MainDlgExitTest, AReloadLogsTheRememberedOperatorInAgainWithAutomaticLoginOnForTheLogin) {
  TestMainDlg& main = Started();
  Config().Check = 1;
  Config().UserName = "admin";
  Config().LoginToken = shell->Users().RememberLogin();
  Config().TavixAutoLogin = 0;
  std::vector<int> duringLogin;
  // The login asks the user store for the remembered operator.
  logging->onUsers = [&] { duringLogin.push_back(Config().TavixAutoLogin); };
  const size_t dialogs = skin.script.CallsOf(ui::ModalKind::Dialog).size();
  main.ReloadAfterImport();
  EXPECT_FALSE(main.Ended());
  EXPECT_EQ(skin.script.CallsOf(ui::ModalKind::Dialog).size(), dialogs);  // no dialog shown
  ASSERT_FALSE(duringLogin.empty());
  EXPECT_EQ(duringLogin.front(), 1);
  logging->onUsers = nullptr;
  EXPECT_EQ(Config().TavixAutoLogin, 0);
  EXPECT_FALSE(main.LoginDialog().SuppressAutoLogin());
  EXPECT_EQ(logging->Count(Translated("Login Succeed!")), 2);
  EXPECT_EQ(logging->Count(Translated("Logoff Succeed!")), 0);
  EXPECT_TRUE(main.TimersRunning());

  // Without a remembered login the dialog runs; cancelling it ends the program and the
  // switch is put back all the same.
  Config().Check = 0;
  int atDialog = -1;
  QueueLoginCancel([&] { atDialog = Config().TavixAutoLogin; });
  main.ReloadAfterImport();
  EXPECT_EQ(atDialog, 1);
  EXPECT_EQ(Config().TavixAutoLogin, 0);
  EXPECT_TRUE(main.Ended());
}

}  // namespace
}  // namespace tavix
