#pragma once
// The device tree's context menus, built by functions from values: the channel menu, the
// device, decoder and server node menus, the decoder-server display menu and the general
// part. Texts are translated English keys; the panel tracks the menus through the modal
// seam and runs the chosen command.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/ControlIds.h"
#include "ui/kit/MenuModel.h"

namespace tavix {
struct DeviceInfo;
}

namespace tavix::devtree {

// Command ids.
enum MenuCommand : uint32_t {
  kCmdMajor = 1025,
  kCmdAccessory1 = 1026,
  kCmdAccessory2 = 1027,
  kCmdLogoff = 1029,
  kCmdLogin = 1030,
  kCmdAttribute = 1031,
  kCmdDeviceManage = 4003,
  kCmdReboot = 4011,
  kCmdDeviceConfig = 4013,
  kCmdSyncTime = 4020,
  kCmdOutputOpen = 4028,
  kCmdOutputClose = 4029,
  kCmdAlarmInputNames = 4030,
  kCmdChannelName = 4031,
  kCmdStopOutput = 4032,
  kCmdDisplayName = 4033,
  kCmdTaskFirst = 5000,
  kCmdProjectFirst = 5200,
  kCmdTalkFirst = 5301,
  kCmdTalkLast = 5364,
  kCmdNvdOperate = ::tavix::kCmdNvdOperate,
  kCmdVornManage = ::tavix::kCmdVornManage,
  kCmdMotionDetect = ::tavix::kCmdMotionDetect,
  kCmdVideoLost = ::tavix::kCmdVideoLost,
  kCmdVideoCover = ::tavix::kCmdVideoCover,
  kCmdLinkage = ::tavix::kCmdLinkageStrategy,
  kCmdRecordPlan = ::tavix::kCmdRecordPlanConfig,
  kCmdRecordManage = ::tavix::kCmdDevRecord,
  kCmdNvdManage = ::tavix::kCmdConfigNvdManage,
  kCmdExtScreenManage = ::tavix::kCmdExtScreenManage,
};
inline constexpr int kMaxSchemeItems = 100;

// Rights the menus ask for (config/OperatorRights.h masks), held as a mask.
struct MenuRights {
  long held = 0;
  bool Has(long mask) const { return (held & mask) == mask && mask != 0; }
};
// The rights of the logged-in operator among those the menus use.
MenuRights CurrentMenuRights();

// A channel or alarm output of a device.
struct ChannelMenuInput {
  std::string deviceType;
  bool serverChannel = false;  // a channel of an "NVR" device
  bool output = false;         // an alarm output
  int32_t channelFlags = 0;    // the channel's extra-stream bits (2 and 4)
  int alarmInputs = 0;
  bool enableNvrOpenReal = false;
  std::vector<int> shownStreams;  // stream types of the windows showing the channel
  std::string recordManageText;
  // Alarm configuration: each type enabled globally, and the channel's flag.
  bool motionType = false, lostType = false, coverType = false;
  bool motionOn = false, lostOn = false, coverOn = false;
};
ui::MenuModel BuildChannelMenu(const ChannelMenuInput& input, const MenuRights& rights);

// "Advanced": time sync (with the restart flag set, only for an operator who may reboot),
// reboot (right 256), device configuration (right 16, type not refused).
struct AdvancedMenuInput {
  std::string deviceType;
  bool configRefused = false;  // the type is listed under DonotUseCfgOCXDevType
  bool syncRestarts = false;   // SyncTimeRestartDevice is 1
};
void AppendAdvancedMenu(ui::MenuModel& menu, const AdvancedMenuInput& input, const MenuRights& rights);
// Whether the time sync may run for the operator (the same rule as its menu item).
bool SyncTimeAllowed(bool syncRestarts, const MenuRights& rights);

// The device's talk formats as 5301 + index, the running one checked.
int AppendTalkFormatMenu(const DeviceInfo& device, ui::MenuModel& menu);

// A node at depth 2 under a device-type group (0), "NVD" (1) or the servers' group (2).
struct NodeMenuInput {
  uint32_t group = 0;
  bool exists = false;
  bool loggedIn = false;
  bool talkRefused = false;  // the type is listed under DonotTalkDevType
  AdvancedMenuInput advanced;
};
ui::MenuModel BuildNodeMenu(const NodeMenuInput& input, const DeviceInfo* device, const MenuRights& rights);

// The management items for a top-level item or empty space, appended to the menu.
void AppendGeneralMenu(ui::MenuModel& menu, const MenuRights& rights);

// A decoder-server display: rename, projects, tasks, stop.
ui::MenuModel BuildServerDisplayMenu(const std::vector<std::string>& projects, const std::vector<std::string>& tasks);

// The text of a menu for tables: items as "text:id" (checked "*", greyed "~"), submenus
// as "text>{...}", separators as "-", joined by "|".
std::string MenuSummary(const ui::MenuModel& menu);

}  // namespace tavix::devtree
