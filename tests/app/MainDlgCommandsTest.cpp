// The main dialog's menus and commands: items by rights and state, commands that check
// their right where they run, opening live video with its checks and reports, the
// playback entry points without a playback grid, and the import of the operator's files.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/MainDlgChildrenFixture.h"
#include "tests/support/TestEnvironment.h"
#include "ui/ControlIds.h"
#include "ui/kit/MenuModel.h"

namespace tavix {
namespace {

using namespace platform;
using test::Translated;

// Adds two readers for built menus to the fixture. Both look at one level only, so a test fetches
// a submenu with Popup first and then compares its Ids. What a command did is read from the
// recording panels' log, and what the operator was shown from the skin's script.
class MainDlgCommandsTest : public test::MainDlgChildrenFixture {
 protected:
  // The popup with the caption, or null.
  static std::shared_ptr<ui::MenuModel> Popup(ui::MenuModel& menu, const std::string& caption) {
    // Items hold translated text, so callers pass Translated(...) as the caption. The first match
    // wins, and the returned shared pointer keeps the submenu alive without its parent menu.
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
      const ui::MenuItem* item = menu.GetItem(i);
      if (item->submenu && item->text == caption) return item->submenu;
    }
    return nullptr;
  }
  // Keeps the menu's order, so comparing the result with a list checks the order of the items as
  // well as their presence. Separators are left out.
  static std::vector<uint32_t> Ids(const ui::MenuModel& menu) {
    std::vector<uint32_t> ids;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
      if (!menu.IsSeparator(i)) ids.push_back(menu.GetItem(i)->id);
    }
    return ids;
  }
};

// The popup switch is global state, so it is turned back on before the second half, which proves
// that the same call does open a menu and runs the chosen command.
TEST_F(MainDlgCommandsTest, NoMenuAppearsWhileABoxIsOpen) {
  LoginSuperUser();
  SetPopupsAllowed(false);
  dlg->ShowMainMenu(10, 10, nullptr);
  dlg->ShowTrayMenu(10, 10, nullptr);
  SetPopupsAllowed(true);
  EXPECT_TRUE(skin.script.CallsOf(ui::ModalKind::Menu).empty());
  // The answer must be queued before the call, because the scripted menu takes its choice while
  // ShowMainMenu runs.
  skin.script.QueueMenuAnswer(kCmdLogQuery);
  dlg->ShowMainMenu(10, 10, nullptr);
  EXPECT_EQ(skin.script.CallsOf(ui::ModalKind::Menu).size(), 1u);
  EXPECT_EQ(log.Count("IBottomBar::ShowLogQueryDlg"), 1);
}

// The two menus differ when nothing is allowed: the tray drops the alarm popup altogether, while
// the main menu keeps it, empty until the alarm video panel is in use.
TEST_F(MainDlgCommandsTest, WithoutTheAlarmRightsTheTrayHasNoAlarmPopupAndTheMainOneHoldsOnlyTheDialog) {
  LoginOperator(RIGHT_DEVICE_MANAGE);
  const std::string alarm = Translated("Alarm");
  EXPECT_EQ(Popup(*dlg->BuildTrayMenu(), alarm), nullptr);
  auto main = dlg->BuildMainMenu();
  ASSERT_NE(Popup(*main, alarm), nullptr);
  EXPECT_TRUE(Ids(*Popup(*main, alarm)).empty());
  // The panel's state, not a right, brings in this item, and only in a menu built afterwards.
  panels.alarmVideo->inUse = true;
  main = dlg->BuildMainMenu();
  EXPECT_EQ(Ids(*Popup(*main, alarm)), std::vector<uint32_t>({kCmdAlarmLinkVideo}));

  // The super user sees the switches in both.
  LoginSuperUser();
  const std::vector<uint32_t> defend{kCmdAlarmDefendEnable, kCmdMotionDetect, kCmdVideoLost, kCmdVideoCover,
                                     kCmdOuterAlarm};
  EXPECT_EQ(Ids(*Popup(*dlg->BuildTrayMenu(), alarm)), defend);
  // The main menu puts three items of its own ahead of the switches it shares with the tray. The
  // first of them is there because inUse is still true from above.
  std::vector<uint32_t> mainAlarm{kCmdAlarmLinkVideo, kCmdAlarmRecordPlanConfig, kCmdAlarmConfig};
  mainAlarm.insert(mainAlarm.end(), defend.begin(), defend.end());
  EXPECT_EQ(Ids(*Popup(*dlg->BuildMainMenu(), alarm)), mainAlarm);
}

TEST_F(MainDlgCommandsTest, PauseIsGrayedWithoutASchemeAndReadsResumeWhilePaused) {
  LoginSuperUser();
  struct Case {
    int state;
    std::string text;
    bool grayed;
  } cases[] = {{0, "Pause", true}, {3, "Pause", false}, {2, "Resume", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // The state is set before the menus are built, since text and graying are put into the items
    // at that time. State 0 grays the item, 3 offers Pause and 2 offers Resume.
    panels.rightBar->scheme.state = c.state;
    for (auto menu : {dlg->BuildMainMenu(), dlg->BuildTrayMenu()}) {
      const ui::MenuItem* item = menu->FindCommand(kCmdSchemePause);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->text, Translated(c.text));
      EXPECT_EQ((item->flags & ui::MF_GRAYED) != 0, c.grayed);
    }
  }
}

TEST_F(MainDlgCommandsTest, ItemsFollowTheOperatorsRights) {
  LoginOperator(RIGHT_DEVICE_MANAGE);
  auto main = dlg->BuildMainMenu();
  EXPECT_NE(main->FindCommand(kCmdDeviceManage), nullptr);
  EXPECT_NE(main->FindCommand(kCmdConfigDeviceManage), nullptr);
  // Each of these commands has to be missing from the menu, not merely grayed.
  for (uint32_t hidden : {6240u, 6247u, 6249u, 6250u, 6251u, 6253u, 6254u, 6220u, 6227u, 6234u}) {
    EXPECT_EQ(main->FindCommand(hidden), nullptr) << hidden;
  }
  EXPECT_EQ(dlg->BuildTrayMenu()->FindCommand(kCmdStartRecordPlan), nullptr);
  LoginSuperUser();
  // Built again under the new login; the earlier model was made for the operator's rights.
  main = dlg->BuildMainMenu();
  for (uint32_t shown : {6240u, 6247u, 6249u, 6250u, 6251u, 6253u, 6254u, 6220u, 6221u, 6227u, 6234u}) {
    EXPECT_NE(main->FindCommand(shown), nullptr) << shown;
  }
}

// Commands are called by id without a menu, so hiding an item cannot be what stops them. Each must
// refuse with -1 and leave its panel untouched, then run once for the super user.
TEST_F(MainDlgCommandsTest, GuardedCommandsCheckTheRightWhereTheyRun) {
  struct Case {
    uint32_t id;
    long right;  // 0: the super user's only
    std::string call;
  } cases[] = {
      {6203, RIGHT_DEVICE_MANAGE, "IDeviceDlg::ShowDevManageDlg"},
      {6249, RIGHT_NVD, "IBottomBar::ShowNvdManageDlg"},
      {6250, RIGHT_VORN, "IBottomBar::ShowVORNManageDlg"},
      {6211, RIGHT_ALARM_RECORD_CONFIG, "IBottomBar::ShowAlarmPlanDlg"},
      {6241, RIGHT_ALARM_CONFIG, "IBottomBar::ShowAlarmConfigDlg"},
      {6242, RIGHT_RECORD_PLAN_CONFIG, "IBottomBar::ShowRecordPlanDlg"},
      {6221, RIGHT_RECORD_PLAN_CONFIG, "ISchemeDlg::StartRecordPlan"},
      {6243, RIGHT_SCHEME_TASK_CONFIG, "ISchemeDlg::OnSchemeManage"},
      {6244, RIGHT_EMAP_CONFIG, "IBottomBar::ShowEmapManageDlg"},
      {6240, RIGHT_SYSTEM_CONFIG, "IBottomBar::ShowSystemConfigDlg"},
      {6251, RIGHT_EXTEND_SCREEN_MANAGE, "IBottomBar::ShowExtScreenManageDlg"},
      {6247, 0, "IBottomBar::ShowUserManageDlg"},
  };
  // The operator holds every right except the tested one and the device reboot right, so a command
  // that checks the wrong right would run and fail the case. For 6247 the right is 0 and nothing
  // more is taken away: even that operator is refused. The log is not cleared between cases, so
  // the counts rely on each row naming a different call.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Every other right, but not this one.
    LoginOperator(RIGHTS_ALL & ~(c.right == 0 ? 0L : c.right) & ~RIGHT_DEVICE_REBOOT);
    EXPECT_EQ(dlg->OnMenuCommand(c.id), -1);
    EXPECT_EQ(log.Count(c.call), 0);
    LoginSuperUser();
    EXPECT_EQ(dlg->OnMenuCommand(c.id), 0);
    EXPECT_EQ(log.Count(c.call), 1);
  }
  // Unguarded commands run for anyone.
  LoginOperator(RIGHT_DEVICE_MANAGE);
  EXPECT_EQ(dlg->OnMenuCommand(kCmdCloseAlarmSound), 0);
  EXPECT_EQ(log.Count("IAudioControlDlg::StopAlarmSound"), 1);
  EXPECT_EQ(dlg->OnMenuCommand(kCmdLinkageRecord), 0);
  EXPECT_EQ(log.Count("IBottomBar::ShowRecordManage 1"), 1);
  // An unknown id gives -1, the same value as a missing right.
  EXPECT_EQ(dlg->OnMenuCommand(6999), -1);
}

TEST_F(MainDlgCommandsTest, ASchemeItemStartsOrStopsItsTaskByItsCheckMark) {
  LoginSuperUser();
  MonitorTask a;
  a.name = "TourA";
  MonitorTask b;
  b.name = "TourB";
  ASSERT_EQ(core.MonitorSchemes().AddTask("TourA", a), 0);
  ASSERT_EQ(core.MonitorSchemes().AddTask("TourB", b), 0);
  // Marks TourB as the current task, which gives its menu item the check mark.
  panels.rightBar->scheme.task = "TourB";
  auto built = dlg->BuildTrayMenu();
  // Task items are numbered from kCmdTaskFirst in the order of the schemes: TourA, added first,
  // has offset 0 and TourB offset 1.
  constexpr uint32_t kTourA = CMainDlg::kCmdTaskFirst;
  constexpr uint32_t kTourB = CMainDlg::kCmdTaskFirst + 1;
  ASSERT_NE(built->FindCommand(kTourB), nullptr);
  EXPECT_NE(built->FindCommand(kTourB)->flags & ui::MF_CHECKED, 0u);
  EXPECT_EQ(built->FindCommand(kTourA)->flags & ui::MF_CHECKED, 0u);
  skin.script.QueueMenuAnswer(kTourB);
  dlg->ShowTrayMenu(0, 0, nullptr);
  skin.script.QueueMenuAnswer(kTourA);
  dlg->ShowMainMenu(0, 0, nullptr);
  // The number after the name tells the two cases apart: 8 for the checked TourB, 0 for the
  // unchecked TourA. One choice comes from the tray and the other from the main menu, so both
  // routes are covered.
  EXPECT_EQ(log.Count("ISchemeDlg::StartStopTask TourB 8"), 1);
  EXPECT_EQ(log.Count("ISchemeDlg::StartStopTask TourA 0"), 1);
}

// With 8 channels the valid ones are 0 to 7, so 8 and -1 end at the range check with -1, no box
// and no login retry. Channels 1003 and 3 get as far as the login check and return -205. The quiet
// flag suppresses the box there, but the retry is still queued.
TEST_F(MainDlgCommandsTest, OpeningAChannelChecksItsRangeAndReportsALoggedOutDevice) {
  AddDevice(1001, 8, "dev1001");
  struct Case {
    int channel;
    int quiet;
    int result;
    size_t boxes;
    std::vector<int> retries;
  } cases[] = {
      {8, 0, -1, 0, {}},            // out of range: silent
      {-1, 0, -1, 0, {}},
      {1003, 1, -205, 0, {1001}},   // a multi-picture request passes the range check
      {3, 0, -205, 1, {1001}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    // Boxes and retries pile up across calls, so they are emptied for each case to be counted
    // alone.
    skin.script.ClearCalls();
    dlg->loginRetries.clear();
    log.messages.clear();
    EXPECT_EQ(dlg->OpenChannelVideo(0, 1001, c.channel, nullptr, 0, 1, c.quiet, nullptr, 1, 0), c.result);
    EXPECT_EQ(dlg->loginRetries, c.retries);
    ASSERT_EQ(Boxes().size(), c.boxes);
    if (c.boxes == 1) {
      EXPECT_EQ(Boxes()[0].text, Translated("Device isn't login"));
      EXPECT_EQ(Boxes()[0].caption, Translated("Tavix"));
      EXPECT_EQ(Boxes()[0].type & MB_ICONMASK, MB_ICONWARNING);
    }
  }
  // Left behind by the failed requests above: the window names the device and the reason, yet
  // holds no picture.
  EXPECT_EQ(Grid().Control()->Window(0)->infoText, "[dev1001]\n" + Translated("Device isn't login"));
  EXPECT_EQ(core.GetWindowVideoState(0), kPictureEmpty);
  // An unknown device.
  EXPECT_EQ(dlg->OpenChannelVideo(0, 4242, 0, nullptr, 0, 1, 0, nullptr, 1, 0), -1);
  // No window selected.
  skin.script.ClearCalls();
  // Window -1 stands for no selection and gets its own code and box, although the device exists
  // and the channel is valid.
  EXPECT_EQ(dlg->OpenChannelVideo(-1, 1001, 0, nullptr, 0, 1, 0, nullptr, 1, 0), -101);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, Translated("Not Select Window!"));
}

// Three kinds of outcome: the negative codes open a box unless quiet is set, 201 gives only a
// notice, and 5 and 0 do nothing. Quiet silences the box but not the posted window message, as
// -101 and -203 with quiet 1 show.
TEST_F(MainDlgCommandsTest, ReportsByResult) {
  struct Case {
    int result;
    int quiet;
    std::string box;  // empty: none
    bool notice;
    bool posts;
  } cases[] = {
      {-101, 0, "Not Select Window!", false, true}, {-101, 1, "", false, true},
      {-102, 0, "Dev Data Error!", false, true},    {-201, 0, "Window In Alarm!", false, true},
      {-202, 0, "Open DecodeCard Error!", false, true}, {-203, 1, "", false, true},
      {-204, 0, "Request Error!", false, true},      {201, 0, "", true, true},
      {5, 0, "", false, false},                     {0, 0, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    skin.script.ClearCalls();
    dlg->notices.clear();
    // The 2 is the window reported on, the same one whose button state is used as a marker below.
    dlg->ShowOpenVideoError(nullptr, c.result, c.quiet, 2, "");
    ASSERT_EQ(Boxes().size(), c.box.empty() ? 0u : 1u);
    if (!c.box.empty()) {
      EXPECT_EQ(Boxes()[0].text, Translated(c.box));
    }
    ASSERT_EQ(dlg->notices.size(), c.notice ? 1u : 0u);
    if (c.notice) {
      EXPECT_EQ(dlg->notices[0].title, "");
      EXPECT_EQ(dlg->notices[0].text, Translated("StreamType Change!"));
    }
    // The report's WM_VIDEO_STATE (window, 0) reaches the dialog's own table: its handler
    // releases the window's pressed buttons.
    Grid().SetWindowState(2, 3, 1);
    Deliver();
    EXPECT_EQ(Grid().GetWindowState(2, 3), c.posts ? 0 : 1);
    // Cases that post nothing leave the marker set, so it is put back by hand before the next one.
    Grid().SetWindowState(2, 3, 0);
  }
}

// The three ways to start playback return -101 even for window 0, while the control call returns
// -1.
TEST_F(MainDlgCommandsTest, PlaybackEntriesWithoutAPlaybackGrid) {
  NetSdkTime start{}, end{};
  EXPECT_EQ(dlg->PlayBackByTime(-1, 1001, 0, start, end), -101);
  EXPECT_EQ(dlg->PlayLocalFile(0, 0, 0, "/tmp/x.tvr"), -101);
  EXPECT_EQ(dlg->PlayRemoteFile(0, 1001, NetSdkRecordFile{}), -101);
  EXPECT_EQ(dlg->PlaybackControl(-1, 3, 0), -1);
}

// Before an export writes anything the operator learns that the folder will hold the key
// to the device passwords; Cancel writes nothing.
TEST_F(MainDlgCommandsTest, AnExportSaysFirstThatItsFolderHoldsThePasswordKey) {
  LoginSuperUser();
  const std::filesystem::path folder = test::MakeTempDir("export-asked");
  // The folder choice and the box answer are queued in advance, as both are used up inside
  // ExportUserConfig.
  skin.script.QueueFolder(folder.string());
  skin.script.QueueMessageBoxAnswer(IDCANCEL);
  EXPECT_EQ(dlg->ExportUserConfig(), 0);
  const auto boxes = Boxes();
  // One box carries both the question and the warning about the key, so a single Cancel answers
  // both. Cancelling counts as success and returns 0.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(Translated("Export user all config files?")), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("key to the device passwords"), std::string::npos) << boxes[0].text;
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// Covers three results of the import: -2 when files are missing, 0 when the operator cancels and
// -1 without the right.
TEST_F(MainDlgCommandsTest, AnImportLackingFilesSaysSoLogsNothingAndReloadsTheMap) {
  LoginSuperUser();
  skin.script.QueueFolder(test::MakeTempDir("empty-import").string());
  skin.script.QueueMessageBoxAnswer(IDOK);
  EXPECT_EQ(dlg->ImportUserConfig(), -2);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, Translated("Import user all config files?"));
  EXPECT_EQ(boxes[1].text, Translated("Lose some config files, import config files fail!"));
  EXPECT_EQ(boxes[1].type & MB_ICONMASK, MB_ICONINFORMATION);
  EXPECT_TRUE(shell.logs.empty());
  // The map was released for the import, so it has to be reloaded even though the import failed.
  EXPECT_EQ(log.Count("CEmapDlg::ReleaseMap"), 1);
  EXPECT_EQ(log.Count("CEmapDlg::ReloadMap"), 1);

  // Cancelled at the confirmation: nothing released or reloaded.
  skin.script.QueueFolder(test::MakeTempDir("empty-import").string());
  skin.script.QueueMessageBoxAnswer(IDCANCEL);
  EXPECT_EQ(dlg->ImportUserConfig(), 0);
  // The log still holds the first import, so a count of 1 means that the cancelled one added
  // nothing.
  EXPECT_EQ(log.Count("CEmapDlg::ReloadMap"), 1);

  // Without the right nothing is asked.
  LoginOperator(RIGHT_DEVICE_MANAGE);
  skin.script.ClearCalls();
  EXPECT_EQ(dlg->ImportUserConfig(), -1);
  EXPECT_EQ(dlg->ExportUserConfig(), -1);
  // The count takes in every scripted dialog, so the folder picker has not opened either.
  EXPECT_EQ(skin.script.CallCount(), 0u);
}

// Notices and log rows are not cleared between the three attempts, so the second entry in each
// list, at index 1, belongs to the successful change.
TEST_F(MainDlgCommandsTest, APasswordChangeIsLoggedWithItsResult) {
  LoginOperator(RIGHT_DEVICE_MANAGE);
  // Cancelled: nothing.
  EXPECT_EQ(dlg->OnMenuCommand(kCmdPasswordModify), 0);
  EXPECT_EQ(log.Count("IPasswordModify::Run"), 1);
  EXPECT_TRUE(dlg->notices.empty());
  EXPECT_TRUE(shell.logs.empty());
  // A wrong old password: the store refuses; one row that says so, and a notice.
  panels.passwordModify->result = IDOK;
  panels.passwordModify->oldPassword = "Wrong_1";
  panels.passwordModify->newPassword = "Other_2";
  EXPECT_EQ(dlg->OnMenuCommand(kCmdPasswordModify), -1);
  ASSERT_EQ(dlg->notices.size(), 1u);
  EXPECT_EQ(dlg->notices[0].title, Translated("Prompt:"));
  EXPECT_EQ(dlg->notices[0].text, Translated("Password is wrong!"));
  ASSERT_EQ(shell.logs.size(), 1u);
  EXPECT_EQ(shell.logs[0].subType, 4);
  EXPECT_NE(shell.logs[0].info.find(Translated("Failed")), std::string::npos) << shell.logs[0].info;
  // The refused change must leave the password that LoginOperator gave the account.
  EXPECT_TRUE(core.Users().CheckCurrentPassword("Secret_1"));
  // The right old password: changed, one more row that says so, told.
  panels.passwordModify->oldPassword = "Secret_1";
  EXPECT_EQ(dlg->OnMenuCommand(kCmdPasswordModify), 0);
  ASSERT_EQ(dlg->notices.size(), 2u);
  EXPECT_EQ(dlg->notices[1].text, Translated("Change password succeed!"));
  ASSERT_EQ(shell.logs.size(), 2u);
  EXPECT_NE(shell.logs[1].info.find(Translated("Succeed")), std::string::npos) << shell.logs[1].info;
  // The return value and the notice are not enough: the store itself has to accept the new
  // password.
  EXPECT_TRUE(core.Users().CheckCurrentPassword("Other_2"));
}

}  // namespace
}  // namespace tavix
