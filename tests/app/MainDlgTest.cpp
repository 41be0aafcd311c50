// The main window: login at start, the first layout and the maximise, a child that cannot
// be made, hot keys with their rights, and the bit-rate and alarm-video timers.
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QScreen>

#include "app/CLeftBar.h"
#include "app/CPasswordModifyDlg.h"
#include "app/CTopBar.h"
#include "View/settings/ISystemConfigHost.h"
#include "tests/app/MainDlgFixture.h"

namespace tavix {
namespace {

using test::PanelLog;
using test::RecordingPanelSet;
using test::TestMainDlg;
using test::Translated;

class MainDlgTest : public test::MainDlgFixture {};

TEST_F(MainDlgTest, ACancelledLoginEndsTheProgramAndWritesNothing) {
  TestMainDlg& main = MakeDialog();
  QueueLoginCancel();
  EXPECT_EQ(main.Run(), 0);
  EXPECT_TRUE(main.Ended());
  EXPECT_TRUE(logging->rows.empty());
  EXPECT_FALSE(main.isVisible());
  EXPECT_FALSE(main.TimersRunning());
  EXPECT_EQ(main.TopBar(), nullptr);  // nothing was built
}

TEST_F(MainDlgTest, TheLoginIsLoggedAndTheWindowShowsCentredAtItsSizeThenMaximisesItself) {
  TestMainDlg& main = MakeDialog();
  QueueLogin("admin", kSuperPassword, [] { EXPECT_FALSE(platform::PopupsAllowed()); });
  ASSERT_TRUE(main.OnInitDialog());
  EXPECT_TRUE(platform::PopupsAllowed());
  ASSERT_EQ(logging->rows.size(), 1u);
  EXPECT_EQ(logging->rows[0].logType, 0);
  EXPECT_EQ(logging->rows[0].subType, 0);
  EXPECT_EQ(logging->rows[0].info, Translated("Login Succeed!"));

  // Before any message is handled: 1024 x 753, centred on the desktop, children at their
  // skin places, everything running.
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(main.size(), QSize(1024, 753));
  EXPECT_EQ(main.geometry().center(), work.center());
  EXPECT_EQ(main.VideoDisplay()->geometry(), QRect(46, 30, 816, 609));
  EXPECT_EQ(main.items.size(), 5u);
  EXPECT_TRUE(main.isVisible());
  EXPECT_TRUE(main.TimersRunning());
  EXPECT_TRUE(main.TrayShown());
  EXPECT_EQ(main.VideoDisplay()->Grid().GetSelectedWindow(), 0);
  EXPECT_TRUE(main.received.empty());

  Deliver();
  ASSERT_FALSE(main.received.empty());
  EXPECT_EQ(main.received[0].message, platform::WM_TOGGLE_MAXIMISE);
  EXPECT_EQ(main.maximized, 1);
  EXPECT_EQ(main.geometry(), work);
  // The grid follows the right and bottom edges.
  EXPECT_EQ(main.VideoDisplay()->geometry(),
            QRect(46, 30, 816 + work.width() - 1024, 609 + work.height() - 753));
  // The colour panel and the PTZ pad hear of window 0.
  for (const char* receiver : {"IColorDlg", "IPTZ8OriDlg"}) {
    const auto got = log.MessagesTo(receiver);
    ASSERT_EQ(got.size(), 1u) << receiver;
    EXPECT_EQ(got[0].message, platform::WM_SELECTED_WINDOW_CHANGED);
    EXPECT_EQ(got[0].wParam, 0);
  }
  // The screenshot shows the layout: the panels' stand-ins tinted, the grid filling its host.
  const std::pair<QWidget*, QColor> tints[] = {{main.TopBar(), QColor(40, 70, 120)},
                                               {main.LeftBar(), QColor(60, 60, 60)},
                                               {set.rightBar->Window(), QColor(70, 90, 70)},
                                               {set.bottomBar->Window(), QColor(90, 70, 50)}};
  for (const auto& [window, colour] : tints) {
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
  }
  main.VideoDisplay()->Grid().Control()->setGeometry(main.VideoDisplay()->rect());
  const QImage shot = main.grab().toImage();
  EXPECT_TRUE(shot.save(QString::fromStdString(test::ShellArtefactDir() + "/main_window.png")));
}

TEST_F(MainDlgTest, AChildThatCannotBeMadeIsReportedAndTheProgramEndsCleanly) {
  PanelLog other;
  RecordingPanelSet otherSet;
  TestMainDlg& main = MakeDialog([&](QWidget* parent, CClientCore& core, CClientConfig& config) {
    ShellPanels panels = test::RecordingPanelsFactory(other, otherSet)(parent, core, config);
    panels.bottomBar.reset();
    return panels;
  });
  QueueLogin("admin", kSuperPassword);
  EXPECT_EQ(main.Run(), 1);
  EXPECT_TRUE(main.Ended());
  const auto boxes = skin.script.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Translated("The main window could not be created. The program ends."));
  EXPECT_FALSE(main.isVisible());
  EXPECT_FALSE(main.TimersRunning());
  EXPECT_FALSE(main.TrayShown());
  EXPECT_EQ(main.HotKeys(), nullptr);
}

// The first login with the super user's built-in password: the password dialog runs before
// the window is built; Cancel ends the program, a new password lets the session go on.
TEST_F(MainDlgTest, TheBuiltInSuperUserPasswordMustBeChangedBeforeTheWindowOpens) {
  ASSERT_EQ(shell->Users().ChangePassword("admin", kSuperPassword, kBuiltInSuperUserPassword), 0);
  auto queueChange = [&](const std::string& fresh) {
    skin.script.QueueDialogDriver([fresh](QDialog* shown) {
      auto* dialog = dynamic_cast<CPasswordModifyDlg*>(shown);
      EXPECT_NE(dialog, nullptr) << "not the password dialog";
      if (!dialog || fresh.empty()) return static_cast<int>(platform::IDCANCEL);
      dialog->SkinSet().oldPassword.setText(QString::fromLatin1(kBuiltInSuperUserPassword));
      dialog->SkinSet().newPassword.setText(QString::fromStdString(fresh));
      dialog->SkinSet().confirm.setText(QString::fromStdString(fresh));
      dialog->OnChangePassword();
      return dialog->result();
    });
  };
  {
    TestMainDlg& main = MakeDialog();
    QueueLogin("admin", kBuiltInSuperUserPassword);
    queueChange("");
    EXPECT_EQ(main.Run(), 0);
    EXPECT_TRUE(main.Ended());
    EXPECT_EQ(main.TopBar(), nullptr);
    EXPECT_FALSE(main.TimersRunning());
  }
  TestMainDlg& main = MakeDialog();
  QueueLogin("admin", kBuiltInSuperUserPassword);
  queueChange("Fresh_42");
  ASSERT_TRUE(main.OnInitDialog());
  EXPECT_NE(main.TopBar(), nullptr);
  EXPECT_EQ(logging->Count(Translated("Password Modify") + " " + Translated("Succeed!")), 1);
  EXPECT_EQ(shell->Users().Login("admin", "Fresh_42"), 0);
  EXPECT_NE(shell->Users().Login("admin", kBuiltInSuperUserPassword), 0);
}

// Ctrl+Alt and a letter for each id; id 4 has no key, the last repeats id 5's key.
std::vector<test::HotKeySetting> FifteenKeys() {
  std::vector<test::HotKeySetting> keys;
  for (uint16_t i = 0; i < 14; ++i) {
    const uint16_t letter = static_cast<uint16_t>('A' + i);
    keys.push_back({"Item" + std::to_string(i), std::string("Ctrl+Alt+") + static_cast<char>(letter), letter,
                    ui::MOD_CONTROL | ui::MOD_ALT});
  }
  keys[4].value = 0;
  keys[4].modifiers = 0;
  keys.push_back({"Twice", "Ctrl+Alt+F", 'F', ui::MOD_CONTROL | ui::MOD_ALT});
  return keys;
}

TEST_F(MainDlgTest, HotKeysAreRegisteredByIndexAndAFailureIsANotice) {
  WriteOperatorSettings("", FifteenKeys());
  TestMainDlg& main = MakeDialog();
  QueueLogin("admin", kSuperPassword);
  ASSERT_TRUE(main.OnInitDialog());
  ui::HotKeyRegistry* keys = main.HotKeys();
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(main.HotKeyList().size(), 15u);
  EXPECT_FALSE(keys->IsRegistered(4));
  EXPECT_TRUE(keys->IsRegistered(5));
  EXPECT_FALSE(keys->IsRegistered(14));
  EXPECT_EQ(keys->Count(), 13u);
  ASSERT_EQ(main.notices.size(), 1u);
  EXPECT_EQ(main.notices[0].title, Translated("Prompt:"));
  EXPECT_EQ(main.notices[0].text, Translated("Twice") + "(Ctrl+Alt+F) " + Translated("RegisterHotKey Faild!"));
  EXPECT_EQ(main.notices[0].kind, 0);

  // A key pressed while a box is open does nothing and is not kept for later.
  platform::SetPopupsAllowed(false);
  EXPECT_TRUE(keys->Trigger(ui::MOD_CONTROL | ui::MOD_ALT, 'F'));
  platform::SetPopupsAllowed(true);
  EXPECT_EQ(log.Count("IBottomBar::ShowRecordManage"), 0);
  EXPECT_TRUE(keys->Trigger(ui::MOD_CONTROL | ui::MOD_ALT, 'F'));
  EXPECT_EQ(log.Count("IBottomBar::ShowRecordManage 0"), 1);
}

// Keys stored by the system configuration replace the registered ones at once: the freed
// combination goes to the entry that could not have it.
TEST_F(MainDlgTest, StoredHotKeysAreRegisteredAnewAtOnce) {
  WriteOperatorSettings("", FifteenKeys());
  TestMainDlg& main = MakeDialog();
  QueueLogin("admin", kSuperPassword);
  ASSERT_TRUE(main.OnInitDialog());
  ASSERT_FALSE(main.HotKeys()->IsRegistered(14));
  HotKeyEntry entry = main.HotKeyList()[5];
  entry.keyValue = 'Y';
  entry.keyModifiers = ui::MOD_SHIFT;
  ASSERT_EQ(Core().SetHotKeys(entry.name, entry), 0);
  main.SystemConfigHost().HotKeysChanged();
  ui::HotKeyRegistry* keys = main.HotKeys();
  EXPECT_TRUE(keys->IsRegistered(14));
  EXPECT_EQ(keys->Count(), 14u);
  EXPECT_TRUE(keys->Trigger(ui::MOD_SHIFT, 'Y'));
  EXPECT_EQ(log.Count("IBottomBar::ShowRecordManage 0"), 1);
}

TEST_F(MainDlgTest, HotKeysCheckTheirRightWhereTheyRun) {
  struct Case {
    int id;
    const char* call;
    bool op1;  // RIGHT_DEVICE_MANAGE | RIGHT_RECORD_PLAN_CONFIG
    bool op2;  // RIGHT_SYSTEM_CONFIG | RIGHT_SCHEME_TASK_CONFIG
  } cases[] = {
      {3, "ISchemeDlg::TogglePause", false, true},
      {4, "ISchemeDlg::StartRecordPlan", true, false},
      {7, "IBottomBar::ShowSystemConfigDlg", false, true},
      {8, "ISchemeDlg::OnSchemeManage", false, true},
      {5, "IBottomBar::ShowRecordManage 0", true, true},
  };
  TestMainDlg& main = MakeDialog();
  ASSERT_TRUE(main.CreateChildren());
  for (const auto& [user, password] : {std::pair{"op1", "Secret_1"}, std::pair{"op2", "Secret_2"}}) {
    ASSERT_EQ(shell->Users().Login(user, password), 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(user) + " " + std::to_string(c.id));
      const int before = log.Count(c.call);
      main.OnHotKey(c.id);
      EXPECT_EQ(log.Count(c.call) - before, (std::string(user) == "op1" ? c.op1 : c.op2) ? 1 : 0);
    }
  }
  // A running record plan is stopped by the same key.
  set.rightBar->scheme.recordPlanRunning = true;
  ASSERT_EQ(shell->Users().Login("op1", "Secret_1"), 0);
  main.OnHotKey(4);
  EXPECT_EQ(log.Count("ISchemeDlg::StopRecordPlan"), 1);
}

TEST_F(MainDlgTest, TheCaptureKeyNeedsASelectedWindow) {
  TestMainDlg& main = MakeDialog();
  ASSERT_TRUE(main.CreateChildren());
  ASSERT_EQ(main.VideoDisplay()->Grid().GetSelectedWindow(), -1);
  main.OnHotKey(13);
  EXPECT_TRUE(main.notices.empty());
  main.VideoDisplay()->Grid().SelectWindow(0);
  main.OnHotKey(13);
  ASSERT_EQ(main.notices.size(), 1u);
  EXPECT_EQ(main.notices[0].title, Translated("Capture Pic:"));
  EXPECT_EQ(main.notices[0].text, Translated("Capture Pic Fail"));
}

TEST_F(MainDlgTest, TheBitRateTitlesLabelOnlyTheWindowsThatHaveARate) {
  TestMainDlg& main = MakeDialog();
  ASSERT_TRUE(main.CreateChildren());
  AddLoggedInDevice(kDevice, "Gate");
  ASSERT_EQ(OpenLive(0, kDevice, 0), 0);
  ASSERT_EQ(OpenLive(1, kDevice, 1), 0);
  {
    // The handles first: the core's window lock is never taken under the SDK table's lock.
    const int32_t first = Window(0).pictures[0].realPlayHandle;
    const int32_t second = Window(1).pictures[0].realPlayHandle;
    std::lock_guard lock(test::MainDlgSdk::Get().mutex);
    test::MainDlgSdk::Get().rates[first] = 65536;  // 512 Kbps
    test::MainDlgSdk::Get().rates[second] = 1000;  // 0 Kbps
  }
  // More windows configured than the core has rates for.
  const int rates = Core().WindowCount();
  Config().VideoWndMax = rates + 8;
  vistagrid::CVistagrid* grid = main.VideoDisplay()->Grid().Control();
  grid->SetMaxWindowCount(static_cast<int16_t>(rates + 8));
  for (int w = 0; w < rates + 8; ++w) grid->SetWindowTitle(w, "old");

  main.OnTimer(CMainDlg::kTimerBitRate);
  auto fps = [&](int w) {
    const int f = Core().GetWindowFrameRate(w);
    return f >= 0 ? std::to_string(f) + " Fps " : std::string();
  };
  EXPECT_EQ(grid->Window(0)->title, "[ Gate] 512 Kbps " + fps(0) + "S ");
  EXPECT_EQ(grid->Window(1)->title, "[ Gate] 0 Kbps " + fps(1) + "S ");
  for (int w = 2; w < rates; ++w) EXPECT_EQ(grid->Window(w)->title, "") << w;
  for (int w = rates; w < rates + 8; ++w) EXPECT_EQ(grid->Window(w)->title, "old") << w;
}

TEST_F(MainDlgTest, AnAlarmWindowWhoseTimeIsUpGetsBackItsPicturesThenTheNextAlarmVideo) {
  // The alarm opens just before the low 32 bits of the clock wrap.
  clock.Advance(0xFFFFFFFFLL - 2000 - clock.MonotonicMs());
  TestMainDlg& main = MakeDialog();
  ASSERT_TRUE(main.CreateChildren());
  AddLoggedInDevice(kDevice, "Gate");
  ASSERT_EQ(OpenLive(0, kDevice, 0), 0);
  ASSERT_EQ(OpenLive(1, kDevice, 1), 0);
  AlarmLinkAction alarm;
  alarm[AlarmLinkAction::kDevice] = kDevice;
  alarm[AlarmLinkAction::kChannel] = 2;
  alarm[AlarmLinkAction::kStaySeconds] = 10;
  alarm[AlarmLinkAction::kWindow] = 0;
  alarm[AlarmLinkAction::kResumeTask] = 1;
  ASSERT_EQ(Core().OpenVideo(kDevice, 2, 0, main.VideoDisplay()->Grid().GetWindowHandle(0), &alarm, 0), 0);
  ASSERT_EQ(Window(0).alarmFlag, 1);
  ASSERT_EQ(Window(0).pictures[0].channel, 2);
  // The next alarm video waits for window 0.
  ActiveAlarmAction next;
  next.action = alarm;
  next.action[AlarmLinkAction::kChannel] = 3;
  next.kind = 3;
  ASSERT_EQ(Core().QueueAlarmVideo(next, 0), 0);
  test::MainDlgSdk::ClearCalls();

  // One second later the alarm still holds the window (an end tick would have wrapped).
  clock.Advance(1000);
  main.OnTimer(CMainDlg::kTimerAlarmVideo);
  EXPECT_EQ(Window(0).alarmFlag, 1);
  EXPECT_EQ(Window(0).pictures[0].channel, 2);
  EXPECT_TRUE(main.opened.empty());
  EXPECT_TRUE(test::MainDlgSdk::Calls().empty());

  clock.Advance(8999);
  main.OnTimer(CMainDlg::kTimerAlarmVideo);
  EXPECT_EQ(Window(0).alarmFlag, 1);

  // Ten seconds after it opened: back to what window 0 showed, and nothing else.
  clock.Advance(1);
  main.VideoDisplay()->Grid().SetWindowInfoText(0, "alarm");
  main.OnTimer(CMainDlg::kTimerAlarmVideo);
  const VideoWndInfo after = Window(0);
  EXPECT_EQ(after.alarmFlag, 0);
  EXPECT_EQ(after.pictureCount, 1);
  EXPECT_EQ(after.pictures[0].deviceId, kDevice);
  EXPECT_EQ(after.pictures[0].channel, 0);
  EXPECT_EQ(after.pictures[0].kind, kPictureLive);
  EXPECT_TRUE(after.pictures[0].HasStream());
  EXPECT_EQ(Window(1).pictures[0].channel, 1);  // untouched
  const auto calls = test::MainDlgSdk::Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "start 0"), 1);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("start", 0) == 0; }),
            1);
  EXPECT_EQ(main.VideoDisplay()->Grid().Control()->Window(0)->infoText, "");
  // Then the waiting alarm video, quietly, without the binding and the task check.
  ASSERT_EQ(main.opened.size(), 1u);
  EXPECT_EQ(main.opened[0].window, 0);
  EXPECT_EQ(main.opened[0].deviceId, kDevice);
  EXPECT_EQ(main.opened[0].channel, 3);
  EXPECT_TRUE(main.opened[0].alarm);
  EXPECT_EQ(main.opened[0].quiet, 1);
  EXPECT_EQ(main.opened[0].removeBinding, 1);
  EXPECT_EQ(main.opened[0].skipTaskCheck, 1);
  Deliver();
  bool closedPosted = false;
  for (const auto& m : main.received) {
    closedPosted = closedPosted || (m.message == platform::WM_VIDEO_STATE && m.wParam == 0 && m.lParam == 256);
  }
  EXPECT_TRUE(closedPosted);
}

TEST_F(MainDlgTest, AnAlarmVideoThatFailsToOpenGoesBackToTheFrontOfTheList) {
  TestMainDlg& main = MakeDialog();
  ASSERT_TRUE(main.CreateChildren());
  AddLoggedInDevice(kDevice, "Gate");
  main.openResult = -203;
  ActiveAlarmAction waiting;
  waiting.action[AlarmLinkAction::kDevice] = kDevice;
  waiting.action[AlarmLinkAction::kChannel] = 1;
  waiting.action[AlarmLinkAction::kWindow] = 2;
  waiting.kind = 3;
  ActiveAlarmAction other = waiting;
  other.action[AlarmLinkAction::kChannel] = 2;
  other.action[AlarmLinkAction::kWindow] = 5;
  ASSERT_EQ(Core().QueueAlarmVideo(other, 0), 0);
  ASSERT_EQ(Core().QueueAlarmVideo(waiting, 0), 0);
  main.OnTimer(CMainDlg::kTimerAlarmVideo);
  ASSERT_EQ(main.opened.size(), 2u);
  const auto pending = Core().PendingAlarmVideos();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].action[AlarmLinkAction::kChannel], 2);  // window 5 came last
  EXPECT_EQ(pending[0].kind, 3);

  // With the alarm video dialog in use nothing is taken.
  set.alarmVideo->inUse = true;
  main.OnTimer(CMainDlg::kTimerAlarmVideo);
  EXPECT_EQ(main.opened.size(), 2u);
}

}  // namespace
}  // namespace tavix
