#pragma once
// The tool and management menu panels' functions as tables: which buttons are enabled,
// which pop-up menu items exist and which commands may run, all from one state record, so
// that a missing right disables a button, drops its menu item and refuses its command
// alike.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/ControlIds.h"
#include "ui/kit/MenuModel.h"

namespace tavix {

class CClientConfig;

namespace ids::toolmenu {
inline constexpr int kMenu = 2422;
inline constexpr int kRecPlan = 2423;
inline constexpr int kNvdOperate = 2424;
inline constexpr int kDevHealth = 2425;
inline constexpr int kColor = 2426;
inline constexpr int kAudio = 2427;
inline constexpr int kLogQuery = 2428;
inline constexpr int kAlarmLinkVideo = 2429;
inline constexpr int kAlarmOutputControl = 2430;
}  // namespace ids::toolmenu

// Commands of the two pop-up menus (and of the buttons, which run the same commands).
namespace menucmd {
inline constexpr uint32_t kStartRecordPlan = kCmdStartRecordPlan;
inline constexpr uint32_t kStopRecordPlan = kCmdStopRecordPlan;
inline constexpr uint32_t kNvdOperate = kCmdNvdOperate;
inline constexpr uint32_t kHealthReport = 4014;
inline constexpr uint32_t kLogQuery = kCmdLogQuery;
inline constexpr uint32_t kAlarmLinkVideo = kCmdAlarmLinkVideo;
inline constexpr uint32_t kAlarmOutputs = 4017;
inline constexpr uint32_t kColour = 4015;
inline constexpr uint32_t kAudio = 4016;

inline constexpr uint32_t kSchemeTaskConfig = kCmdSchemeTaskConfig;
inline constexpr uint32_t kRecordPlanConfig = kCmdRecordPlanConfig;
inline constexpr uint32_t kAlarmConfig = kCmdAlarmConfig;
inline constexpr uint32_t kAlarmRecordPlanConfig = kCmdAlarmRecordPlanConfig;
inline constexpr uint32_t kEmapConfig = kCmdEmapConfig;
inline constexpr uint32_t kDecCardConfig = kCmdConfigDecCard;
inline constexpr uint32_t kUserManage = kCmdUserManage;
inline constexpr uint32_t kDeviceManage = kCmdConfigDeviceManage;
inline constexpr uint32_t kNvdManage = kCmdConfigNvdManage;
inline constexpr uint32_t kVornManage = kCmdVornManage;
inline constexpr uint32_t kExtScreenManage = kCmdExtScreenManage;
inline constexpr uint32_t kExportUserConfig = kCmdExportUserConfig;
inline constexpr uint32_t kImportUserConfig = kCmdImportUserConfig;
}  // namespace menucmd

// What the menus depend on, read when a menu is built or a command runs.
struct MenuPanelState {
  std::function<bool(long right)> hasRight;  // empty: no right at all
  bool superUser = false;
  bool recordPlanRunning = false;
  bool showHealthReport = false;    // Tavix_ShowAllDevHealthDlg non-zero
  bool exclusiveAlarmVideo = true;  // Tavix_ExclusiveWndForAlarmVideo equal to 1
  bool alarmVideoInUse = false;     // the alarm-linked video dialog takes alarm video
  bool decodeCard = false;          // at least one decode card display channel

  bool Has(long right) const { return hasRight && hasRight(right); }
};

// The state for the logged-in operator (HasRight, IsSuperUser) and the configuration.
MenuPanelState CurrentMenuPanelState(const CClientConfig& config, bool recordPlanRunning, bool alarmVideoInUse,
                                     bool decodeCard);

// The item texts of the tool menu (translated): the tip texts of its skin file and the
// colour and audio panels' titles.
struct ToolMenuTexts {
  std::string nvdOperate, healthReport, logQuery, alarmLinkVideo, alarmOutputs, colour, audio;
};
ToolMenuTexts ToolMenuTextsOf(const CClientConfig& config);

// Button id and whether it is enabled, in id order.
using ButtonStates = std::vector<std::pair<int, bool>>;
ButtonStates ToolButtonStates(const MenuPanelState& state);
ButtonStates ManageButtonStates(const MenuPanelState& state);

// The pop-up menus, built into an empty model.
void BuildToolMenu(ui::MenuModel& menu, const MenuPanelState& state, const ToolMenuTexts& texts);
void BuildManageMenu(ui::MenuModel& menu, const MenuPanelState& state);
// The user configuration menu: export and import of all the operator's files.
std::shared_ptr<ui::MenuModel> UserConfigMenu();

// Whether a command of the tool or management menu may run now (the check where it runs).
bool ToolCommandAllowed(uint32_t command, const MenuPanelState& state);
bool ManageCommandAllowed(uint32_t command, const MenuPanelState& state);

// The command a button runs (0: none; the menu buttons open their menus).
uint32_t ToolButtonCommand(int button, bool recordPlanRunning);
uint32_t ManageButtonCommand(int button);

}  // namespace tavix

namespace tavix {

class IDeviceDlg;
class ISchemeDlg;

// Where the menu panels' functions go. The panels only route; every route may be empty
// (the function then does nothing).
struct MenuPanelRoutes {
  // The main dialog's menu command (bottom bar dialogs, the alarm video dialog, export and
  // import of the operator's files); its result.
  std::function<int(uint32_t command)> mainCommand;
  // The right bar: a panel's title strip toggles it; the three pop-ups at the cursor.
  std::function<void(int panel)> togglePanel;
  std::function<void()> showColour;
  std::function<void()> showAudio;
  std::function<void()> showAlarmOutputs;
  // The scheme panel and the device tree panel (null: none).
  std::function<ISchemeDlg*()> scheme;
  std::function<IDeviceDlg*()> devices;
  // Facts of the core and the main dialog.
  std::function<bool()> alarmVideoInUse;
  std::function<bool()> decodeCard;
};

}  // namespace tavix
