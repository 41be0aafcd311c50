// Every entry point of the running program, walked from one table: the bottom bar's
// buttons and menus, the main and tray menus, the right bar's tool and management panels,
// the device tree's context items, the grid's right-click items and the hot keys. Each row
// names the window (by its class, the Qt object name) that must appear, or the effect that
// must follow. One picture per window is kept in artefacts/system/reach/.
#include "tests/system/ReachabilityFixture.h"
#include "platform/Folders.h"
#include "platform/com/AtlasEditorContract.h"
#include "platform/com/OptionHostContract.h"
#include "View/devices/CDevConfigDlg.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ControlRegistration.h"

#include "View/decoders/CDecodeCardManageDlg.h"

namespace tavix {
namespace {

using test::ArtefactDir;
using test::Await;
using test::Entry;
using test::ReachabilityTest;
using test::Shows;

// Runs the whole table on one logged-in program, so state carries over from row to row. The steps
// after the table depend on it having run: the map editor control is registered only then, and the
// rows that open the map configuration come before that.
TEST_F(ReachabilityTest, EveryEntryPointReachesTheProgramsWindowOrItsAction) {
  namespace bar = ids::bottombar;
  namespace tool = ids::toolmenu;
  namespace manage = ids::managemenu;
  using S = Shows;
  // The check lambdas below keep this reference and are called later from Walk, so the scheme
  // panel must outlive the loop over the rows. It belongs to the right bar of dlg_, which TearDown
  // still needs and which stays in place throughout the test.
  ISchemeDlg& scheme = Right().Scheme();
  auto planRunning = [&scheme] { return scheme.RecordPlanRunning(); };
  auto planStopped = [&scheme] { return !scheme.RecordPlanRunning(); };
  // The state is read once, before any row runs, and the check asks only for a difference from it.
  // The one toggling row therefore passes whether alarm handling started on or off; a second
  // toggling row with the same check would fail, because it restores the first state.
  const bool alarmsOn = Core().AlarmHandlingEnabled() != 0;
  auto alarmsToggled = [this, alarmsOn] { return (Core().AlarmHandlingEnabled() != 0) != alarmsOn; };
  // Builds a check for one page number. The dialog is asked for again on each poll instead of
  // being kept, because the row's own action may be what creates it; until then the null test
  // makes the check false and Walk keeps waiting.
  auto recordPage = [this](int page) {
    return [this, page] {
      CRecordManageDlg* records = bottom_->RecordManageDialog();
      return records && records->isVisible() && records->CurrentPage() == page;
    };
  };
  // Compares only the device of the window's first picture, not its channel or whether a stream
  // runs. A failed query counts as not shown, so the check can be polled before the window has
  // been opened.
  auto windowShows = [this](int window, int deviceId) {
    return [this, window, deviceId] {
      VideoWndInfo info;
      return Core().GetWindowInfo(window, info) == 0 && info.pictures[0].deviceId == deviceId;
    };
  };

  // The order of the rows matters. Record plan rows come in pairs: the first expects the plan
  // running, the second expects it stopped, and a row between them would run with the plan on. The
  // log-off and exit rows can stand in the middle because Walk answers every modal row's dialog
  // with cancel, so the operator stays logged in. Rows without a fifth value get an empty check,
  // which Walk accepts only for rows that are not effects.
  const std::vector<Entry> rows = {
      // The bottom bar's buttons and its options menu.
      {"bottom bar: record", S::kWindow, "CRecordManageDlg", BottomButton(bar::kRecManage)},
      {"bottom bar: e-map", S::kWindow, "CEmapDlg", BottomButton(bar::kEMap)},
      {"bottom bar: alarm records", S::kWindow, "CDeviceAlarmPopupDlg", BottomButton(bar::kAlarmRec)},
      {"bottom bar: options, Option", S::kWindow, "CSystemConfigDlg",
       BottomButton(bar::kSysConfig, CBottomBar::kOptionItem)},
      {"bottom bar: options, Password Modify", S::kModal, "CPasswordModifyDlg",
       BottomButton(bar::kSysConfig, CBottomBar::kPasswordModifyItem)},
      {"top bar: about", S::kModal, "CAboutDlg",
       [this] { ClickControl(dlg_->TopBar(), ids::titlebar::kAbout); }},
      {"top bar: lock", S::kModal, "CUnlockDlg",
       [this] { ClickControl(dlg_->TopBar(), ids::titlebar::kLock); }},

      // The main menu.
      {"main menu: Password Modify", S::kModal, "CPasswordModifyDlg", MainMenu(kCmdPasswordModify)},
      {"main menu: Device, DeviceManage", S::kWindow, "CDevManageDlg", MainMenu(kCmdDeviceManage)},
      {"main menu: Device, Health Report", S::kWindow, "CDevHealthDlg", MainMenu(kCmdHealthReport)},
      {"main menu: Device, NVD Manage", S::kWindow, "CNvdManageDlg", MainMenu(kCmdNvdManage)},
      {"main menu: Device, decoder operation", S::kWindow, "CNvdOperateDlg", MainMenu(kCmdNvdOperate)},
      {"main menu: Device, VORN Manage", S::kWindow, "CVORNManageDlg", MainMenu(kCmdVornManage)},
      {"main menu: Alarm, Alarm Record Plan Config", S::kWindow, "CAlarmPlanDlg",
       MainMenu(kCmdAlarmRecordPlanConfig)},
      {"main menu: Alarm, AlarmConfig", S::kWindow, "CAlarmConfigDlg", MainMenu(kCmdAlarmConfig)},
      {"main menu: Alarm, Alarm Defend Enable", S::kEffect, "", MainMenu(kCmdAlarmDefendEnable), alarmsToggled},
      {"main menu: Record Manage, Record Plan Config", S::kWindow, "CRecordPlanDlg",
       MainMenu(kCmdRecordPlanConfig)},
      {"main menu: Record Manage, device records", S::kWindow, "CRecordManageDlg", MainMenu(kCmdDevRecord)},
      {"main menu: Record Manage, linkage records", S::kEffect, "", MainMenu(kCmdLinkageRecord), recordPage(1)},
      {"main menu: Record Manage, local records", S::kEffect, "", MainMenu(kCmdLocalRecord), recordPage(2)},
      {"main menu: Scheme Task, Scheme Task Config", S::kWindow, "CSchemeManageDlg",
       MainMenu(kCmdSchemeTaskConfig)},
      {"main menu: Emap, EMap Config", S::kWindow, "CEmapManageDlg", MainMenu(kCmdEmapConfig)},
      {"main menu: Emap, EMapView", S::kWindow, "CEmapDlg", MainMenu(kCmdEmapView)},
      {"main menu: Config, Option", S::kWindow, "CSystemConfigDlg", MainMenu(kCmdOption)},
      {"main menu: Config, Scheme Task Config", S::kWindow, "CSchemeManageDlg", MainMenu(kCmdConfigSchemeTask)},
      {"main menu: Config, Record Plan Config", S::kWindow, "CRecordPlanDlg", MainMenu(kCmdConfigRecordPlan)},
      {"main menu: Config, AlarmConfig", S::kWindow, "CAlarmConfigDlg", MainMenu(kCmdConfigAlarmConfig)},
      {"main menu: Config, EMap Config", S::kWindow, "CEmapManageDlg", MainMenu(kCmdConfigEmap)},
      {"main menu: Config, User Manage", S::kWindow, "CUserManageDlg", MainMenu(kCmdUserManage)},
      {"main menu: Config, Device Manage", S::kWindow, "CDevManageDlg", MainMenu(kCmdConfigDeviceManage)},
      {"main menu: Config, NVD Manage", S::kWindow, "CNvdManageDlg", MainMenu(kCmdConfigNvdManage)},
      {"main menu: Config, VORN Manage", S::kWindow, "CVORNManageDlg", MainMenu(kCmdConfigVornManage)},
      {"main menu: Config, Extend Screen Manage", S::kWindow, "CExtScreenManageDlg", MainMenu(kCmdExtScreenManage)},
      {"main menu: Config, export", S::kChooser, "", MainMenu(kCmdExportUserConfig)},
      {"main menu: Config, import", S::kChooser, "", MainMenu(kCmdImportUserConfig)},
      {"main menu: Log query", S::kWindow, "CLogQueryDlg", MainMenu(kCmdLogQuery)},
      {"main menu: Logoff", S::kModal, "CExitSoftDlg", MainMenu(kCmdLogoff)},
      {"main menu: Exit", S::kModal, "CExitSoftDlg", MainMenu(kCmdExit)},
      {"main menu: Record Manage, Start Record Plan", S::kEffect, "", MainMenu(kCmdStartRecordPlan), planRunning},
      {"main menu: Record Manage, Stop Record Plan", S::kEffect, "", MainMenu(kCmdStopRecordPlan), planStopped},

      // The tray menu.
      {"tray menu: EMapView", S::kWindow, "CEmapDlg", TrayMenu(kCmdEmapView)},
      {"tray menu: Health Report", S::kWindow, "CDevHealthDlg", TrayMenu(kCmdHealthReport)},
      {"tray menu: Log query", S::kWindow, "CLogQueryDlg", TrayMenu(kCmdLogQuery)},
      {"tray menu: Password Modify", S::kModal, "CPasswordModifyDlg", TrayMenu(kCmdPasswordModify)},
      {"tray menu: Exit", S::kModal, "CExitSoftDlg", TrayMenu(kCmdExit)},

      // The right bar's tool panel.
      {"tool panel: record plan", S::kEffect, "", ToolButton(tool::kRecPlan), planRunning},
      {"tool panel: record plan again", S::kEffect, "", ToolButton(tool::kRecPlan), planStopped},
      {"tool panel: decoder operation", S::kWindow, "CNvdOperateDlg", ToolButton(tool::kNvdOperate)},
      {"tool panel: health report", S::kWindow, "CDevHealthDlg", ToolButton(tool::kDevHealth)},
      {"tool panel: colour", S::kWindow, "CColorDlg", ToolButton(tool::kColor)},
      {"tool panel: audio", S::kWindow, "CAudioControlDlg", ToolButton(tool::kAudio)},
      {"tool panel: log query", S::kWindow, "CLogQueryDlg", ToolButton(tool::kLogQuery)},
      {"tool panel: menu, Alarm Link Video", S::kWindow, "CAlarmLinkVideoDlg",
       [this] {
         // The answer has to be queued before the click, because the menu opens while the click is
         // being handled and asks for its answer there.
         AnswerMenu(kCmdAlarmLinkVideo);
         ClickControl(Panel("CMenuToolDlg"), tool::kMenu);
       }},
      {"tool panel: alarm outputs", S::kWindow, "CAlarmOutputControlDlg", ToolButton(tool::kAlarmOutputControl)},

      // The right bar's management panel.
      {"management panel: schemes", S::kWindow, "CSchemeManageDlg", ManageButton(manage::kSchMge)},
      {"management panel: record plan", S::kWindow, "CRecordPlanDlg", ManageButton(manage::kRecPlan)},
      {"management panel: alarm configuration", S::kWindow, "CAlarmConfigDlg", ManageButton(manage::kAlarmConfig)},
      {"management panel: alarm record plan", S::kWindow, "CAlarmPlanDlg",
       ManageButton(manage::kAlarmRecordPlanCfg)},
      {"management panel: e-map", S::kWindow, "CEmapManageDlg", ManageButton(manage::kEmap)},
      {"management panel: users", S::kWindow, "CUserManageDlg", ManageButton(manage::kUserManage)},
      {"management panel: devices", S::kWindow, "CDevManageDlg", ManageButton(manage::kDevMge)},
      {"management panel: decoders", S::kWindow, "CNvdManageDlg", ManageButton(manage::kNvdManage)},
      {"management panel: decoder servers", S::kWindow, "CVORNManageDlg", ManageButton(manage::kVORNManage)},
      {"management panel: extended screens", S::kWindow, "CExtScreenManageDlg",
       ManageButton(manage::kExtScreenConfig)},

      // The device tree's context items.
      {"tree channel: main stream", S::kEffect, "",
       [this] {
         // The window is selected first because the check afterwards reads that same window 8, the
         // last of the nine when counted from 0. TreeMenu only builds the action; the trailing
         // call runs it at once.
         dlg_->VideoDisplay()->Grid().SelectWindow(8);
         TreeMenu(1001, 1, devtree::kCmdMajor)();
       },
       windowShows(8, 1001)},
      {"tree channel: record manage", S::kWindow, "CRecordManageDlg", TreeMenu(1001, 0, devtree::kCmdRecordManage)},
      {"tree channel: record plan", S::kWindow, "CRecordPlanDlg", TreeMenu(1001, 0, devtree::kCmdRecordPlan)},
      // The linkage item is offered once an alarm type is armed in the configuration.
      {"tree channel: linkage", S::kWindow, "CAlarmConfigDlg",
       [this] {
         // A failed assertion here leaves just this lambda. Walk then goes on and reports that no
         // alarm configuration window is visible. The toggle is not undone, so the rows that
         // follow run with the changed alarm type.
         ASSERT_EQ(Core().ToggleAlarmType(kAlarmMotion), 0);
         TreeMenu(1001, 0, devtree::kCmdLinkage)();
       }},
      {"tree device: attribute", S::kWindow, "CDeviceInfoSimpleDlg", TreeMenu(1001, -1, devtree::kCmdAttribute)},
      {"tree device: configuration", S::kWindow, "CDevConfigDlg", TreeMenu(1001, -1, devtree::kCmdDeviceConfig)},
      {"tree device: device manage", S::kWindow, "CDevManageDlg", TreeMenu(0, -1, devtree::kCmdDeviceManage)},

      // The grid's right-click menu.
      {"grid: Video Attribute", S::kWindow, "CVideoAttrDlg",
       [this] {
         // An earlier row selected window 8, so this one names its own window and does not depend
         // on what ran before it.
         dlg_->VideoDisplay()->Grid().SelectWindow(0);
         AnswerMenu(CVideoDisplay::kCmdVideoAttribute);
         dlg_->VideoDisplay()->OnRightClick();
       }},

      // The hot keys.
      {"hot key: alarm records", S::kWindow, "CDeviceAlarmPopupDlg", [this] { dlg_->OnHotKey(2); }},
      {"hot key: record plan", S::kEffect, "", [this] { dlg_->OnHotKey(4); }, planRunning},
      {"hot key: record plan again", S::kEffect, "", [this] { dlg_->OnHotKey(4); }, planStopped},
      {"hot key: record", S::kWindow, "CRecordManageDlg", [this] { dlg_->OnHotKey(5); }},
      {"hot key: e-map", S::kWindow, "CEmapDlg", [this] { dlg_->OnHotKey(6); }},
      {"hot key: options", S::kWindow, "CSystemConfigDlg", [this] { dlg_->OnHotKey(7); }},
      {"hot key: schemes", S::kWindow, "CSchemeManageDlg", [this] { dlg_->OnHotKey(8); }},
      {"hot key: logoff", S::kModal, "CExitSoftDlg", [this] { dlg_->OnHotKey(9); }},
      {"hot key: health report", S::kWindow, "CDevHealthDlg", [this] { dlg_->OnHotKey(11); }},
  };
  // A fatal assertion inside Walk returns from Walk only, so one broken entry does not keep the
  // rest from being tried. The trace that Walk sets names the row in each failure.
  for (const Entry& row : rows) Walk(row);

  // The decode card's window needs a decode card: without one every entry refuses it.
  EXPECT_EQ(dlg_->OnMenuCommand(kCmdDecCardConfig), -1);
  // This must come before the direct call below, which does make the window visible; afterwards
  // the check could no longer tell whether the refused command had opened it.
  EXPECT_EQ(VisibleNamed("CDecodeCardManageDlg"), nullptr);
  bottom_->ShowDecodeCardManageDlg();  // what the refused entries would open with a card
  // VisibleNamed matches the object name alone, which any widget could carry. The cast also proves
  // the class, and it gives null both for a missing window and for one of another class.
  auto* decodeCard = dynamic_cast<CDecodeCardManageDlg*>(VisibleNamed("CDecodeCardManageDlg"));
  ASSERT_NE(decodeCard, nullptr) << "the decode-card window is a stand-in";
  EXPECT_EQ(decodeCard, bottom_->DecodeCardManageDialog());
  Save(decodeCard, "CDecodeCardManageDlg");
  decodeCard->OnCancel();

  // The e-map page's map control; the map editor is installed: "EMap Config" shows it, not
  // the missing control's area, once its file is registered (as the program registers it at
  // start).
  Walk({"e-map page's map control", S::kWindow, "CEmapDlg", BottomButton(bar::kEMap)});
  // SetUp registers three other control files but not this one, so the earlier map configuration
  // rows ran without it being registered by this test. The manage dialog is shown again after the
  // registration to see the editor in place.
  ASSERT_TRUE(com::RegisterControlFile(platform::ModuleFolder() + "atlaseditor.dsx").Ok());
  bottom_->ShowEmapManageDlg();
  QWidget* emapConfig = VisibleNamed("CEmapManageDlg");
  ASSERT_NE(emapConfig, nullptr);
  EXPECT_NE(emapConfig->findChild<QWidget*>("AtlasEditorCtrl"), nullptr);
  // Compared with the translated text, so that the check holds in whichever language the program
  // is running. All labels are searched, since the notice has no object name to look for here.
  for (QLabel* label : emapConfig->findChildren<QLabel*>()) {
    EXPECT_NE(label->text().toStdString(), Tr("Control not installed"));
  }
  emapConfig->hide();
  // Pairs with the registration above. TearDown unregisters only the option host and the parameter
  // control, so this class has to be removed by the test that added it.
  EXPECT_EQ(TavixUnregisterClass(atlaseditor::kClassId), com::kS_OK);
  // The configuration host and its configuration control are installed (the fixture
  // registers them as the program does at start).
  Walk({"device configuration's pages", S::kWindow, "CDevConfigDlg", TreeMenu(1001, -1, devtree::kCmdDeviceConfig)});
  // Walk closes pop-ups before a row, not after it, so the window opened by the row above is still
  // there to be found by name.
  QWidget* devConfig = VisibleNamed("CDevConfigDlg");
  ASSERT_NE(devConfig, nullptr);
  // The window can be visible before its pages are listed, so this waits up to ten seconds. The
  // tree is looked up again on every poll because it may not exist at the first one.
  ASSERT_TRUE(Await([&] {
    QTreeWidget* pageTree = devConfig->findChild<QTreeWidget*>("PageTree");
    return pageTree && pageTree->topLevelItemCount() > 0;
  }, 10000));
  EXPECT_NE(devConfig->findChild<QWidget*>("ParamdeskCtrl"), nullptr);
  Save(devConfig, "CDevConfigDlg");
  static_cast<CDevConfigDlg*>(devConfig)->Close();
}

// A change of operator: log off, another operator logs in, and the device tree shows that
// operator's devices only; a visible device list editor goes when its right does.
TEST_F(ReachabilityTest, AnOperatorChangeRebuildsTheTreeForTheNextOperator) {
  // Shows that the device is in the tree for the first operator; without this, the null checks
  // after the change would also pass on a tree that had never been filled.
  ASSERT_NE(TreeItem(1001, -1), nullptr);
  UserInfo viewer;
  viewer.id = "viewer";
  viewer.psw = "Viewer_1";
  // Rights are kept as text, here the number of a single right. The viewer gets no other, which is
  // what lets the end of the test expect the device editor to be gone.
  viewer.rights = std::to_string(RIGHT_SYSTEM_CONFIG);
  viewer.systemdir = "./viewer";
  ASSERT_EQ(shell_->Users().AddUser(viewer), 0);
  ASSERT_EQ(shell_->Users().Save(""), 0);
  // Opened while the super user is still logged in, so that its absence at the end is caused by
  // the change of operator.
  Right().Devices().ShowDevManageDlg();
  ASSERT_NE(VisibleNamed("CDevManageDlg"), nullptr);
  // Two dialogs follow one another during the log-off, and their drivers are queued in that order:
  // the exit box is confirmed first, then the login is filled in. Swapped, the login driver would
  // meet the exit box and fail its cast to CLoginDlg. Both drivers and the menu answer must be
  // queued before ShowMainMenu is called.
  skin_.script.QueueDialogDriver([](QDialog*) { return static_cast<int>(platform::IDOK); });  // the exit box
  QueueLogin("viewer", "Viewer_1");
  AnswerMenu(kCmdLogoff);
  dlg_->ShowMainMenu(0, 0, dlg_.get());
  ASSERT_TRUE(Await([&] { return shell_->Users().CurrentUser().id == "viewer"; }, 10000));
  // The condition is never true, so this simply lets 200 ms pass. The checks below look for things
  // that are absent and are made once, so the tree and the windows get time to follow the new
  // user.
  test::Await([] { return false; }, 200);
  for (int id : {1001, 1002, 1003}) EXPECT_EQ(TreeItem(id, -1), nullptr) << id;
  EXPECT_EQ(VisibleNamed("CDevManageDlg"), nullptr);
  Save(Right().Devices().Window(), "tree_after_operator_change");
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// The operator builds a task in the scheme manager from channels dragged out of the main
// window's device tree, confirms it, starts it from the bottom bar's run menu, and the
// task's windows show its channels; stopping it gives the windows back.
TEST_F(ReachabilityTest, ATaskBuiltFromTheMainWindowToursItsChannels) {
  // SetUp waits for device 1001 only, and the task also uses a channel of 1003.
  ASSERT_TRUE(Await([&] { return Core().GetDevice(1003).loggedIn == 1; }, 20000));
  MainMenu(kCmdSchemeTaskConfig)();
  auto* manager = dynamic_cast<CSchemeManageDlg*>(VisibleNamed("CSchemeManageDlg"));
  ASSERT_NE(manager, nullptr);
  ClickControl(&manager->TaskPage(), CSchemeTaskDlg::kNew);
  CTaskEditDlg* editor = manager->TaskPage().Editor();
  ASSERT_TRUE(editor && editor->isVisible());
  // The name is the key for the rest of the test: the saved task is fetched by it, and the scheme
  // panel must report it as the current task.
  editor->Item<QLineEdit>(CTaskEditDlg::kName)->setText("T");

  CMyTreeCtrl& tree = tree_->Tree();
  // One step of the task: the channel to drag, the index of the window that shows it, and the stay
  // time and preset to enter. The preset is text because it is typed into an edit field.
  struct Drop {
    int device, channel, window, stay;
    const char* preset;
  };
  // Window 0 gets two steps, with stay times 10 and 20, and window 1 gets one step with stay time
  // 5 and preset 2. The checks on the saved file below follow from these values, so change both
  // together.
  for (const Drop& d : {Drop{1001, 0, 0, 10, "N/A"}, Drop{1001, 1, 0, 20, "N/A"}, Drop{1003, 0, 1, 5, "2"}}) {
    SCOPED_TRACE(std::to_string(d.device) + "/" + std::to_string(d.channel));
    QTreeWidgetItem* item = nullptr;
    // The predicate stores what it finds, so item is the tree item of the last successful poll and
    // is valid after the wait.
    ASSERT_TRUE(Await([&] { return (item = TreeItem(d.device, d.channel)) != nullptr; }, 10000));
    // An item below a collapsed parent has no rectangle on the view, so the start point of the
    // drag would not lie on it. All ancestors are opened and the item scrolled into view first.
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
    tree.scrollToItem(item);
    ASSERT_TRUE(tree.BeginDrag(item, tree.visualItemRect(item).center()));
    QWidget* field = editor->GetDlgItem(CTaskEditDlg::kDevice);
    // NotifyDropTarget is given the editor but no point, so the cursor is what places the drop
    // over the device field. It has to be moved before the notification.
    QCursor::setPos(field->mapToGlobal(field->rect().center()));
    ASSERT_TRUE(tree.NotifyDropTarget(editor));
    tree.EndDrag();
    // Stops here if the drop did not hand over this device; otherwise the fields would be filled
    // and a step added for the wrong one.
    ASSERT_EQ(editor->HandDevice(), d.device);
    editor->Item<QComboBox>(CTaskEditDlg::kWindow)->setCurrentIndex(d.window);
    editor->Item<QLineEdit>(CTaskEditDlg::kStayTime)->setText(QString::number(d.stay));
    editor->Item<QLineEdit>(CTaskEditDlg::kPreset)->setText(d.preset);
    ClickControl(editor, CTaskEditDlg::kAdd);
  }
  // The editor is confirmed before the manager that owns its page, and the file is read only after
  // both. The two steps are checked separately, so a failure shows which dialog stayed open.
  ClickControl(editor, CTaskEditDlg::kOk);
  EXPECT_FALSE(editor->isVisible());
  ClickControl(manager, CSchemeManageDlg::kOk);
  EXPECT_FALSE(manager->isVisible());

  // The confirmed task is in the operator's scheme file.
  CMonitorSchemeStore saved;
  // A second store reads the file from disk, so the checks see what was written and not what the
  // program holds in memory.
  ASSERT_EQ(saved.Load(Core().MonitorSchemes().Path()), 0);
  std::vector<MonitorTask> tasks;
  saved.GetTasks("T", tasks);
  ASSERT_EQ(tasks.size(), 1u);
  ASSERT_EQ(tasks[0].windows[0].size(), 2u);
  // Steps keep the order in which they were added: index 1 of window 0 is the second drop, channel
  // 1 of 1001, with stay time 20.
  EXPECT_EQ(tasks[0].windows[0][1].stayTime, 20);
  ASSERT_EQ(tasks[0].windows[1].size(), 1u);
  EXPECT_EQ(tasks[0].windows[1][0].preset, 2);

  // Started from the bottom bar's run menu, the first step opens each window's first channel.
  auto* panel = dynamic_cast<CSchemeDlg*>(&Right().Scheme());
  ASSERT_NE(panel, nullptr);
  AnswerMenu(CSchemeDlg::kTaskBase);
  ClickControl(bottom_, ids::bottombar::kSchemeRun);
  EXPECT_EQ(panel->CurrentTask(), "T");
  EXPECT_TRUE(panel->SchemeTimerActive());
  // The timer's handler is called directly, so the first step does not have to wait for the timer
  // to fire.
  panel->OnTimer(CSchemeDlg::kTimerScheme);
  // Asks for the channel and a running stream as well as the device, because channels 0 and 1 of
  // 1001 take turns in the same window and the device alone would not tell them apart.
  auto shows = [this](int window, int device, int channel) {
    VideoWndInfo info;
    return Core().GetWindowInfo(window, info) == 0 && info.pictures[0].deviceId == device &&
           info.pictures[0].channel == channel && info.pictures[0].HasStream();
  };
  EXPECT_TRUE(Await([&] { return shows(0, 1001, 0) && shows(1, 1003, 0); }, 10000));
  // The windows' titles follow their new channels once their pictures come.
  const std::string camera = Core().GetDevice(1003).title;
  EXPECT_TRUE(Await([&] { return Grid().Window(1)->title.find(camera) != std::string::npos; }, 10000))
      << Grid().Window(1)->title;
  // Pictures of the new streams (the old ones stopped with the switch).
  const uint64_t shown0 = Grid().Window(0)->PicturesShown();
  const uint64_t shown1 = Grid().Window(1)->PicturesShown();
  // The counters are compared with the values read just before. If window 0 stood at 40, it must
  // reach at least 46, so pictures shown earlier cannot satisfy the wait.
  EXPECT_TRUE(Await([&] {
    return Grid().Window(0)->PicturesShown() > shown0 + 5 && Grid().Window(1)->PicturesShown() > shown1 + 5;
  }, 10000));
  const QImage shot = dlg_->VideoDisplay()->grab().toImage();
  EXPECT_TRUE(shot.save(QString::fromStdString(ArtefactDir("reach") + "/scheme-tour.png")));

  // The run menu's checked task stops it: the scheme's windows are closed and given back.
  AnswerMenu(CSchemeDlg::kTaskBase);
  // The same button with the same menu command starts a task that is idle and stops it when it is
  // the current one, so the run above is needed for this to mean stop.
  ClickControl(bottom_, ids::bottombar::kSchemeRun);
  EXPECT_EQ(panel->CurrentTask(), "");
  EXPECT_FALSE(panel->SchemeTimerActive());
  // The lambda is also false when the window query fails, so the query is asserted on its own
  // below before the flag is read.
  EXPECT_TRUE(Await([&] { return !shows(0, 1001, 0) && !shows(1, 1003, 0); }, 5000));
  VideoWndInfo info;
  ASSERT_EQ(Core().GetWindowInfo(0, info), 0);
  EXPECT_EQ(info.schemeFlag, 0);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// Motion on channel 2 of the demo recorder 1001, armed and linked to the demo camera 1003
// in the operator's alarm files: the program lists the alarm in the alarm pop-up and shows
// the camera in the alarm video dialog's first window.
class AlarmWalkTest : public ReachabilityTest {
 protected:
  // The three alarm files are written before the base SetUp, because that is where the main dialog
  // is made and the operator logs in. Written later, they would come after the program's start,
  // which the test relies on for armed alarms.
  void SetUp() override {
    // This file counts channels from 1, so number 3 is the channel that the rest of the program
    // calls 2.
    ASSERT_TRUE(WriteText(Config().AlarmEnableFile,
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AlarmEnable>\n  <ByType>\n"
                          "    <MotionDetect enable=\"1\" Sunday=\"2\" Monday=\"2\" Tuesday=\"2\" Wednesday=\"2\" "
                          "Thursday=\"2\" Friday=\"2\" Saturday=\"2\"/>\n"
                          "  </ByType>\n  <ByDevice>\n    <Device id=\"1001\" harddisk=\"0\" outside=\"0\">\n"
                          "      <Channel num=\"3\" motion=\"1\" lost=\"0\" cover=\"0\" ivs=\"0\"/>\n"
                          "    </Device>\n  </ByDevice>\n</AlarmEnable>\n"));
    // The ids here join the device and a four-digit channel counted from 0: 10010002 is channel 2
    // of 1001, and 10030000 is channel 0 of 1003. The window is counted from 1, so window 1 is the
    // one the test reads as index 0.
    ASSERT_TRUE(WriteText(Config().AlarmLinkFile,
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AlarmLink>\n"
                          "  <AlarmDevice id=\"10010002\">\n"
                          "    <MotionDetect resumeTask=\"1\" notice=\"1\" view=\"1\" popVideo=\"0\">\n"
                          "      <Policy cameraId=\"10030000\" window=\"1\" prePoint=\"3\" action=\"0\" stay=\"10\"/>\n"
                          "    </MotionDetect>\n  </AlarmDevice>\n</AlarmLink>\n"));
    // Motion alarms are listed in the pop-up ("view"), without a sound.
    std::string global = ReadGolden("AlarmGlobal.xml");
    // Must match the data file letter for letter. The assertion below catches a changed file or
    // one that could not be read, before replace is given a position that does not exist and
    // throws.
    const std::string motion = "<MotionDetect sound=\"1\" view=\"0\" file=\"/opt/tavix/AlarmSound.wav\"";
    ASSERT_NE(global.find(motion), std::string::npos);
    global.replace(global.find(motion), motion.size(), "<MotionDetect sound=\"0\" view=\"1\" file=\"\"");
    ASSERT_TRUE(WriteText(Config().AlarmGlobalFile, global));
    ReachabilityTest::SetUp();
  }
  // Returns an empty text when the file cannot be opened; the caller notices because its search
  // then finds nothing. The loop appends only the bytes each read delivered, so a 5000-byte file
  // comes in as 4096 and then 904.
  static std::string ReadGolden(const std::string& name) {
    std::string text;
    if (FILE* file = std::fopen((std::string(TAVIX_SOURCE_DIR) + "/tests/View/alarms/data/" + name).c_str(), "rb")) {
      char buffer[4096];
      size_t n = 0;
      while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
      std::fclose(file);
    }
    return text;
  }
  // Closing counts towards success because buffered bytes may reach the disk only then, and a full
  // disk would show up there. The close stands first in the expression, so the file is closed even
  // after a short write.
  static bool WriteText(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
  }
};

// Follows one alarm from the simulated recorder through the program to both places where the
// operator sees it: the linked camera's pictures in the alarm video dialog, and the list in the
// pop-up.
TEST_F(AlarmWalkTest, ADevsimMotionAlarmIsListedAndItsCameraShown) {
  // The linked camera must be logged in before the alarm is sent, since its stream is what the
  // alarm opens.
  ASSERT_TRUE(Await([&] { return Core().GetDevice(1003).loggedIn == 1; }, 20000));
  ASSERT_EQ(Core().AlarmHandlingEnabled(), 1);
  // The number of devices serves as the mark for not found; the assertion after the loop rejects
  // it before it is used as an index. The recorder is recognised by its four channels, and the
  // last match would win if there were several.
  size_t recorder = demo_->size();
  for (size_t d = 0; d < demo_->size(); ++d) {
    if (demo_->device(d).profile.channels == 4) recorder = d;
  }
  ASSERT_LT(recorder, demo_->size());
  // The program subscribes on its own time after login. A notification sent before that would have
  // no receiver, so the test waits, and then requires that the send reports exactly one.
  ASSERT_TRUE(demo_->server(recorder).WaitForSubscribers(2, 1, 20000));
  ASSERT_EQ(demo_->server(recorder).SendNotification(2, {0, 0, 1, 0}), 1u);

  IAlarmLinkVideo& video = *dlg_->Panels().alarmVideo;
  ASSERT_TRUE(video.InUse());
  // Reads the alarm dialog's windows through their own query; the live grid has windows with the
  // same indexes, and they are not meant here.
  auto shows = [this](int window, int device, int channel) {
    VideoWndInfo info;
    return Core().GetAlarmWindowInfo(window, info) == 0 && info.pictures[0].HasStream() &&
           info.pictures[0].deviceId == device && info.pictures[0].channel == channel;
  };
  EXPECT_TRUE(Await([&] { return shows(0, 1003, 0); }, 10000));
  // The camera's pictures in the dialog's first window.
  auto* dialog = dynamic_cast<CAlarmLinkVideoDlg*>(video.Window());
  ASSERT_NE(dialog, nullptr);
  vistagrid::CVistagrid* grid = dialog->Grid().Control();
  ASSERT_TRUE(grid && grid->Window(0));
  // A stream being open does not prove that anything is drawn, so this waits until more than five
  // pictures have been shown.
  EXPECT_TRUE(Await([&] { return grid->Window(0)->PicturesShown() > 5; }, 10000));

  // The alarm is among the recent ones the pop-up lists.
  std::vector<AlarmInfoRecord> recent;
  // The vector is emptied on each poll, so the result rests on the latest query alone.
  EXPECT_TRUE(Await([&] {
    recent.clear();
    Core().QueryRecentAlarms(-1, 0, recent);
    return !recent.empty();
  }, 5000));
  bottom_->ShowAlarmRecordDlg();
  auto* popup = dynamic_cast<CDeviceAlarmPopupDlg*>(VisibleNamed("CDeviceAlarmPopupDlg"));
  ASSERT_NE(popup, nullptr);
  // Fills the list again under the filter already chosen, so that the count below is taken after
  // the alarm was recorded.
  popup->Refresh(popup->FilterIndex());
  ASSERT_NE(popup->List(), nullptr);
  EXPECT_GE(popup->List()->GetItemCount(), 1);
  EXPECT_TRUE(video.Window()->grab().toImage().save(QString::fromStdString(ArtefactDir("reach") + "/alarm-walk.png")));
  EXPECT_TRUE(popup->grab().toImage().save(QString::fromStdString(ArtefactDir("reach") + "/alarm-walk-popup.png")));
}

}  // namespace
}  // namespace tavix
