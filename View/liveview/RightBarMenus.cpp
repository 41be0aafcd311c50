/*
 * Answers from one MenuPanelState which buttons, items and commands the tool and management menus
 * offer. Two constant tables tie each function's button and command to a predicate, and both the
 * button states and the command checks look their answers up there, so a changed right is edited
 * in its row. The alarm link video button and the user configuration submenu also test the state
 * directly. Callers take a state with CurrentMenuPanelState and pass it on; nothing is cached here
 * between calls.
 */
#include "View/liveview/RightBarMenus.h"

#include "config/CClientConfig.h"
#include "config/OperatorRights.h"
#include "ui/CSkinDialog.h"
#include "ui/ControlIds.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

namespace {

using ui::MF_SEPARATOR;
using ui::MF_STRING;

// One function of a panel: its button, its command and when it may run.
struct MenuFunction {
  int button;
  uint32_t command;
  // A plain function pointer, so only free functions and lambdas without captures fit; whatever a
  // predicate needs must come in through the state.
  bool (*allowed)(const MenuPanelState&);
};

bool Always(const MenuPanelState&) { return true; }
// The right is a template argument so that each right gives a plain function of its own, which the
// table's function pointer can hold.
template <long Right>
bool Granted(const MenuPanelState& s) {
  return s.Has(Right);
}

// The tool menu. The record plan and the alarm outputs act on devices: their rights are
// required like everywhere else they are offered.
const MenuFunction kToolFunctions[] = {
    {ids::toolmenu::kRecPlan, menucmd::kStartRecordPlan, Granted<RIGHT_RECORD_PLAN_CONFIG>},
    {ids::toolmenu::kRecPlan, menucmd::kStopRecordPlan, Granted<RIGHT_RECORD_PLAN_CONFIG>},
    {ids::toolmenu::kNvdOperate, menucmd::kNvdOperate, Granted<RIGHT_NVD>},
    {ids::toolmenu::kDevHealth, menucmd::kHealthReport, [](const MenuPanelState& s) { return s.showHealthReport; }},
    {ids::toolmenu::kColor, menucmd::kColour, Always},
    {ids::toolmenu::kAudio, menucmd::kAudio, Always},
    {ids::toolmenu::kLogQuery, menucmd::kLogQuery, Always},
    {ids::toolmenu::kAlarmLinkVideo, menucmd::kAlarmLinkVideo, Always},
    {ids::toolmenu::kAlarmOutputControl, menucmd::kAlarmOutputs, Granted<RIGHT_ALARM_CONFIG>},
};

// The right alone is not enough: without a decode card the button, item and command are all
// refused.
bool DecodeCardConfig(const MenuPanelState& s) { return s.Has(RIGHT_DECCARD_CONFIG) && s.decodeCard; }
bool SuperUser(const MenuPanelState& s) { return s.superUser; }

// kUserConfig has two rows, one for export and one for import. Both must keep the same right,
// because ButtonAllowed looks only at the first.
const MenuFunction kManageFunctions[] = {
    {ids::managemenu::kSchMge, menucmd::kSchemeTaskConfig, Granted<RIGHT_SCHEME_TASK_CONFIG>},
    {ids::managemenu::kRecPlan, menucmd::kRecordPlanConfig, Granted<RIGHT_RECORD_PLAN_CONFIG>},
    {ids::managemenu::kAlarmConfig, menucmd::kAlarmConfig, Granted<RIGHT_ALARM_CONFIG>},
    {ids::managemenu::kAlarmRecordPlanCfg, menucmd::kAlarmRecordPlanConfig, Granted<RIGHT_ALARM_RECORD_CONFIG>},
    {ids::managemenu::kEmap, menucmd::kEmapConfig, Granted<RIGHT_EMAP_CONFIG>},
    {ids::managemenu::kDecCardManage, menucmd::kDecCardConfig, DecodeCardConfig},
    {ids::managemenu::kUserManage, menucmd::kUserManage, SuperUser},
    {ids::managemenu::kDevMge, menucmd::kDeviceManage, Granted<RIGHT_DEVICE_MANAGE>},
    {ids::managemenu::kNvdManage, menucmd::kNvdManage, Granted<RIGHT_NVD>},
    {ids::managemenu::kVORNManage, menucmd::kVornManage, Granted<RIGHT_VORN>},
    {ids::managemenu::kExtScreenConfig, menucmd::kExtScreenManage, Granted<RIGHT_EXTEND_SCREEN_MANAGE>},
    {ids::managemenu::kUserConfig, menucmd::kExportUserConfig, Granted<RIGHT_USER_CONFIG>},
    {ids::managemenu::kUserConfig, menucmd::kImportUserConfig, Granted<RIGHT_USER_CONFIG>},
};

// A command stands once in a table, so the first match decides. N is deduced from the array, so
// added rows are searched without further change.
template <size_t N>
bool CommandAllowed(const MenuFunction (&table)[N], uint32_t command, const MenuPanelState& state) {
  for (const MenuFunction& f : table) {
    if (f.command == command) return f.allowed(state);
  }
  // A command without a row is refused, so a new command needs its row before it can run.
  return false;
}

// The first row with the button decides. kRecPlan therefore takes its answer from the start row
// even while a plan runs, which holds because start and stop need the same right.
template <size_t N>
bool ButtonAllowed(const MenuFunction (&table)[N], int button, const MenuPanelState& state) {
  for (const MenuFunction& f : table) {
    if (f.button == button) return f.allowed(state);
  }
  return false;
}

// Appends the item when its command may run; true when it did.
template <size_t N>
bool AppendIfAllowed(ui::MenuModel& menu, const MenuFunction (&table)[N], uint32_t command, const std::string& text,
                     const MenuPanelState& state) {
  if (!CommandAllowed(table, command, state)) return false;
  menu.AppendMenu(MF_STRING, command, text);
  return true;
}

}  // namespace

MenuPanelState CurrentMenuPanelState(const CClientConfig& config, bool recordPlanRunning, bool alarmVideoInUse,
                                     bool decodeCard) {
  MenuPanelState state;
  // Rights are looked up again each time Has is called, while the other fields keep the values
  // they had when the state was taken.
  state.hasRight = [](long right) { return HasRight(right); };
  state.superUser = IsSuperUser();
  state.recordPlanRunning = recordPlanRunning;
  // The two settings are read differently: a value of 2 would show the health report but would not
  // count as exclusive alarm video.
  state.showHealthReport = config.Tavix_ShowAllDevHealthDlg != 0;
  state.exclusiveAlarmVideo = config.Tavix_ExclusiveWndForAlarmVideo == 1;
  state.alarmVideoInUse = alarmVideoInUse;
  state.decodeCard = decodeCard;
  return state;
}

ToolMenuTexts ToolMenuTextsOf(const CClientConfig& config) {
  const ToolMenuLook& look = config.ToolMenuLook;
  ToolMenuTexts t;
  t.nvdOperate = Tr(look.NvdOperate.TipText);
  t.healthReport = Tr(look.DevHealth.TipText);
  t.logQuery = Tr(look.LogQuery.TipText);
  t.alarmLinkVideo = Tr(look.AlarmLinkVideo.TipText);
  t.alarmOutputs = Tr(look.AlarmOutputControl.TipText);
  t.colour = Tr(config.ColorPanelLook.TiltleInfo.Text);
  t.audio = Tr(config.AudioPanelLook.TiltleInfo.Text);
  return t;
}

ButtonStates ToolButtonStates(const MenuPanelState& state) {
  namespace id = ids::toolmenu;
  ButtonStates out;
  // The menu button has no table row, so it is added by hand and stays enabled whatever the rights
  // are.
  out.emplace_back(id::kMenu, true);
  // Relies on consecutive ids: 2423 to 2430 give eight entries, nine with the menu button. A
  // button numbered outside this range would get no state.
  for (int button = id::kRecPlan; button <= id::kAlarmOutputControl; ++button) {
    bool enabled = ButtonAllowed(kToolFunctions, button, state);
    // The button brings the alarm video dialog forward only while that dialog is in use.
    if (button == id::kAlarmLinkVideo) enabled = state.alarmVideoInUse;
    out.emplace_back(button, enabled);
  }
  return out;
}

ButtonStates ManageButtonStates(const MenuPanelState& state) {
  namespace id = ids::managemenu;
  ButtonStates out;
  out.emplace_back(id::kMenu, true);
  // Walks the ids in the same way, so kSchMge and kUserConfig must stay the lowest and highest
  // function ids; an id between them without a row is reported as disabled.
  for (int button = id::kSchMge; button <= id::kUserConfig; ++button) {
    out.emplace_back(button, ButtonAllowed(kManageFunctions, button, state));
  }
  return out;
}

// Each group adds its separator only when it added an item, so refused groups leave no stray
// lines. Colour and audio are always allowed and come last, so the menu never ends in a separator.
void BuildToolMenu(ui::MenuModel& menu, const MenuPanelState& state, const ToolMenuTexts& texts) {
  const auto add = [&](uint32_t command, const std::string& text) {
    return AppendIfAllowed(menu, kToolFunctions, command, text, state);
  };
  const auto separator = [&] { menu.AppendMenu(MF_SEPARATOR); };
  // Start and stop share one place in the menu; the running state picks which of them is offered.
  const bool plan = state.recordPlanRunning ? add(menucmd::kStopRecordPlan, Tr("Stop Record Plan"))
                                            : add(menucmd::kStartRecordPlan, Tr("Start Record Plan"));
  if (plan) separator();
  if (add(menucmd::kNvdOperate, texts.nvdOperate)) separator();
  if (add(menucmd::kHealthReport, texts.healthReport)) separator();
  if (add(menucmd::kLogQuery, texts.logQuery)) separator();
  bool alarms = false;
  if (state.exclusiveAlarmVideo) alarms = add(menucmd::kAlarmLinkVideo, texts.alarmLinkVideo);
  // The call must stay left of the ||. With alarms tested first, an added alarm link video item
  // would short-circuit the expression and the alarm outputs item would never be appended.
  alarms = add(menucmd::kAlarmOutputs, texts.alarmOutputs) || alarms;
  if (alarms) separator();
  add(menucmd::kColour, texts.colour);
  add(menucmd::kAudio, texts.audio);
}

// Counts the items added since the last separator, so that a separator is never the first entry
// and two never follow each other.
void BuildManageMenu(ui::MenuModel& menu, const MenuPanelState& state) {
  int sinceSeparator = 0;
  const auto add = [&](uint32_t command, const std::string& text) {
    if (AppendIfAllowed(menu, kManageFunctions, command, text, state)) ++sinceSeparator;
  };
  const auto separator = [&] {
    if (sinceSeparator == 0) return;
    menu.AppendMenu(MF_SEPARATOR);
    sinceSeparator = 0;
  };
  add(menucmd::kSchemeTaskConfig, Tr("Scheme Task Config"));
  add(menucmd::kRecordPlanConfig, Tr("Record Plan Config"));
  add(menucmd::kAlarmConfig, Tr("AlarmConfig"));
  add(menucmd::kAlarmRecordPlanConfig, Tr("Alarm Record Plan Config"));
  add(menucmd::kEmapConfig, Tr("EMap Config"));
  add(menucmd::kDecCardConfig, Tr("DecCard Config"));
  // Asks first whether one of these items will follow, so the separator cannot be left at the end.
  // A super user with no other right gets no separator either, as the count is still 0, and User
  // Manage becomes the first item.
  if (state.superUser || state.Has(RIGHT_DEVICE_MANAGE) || state.Has(RIGHT_NVD) || state.Has(RIGHT_VORN)) separator();
  add(menucmd::kUserManage, Tr("User Manage"));
  add(menucmd::kDeviceManage, Tr("Device Manage"));
  add(menucmd::kNvdManage, Tr("NVD Manage"));
  add(menucmd::kVornManage, Tr("VORN Manage"));
  add(menucmd::kExtScreenManage, Tr("Extend Screen Manage"));
  // The submenu entry has no command to look up in the table, so its right is tested here, the
  // same one that both of its commands require.
  if (state.Has(RIGHT_USER_CONFIG)) {
    separator();
    menu.AppendPopup(MF_STRING, UserConfigMenu(), Tr("User Config"));
  }
}

// Adds both items without a check, so the caller tests RIGHT_USER_CONFIG beforehand as
// BuildManageMenu does.
std::shared_ptr<ui::MenuModel> UserConfigMenu() {
  auto sub = std::make_shared<ui::MenuModel>();
  sub->AppendMenu(MF_STRING, menucmd::kExportUserConfig, Tr("Export User All Config Files"));
  sub->AppendMenu(MF_STRING, menucmd::kImportUserConfig, Tr("Import User All Config Files"));
  return sub;
}

// Checks the right, not the plan's state: with RIGHT_RECORD_PLAN_CONFIG both the start and the
// stop command pass, whether or not a plan is running.
bool ToolCommandAllowed(uint32_t command, const MenuPanelState& state) {
  return CommandAllowed(kToolFunctions, command, state);
}

bool ManageCommandAllowed(uint32_t command, const MenuPanelState& state) {
  return CommandAllowed(kManageFunctions, command, state);
}

uint32_t ToolButtonCommand(int button, bool recordPlanRunning) {
  // Handled before the table search, which would stop at the first kRecPlan row and return the
  // start command even for a running plan.
  if (button == ids::toolmenu::kRecPlan) return recordPlanRunning ? menucmd::kStopRecordPlan : menucmd::kStartRecordPlan;
  for (const MenuFunction& f : kToolFunctions) {
    if (f.button == button) return f.command;
  }
  return 0;
}

uint32_t ManageButtonCommand(int button) {
  // This button stands for two commands, so it returns 0; the search below would pick export, the
  // first row.
  if (button == ids::managemenu::kUserConfig) return 0;
  for (const MenuFunction& f : kManageFunctions) {
    if (f.button == button) return f.command;
  }
  return 0;
}

}  // namespace tavix
