/*
 * Builds the device tree's context menus from plain input values and a rights mask, so the same
 * input gives the same menu apart from the translated texts. The caller takes the mask from
 * CurrentMenuRights, passes it to a builder and later acts on the chosen id. Entries that do not
 * apply are left out rather than greyed, and the separator helpers keep the remaining sections
 * tidy. Ids of list entries are a base plus the entry's index, so the caller must resolve them
 * against the same list in the same order.
 */
#include "View/devices/DeviceTreeMenus.h"

#include "View/devices/DeviceTreeTags.h"

#include <algorithm>

#include "config/OperatorRights.h"
#include "core/CDeviceManager.h"
#include "core/DeviceInfo.h"
#include "ui/base/CInitLanguage.h"

namespace tavix::devtree {

namespace {

using ui::MenuModel;

// Appends a separator when items were added since the last one.
void SeparateIfNeeded(MenuModel& menu) {
  // An empty menu, or one already ending in a separator, is left alone, so a section can call this
  // first without knowing what came before it.
  const int count = menu.GetMenuItemCount();
  if (count > 0 && !menu.IsSeparator(count - 1)) menu.AppendMenu(ui::MF_SEPARATOR);
}

void DropTrailingSeparator(MenuModel& menu) {
  // The model has no removal: rebuild without the last item.
  const int count = menu.GetMenuItemCount();
  if (count == 0 || !menu.IsSeparator(count - 1)) return;
  MenuModel copy;
  for (int i = 0; i < count - 1; ++i) {
    const ui::MenuItem* item = menu.GetItem(i);
    // Popups and plain items are appended by different calls, so each kind is copied its own way.
    // The flags go along, which keeps check marks set before the rebuild.
    if (item->submenu) {
      copy.AppendPopup(item->flags, item->submenu, item->text);
    } else {
      copy.AppendMenu(item->flags, item->id, item->text, item->iconPath);
    }
  }
  menu = copy;
}

// Exact, case-sensitive match. Channels of these types get no rename, record plan or alarm
// configuration entry.
bool NoRecordType(const std::string& type) { return type == "SVR_BS" || type == "SVR"; }

}  // namespace

// Collects the rights into one value, so the builders need not query the operator. A right that a
// builder tests must be in this list; otherwise Has reports it as missing even for an operator who
// holds it.
MenuRights CurrentMenuRights() {
  MenuRights rights;
  for (const long mask : {RIGHT_DEVICE_MANAGE, RIGHT_RECORD_PLAN_CONFIG, RIGHT_DEVICE_CONFIG, RIGHT_NVD,
                          RIGHT_DEVICE_REBOOT, RIGHT_VORN, RIGHT_ALARM_CONFIG, RIGHT_EXTEND_SCREEN_MANAGE}) {
    if (HasRight(mask)) rights.held |= mask;
  }
  return rights;
}

MenuModel BuildChannelMenu(const ChannelMenuInput& in, const MenuRights& rights) {
  MenuModel menu;
  if (!in.output) {
    if (!in.serverChannel || in.enableNvrOpenReal) menu.AppendMenu(ui::MF_STRING, kCmdMajor, Tr("Major"));
    // Two numbered entries need both bits: flags 6 give "Accessory 1" and "Accessory 2", while
    // flags 2 or 4 alone give a single unnumbered "Accessory" under the first id.
    if ((in.channelFlags & 2) != 0 && (in.channelFlags & 4) != 0) {
      menu.AppendMenu(ui::MF_STRING, kCmdAccessory1, Tr("Accessory") + " 1");
      menu.AppendMenu(ui::MF_STRING, kCmdAccessory2, Tr("Accessory") + " 2");
    } else {
      menu.AppendMenu(ui::MF_STRING, kCmdAccessory1, Tr("Accessory"));
    }
    // Several windows can show the same channel with different streams, so more than one entry may
    // end up checked.
    for (const int stream : in.shownStreams) {
      menu.CheckMenuItem(stream == 0 ? kCmdMajor : stream == 1 ? kCmdAccessory1 : kCmdAccessory2, true);
    }
  } else {
    SeparateIfNeeded(menu);
    menu.AppendMenu(ui::MF_STRING, kCmdOutputOpen, Tr("Open"));
    menu.AppendMenu(ui::MF_STRING, kCmdOutputClose, Tr("Close"));
  }
  if (!NoRecordType(in.deviceType)) {
    SeparateIfNeeded(menu);
    menu.AppendMenu(ui::MF_STRING, kCmdChannelName, Tr("Change Channel Name"));
  }
  if (!in.output && in.alarmInputs > 0) {
    menu.AppendMenu(ui::MF_STRING, kCmdAlarmInputNames, Tr("Modify alarm channel's name"));
  }
  // Recording entries follow the same condition as "Major": a server channel has them only when
  // enableNvrOpenReal is set. The plan additionally needs its right and a type that supports it.
  if ((!in.serverChannel || in.enableNvrOpenReal) && !in.output) {
    SeparateIfNeeded(menu);
    menu.AppendMenu(ui::MF_STRING, kCmdRecordManage, in.recordManageText);
    if (rights.Has(RIGHT_RECORD_PLAN_CONFIG) && !NoRecordType(in.deviceType)) {
      SeparateIfNeeded(menu);
      menu.AppendMenu(ui::MF_STRING, kCmdRecordPlan, Tr("Record Plan Config"));
    }
  }
  if (rights.Has(RIGHT_ALARM_CONFIG) && !in.output && !NoRecordType(in.deviceType)) {
    auto alarm = std::make_shared<MenuModel>();
    const struct {
      bool type, on;
      uint32_t id;
      const char* text;
    } rows[] = {{in.motionType, in.motionOn, kCmdMotionDetect, "Motion Detect"},
                {in.lostType, in.lostOn, kCmdVideoLost, "Video Lost"},
                {in.coverType, in.coverOn, kCmdVideoCover, "Video Cover"}};
    for (const auto& row : rows) {
      // The type flag decides whether the row appears, the channel's own flag whether it is
      // ticked. A channel flag that is on for a type disabled globally therefore shows nothing.
      if (row.type) alarm->AppendMenu(ui::MF_STRING | (row.on ? ui::MF_CHECKED : 0u), row.id, Tr(row.text));
    }
    // Linkage is offered only beside at least one alarm type; with none enabled the whole submenu
    // is left out.
    if (alarm->GetMenuItemCount() > 0) {
      alarm->AppendMenu(ui::MF_SEPARATOR);
      alarm->AppendMenu(ui::MF_STRING, kCmdLinkage, Tr("LinkageStrategy"));
      menu.AppendPopup(ui::MF_POPUP, alarm, Tr("AlarmConfig"));
    }
  }
  DropTrailingSeparator(menu);
  return menu;
}

// The reboot right matters only when syncing restarts the device; otherwise any operator may sync.
bool SyncTimeAllowed(bool syncRestarts, const MenuRights& rights) {
  return !syncRestarts || rights.Has(RIGHT_DEVICE_REBOOT);
}

void AppendAdvancedMenu(MenuModel& menu, const AdvancedMenuInput& in, const MenuRights& rights) {
  if (SyncTimeAllowed(in.syncRestarts, rights)) {
    menu.AppendMenu(ui::MF_STRING, kCmdSyncTime, Tr("Sync PC time to device"));
  }
  if (rights.Has(RIGHT_DEVICE_REBOOT)) menu.AppendMenu(ui::MF_STRING, kCmdReboot, Tr("Reboot"));
  if (rights.Has(RIGHT_DEVICE_CONFIG) && !in.configRefused) {
    SeparateIfNeeded(menu);
    menu.AppendMenu(ui::MF_STRING, kCmdDeviceConfig, Tr("Device Config"));
  }
}

int AppendTalkFormatMenu(const DeviceInfo& device, MenuModel& menu) {
  // Clamped because the count comes from the device record and indexes fixed-size arrays; a
  // negative count gives no entries.
  const int count = std::clamp(device.talkFormats.count, 0, kMaxTalkFormats);
  for (int i = 0; i < count; ++i) {
    // The in-use flag alone is not enough: without a running talk no format is checked. The entry
    // at index 2 gets id 5303.
    const bool checked = device.talking != 0 && device.talkFormatInUse[i] != 0;
    menu.AppendMenu(ui::MF_STRING | (checked ? ui::MF_CHECKED : 0u), kCmdTalkFirst + static_cast<uint32_t>(i),
                    CDeviceManager::GetTalkFormatName(device.talkFormats.entries[i].Encoding()));
  }
  return count;
}

// A null device is accepted and only costs the talk submenu. A node that does not exist yields an
// empty menu.
MenuModel BuildNodeMenu(const NodeMenuInput& in, const DeviceInfo* device, const MenuRights& rights) {
  MenuModel menu;
  if (!in.exists) return menu;
  if (in.group == kGroupDeviceType) {
    if (in.loggedIn) {
      menu.AppendMenu(ui::MF_STRING, kCmdLogoff, Tr("Logoff"));
      menu.AppendMenu(ui::MF_SEPARATOR);
      menu.AppendMenu(ui::MF_STRING, kCmdAttribute, Tr("Attribute"));
      menu.AppendMenu(ui::MF_SEPARATOR);
      if (!in.talkRefused && device != nullptr) {
        auto talk = std::make_shared<MenuModel>();
        if (AppendTalkFormatMenu(*device, *talk) > 0) menu.AppendPopup(ui::MF_POPUP, talk, Tr("Talk Audio Format"));
      }
      auto advanced = std::make_shared<MenuModel>();
      AppendAdvancedMenu(*advanced, in.advanced, rights);
      if (advanced->GetMenuItemCount() > 0) menu.AppendPopup(ui::MF_POPUP, advanced, Tr("Advanced"));
      // The separator after "Attribute" is added before it is known whether a submenu follows;
      // when neither talk nor advanced has entries, it is removed here.
      DropTrailingSeparator(menu);
    } else {
      menu.AppendMenu(ui::MF_STRING, kCmdLogin, Tr("Login"));
      menu.AppendMenu(ui::MF_SEPARATOR);
      menu.AppendMenu(ui::MF_STRING, kCmdAttribute, Tr("Attribute"));
    }
    return menu;
  }
  menu.AppendMenu(ui::MF_STRING, in.loggedIn ? kCmdLogoff : kCmdLogin, Tr(in.loggedIn ? "Logoff" : "Login"));
  menu.AppendMenu(ui::MF_SEPARATOR);
  menu.AppendMenu(ui::MF_STRING, kCmdAttribute, Tr("Attribute"));
  if (in.group == kGroupDecoders) {
    menu.AppendMenu(ui::MF_SEPARATOR);
    menu.AppendMenu(ui::MF_STRING, kCmdNvdOperate, Tr("VAROvadori"));
  }
  return menu;
}

void AppendGeneralMenu(MenuModel& menu, const MenuRights& rights) {
  const struct {
    long right;
    uint32_t id;
    const char* text;
  } rows[] = {{RIGHT_DEVICE_MANAGE, kCmdDeviceManage, "Device Manage"},
              {RIGHT_NVD, kCmdNvdManage, "NVD Manage"},
              {RIGHT_VORN, kCmdVornManage, "VORN Manage"},
              {RIGHT_EXTEND_SCREEN_MANAGE, kCmdExtScreenManage, "Extend Screen Manage"}};
  for (const auto& row : rows) {
    if (!rights.Has(row.right)) continue;
    // Called per row, after the right is checked, so skipped rows leave no stray lines. With only
    // the NVD and VORN rights, an empty menu becomes "NVD Manage", separator, "VORN Manage".
    SeparateIfNeeded(menu);
    menu.AppendMenu(ui::MF_STRING, row.id, Tr(row.text));
  }
}

MenuModel BuildServerDisplayMenu(const std::vector<std::string>& projects, const std::vector<std::string>& tasks) {
  MenuModel menu;
  menu.AppendMenu(ui::MF_STRING, kCmdDisplayName, Tr("Modify display's name"));
  auto projectMenu = std::make_shared<MenuModel>();
  // The cap keeps the id ranges apart: projects take 5200 to 5299, below the talk formats at 5301,
  // and tasks take 5000 to 5099, below the projects.
  for (size_t j = 0; j < projects.size() && j < kMaxSchemeItems; ++j) {
    projectMenu->AppendMenu(ui::MF_STRING, kCmdProjectFirst + static_cast<uint32_t>(j), projects[j]);
  }
  if (projectMenu->GetMenuItemCount() > 0) menu.AppendPopup(ui::MF_POPUP, projectMenu, Tr("Output Project"));
  auto taskMenu = std::make_shared<MenuModel>();
  for (size_t k = 0; k < tasks.size() && k < kMaxSchemeItems; ++k) {
    taskMenu->AppendMenu(ui::MF_STRING, kCmdTaskFirst + static_cast<uint32_t>(k), tasks[k]);
  }
  if (taskMenu->GetMenuItemCount() > 0) menu.AppendPopup(ui::MF_POPUP, taskMenu, Tr("Output Task"));
  menu.AppendMenu(ui::MF_SEPARATOR);
  menu.AppendMenu(ui::MF_STRING, kCmdStopOutput, Tr("Stop Output"));
  return menu;
}

// Recurses into submenus. Untranslated, the menu of a logged-off device reads
// "Login:1030|-|Attribute:1031".
std::string MenuSummary(const MenuModel& menu) {
  std::string out;
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    const ui::MenuItem* item = menu.GetItem(i);
    if (!out.empty()) out += "|";
    if (menu.IsSeparator(i)) {
      out += "-";
    } else if (item->submenu) {
      out += item->text + ">{" + MenuSummary(*item->submenu) + "}";
    } else {
      out += item->text + ":" + std::to_string(item->id);
      if ((item->flags & ui::MF_CHECKED) != 0) out += "*";
      if ((item->flags & ui::MF_GRAYED) != 0) out += "~";
    }
  }
  return out;
}

}  // namespace tavix::devtree
