// The program's windows under the main dialog (its own composition, no panels given): the
// bottom bar's split buttons drive the real grid, its windows are the program's classes,
// the windows not built yet are the table's, and the playback grid's buttons follow the
// window state messages.
#include <gtest/gtest.h>

#include <memory>

#include "View/liveview/CVideoDisplay.h"
#include "View/liveview/CEmapDlg.h"
#include "View/liveview/CEmapManageDlg.h"
#include "View/liveview/CRightBar.h"
#include "View/records/CRecordManageDlg.h"
#include "View/alarms/CAlarmConfigDlg.h"
#include "View/alarms/CAlarmPlanDlg.h"
#include "app/CBottomBar.h"
#include "app/CUserManageDlg.h"
#include "app/ProgramPanels.h"
#include "platform/AppMessages.h"
#include "config/CUserStore.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "tests/app/MainDlgChildrenFixture.h"
#include "ui/ControlIds.h"

namespace tavix {
namespace {

namespace bar = ids::bottombar;

class BottomBarMainTest : public ::testing::Test {
 protected:
  ~BottomBarMainTest() override { Release(); }
  void Release() {
    if (core) {
      for (int w = 0; w < core->WindowCount(); ++w) core->CloseVideo(w, -1, 0);
    }
    dlg.reset();
    shell.reset();
    SetRightsSource(nullptr, nullptr);
    core.reset();
  }

  // The main dialog with the program's panels over a grid of maxWindows windows.
  CBottomBar& Make(int maxWindows) {
    Release();
    skin.Config().VideoWndMax = maxWindows;
    core = std::make_unique<CClientCore>(skin.Config(), test::QuietCoreParts());
    SetRightsSource(&core->Users(), &skin.Config());
    shell = std::make_unique<test::CoreShellAdapter>(*core);
    dlg = std::make_unique<test::RecordingMainDlg>(*core, skin.Config(), *shell, [] {
      MainDlgParts parts;
      parts.panels = &ProgramPanelsFor;
      return parts;
    }());
    EXPECT_TRUE(dlg->CreateChildren());
    auto* bottom = dynamic_cast<CBottomBar*>(dlg->Panels().bottomBar.get());
    EXPECT_NE(bottom, nullptr) << "the program's bottom bar";
    return *bottom;
  }
  int Shown() { return dlg->VideoDisplay()->Grid().Control()->WindowsShown(); }

  test::GeneratedSkin skin;
  std::unique_ptr<CClientCore> core;
  std::unique_ptr<test::CoreShellAdapter> shell;
  std::unique_ptr<test::RecordingMainDlg> dlg;
};

TEST_F(BottomBarMainTest, ASplitButtonShowsThatManyWindowsAndNoMoreThanTheGridHas) {
  struct Case {
    int maxWindows;
    int button;
    int shown;  // windows shown after the click
  } cases[] = {
      {64, bar::k16Win, 16},
      {64, bar::k4Win, 4},
      {64, bar::k64Win, 64},
      {9, bar::k16Win, 9},  // refused: the grid keeps its 9
      {9, bar::k4Win, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxWindows) + " windows, button " + std::to_string(c.button));
    CBottomBar& bottom = Make(c.maxWindows);
    dlg->VideoDisplay()->SetSplitMode(9);
    ASSERT_EQ(Shown(), 9);
    bottom.RunButton(c.button);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(dlg->VideoDisplay()->SplitMode(), c.shown);
  }
}

// The program's e-map page and configuration dialog under the bottom bar.
TEST_F(BottomBarMainTest, TheEmapPageAndItsConfigurationAreTheProgramsOwn) {
  CBottomBar& bottom = Make(16);
  CEmapDlg* page = bottom.EmapDialog();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(bottom.EmapPage(), page->Receiver());
  bottom.RunButton(bar::kEMap);
  EXPECT_TRUE(page->isVisible());
  ASSERT_EQ(core->Users().Login("admin", kBuiltInSuperUserPassword), 0);
  bottom.ShowEmapManageDlg();
  CEmapManageDlg* first = bottom.EmapManageDialog();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  bottom.ShowEmapManageDlg();
  EXPECT_NE(bottom.EmapManageDialog(), nullptr);
  EXPECT_EQ(bottom.Made(CBottomBar::kEmapManage), 2);
  bottom.ClosePopups();
  EXPECT_FALSE(page->isVisible());
}

// User management: the main menu's command opens the program's user manager for the super
// user only, made once; another operator's rights refresh destroys it.
TEST_F(BottomBarMainTest, UserManageIsTheProgramsUserManagerForTheSuperUserOnly) {
  CBottomBar& bottom = Make(16);
  UserInfo op;
  op.id = "op1";
  op.psw = "Secret_1";
  op.rights = std::to_string(RIGHT_SYSTEM_CONFIG);
  op.systemdir = "./op1";
  ASSERT_EQ(core->Users().AddUser(op), 0);
  ASSERT_EQ(core->Users().Login("admin", kBuiltInSuperUserPassword), 0);
  EXPECT_EQ(dlg->OnMenuCommand(kCmdUserManage), 0);
  CUserManageDlg* users = bottom.UserManageDialog();
  ASSERT_NE(users, nullptr);
  EXPECT_EQ(users->objectName().toStdString(), "CUserManageDlg");
  EXPECT_TRUE(users->isVisible());
  ASSERT_EQ(users->RowCount(), 1);
  EXPECT_EQ(users->Row(0).id, "op1");
  EXPECT_EQ(dlg->HelpPageOf(users), "UserManage.htm");
  users->hide();
  EXPECT_EQ(dlg->OnMenuCommand(kCmdUserManage), 0);
  EXPECT_EQ(bottom.UserManageDialog(), users);
  EXPECT_EQ(bottom.Made(CBottomBar::kUserManage), 1);

  ASSERT_EQ(core->Users().Login("op1", "Secret_1"), 0);
  bottom.ApplyRights();
  EXPECT_EQ(bottom.UserManageDialog(), nullptr);
  EXPECT_EQ(dlg->OnMenuCommand(kCmdUserManage), -1);
  EXPECT_EQ(bottom.UserManageDialog(), nullptr);
}

// The record plan starts after a login when the operator's settings say so, and stops when
// they do not.
TEST_F(BottomBarMainTest, TheRecordPlanStartsAfterALoginAsTheSettingSays) {
  for (const int autoStart : {1, 0}) {
    SCOPED_TRACE(autoStart);
    skin.Config().Tavix_AutoStartRecordPlan = autoStart;
    Make(16);
    ASSERT_EQ(core->Users().Login("admin", kBuiltInSuperUserPassword), 0);
    dlg->Panels().rightBar->Refresh();
    EXPECT_EQ(dlg->Panels().rightBar->Scheme().RecordPlanRunning(), autoStart == 1);
  }
}

// Every window the main dialog's commands open is the program's, under its class.
TEST_F(BottomBarMainTest, CommandsOpenTheProgramsOwnWindows) {
  Make(16);
  ASSERT_EQ(core->Users().Login("admin", kBuiltInSuperUserPassword), 0);
  struct Case {
    uint32_t command;
    const char* shown;
  } cases[] = {
      {kCmdOption, "CSystemConfigDlg"},
      {kCmdLogQuery, "CLogQueryDlg"},
      {kCmdExtScreenManage, "CExtScreenManageDlg"},
      {kCmdEmapView, "CEmapDlg"},
      {kCmdDevRecord, "CRecordManageDlg"},
      {kCmdConfigDeviceManage, "CDevManageDlg"},
      {kCmdAlarmConfig, "CAlarmConfigDlg"},
      {kCmdAlarmRecordPlanConfig, "CAlarmPlanDlg"},
      {kCmdRecordPlanConfig, "CRecordPlanDlg"},
      {kCmdSchemeTaskConfig, "CSchemeManageDlg"},
      {kCmdNvdManage, "CNvdManageDlg"},
      {kCmdNvdOperate, "CNvdOperateDlg"},
      {kCmdVornManage, "CVORNManageDlg"},
      {kCmdAlarmLinkVideo, "CAlarmLinkVideoDlg"},
  };
  auto visibleNamed = [](const char* name) -> QWidget* {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->isVisible() && top->objectName() == name) return top;
    }
    return nullptr;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    dlg->CloseAllPopups();
    EXPECT_EQ(dlg->OnMenuCommand(c.command), 0);
    QWidget* shown = visibleNamed(c.shown);
    EXPECT_NE(shown, nullptr);
  }
}

// F1: the page of the active window, matched by the table; a window that is not the main
// dialog's opens nothing.
TEST_F(BottomBarMainTest, TheHelpPageFollowsTheActiveWindow) {
  CBottomBar& bottom = Make(16);
  ASSERT_EQ(core->Users().Login("admin", kBuiltInSuperUserPassword), 0);
  bottom.ShowRecordManage(0);
  bottom.ShowAlarmConfigDlg();
  auto& right = *dlg->Panels().rightBar;
  const std::vector<std::pair<QWidget*, std::string>> cases = {
      {dlg.get(), "InterFace.htm"},
      {dlg->VideoDisplay(), "VideoDisplay.htm"},
      {&bottom, "BottomBar.htm"},
      {right.Window(), "RightBar.htm"},
      {bottom.RecordManageDialog(), "PlayBack.htm"},
      {bottom.AlarmConfigDialog(), "AlmConfig.htm"},
      {right.Devices().Window(), "DevList.htm"},
      {right.Colour().Window(), "ClrConfig.htm"},
      {right.Audio().Window(), "Volume.htm"},
      {right.MenuManage().Window(), "ConfigMGE.htm"},
  };
  for (const auto& [window, page] : cases) {
    ASSERT_NE(window, nullptr) << page;
    EXPECT_EQ(dlg->HelpPageOf(window), page);
  }
  QDialog foreign;
  foreign.setObjectName("CUserManageDlg");
  EXPECT_EQ(dlg->HelpPageOf(&foreign), "");
  EXPECT_EQ(dlg->HelpPageOf(nullptr), "");
}

// Window state messages for the record window's playback grid: the window lets go of its
// picture (when closed), its record, zoom and sound buttons and its rectangle drawing.
TEST_F(BottomBarMainTest, APlaybackWindowStateMessageReleasesThePlaybackGridsButtons) {
  CBottomBar& bottom = Make(16);
  bottom.ShowRecordManage(0);
  vistagrid::CVistagridctrl1* grid = dlg->PlaybackGrid();
  ASSERT_NE(grid, nullptr);
  constexpr int kWindow = 2;
  for (int button : {1, 3, 5}) grid->SetWindowState(kWindow, button, 1);
  grid->EnableRectSelect(kWindow, 1);
  ASSERT_TRUE(platform::PostAppMessage(dlg.get(), platform::WM_VIDEO_STATE, kWindow, kTablePlayback + kWindowStateReset));
  QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
  for (int button : {1, 3, 5}) EXPECT_EQ(grid->GetWindowState(kWindow, button), 0) << button;
  EXPECT_EQ(grid->GetRectSelect(kWindow), 0);
}

// The alarm windows run what the program hands them: the alarm record plan dialog its time
// template editor, the device information page the alarm records.
TEST_F(BottomBarMainTest, TheAlarmWindowsRunWhatTheProgramHandsThem) {
  CBottomBar& bottom = Make(16);
  ASSERT_EQ(core->Users().Login("admin", kBuiltInSuperUserPassword), 0);
  ASSERT_EQ(dlg->OnMenuCommand(kCmdAlarmRecordPlanConfig), 0);
  CAlarmPlanDlg* plan = bottom.AlarmPlanDialog();
  ASSERT_NE(plan, nullptr);
  skin.script.ClearCalls();
  skin.script.QueueDialogResult(QDialog::Rejected);
  plan->EditTemplates();
  const std::vector<ui::ModalCall> editors = skin.script.CallsOf(ui::ModalKind::Dialog);
  ASSERT_EQ(editors.size(), 1u) << "the editor ran modally";
  EXPECT_EQ(editors[0].owner.data(), static_cast<QWidget*>(plan));

  bottom.ShowAlarmRecordDlg();
  QWidget* records = bottom.DeviceInfoPage()->AlarmRecordDialog();
  ASSERT_NE(records, nullptr) << "the page was handed the core's alarm view";
  EXPECT_TRUE(records->isVisible());
}

}  // namespace
}  // namespace tavix
