// The main dialog: the main and tray menus, the command dispatcher, the live video and
// playback entry points, and the export and import of the operator's files.
#include <QPoint>

#include "View/liveview/CVideoDisplay.h"
#include "app/CMainDlg.h"
#include "app/IShellCore.h"
#include "app/CPasswordModifyDlg.h"
#include "app/ViewMenus.h"
#include "config/CClientConfig.h"
#include "config/CUserStore.h"
#include "config/OperatorRights.h"
#include "core/CClientCore.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "ui/ControlIds.h"
#include "ui/NoticeTiming.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ModalService.h"

namespace tavix {

namespace {

using ui::MenuModel;
using ui::MF_CHECKED;
using ui::MF_GRAYED;
using ui::MF_POPUP;
using ui::MF_SEPARATOR;
using ui::MF_STRING;

// Menu ids carry the picked scheme. A scheme item's id is its base plus its index in the listed
// names, so the third project gets 5202. With at most 100 items the projects end at 5299, below
// the command ids that RunMenuResult takes from 5401 up. The task range must stay clear of both,
// or its items would run something else.
constexpr uint32_t kTaskBase = CMainDlg::kCmdTaskFirst;
constexpr uint32_t kProjectBase = 5200;
constexpr int kSchemeItemsMax = 100;

void Separator(MenuModel& menu) { menu.AppendMenu(MF_SEPARATOR); }
// A separator only when the menu already has items.
void ConditionalSeparator(MenuModel& menu) {
  if (menu.GetMenuItemCount() > 0) Separator(menu);
}

// True when at least one picture of the window is not empty. The loop stops at the smaller of
// pictureCount and kPicturesPerWindow, so a count larger than the array cannot read past its end.
// A count of zero gives false.
bool InUse(const VideoWndInfo& info) {
  for (int p = 0; p < info.pictureCount && p < kPicturesPerWindow; ++p) {
    if (info.pictures[static_cast<size_t>(p)].kind != kPictureEmpty) return true;
  }
  return false;
}

}  // namespace

// ---- menus ----

namespace {

// Names only, in the order the scheme store returned them. The index in each vector becomes the
// offset of the menu id, so the order must not change between filling the lists and building the
// menu.
struct SchemeItems {
  std::vector<std::string> projects;
  std::vector<std::string> tasks;
};

// Reads both lists afresh from the scheme store, so a menu shows the schemes as they are when it
// is built. Names past the first 100 of a list are dropped, because their ids would run out of the
// range kept for that list: of 120 projects, the last 20 get no item.
SchemeItems ListSchemes(CClientCore& core) {
  SchemeItems items;
  std::vector<MonitorProject> projects;
  core.MonitorSchemes().GetProjects("", projects);
  for (const MonitorProject& p : projects) {
    if (static_cast<int>(items.projects.size()) < kSchemeItemsMax) items.projects.push_back(p.name);
  }
  std::vector<MonitorTask> tasks;
  core.MonitorSchemes().GetTasks("", tasks);
  for (const MonitorTask& t : tasks) {
    if (static_cast<int>(items.tasks.size()) < kSchemeItemsMax) items.tasks.push_back(t.name);
  }
  return items;
}

}  // namespace

// Builds the whole menu from the current rights, settings and panels. An operator without a right
// does not see the item, but that only tidies the menu: OnMenuCommand tests the guarded commands
// again. The popups are appended even when no right let an item into them.
std::shared_ptr<ui::MenuModel> CMainDlg::BuildMainMenu() {
  auto menu = std::make_shared<MenuModel>();
  // Decode card items need at least one display channel as well as the right. OnMenuCommand reads
  // the count again when the command runs.
  const bool decodeCard = core_.DecodeCards().DisplayChannelCount() >= 1;
  CAlarmGlobalConfig global;
  CAlarmEnableConfig enable;
  CAlarmLinkConfig link;
  // Works on a copy of the alarm settings, so the ticks below all come from one reading of them.
  core_.CopyAlarmConfig(global, enable, link);
  auto checked = [](bool on) { return on ? MF_CHECKED : MF_STRING; };

  menu->AppendMenu(MF_STRING, kCmdPasswordModify, Tr("Password Modify"));
  Separator(*menu);

  auto device = std::make_shared<MenuModel>();
  if (HasRight(RIGHT_DEVICE_MANAGE)) device->AppendMenu(MF_STRING, kCmdDeviceManage, Tr("DeviceManage"));
  if (config_.Tavix_ShowAllDevHealthDlg != 0) device->AppendMenu(MF_STRING, kCmdHealthReport, Tr("Health Report"));
  if (HasRight(RIGHT_NVD)) {
    // The items above depend on rights and settings, so the popup may still be empty here. The
    // conditional form avoids a separator as its first entry; for an operator with only the NVD
    // right, the NVD items come first.
    ConditionalSeparator(*device);
    device->AppendMenu(MF_STRING, kCmdNvdManage, Tr("NVD Manage"));
    device->AppendMenu(MF_STRING, kCmdNvdOperate, Tr("VAROvadori"));
  }
  if (HasRight(RIGHT_VORN)) {
    ConditionalSeparator(*device);
    device->AppendMenu(MF_STRING, kCmdVornManage, Tr("VORN Manage"));
  }
  if (HasRight(RIGHT_DECCARD_CONFIG) && decodeCard) {
    ConditionalSeparator(*device);
    device->AppendMenu(MF_STRING, kCmdDecCardConfig, Tr("DecCard Config"));
  }
  menu->AppendPopup(MF_POPUP, device, Tr("Device"));

  auto alarm = std::make_shared<MenuModel>();
  // Offered only while the alarm video panel reports that it is in use; choosing it brings that
  // panel up again through ShowAgain.
  if (panels_.alarmVideo && panels_.alarmVideo->InUse()) alarm->AppendMenu(MF_STRING, kCmdAlarmLinkVideo, Tr("Alarm Link Video"));
  if (HasRight(RIGHT_ALARM_RECORD_CONFIG)) {
    ConditionalSeparator(*alarm);
    alarm->AppendMenu(MF_STRING, kCmdAlarmRecordPlanConfig, Tr("Alarm Record Plan Config"));
  }
  if (HasRight(RIGHT_ALARM_CONFIG)) {
    ConditionalSeparator(*alarm);
    alarm->AppendMenu(MF_STRING, kCmdAlarmConfig, Tr("AlarmConfig"));
    alarm->AppendMenu(checked(core_.AlarmHandlingEnabled() != 0), kCmdAlarmDefendEnable, Tr("Alarm Defend Enable"));
    Separator(*alarm);
    // The numbers are the alarm types of the configuration: 3 motion, 1 video lost, 4 cover, 2
    // outer alarm. They must agree with kTypes in OnMenuCommand and with the tray menu, or a tick
    // would show the state of one type while the click toggles another.
    alarm->AppendMenu(checked(enable.IsTypeEnabled(3) != 0), kCmdMotionDetect, Tr("Motion Detect"));
    alarm->AppendMenu(checked(enable.IsTypeEnabled(1) != 0), kCmdVideoLost, Tr("Video Lost"));
    alarm->AppendMenu(checked(enable.IsTypeEnabled(4) != 0), kCmdVideoCover, Tr("Video Cover"));
    alarm->AppendMenu(checked(enable.IsTypeEnabled(2) != 0), kCmdOuterAlarm, Tr("Outer Alarm"));
  }
  menu->AppendPopup(MF_POPUP, alarm, Tr("Alarm"));

  // Stays null without a right bar. The code below then falls back to a plan that is not running,
  // state 0 and no current project or task, so the menu can still be built.
  ISchemeDlg* scheme = panels_.rightBar ? &panels_.rightBar->Scheme() : nullptr;
  auto record = std::make_shared<MenuModel>();
  if (HasRight(RIGHT_RECORD_PLAN_CONFIG)) {
    record->AppendMenu(MF_STRING, kCmdRecordPlanConfig, Tr("Record Plan Config"));
    ConditionalSeparator(*record);
    // The plan's start and stop need the same right as in the tray menu.
    if (scheme && scheme->RecordPlanRunning()) {
      record->AppendMenu(MF_STRING, kCmdStopRecordPlan, Tr("Stop Record Plan"));
    } else {
      record->AppendMenu(MF_STRING, kCmdStartRecordPlan, Tr("Start Record Plan"));
    }
    Separator(*record);
  }
  // These three pages need no right. OnMenuCommand turns their ids into a page number by
  // subtraction, so the ids must stay consecutive and in this order.
  auto pages = std::make_shared<MenuModel>();
  pages->AppendMenu(MF_STRING, kCmdDevRecord, Tr("DevRecord"));
  pages->AppendMenu(MF_STRING, kCmdLinkageRecord, Tr("Linkage Record"));
  pages->AppendMenu(MF_STRING, kCmdLocalRecord, Tr("LocalRecord"));
  // The popup's title comes from the bottom bar rather than from a fixed text, and is empty when
  // there is no bottom bar.
  record->AppendPopup(MF_POPUP, pages, panels_.bottomBar ? panels_.bottomBar->RecordManageTitle() : "");
  menu->AppendPopup(MF_POPUP, record, Tr("Record Manage"));

  const SchemeItems schemes = ListSchemes(core_);
  // Fills the popup with the pause item, then the projects, then the tasks, with a separator
  // before each list that is not empty.
  auto appendSchemeItems = [&](MenuModel& popup) {
    const int state = scheme ? scheme->State() : 0;
    // Only states 2 and 3 enable the item: state 2 shows Resume and state 3 shows Pause. Any other
    // state leaves a greyed Pause. Both labels share one command, since TogglePause serves either
    // direction.
    popup.AppendMenu(state == 2 || state == 3 ? MF_STRING : MF_GRAYED, kCmdSchemePause, Tr(state == 2 ? "Resume" : "Pause"));
    const std::string project = scheme ? scheme->CurrentProject() : "";
    const std::string task = scheme ? scheme->CurrentTask() : "";
    if (!schemes.projects.empty()) Separator(popup);
    for (size_t i = 0; i < schemes.projects.size(); ++i) {
      popup.AppendMenu(checked(schemes.projects[i] == project), kProjectBase + static_cast<uint32_t>(i),
                       schemes.projects[i]);
    }
    if (!schemes.tasks.empty()) Separator(popup);
    for (size_t i = 0; i < schemes.tasks.size(); ++i) {
      // A task is ticked only when no project is current. While a project is current, the project
      // alone carries the tick, even if the current task's name matches an item here.
      popup.AppendMenu(checked(project.empty() && schemes.tasks[i] == task), kTaskBase + static_cast<uint32_t>(i),
                       schemes.tasks[i]);
    }
  };
  auto schemeMenu = std::make_shared<MenuModel>();
  if (HasRight(RIGHT_SCHEME_TASK_CONFIG)) schemeMenu->AppendMenu(MF_STRING, kCmdSchemeTaskConfig, Tr("Scheme Task Config"));
  // Without the configuration right the popup is still empty at this point, so the pause item
  // becomes its first entry with no separator above it.
  ConditionalSeparator(*schemeMenu);
  appendSchemeItems(*schemeMenu);
  menu->AppendPopup(MF_POPUP, schemeMenu, Tr("Scheme Task"));

  auto emap = std::make_shared<MenuModel>();
  if (HasRight(RIGHT_EMAP_CONFIG)) emap->AppendMenu(MF_STRING, kCmdEmapConfig, Tr("EMap Config"));
  emap->AppendMenu(MF_STRING, kCmdEmapView, Tr("EMapView"));
  menu->AppendPopup(MF_POPUP, emap, Tr("Emap"));

  auto config = std::make_shared<MenuModel>();
  if (HasRight(RIGHT_SYSTEM_CONFIG)) config->AppendMenu(MF_STRING, kCmdOption, Tr("Option"));
  if (HasRight(RIGHT_SCHEME_TASK_CONFIG) || HasRight(RIGHT_RECORD_PLAN_CONFIG) || HasRight(RIGHT_ALARM_CONFIG) ||
      HasRight(RIGHT_ALARM_RECORD_CONFIG) || HasRight(RIGHT_EMAP_CONFIG) || HasRight(RIGHT_EXTEND_SCREEN_MANAGE) ||
      (HasRight(RIGHT_DECCARD_CONFIG) && decodeCard)) {
    Separator(*config);
  }
  // The Config popup repeats dialogs that other popups also offer. Most of these entries have
  // command ids of their own, so a new one needs its own case or table row in OnMenuCommand, with
  // the same right as its twin.
  if (HasRight(RIGHT_SCHEME_TASK_CONFIG)) config->AppendMenu(MF_STRING, kCmdConfigSchemeTask, Tr("Scheme Task Config"));
  if (HasRight(RIGHT_RECORD_PLAN_CONFIG)) config->AppendMenu(MF_STRING, kCmdConfigRecordPlan, Tr("Record Plan Config"));
  if (HasRight(RIGHT_ALARM_CONFIG)) config->AppendMenu(MF_STRING, kCmdConfigAlarmConfig, Tr("AlarmConfig"));
  if (HasRight(RIGHT_ALARM_RECORD_CONFIG)) config->AppendMenu(MF_STRING, kCmdAlarmRecordPlanConfig, Tr("Alarm Record Plan Config"));
  if (HasRight(RIGHT_EMAP_CONFIG)) config->AppendMenu(MF_STRING, kCmdConfigEmap, Tr("EMap Config"));
  if (HasRight(RIGHT_DECCARD_CONFIG) && decodeCard) config->AppendMenu(MF_STRING, kCmdConfigDecCard, Tr("DecCard Config"));
  if (IsSuperUser() || HasRight(RIGHT_DEVICE_MANAGE) || HasRight(RIGHT_NVD) || HasRight(RIGHT_VORN)) Separator(*config);
  // User management depends on being the super user, not on a right bit; the command table marks
  // it with kSuperUserOnly for the same reason.
  if (IsSuperUser()) config->AppendMenu(MF_STRING, kCmdUserManage, Tr("User Manage"));
  if (HasRight(RIGHT_DEVICE_MANAGE)) config->AppendMenu(MF_STRING, kCmdConfigDeviceManage, Tr("Device Manage"));
  if (HasRight(RIGHT_NVD)) config->AppendMenu(MF_STRING, kCmdConfigNvdManage, Tr("NVD Manage"));
  if (HasRight(RIGHT_VORN)) config->AppendMenu(MF_STRING, kCmdConfigVornManage, Tr("VORN Manage"));
  if (HasRight(RIGHT_EXTEND_SCREEN_MANAGE)) config->AppendMenu(MF_STRING, kCmdExtScreenManage, Tr("Extend Screen Manage"));
  if (HasRight(RIGHT_USER_CONFIG)) {
    Separator(*config);
    auto user = std::make_shared<MenuModel>();
    user->AppendMenu(MF_STRING, kCmdExportUserConfig, Tr("Export User All Config Files"));
    user->AppendMenu(MF_STRING, kCmdImportUserConfig, Tr("Import User All Config Files"));
    config->AppendPopup(MF_POPUP, user, Tr("User Config"));
  }
  menu->AppendPopup(MF_POPUP, config, Tr("Config"));

  menu->AppendMenu(MF_STRING, kCmdLogQuery, Tr("Log query"));
  Separator(*menu);
  menu->AppendMenu(MF_STRING, kCmdLogoff, Tr("Logoff"));
  Separator(*menu);
  menu->AppendMenu(MF_STRING, kCmdExit, Tr("Exit"));
  return menu;
}

// The shorter menu of the tray icon. It uses the same command ids and the same scheme ranges as
// the main menu, so RunMenuResult handles the results of both. A change to the ticks or to the
// scheme list has to be made in both builders.
std::shared_ptr<ui::MenuModel> CMainDlg::BuildTrayMenu() {
  auto menu = std::make_shared<MenuModel>();
  auto checked = [](bool on) { return on ? MF_CHECKED : MF_STRING; };
  menu->AppendMenu(MF_STRING, kCmdPasswordModify, Tr("Password Modify"));
  Separator(*menu);
  // The alarm settings are copied only for an operator who may change them, and without the right
  // the whole popup is left out.
  if (HasRight(RIGHT_ALARM_CONFIG)) {
    CAlarmGlobalConfig global;
    CAlarmEnableConfig enable;
    CAlarmLinkConfig link;
    core_.CopyAlarmConfig(global, enable, link);
    auto alarm = std::make_shared<MenuModel>();
    alarm->AppendMenu(checked(core_.AlarmHandlingEnabled() != 0), kCmdAlarmDefendEnable, Tr("Alarm Defend Enable"));
    Separator(*alarm);
    alarm->AppendMenu(checked(enable.IsTypeEnabled(3) != 0), kCmdMotionDetect, Tr("Motion Detect"));
    alarm->AppendMenu(checked(enable.IsTypeEnabled(1) != 0), kCmdVideoLost, Tr("Video Lost"));
    alarm->AppendMenu(checked(enable.IsTypeEnabled(4) != 0), kCmdVideoCover, Tr("Video Cover"));
    alarm->AppendMenu(checked(enable.IsTypeEnabled(2) != 0), kCmdOuterAlarm, Tr("Outer Alarm"));
    menu->AppendPopup(MF_POPUP, alarm, Tr("Alarm"));
  }
  menu->AppendMenu(MF_STRING, kCmdEmapView, Tr("EMapView"));
  DeviceInfo selected;
  // The item appears only when a device is selected in the tree. Its label follows the login
  // state, while the command id is the same for both labels and acts on whichever device is
  // selected when it runs.
  if (panels_.rightBar && panels_.rightBar->Devices().GetSelectedDevice(selected)) {
    menu->AppendMenu(MF_STRING, kCmdDeviceLogin, selected.loggedIn != 0 ? Tr("Device Logout ") : Tr("Device Login"));
  }
  if (config_.Tavix_ShowAllDevHealthDlg != 0) menu->AppendMenu(MF_STRING, kCmdHealthReport, Tr("Health Report"));
  menu->AppendMenu(MF_STRING, kCmdColourDefault, Tr("Color Default Value"));

  ISchemeDlg* scheme = panels_.rightBar ? &panels_.rightBar->Scheme() : nullptr;
  const SchemeItems schemes = ListSchemes(core_);
  auto schemeMenu = std::make_shared<MenuModel>();
  const int state = scheme ? scheme->State() : 0;
  // Same rule as in the main menu: state 2 offers Resume, state 3 offers Pause, and any other
  // state greys the item.
  schemeMenu->AppendMenu(state == 2 || state == 3 ? MF_STRING : MF_GRAYED, kCmdSchemePause, Tr(state == 2 ? "Resume" : "Pause"));
  const std::string project = scheme ? scheme->CurrentProject() : "";
  const std::string task = scheme ? scheme->CurrentTask() : "";
  if (!schemes.projects.empty()) Separator(*schemeMenu);
  for (size_t i = 0; i < schemes.projects.size(); ++i) {
    schemeMenu->AppendMenu(checked(schemes.projects[i] == project), kProjectBase + static_cast<uint32_t>(i),
                           schemes.projects[i]);
  }
  if (!schemes.tasks.empty()) Separator(*schemeMenu);
  for (size_t i = 0; i < schemes.tasks.size(); ++i) {
    schemeMenu->AppendMenu(checked(project.empty() && schemes.tasks[i] == task), kTaskBase + static_cast<uint32_t>(i),
                           schemes.tasks[i]);
  }
  menu->AppendPopup(MF_POPUP, schemeMenu, Tr("Scheme Task"));

  if (HasRight(RIGHT_RECORD_PLAN_CONFIG)) {
    // Only one of start and stop is offered, chosen by whether the plan runs at the moment the
    // menu is built. Without a right bar it is start.
    if (scheme && scheme->RecordPlanRunning()) {
      menu->AppendMenu(MF_STRING, kCmdStopRecordPlan, Tr("Stop Record Plan"));
    } else {
      menu->AppendMenu(MF_STRING, kCmdStartRecordPlan, Tr("Start Record Plan"));
    }
  }
  menu->AppendMenu(MF_STRING, kCmdLogQuery, Tr("Log query"));
  menu->AppendMenu(MF_STRING, kCmdCloseAlarmSound, Tr("Close Alarm Sound"));
  Separator(*menu);
  menu->AppendMenu(MF_STRING, kCmdLogoff, Tr("Logoff"));
  Separator(*menu);
  menu->AppendMenu(MF_STRING, kCmdExit, Tr("Exit"));
  return menu;
}

namespace {

// What a tracked menu's result runs: commands, or a scheme item of the menu's own lists.
void RunMenuResult(CMainDlg& dialog, MenuModel& menu, uint32_t id) {
  // Fixed commands are tested first, so an id between 5401 and 9000 can never be taken for a
  // scheme item. A new command outside these bounds would be ignored here even if OnMenuCommand
  // knew it.
  if (id >= 5401 && id <= 9000) {
    dialog.OnMenuCommand(id);
    return;
  }
  // Each range covers exactly kSchemeItemsMax ids, the same limit as in ListSchemes. An id in
  // neither range runs nothing.
  const bool task = id >= kTaskBase && id < kTaskBase + kSchemeItemsMax;
  const bool project = id >= kProjectBase && id < kProjectBase + kSchemeItemsMax;
  if (!task && !project) return;
  // The scheme is identified by the text of the item in this very menu, not by looking its index
  // up in a new list. If schemes were added or removed while the menu was open, the operator still
  // gets the name that was clicked. The menu must outlive this call, because the item is used
  // through a pointer.
  const ui::MenuItem* item = menu.FindCommand(id);
  if (!item || !dialog.Panels().rightBar) return;
  // Tells the scheme panel whether the item was ticked when the menu was built: 8 for ticked, 0
  // for not. The panel's start-or-stop call gets that state along with the name.
  const int state = (item->flags & MF_CHECKED) != 0 ? 8 : 0;
  ISchemeDlg& scheme = dialog.Panels().rightBar->Scheme();
  if (task) {
    scheme.StartStopTask(item->text, state);
  } else {
    scheme.StartStopProject(item->text, state);
  }
}

}  // namespace

// Builds a new menu for each call, tracks it, and runs the result after tracking has returned. The
// local shared pointer keeps the menu alive until RunMenuResult has read the chosen item. Nothing
// opens while popups are not allowed, and a null owner is replaced by the dialog itself.
void CMainDlg::ShowMainMenu(int x, int y, QWidget* owner) {
  if (!platform::PopupsAllowed()) return;
  std::shared_ptr<MenuModel> menu = BuildMainMenu();
  const uint32_t id = ui::ModalTrackMenu(*menu, QPoint(x, y), owner ? owner : this);
  RunMenuResult(*this, *menu, id);
}

void CMainDlg::ShowTrayMenu(int x, int y, QWidget* owner) {
  if (!platform::PopupsAllowed()) return;
  std::shared_ptr<MenuModel> menu = BuildTrayMenu();
  const uint32_t id = ui::ModalTrackMenu(*menu, QPoint(x, y), owner ? owner : this);
  RunMenuResult(*this, *menu, id);
}

// ---- commands ----

namespace {

// The commands that open a page or management dialog of the bottom bar, with the right
// each needs.
constexpr long kNoRight = 0;
// Both markers are compared before HasRight is called, so no real right may have the value 0 or
// -1. A right of 0 would leave its command open to everyone.
constexpr long kSuperUserOnly = -1;
// One row ties a command id to its guard and to the bottom bar method that serves it. The method
// pointer takes no arguments, so a command that needs one, such as a record page number, belongs
// in the switch instead.
struct BottomBarCommand {
  uint32_t id;
  long right;
  bool needsDecodeCard;
  void (IBottomBar::*show)();
};
// A dialog reachable from two popups has two rows, which must name the same right. OnMenuCommand
// uses the first row that matches and returns from there, so an id listed here never reaches its
// switch.
constexpr BottomBarCommand kBottomBarCommands[] = {
    {kCmdNvdManage, RIGHT_NVD, false, &IBottomBar::ShowNvdManageDlg},
    {kCmdConfigNvdManage, RIGHT_NVD, false, &IBottomBar::ShowNvdManageDlg},
    {kCmdNvdOperate, RIGHT_NVD, false, &IBottomBar::ShowNvdOperateDlg},
    {kCmdVornManage, RIGHT_VORN, false, &IBottomBar::ShowVORNManageDlg},
    {kCmdConfigVornManage, RIGHT_VORN, false, &IBottomBar::ShowVORNManageDlg},
    {kCmdDecCardConfig, RIGHT_DECCARD_CONFIG, true, &IBottomBar::ShowDecodeCardManageDlg},
    {kCmdConfigDecCard, RIGHT_DECCARD_CONFIG, true, &IBottomBar::ShowDecodeCardManageDlg},
    {kCmdAlarmRecordPlanConfig, RIGHT_ALARM_RECORD_CONFIG, false, &IBottomBar::ShowAlarmPlanDlg},
    {kCmdAlarmConfig, RIGHT_ALARM_CONFIG, false, &IBottomBar::ShowAlarmConfigDlg},
    {kCmdConfigAlarmConfig, RIGHT_ALARM_CONFIG, false, &IBottomBar::ShowAlarmConfigDlg},
    {kCmdRecordPlanConfig, RIGHT_RECORD_PLAN_CONFIG, false, &IBottomBar::ShowRecordPlanDlg},
    {kCmdConfigRecordPlan, RIGHT_RECORD_PLAN_CONFIG, false, &IBottomBar::ShowRecordPlanDlg},
    {kCmdEmapConfig, RIGHT_EMAP_CONFIG, false, &IBottomBar::ShowEmapManageDlg},
    {kCmdConfigEmap, RIGHT_EMAP_CONFIG, false, &IBottomBar::ShowEmapManageDlg},
    {kCmdEmapView, kNoRight, false, &IBottomBar::ShowEmapPage},
    {kCmdOption, RIGHT_SYSTEM_CONFIG, false, &IBottomBar::ShowSystemConfigDlg},
    {kCmdLogQuery, kNoRight, false, &IBottomBar::ShowLogQueryDlg},
    {kCmdUserManage, kSuperUserOnly, false, &IBottomBar::ShowUserManageDlg},
    {kCmdExtScreenManage, RIGHT_EXTEND_SCREEN_MANAGE, false, &IBottomBar::ShowExtScreenManageDlg},
};

}  // namespace

// Looks the id up in the bottom bar table first, then in the switch. Returns 0 when the command
// was carried out or the operator cancelled a prompt, and a negative value when it was refused,
// unknown, failed, or the panel it needs does not exist. Import can return codes other than -1.
int CMainDlg::OnMenuCommand(uint32_t id) {
  // Every guarded command checks its right here too: menus are not the only way in.
  auto allowed = [id](bool granted) {
    // Logs the refusal and passes the test's result through, so a guard can check and log in one
    // expression.
    if (!granted) TAVIX_LOG_WARN("command " + std::to_string(id) + " refused: the operator lacks its right");
    return granted;
  };
  IRightBar* right = panels_.rightBar.get();
  IBottomBar* bottom = panels_.bottomBar.get();
  const bool decodeCard = core_.DecodeCards().DisplayChannelCount() >= 1;
  for (const BottomBarCommand& command : kBottomBarCommands) {
    if (command.id != id) continue;
    if (!bottom) return -1;
    // The markers are sorted out before HasRight, which must only be given real rights.
    const bool granted = command.right == kNoRight         ? true
                         : command.right == kSuperUserOnly ? IsSuperUser()
                                                           : HasRight(command.right);
    // A command that needs a decode card is refused without one, even for an operator who has the
    // right.
    if (!allowed(granted && (!command.needsDecodeCard || decodeCard))) return -1;
    (bottom->*command.show)();
    return 0;
  }
  switch (id) {
    case kCmdPasswordModify: {
      if (!panels_.passwordModify) return -1;
      // The password change runs outside this class. These two callbacks let it write to the
      // application log and show a popup notice without knowing the dialog. Both capture this, so
      // they must not be kept beyond the dialog's life.
      PasswordChangeSinks sinks;
      sinks.log = [this](int logType, int subType, const std::string& info) {
        shellCore_.WriteAppLog(logType, subType, info, std::string());
      };
      sinks.notice = [this](const std::string& title, const std::string& text) {
        PopupNotice(title, text, 0, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs, kNoticeSpare);
      };
      const int result = ChangeOperatorPassword(*panels_.passwordModify, this, shellCore_.Users(), sinks);
      return result < 0 ? -1 : 0;
    }
    case kCmdDeviceManage:
    case kCmdConfigDeviceManage:
      // The panel is tested first, so a missing right bar returns -1 without logging a refusal.
      if (!right || !allowed(HasRight(RIGHT_DEVICE_MANAGE))) return -1;
      right->Devices().ShowDevManageDlg();
      return 0;
    case kCmdHealthReport:
      if (!right) return -1;
      right->Devices().ShowHealthReport();
      return 0;
    case kCmdAlarmLinkVideo:
      if (!panels_.alarmVideo) return -1;
      panels_.alarmVideo->ShowAgain();
      return 0;
    case kCmdAlarmDefendEnable:
      if (!allowed(HasRight(RIGHT_ALARM_CONFIG))) return -1;
      // Flips the master switch by reading it and writing the opposite, so one command serves both
      // directions; the menus show the current value as a tick.
      core_.SetAlarmHandlingEnabled(core_.AlarmHandlingEnabled() != 0 ? 0 : 1);
      return 0;
    case kCmdMotionDetect:
    case kCmdVideoLost:
    case kCmdVideoCover:
    case kCmdOuterAlarm: {
      if (!allowed(HasRight(RIGHT_ALARM_CONFIG))) return -1;
      // Indexed by the distance from kCmdMotionDetect, so the four ids must be consecutive in the
      // order of the case labels. Video cover lies two past the first and gives type 4. A gap or a
      // new order would toggle the wrong type or read past the table.
      static constexpr int kTypes[] = {3, 1, 4, 2};
      return core_.ToggleAlarmType(kTypes[id - kCmdMotionDetect]) < 0 ? -1 : 0;
    }
    case kCmdStartRecordPlan:
    case kCmdStopRecordPlan:
      if (!right || !allowed(HasRight(RIGHT_RECORD_PLAN_CONFIG))) return -1;
      // Start and stop are separate commands, not a toggle. If the plan changed while the menu was
      // open, the operator still gets the action that was on the label.
      if (id == kCmdStartRecordPlan) {
        right->Scheme().StartRecordPlan();
      } else {
        right->Scheme().StopRecordPlan();
      }
      return 0;
    case kCmdDevRecord:
    case kCmdLinkageRecord:
    case kCmdLocalRecord:
      if (!bottom) return -1;
      // The page number is the offset from the first id: 0 for device records, 1 for linkage
      // records, 2 for local records.
      bottom->ShowRecordManage(static_cast<int>(id - kCmdDevRecord));
      return 0;
    case kCmdSchemeTaskConfig:
    case kCmdConfigSchemeTask:
      if (!right || !allowed(HasRight(RIGHT_SCHEME_TASK_CONFIG))) return -1;
      right->Scheme().OnSchemeManage();
      return 0;
    case kCmdSchemePause:
      if (!right) return -1;
      right->Scheme().TogglePause();
      return 0;
    case kCmdColourDefault:
      if (!right) return -1;
      right->Colour().OnDefault();
      return 0;
    case kCmdCloseAlarmSound:
      if (!right) return -1;
      right->Audio().StopAlarmSound();
      return 0;
    case kCmdExportUserConfig:
      return ExportUserConfig();
    case kCmdImportUserConfig:
      return ImportUserConfig();
    case kCmdLogoff:
      // Logging off is refused while popups are not allowed, whereas Exit below does not make this
      // test.
      if (!platform::PopupsAllowed()) return -1;
      // Declining the prompt is a normal outcome and returns 0, not an error.
      if (!RunExitPrompt(Tr("Logoff"), true)) return 0;
      // The extended screens are stopped before the logoff itself, and only once the operator has
      // confirmed.
      if (panels_.extScreens) panels_.extScreens->StopAllExtScreens();
      LogOff();
      return 0;
    case kCmdExit:
      if (!RunExitPrompt(Tr("Exit"), false)) return 0;
      ExitProgram();
      return 0;
    case kCmdDeviceLogin:
      if (!right) return -1;
      right->Devices().LogoffSelectedDevice();
      return 0;
    default:
      return -1;
  }
}

// ---- live video ----

int CMainDlg::OpenChannelVideo(int window, int deviceId, int channel, const AlarmLinkAction* alarm, int streamType,
                               int removeBinding, int quiet, QWidget* owner, int withTitle, int skipTaskCheck) {
  // The tests run from cheap to costly and stop at the first failure. The window is changed only
  // after the window, scheme, device and channel tests have passed. A result of zero or more means
  // the video was opened; the error box depends on quiet, the return code does not.
  if (!videoDisplay_) return -1;
  vistagrid::CVistagridctrl1& grid = videoDisplay_->Grid();
  // Only -1 asks for the selected window. With none selected the result is -101.
  if (window == -1) {
    window = grid.GetSelectedWindow();
    if (window < 0) {
      ShowOpenVideoError(owner, -101, quiet, window, "");
      return -101;
    }
  }
  VideoWndInfo info;
  if (core_.GetWindowInfo(window, info) != 0) return -1;
  // Keeps a manual open from replacing video that a running task or project put there. All three
  // conditions must hold: a window flagged for a scheme whose pictures are all empty may still be
  // used. A caller passes a nonzero skipTaskCheck to get past this.
  if (skipTaskCheck == 0 && info.schemeFlag != 0 && InUse(info)) {
    if (quiet == 0) {
      ui::ModalMessageBox(owner ? owner : this, Tr("In Task or Project!"), Tr("Tavix"),
                          platform::MB_OK | platform::MB_ICONWARNING);
    }
    return -1;
  }
  const DeviceInfo device = core_.GetDevice(deviceId);
  // A device id of 0 in the returned record marks an unknown device.
  if (device.id == 0) return -1;
  // Channels below 1000 must lie within the device's count: with 16 channels, 0 to 15 pass and 16
  // fails. Numbers from 1000 up are not checked here and go on to OpenVideo as they are.
  if (channel < 1000 && (channel < 0 || channel >= device.channelCount)) return -1;
  const std::string title = "[" + std::string(device.title) + "]";
  // An empty title also tells ShowOpenVideoError not to write the failure into the window, so
  // withTitle decides more than the wording.
  const std::string shownTitle = withTitle != 0 ? title : std::string();
  if (device.loggedIn == 0) {
    // The device is queued for another login attempt, the failure is reported, and the window's
    // current video is closed, so that it does not go on showing an earlier picture. The caller
    // still gets -205 at once and does not wait for the retry.
    QueueDeviceLoginRetry(device);
    ShowOpenVideoError(owner, -205, quiet, window, shownTitle);
    core_.CloseVideo(window, -1, info.decodeCard != 0 ? 1 : 0);
    return -205;
  }
  // Reached only with a logged-in device, so the failures above leave the bindings alone. Only the
  // value 1 removes them; other nonzero values do not.
  if (removeBinding == 1) core_.RemoveWindowBindingsOf(window, -1);
  const int result = core_.OpenVideo(deviceId, channel, window, grid.GetWindowHandle(window), alarm, streamType);
  // Rectangle selection is switched off in the window whether or not the open succeeded.
  grid.EnableRectSelect(window, 0);
  ShowOpenVideoError(owner, result, quiet, window, shownTitle);
  // Success includes positive codes such as 201, a changed stream type. If the first picture is
  // still empty after a successful open, a message is posted to clear the window's text instead of
  // clearing it here.
  if (result >= 0) {
    VideoWndInfo after;
    if (core_.GetWindowInfo(window, after) == 0 && after.pictures[0].kind == kPictureEmpty) {
      platform::PostAppMessage(this, platform::WM_VIDEO_STATE, window, kWindowStateClearText);
    }
  }
  return result;
}

// Turns a result of OpenChannelVideo into what the operator sees. Codes without a case, among them
// 0 and -1, show nothing and post nothing. With quiet set only the box is left out: the window
// text and the state message still follow.
void CMainDlg::ShowOpenVideoError(QWidget* owner, int result, int quiet, int window, const std::string& title) {
  QWidget* boxOwner = owner ? owner : this;
  // The text is a translation key and is translated here, so callers must pass the untranslated
  // wording.
  auto box = [&](const std::string& text) {
    ui::ModalMessageBox(boxOwner, Tr(text), Tr("Tavix"), platform::MB_OK | platform::MB_ICONWARNING);
  };
  std::string text;
  switch (result) {
    case -101: text = "Not Select Window!"; break;
    case -102: text = "Dev Data Error!"; break;
    case -201: text = "Window In Alarm!"; break;
    case -202: text = "Open DecodeCard Error!"; break;
    case -203: text = "Open Decoder Error!"; break;
    case -204: text = "Request Error!"; break;
    case -205: text = "Device isn't login"; break;
    // Not a failure: the video is open with another stream type. It gets a passing notice instead
    // of a box, shown even when quiet is set.
    case 201:
      PopupNotice("", Tr("StreamType Change!"), 0, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs, kNoticeSpare);
      platform::PostAppMessage(this, platform::WM_VIDEO_STATE, window, 0);
      return;
    default:
      return;
  }
  // Only -202 to -205 are written into the window, and only with a title. With the title "[Gate]"
  // and -204 the window shows "[Gate]" and below it the translated "Request Error!". The codes
  // -101, -102 and -201 leave its text unchanged.
  if (result <= -202 && result >= -205 && !title.empty() && videoDisplay_) {
    videoDisplay_->Grid().SetWindowInfoText(window, title + "\n" + Tr(text));
    videoDisplay_->Grid().ResetWindow(window);
  }
  if (quiet == 0) box(text);
  platform::PostAppMessage(this, platform::WM_VIDEO_STATE, window, 0);
}

// ---- playback ----

int CMainDlg::PlayBackByTime(int window, int deviceId, int channel, const NetSdkTime& start, const NetSdkTime& end) {
  vistagrid::CVistagridctrl1* grid = PlaybackGrid();
  if (!grid) return -101;
  if (window == -1) window = grid->GetSelectedWindow();
  if (window < 0) return -101;
  // Drops the file list an earlier play left on this window, so playback by time does not begin
  // with leftover files.
  core_.ClearPlaybackFileList(window);
  // Opening stops the window first, which resets its playback state.
  return core_.OpenPlaybackByTime(window, grid->GetWindowHandle(window), deviceId, channel, start, end);
}

int CMainDlg::PlayRemoteFiles(int window, int deviceId, const std::vector<NetSdkRecordFile>& records) {
  vistagrid::CVistagridctrl1* grid = PlaybackGrid();
  if (!grid) return -101;
  if (window == -1) window = grid->GetSelectedWindow();
  if (window < 0) return -101;
  // The old list goes before the new records are handed over; in the other order the new list
  // would be the one cleared.
  core_.ClearPlaybackFileList(window);
  return core_.PlayDeviceFiles(window, grid->GetWindowHandle(window), deviceId, records);
}

// Wraps the record in a list of one, so a single file takes the same path as several, including
// the choice of window and the clearing of the old list.
int CMainDlg::PlayRemoteFile(int window, int deviceId, const NetSdkRecordFile& record) {
  return PlayRemoteFiles(window, deviceId, std::vector<NetSdkRecordFile>{record});
}

int CMainDlg::PlayLocalFiles(int window, int deviceId, int channel, const std::vector<std::string>& paths) {
  vistagrid::CVistagridctrl1* grid = PlaybackGrid();
  if (!grid) return -101;
  if (window == -1) window = grid->GetSelectedWindow();
  if (window < 0) return -101;
  core_.ClearPlaybackFileList(window);
  return core_.PlayLocalFiles(window, deviceId, channel, grid->GetWindowHandle(window), paths);
}

int CMainDlg::PlayLocalFile(int window, int deviceId, int channel, const std::string& path) {
  return PlayLocalFiles(window, deviceId, channel, std::vector<std::string>{path});
}

// Unlike the play methods, this returns -1 for a missing grid or window. A result of 0 says only
// that the command was passed on, not that it had an effect.
int CMainDlg::PlaybackControl(int window, int command, int value) {
  vistagrid::CVistagridctrl1* grid = PlaybackGrid();
  if (!grid) return -1;
  if (window == -1) window = grid->GetSelectedWindow();
  if (window < 0) return -1;
  core_.PlaybackControl(window, command, value);
  return 0;
}

// ---- the operator's files ----

namespace {

// The chosen folder, or empty when cancelled or refused (a box told why).
std::string ChooseFolder(QWidget* owner, const std::string& title, const std::string& failure) {
  // Title and failure are translation keys. Three outcomes are told apart here, but the caller
  // sees two: a path, or an empty string for both a cancel and a folder without a file system
  // path.
  const ui::FolderChoice choice = ui::ModalChooseFolder(owner, Tr(title));
  if (choice.result == ui::FolderResult::NoFileSystemPath) {
    ui::ModalMessageBox(owner, Tr(failure), Tr("Tavix"),
                        platform::MB_OK | platform::MB_ICONWARNING);
    return {};
  }
  return choice.result == ui::FolderResult::Chosen ? choice.path : std::string();
}

// Only OK counts as consent; any other result of the box is a no. The question is translated here,
// so it must be a single untranslated key.
bool Confirm(QWidget* owner, const std::string& question) {
  return ui::ModalMessageBox(owner, Tr(question), Tr("Tavix"),
                             platform::MB_OKCANCEL | platform::MB_ICONWARNING) == platform::IDOK;
}

void Inform(QWidget* owner, const std::string& text) {
  ui::ModalMessageBox(owner, Tr(text), Tr("Tavix"),
                      platform::MB_OK | platform::MB_ICONINFORMATION);
}

}  // namespace

int CMainDlg::ExportUserConfig() {
  // The right is tested here and not in OnMenuCommand, so a direct call is guarded too.
  if (!HasRight(RIGHT_USER_CONFIG)) {
    TAVIX_LOG_WARN("export refused: the operator lacks the user configuration right");
    return -1;
  }
  const std::string folder = ChooseFolder(this, "Select export directory:", "Select export directory fail!");
  // The set carries the key that unseals its device passwords: the operator is told where
  // it goes before anything is written.
  const std::string question = Tr("Export user all config files?") + "\n" +
                               Tr("The export folder holds the key to the device passwords: keep it private.");
  // An empty folder ends the export before the question is asked. The box is called directly
  // instead of through Confirm, because this question is joined from two texts that are already
  // translated. Cancelling at either step returns 0 with nothing written.
  if (folder.empty() || ui::ModalMessageBox(this, question, Tr("Tavix"), platform::MB_OKCANCEL | platform::MB_ICONWARNING) !=
                            platform::IDOK) {
    return 0;
  }
  if (core_.ExportConfigFiles(folder) < 0) {
    Inform(this, "Export config files fail");
    return -1;
  }
  return 0;
}

int CMainDlg::ImportUserConfig() {
  if (!HasRight(RIGHT_USER_CONFIG)) {
    TAVIX_LOG_WARN("import refused: the operator lacks the user configuration right");
    return -1;
  }
  const std::string folder = ChooseFolder(this, "Select import directory:", "Select import directory fail!");
  // Both ways of backing out come before the map is released, so a cancelled import changes
  // nothing.
  if (folder.empty() || !Confirm(this, "Import user all config files?")) return 0;
  // The map is released before the files are replaced and loaded again at the end. A new early
  // return between the two calls would leave the operator without a map.
  if (panels_.bottomBar) panels_.bottomBar->ReleaseMap();
  const int result = core_.ImportConfigFiles(folder);
  // The code -2 stands for an incomplete set and gets its own text; it has to be tested before the
  // general failure, which would also match it.
  if (result == -2) {
    Inform(this, "Lose some config files, import config files fail!");
  } else if (result < 0) {
    Inform(this, "Import config files fail!");
  } else {
    // The running program takes over the imported settings only after a successful import, and the
    // log entry is written after that.
    ReloadAfterImport();
    shellCore_.WriteAppLog(0, 2, "Import User All Config Files", "");
  }
  // Runs after a failed import as well, so the map released above comes back in either case.
  if (panels_.bottomBar) panels_.bottomBar->ReloadMap();
  // Failure codes go to the caller unchanged, so -2 can still be told from other errors, while
  // positive results become 0.
  return result < 0 ? result : 0;
}

// The view buttons' menus, for the selected window.
void CMainDlg::ShowViewQualityMenu(int x, int y, QWidget* owner) {
  // Without a live display there is no selected window to act on, so no menu opens.
  if (!videoDisplay_) return;
  RunViewQualityMenu(core_, videoDisplay_->Grid().GetSelectedWindow(), QPoint(x, y), owner ? owner : this);
}

// Forwards to the scheme panel, which runs a menu of its own; the scheme popups built above are
// not used. Without a right bar nothing happens.
void CMainDlg::RunSchemeMenu() {
  if (panels_.rightBar) panels_.rightBar->Scheme().RunSchemeMenu();
}

void CMainDlg::ShowSmoothMenu(int x, int y, QWidget* owner) {
  if (!videoDisplay_) return;
  // The window is the one selected at this moment, before the menu opens, so the choice applies to
  // it even if the selection moves while the menu is up.
  RunSmoothMenu(core_, videoDisplay_->Grid().GetSelectedWindow(), QPoint(x, y), owner ? owner : this);
}

}  // namespace tavix
