// The main window's bottom bar on the generated skin: the split modes it offers against the
// grid's window count, the show functions (made once, centred on the owner's monitor, the
// right checked inside), the options menu, the rights refresh and screenshots.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "View/alarms/CAlarmConfigDlg.h"
#include "View/alarms/CAlarmPlanDlg.h"
#include "View/alarms/IAlarmOutputRules.h"
#include "View/decoders/CDecodeCardManageDlg.h"
#include "View/decoders/CNvdManageDlg.h"
#include "View/decoders/CNvdOperateDlg.h"
#include "View/schedules/CRecordPlanDlg.h"
#include "app/CBottomBar.h"
#include "app/IMainWindowActions.h"
#include "config/OperatorRights.h"
#include "core/CClientCore.h"
#include "core/INvdManageCore.h"
#include "core/INvdOperateCore.h"
#include "tests/support/QuietCoreParts.h"
#include "tests/support/ShellTestSupport.h"
#include "ui/ControlIds.h"
#include "ui/WindowUtils.h"
#include "ui/kit/MenuModel.h"

namespace tavix {
namespace {

namespace bar = ids::bottombar;
using Calls = std::vector<std::string>;

// Every override except MainWindow appends its own name to calls, so a test can compare the exact
// sequence the bar asked for. Only SetSplitMode records its argument, as in "SetSplitMode 16"; the
// menu overrides drop their position and owner. MainWindow stays out of the list, so the bar may
// ask for it without disturbing an expected sequence.
class RecordingActions : public IMainWindowActions {
 public:
  explicit RecordingActions(QWidget* main) : main_(main) {}
  void PostToggleMaximise() override { calls.push_back("PostToggleMaximise"); }
  void Minimise() override { calls.push_back("Minimise"); }
  void ShowMainMenu(int, int, QWidget*) override { calls.push_back("ShowMainMenu"); }
  void LockScreen() override { calls.push_back("LockScreen"); }
  void CloseAllPopups() override { calls.push_back("CloseAllPopups"); }
  void ExitProgram() override { calls.push_back("ExitProgram"); }
  void SetSplitMode(int mode) override { calls.push_back("SetSplitMode " + std::to_string(mode)); }
  void ToggleFullScreen() override { calls.push_back("ToggleFullScreen"); }
  void ShowViewQualityMenu(int, int, QWidget*) override { calls.push_back("ShowViewQualityMenu"); }
  void ShowSmoothMenu(int, int, QWidget*) override { calls.push_back("ShowSmoothMenu"); }
  void RunSchemeMenu() override { calls.push_back("RunSchemeMenu"); }
  QWidget* MainWindow() override { return main_; }
  Calls calls;

 private:
  QWidget* main_;
};

class BottomBarTest : public test::ShellFixture {
 protected:
  // Rights are looked up in the fixture's own core, while the bars are built on clientCore. Logins
  // in these tests therefore go through core.Users(); a login on clientCore would not change what
  // the bar allows.
  BottomBarTest() {
    SetRightsSource(&core.Users(), &skin.Config());
    // The window counts as visible for Qt without appearing on the desktop. Children report
    // isVisible() only under a shown parent, so the window has to be shown as well.
    mainWindow.setAttribute(Qt::WA_DontShowOnScreen);
    mainWindow.resize(1024, 753);
    mainWindow.show();
  }
  // The bar goes first because its dialogs were built on operateView, clientCore and
  // noOutputRules. Leaving this to member destruction would be too late for noOutputRules, which
  // is declared after the bar and so destroyed before it. The rights source is cleared last, while
  // the core it points to still exists.
  ~BottomBarTest() override {
    bottom.reset();
    operateView.reset();
    clientCore.reset();
    SetRightsSource(nullptr, nullptr);
  }

  // Builds a fresh core and bar for a grid of maxWindows windows. The previous bar is destroyed
  // first, so a reference or dialog pointer from an earlier call is dead after the next one.
  CBottomBar& MakeBar(int maxWindows = 64) {
    bottom.reset();
    operateView.reset();
    clientCore.reset();
    // Set before the core and the bar are constructed, so both start from the requested window
    // count.
    skin.Config().VideoWndMax = maxWindows;
    clientCore = std::make_unique<CClientCore>(skin.Config(), test::QuietCoreParts());
    bottom = std::make_unique<CBottomBar>(actions, *clientCore, skin.Config(), &mainWindow,
                                             [this](uint32_t id) { commands.push_back(id); });
    // The general settings are asked for and counted, not made.
    CBottomBar::WindowMakers windows;
    // Returning null lets a test count the requests without a real settings dialog. Create still
    // succeeds with this maker, so the bar does not need this window at its own creation.
    windows.systemConfig = [this](QWidget*) -> CSystemConfigDlg* {
      ++systemConfigAsked;
      return nullptr;
    };
    windows.recordPlan = [this](QWidget* bar) { return new CRecordPlanDlg(*clientCore, skin.Config(), bar); };
    windows.alarmPlan = [this](QWidget* bar) { return new CAlarmPlanDlg(*clientCore, skin.Config(), bar); };
    windows.decodeCardManage = [this](QWidget* bar) { return new CDecodeCardManageDlg(*clientCore, skin.Config(), bar); };
    windows.alarmConfig = [this](QWidget* bar) {
      return new CAlarmConfigDlg(*clientCore, noOutputRules, skin.Config(), bar);
    };
    // The makers capture only the fixture and dereference the views when they are called. Both
    // views must exist before Create, since the bar may make windows there.
    nvdView = clientCore->MakeNvdManageView();
    windows.nvdManage = [this](QWidget* bar) { return new CNvdManageDlg(*nvdView, skin.Config(), nvdHost, bar); };
    operateView = clientCore->MakeNvdOperateView();
    windows.nvdOperate = [this](QWidget* bar) {
      return new CNvdOperateDlg(*operateView, skin.Config(), operateHost, {}, bar);
    };
    // Handed over before Create, which already uses makers for the windows the bar makes together
    // with itself.
    bottom->SetWindowMakers(std::move(windows));
    EXPECT_TRUE(bottom->Create());
    // The bar fills the bottom of the 1024 x 753 main window: 639 + 114 = 753.
    bottom->setGeometry(0, 639, 1024, 114);
    bottom->show();
    return *bottom;
  }

  // Logs in on the core that serves as the rights source. The assertion ends only this helper, not
  // the calling test. An open bar keeps its existing dialogs until ApplyRights is called.
  void LoginSuperUser() { ASSERT_EQ(core.Users().Login("admin", "qelvo"), 0); }
  void LoginOperator() { ASSERT_EQ(core.Users().Login("op1", "Secret_1"), 0); }  // rights 5

  // Declared before actions, whose initialiser takes its address.
  QWidget mainWindow;
  RecordingActions actions{&mainWindow};
  std::unique_ptr<CClientCore> clientCore;
  std::unique_ptr<INvdManageCore> nvdView;
  INvdManageHost nvdHost;
  std::unique_ptr<INvdOperateCore> operateView;
  INvdOperateHost operateHost;
  std::unique_ptr<CBottomBar> bottom;
  std::vector<uint32_t> commands;
  int systemConfigAsked = 0;
  // The alarm configuration's output rule: none, nothing offered.
  struct NoOutputRules : IAlarmOutputRules {
    AlarmVideoOutputRule GetOutput() override { return {}; }
    int SetOutput(const AlarmVideoOutputRule&) override { return 0; }
    // Clears the caller's list and reports success, so the dialog sees an empty list rather than a
    // failure or leftover entries.
    int GetDevices(std::vector<NvdDeviceInfo>& out) override {
      out.clear();
      return 0;
    }
    int GetServers(std::vector<VornServerInfo>& out) override {
      out.clear();
      return 0;
    }
  } noOutputRules;
};

// Keeps the menu's order and includes entries whose id is 0, so an expected list has to name those
// too.
std::vector<uint32_t> OfferedIds(const ui::ModalCall& call) {
  std::vector<uint32_t> ids;
  for (int i = 0; i < call.menu->GetMenuItemCount(); ++i) ids.push_back(call.menu->GetItem(i)->id);
  return ids;
}

// Each row gives the grid size, the button and what must follow. With 64 windows the 64 button
// sets the mode directly. With 121 it opens a menu from 8 x 8 to 11 x 11, and answering Split(11)
// gives 11 * 11 = 121. With 9 windows the 16 and 64 buttons are disabled and request nothing.
TEST_F(BottomBarTest, SplitModesFollowTheGridsWindowCount) {
  constexpr auto Split = bar::SplitMenuItem;  // the "n X n" item
  struct Case {
    int maxWindows;
    int button;
    uint32_t answer;
    std::vector<uint32_t> offered;  // the 64-window menu; empty: none
    Calls calls;
    bool enabled;
  } cases[] = {
      {64, bar::k64Win, 0, {}, {"SetSplitMode 64"}, true},
      {121, bar::k64Win, Split(11), {Split(8), Split(9), Split(10), Split(11)}, {"SetSplitMode 121"}, true},
      {64, bar::k16Win, 0, {}, {"SetSplitMode 16"}, true},
      // A grid of 9 windows offers no 16 or 64 windows, by click or by button id.
      {9, bar::k16Win, 0, {}, {}, false},
      {9, bar::k64Win, 0, {}, {}, false},
      {9, bar::k9Win, 0, {}, {"SetSplitMode 9"}, true},
  };
  for (const Case& c : cases) {
    CBottomBar& bb = MakeBar(c.maxWindows);
    // Drops whatever was recorded while the bar was being built, so the comparison covers the
    // button alone.
    actions.calls.clear();
    skin.script.ClearCalls();
    if (!c.offered.empty()) skin.script.QueueMenuAnswer(c.answer);
    QWidget* button = test::Control(bb, c.button);
    ASSERT_NE(button, nullptr) << c.button;
    EXPECT_EQ(button->isEnabled(), c.enabled) << c.maxWindows << "/" << c.button;
    // Runs the command by id rather than by clicking the widget. A disabled button would swallow a
    // click, so this shows that the handler refuses too large a split by itself.
    bb.RunButton(c.button);
    EXPECT_EQ(actions.calls, c.calls) << c.maxWindows << "/" << c.button;
    const auto menus = skin.script.CallsOf(ui::ModalKind::Menu);
    // Fatal, because the next step reads the first menu: exactly one when the row expects an
    // offer, otherwise none.
    ASSERT_EQ(menus.size(), c.offered.empty() ? 0u : 1u);
    if (!menus.empty()) {
      EXPECT_EQ(OfferedIds(menus[0]), c.offered);
    }
  }
}

// A window that is built comes only from the bar's maker: without one nothing opens, and
// never a stand-in under its name.
TEST_F(BottomBarTest, ABuiltWindowWithoutItsMakerOpensNothing) {
  using M = CBottomBar::Managed;
  // MakeBar supplies no maker for the windows shown below, and the super user is logged in so that
  // a lacking right cannot be the reason nothing opens.
  CBottomBar& bb = MakeBar();
  LoginSuperUser();
  // Counted after the bar exists, so that a window appearing under any name changes the total.
  const size_t before = QApplication::topLevelWidgets().size();
  for (void (CBottomBar::*show)() :
       {&CBottomBar::ShowUserManageDlg, &CBottomBar::ShowExtScreenManageDlg,
        &CBottomBar::ShowLogQueryDlg, &CBottomBar::ShowEmapManageDlg, &CBottomBar::ShowEmapPage,
        &CBottomBar::ShowVORNManageDlg}) {
    (bb.*show)();
  }
  // Called on its own because it takes an argument and does not fit the pointer type of the loop.
  // It has no entry in the Made checks below; the window count covers it.
  bb.ShowRecordManage(0);
  for (M which : {M::kUserManage, M::kExtScreenManage, M::kLogQuery, M::kEmapManage, M::kVornManage}) {
    EXPECT_EQ(bb.Made(which), 0) << which;
  }
  EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

// A window the bar makes with itself that cannot be made fails the bar (and so the start).
TEST_F(BottomBarTest, AWindowThatCannotBeMadeFailsTheBar) {
  // Built by hand because MakeBar expects Create to succeed.
  clientCore = std::make_unique<CClientCore>(skin.Config(), test::QuietCoreParts());
  CBottomBar failing(actions, *clientCore, skin.Config(), &mainWindow);
  CBottomBar::WindowMakers windows;
  // A maker that returns null differs from no maker at all: MakeBar sets no recordManage maker and
  // its Create succeeds, whereas this one must make Create fail.
  windows.recordManage = [](QWidget*) -> CRecordManageDlg* { return nullptr; };
  failing.SetWindowMakers(std::move(windows));
  EXPECT_FALSE(failing.Create());
}

TEST_F(BottomBarTest, ShowFunctionsCheckTheRightThemselves) {
  using M = CBottomBar::Managed;
  CBottomBar& bb = MakeBar();
  LoginOperator();  // device manage and record plan only
  // Two of these need rights op1 lacks, so their dialogs must not even be made: the pointer stays
  // null and the counter stays 0.
  bb.ShowNvdManageDlg();
  bb.ShowAlarmConfigDlg();
  bb.ShowNvdOperateDlg();
  EXPECT_EQ(bb.NvdManageDialog(), nullptr);
  EXPECT_EQ(bb.Made(M::kNvdManage), 0);
  EXPECT_EQ(bb.AlarmConfigDialog(), nullptr);
  EXPECT_EQ(bb.Made(M::kAlarmConfig), 0);
  // This dialog exists even for an operator who may not use it, so the refusal shows as a hidden
  // window rather than a null pointer.
  ASSERT_NE(bb.NvdOperateDialog(), nullptr);
  EXPECT_FALSE(bb.NvdOperateDialog()->isVisible());
  bb.ShowRecordPlanDlg();
  ASSERT_NE(bb.RecordPlanDialog(), nullptr);
  EXPECT_TRUE(bb.RecordPlanDialog()->isVisible());
  EXPECT_EQ(bb.Made(M::kRecordPlan), 1);
}

// The device tree's record plan entry: the plan given the device's channel; it needs its
// right.
TEST_F(BottomBarTest, ThePlanOpensAtADevicesChannel) {
  using M = CBottomBar::Managed;
  CBottomBar& bb = MakeBar();
  LoginSuperUser();
  // The plan of a channel without one is offered for adding in the channel time dialog.
  std::string modal;
  // Queued before the show call, since the modal dialog opens inside it. The driver notes which
  // dialog came up and answers with cancel, which still leaves the plan window open.
  skin.script.QueueDialogDriver([&modal](QDialog* shown) {
    modal = shown->objectName().toStdString();
    return static_cast<int>(platform::IDCANCEL);
  });
  bb.ShowRecordPlanDlgAt(1002, 5);
  CRecordPlanDlg* plan = bb.RecordPlanDialog();
  ASSERT_NE(plan, nullptr);
  EXPECT_TRUE(plan->isVisible());
  EXPECT_EQ(modal, "CRecTimeSettingDlg");

  // Destroys the first bar and its plan dialog, so bb and plan must not be used from here on.
  CBottomBar& other = MakeBar();
  // op1 holds the record plan right, so the refusal needs an operator with device management only.
  UserInfo viewer;
  viewer.id = "viewer";
  viewer.psw = "Secret_9";
  viewer.rights = std::to_string(RIGHT_DEVICE_MANAGE);
  viewer.systemdir = "./viewer";
  // The result is not checked here; the login that follows fails if the user was not added.
  core.Users().AddUser(viewer);
  ASSERT_EQ(core.Users().Login("viewer", "Secret_9"), 0);
  other.ShowRecordPlanDlgAt(1002, 5);
  EXPECT_EQ(other.RecordPlanDialog(), nullptr);
  EXPECT_EQ(other.Made(M::kRecordPlan), 0);
}

TEST_F(BottomBarTest, TheSchemeRunButtonRunsTheSchemePanelsMenu) {
  CBottomBar& bb = MakeBar();
  actions.calls.clear();
  // The bar opens no menu itself but passes the request to the main window actions, exactly once.
  bb.RunButton(bar::kSchemeRun);
  EXPECT_EQ(actions.calls, (Calls{"RunSchemeMenu"}));
}

// The close button asks for the exit as the title strip's does; unasked, nothing ends.
TEST_F(BottomBarTest, TheCloseButtonExitsOnlyThroughTheExitPrompt) {
  // This bar gets no exit prompt. Closing still dismisses the popups, but without a confirmation
  // ExitProgram is not called.
  CBottomBar& unasked = MakeBar();
  actions.calls.clear();
  unasked.RunButton(bar::kClose);
  EXPECT_EQ(actions.calls, (Calls{"CloseAllPopups"}));
  for (const bool ok : {false, true}) {
    std::vector<std::string> titles;
    // The last constructor argument is the exit prompt; its return value decides the exit. The
    // popups close in both cases, and ExitProgram follows only when it returns true.
    CBottomBar asked(actions, *clientCore, skin.Config(), &mainWindow, {}, [&](const std::string& title) {
      titles.push_back(title);
      return ok;
    });
    ASSERT_TRUE(asked.Create());
    actions.calls.clear();
    asked.RunButton(bar::kClose);
    // One element means the prompt was shown once, with the translated title.
    EXPECT_EQ(titles, std::vector<std::string>{test::Translated("Exit")});
    EXPECT_EQ(actions.calls, ok ? Calls({"CloseAllPopups", "ExitProgram"}) : Calls({"CloseAllPopups"}));
    // Popups must be allowed again after the prompt, whichever way it was answered.
    EXPECT_TRUE(platform::PopupsAllowed());
  }
}

TEST_F(BottomBarTest, RightsRefreshDestroysWhatTheNewOperatorMayNotUse) {
  using M = CBottomBar::Managed;
  CBottomBar& bb = MakeBar();
  LoginSuperUser();
  bb.ShowNvdManageDlg();
  bb.ShowRecordPlanDlg();
  bb.ShowNvdOperateDlg();
  ASSERT_TRUE(bb.NvdOperateDialog()->isVisible());
  // The login alone destroys nothing: the NVD manage dialog is still there on the next line and
  // goes only when ApplyRights runs.
  LoginOperator();
  ASSERT_NE(bb.NvdManageDialog(), nullptr);
  bb.ApplyRights();
  EXPECT_EQ(bb.NvdManageDialog(), nullptr);
  // The operator holds the plan's right: the visible dialog stays.
  ASSERT_NE(bb.RecordPlanDialog(), nullptr);
  EXPECT_TRUE(bb.RecordPlanDialog()->isVisible());
  // Losing the right hides this dialog instead of destroying it, unlike the NVD manage dialog
  // above.
  EXPECT_FALSE(bb.NvdOperateDialog()->isVisible());
  // Made again on the next show by a super user.
  LoginSuperUser();
  bb.ShowNvdManageDlg();
  // The counter runs for the life of the bar and is not reduced when a dialog is destroyed: one
  // making before the rights refresh and one after it give 2.
  EXPECT_EQ(bb.Made(M::kNvdManage), 2);
}

// The decode-card dialog: made once with the bar as its parent, refilled and centred on each
// showing (a binding left unsaved is gone), gone with its right at an operator change.
TEST_F(BottomBarTest, TheDecodeCardDialogIsMadeOnceAndRefilledOnEachShowing) {
  using M = CBottomBar::Managed;
  CBottomBar& bb = MakeBar();
  LoginSuperUser();
  bb.ShowDecodeCardManageDlg();
  CDecodeCardManageDlg* dialog = bb.DecodeCardManageDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->parentWidget(), &bb);
  EXPECT_TRUE(dialog->isVisible());
  QRect work;
  ASSERT_EQ(GetMonitorWorkArea(&mainWindow, work), 0);
  // The expected position is worked out from the main window's monitor, not from the bar that is
  // the dialog's parent.
  EXPECT_EQ(dialog->pos(), CenteredTopLeft(work, dialog->size()));
  EXPECT_EQ(dialog->CurrentWindow(), 0);
  // The offer follows the grid size, which is MakeBar's default of 64.
  EXPECT_EQ(dialog->OfferedWindows(), 64);
  // 77 is entered but not saved. The second showing reuses the same dialog object, so reading 0
  // afterwards proves a refill rather than a new dialog.
  dialog->SetDlgItemInt(CDecodeCardManageDlg::kTopField, 77);
  dialog->hide();
  bb.ShowDecodeCardManageDlg();
  EXPECT_EQ(bb.DecodeCardManageDialog(), dialog);
  EXPECT_EQ(bb.Made(M::kDecodeCardManage), 1);
  EXPECT_EQ(dialog->GetDlgItemInt(CDecodeCardManageDlg::kTopField), 0) << "refilled from the store";
  LoginOperator();  // no decode-card right
  bb.ApplyRights();
  EXPECT_EQ(bb.DecodeCardManageDialog(), nullptr);
  // Once the right is gone, asking again must not bring the dialog back.
  bb.ShowDecodeCardManageDlg();
  EXPECT_EQ(bb.DecodeCardManageDialog(), nullptr);
}

// The operator is offered the password entry alone, and choosing it sends a command id. The super
// user is also offered the option entry, which asks the systemConfig maker for a window and sends
// no command. Answer 0 chooses nothing, so neither happens.
TEST_F(BottomBarTest, OptionsMenuOffersOptionOnlyWithItsRight) {
  struct Case {
    bool super;
    uint32_t answer;
    std::vector<uint32_t> offered;
    std::vector<uint32_t> commands;
    bool systemConfig;
  } cases[] = {
      {false, bar::kPasswordModifyItem, {bar::kPasswordModifyItem}, {kCmdPasswordModify}, false},
      {true, bar::kOptionItem, {bar::kPasswordModifyItem, 0, bar::kOptionItem}, {}, true},
      {true, 0, {bar::kPasswordModifyItem, 0, bar::kOptionItem}, {}, false},
  };
  for (const Case& c : cases) {
    CBottomBar& bb = MakeBar();
    if (c.super) {
      LoginSuperUser();
    } else {
      LoginOperator();
    }
    // commands and systemConfigAsked are fixture members that outlive each bar, so they start
    // afresh for every row.
    commands.clear();
    systemConfigAsked = 0;
    skin.script.ClearCalls();
    // Queued before the button runs, because the menu is answered while RunButton is still
    // executing.
    skin.script.QueueMenuAnswer(c.answer);
    bb.RunButton(bar::kSysConfig);
    const auto menus = skin.script.CallsOf(ui::ModalKind::Menu);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(OfferedIds(menus[0]), c.offered);
    EXPECT_EQ(commands, c.commands);
    EXPECT_EQ(systemConfigAsked, c.systemConfig ? 1 : 0);
  }
}

TEST_F(BottomBarTest, ScreenshotsAtTwoWidthsAndTheSkinVariants) {
  struct Case {
    const char* name;
    int width;
    int haveSwitch;
    int wndType;
    bool viewButtons;
    bool splitButtons;
  } cases[] = {
      {"shell_bottombar_1024", 1024, 1, -1, true, true},
      {"shell_bottombar_1920", 1920, 1, -1, true, true},
      {"shell_bottombar_noswitch", 1024, 0, -1, false, false},
      {"shell_bottombar_wndtype9", 1024, 1, 9, true, false},
  };
  // Every row starts from this copy, so one row's switch button setting does not leak into the
  // next.
  const BottomBarLook saved = skin.Config().BottomBarLook;
  for (const Case& c : cases) {
    skin.Config().BottomBarLook = saved;
    // The look and window type are set before MakeBar because they decide which controls are
    // created. Without the switch button both the view and split buttons are absent; window type 9
    // removes only the split buttons.
    skin.Config().BottomBarLook.HaveSwitchWindowButton = c.haveSwitch;
    skin.Config().Tavix_WndType = c.wndType;
    mainWindow.resize(c.width, 753);
    CBottomBar& bb = MakeBar();
    // MakeBar lays the bar out at 1024, so the 1920 row needs its real width set again before
    // positions are checked.
    bb.setGeometry(0, 639, c.width, 114);
    for (int id : {bar::kSchemeRun, bar::kAlarmRec, bar::kRecManage, bar::kEMap, bar::kSysConfig, bar::kAbout}) {
      EXPECT_NE(test::Control(bb, id), nullptr) << c.name << " " << id;
    }
    EXPECT_EQ(test::Control(bb, bar::kViewQuality) != nullptr, c.viewButtons) << c.name;
    EXPECT_EQ(test::Control(bb, bar::kFullScreen) != nullptr, c.viewButtons) << c.name;
    EXPECT_EQ(test::Control(bb, bar::k16Win) != nullptr, c.splitButtons) << c.name;
    // Controls right of the stretched column end inside the bar.
    for (QWidget* control : bb.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (control->isVisible()) {
        EXPECT_LE(control->geometry().right(), c.width) << c.name;
      }
    }
    EXPECT_TRUE(test::SaveSkinArtefact(bb.grab().toImage(), c.name)) << c.name;
  }
  // Put back so the window type of the last row does not stay in the configuration.
  skin.Config().Tavix_WndType = -1;
  // Every picture of the generated skin was found.
  EXPECT_EQ(BoxCount(), 0u);
}

}  // namespace
}  // namespace tavix
