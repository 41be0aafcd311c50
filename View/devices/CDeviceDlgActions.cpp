// The device tree's right click (context menus and their commands) and double click.
#include <QDialog>
#include <QLabel>
#include <QTreeWidgetItem>

#include "View/devices/CChangeChannelNameDlg.h"
#include "View/devices/CDeviceDlg.h"
#include "View/devices/DecoderDisplayMenus.h"
#include "View/devices/DeviceTreeMenus.h"
#include "View/devices/IDeviceTreeHost.h"
#include "config/CAlarmEnableConfig.h"
#include "config/CAlarmGlobalConfig.h"
#include "config/CAlarmLinkConfig.h"
#include "config/CClientConfig.h"
#include "config/OperatorRights.h"
#include "core/IDeviceTreeCore.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "ui/CMyTreeCtrl.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ModalService.h"

namespace tavix {

using devtree::KindOf;
using devtree::TreeItemValues;
using devtree::ValueOf;

namespace {

// Alarm types of the channel menu.
constexpr int kAlarmVideoLost = 1;
constexpr int kAlarmMotion = 3;
constexpr int kAlarmCover = 4;

// Gives only the value part of the tag and drops the kind, so items of different kinds can yield
// the same number. Settle the group or the parent first, then compare.
int ValueInt(const QTreeWidgetItem* item) { return static_cast<int>(ValueOf(CMyTreeCtrl::GetItemData(item))); }

// Searches a copy because the caller's menu is const; the found item must not leave this function,
// since the copy dies with it. A command that is not in the menu counts as unchecked.
bool Checked(const ui::MenuModel& menu, uint32_t command) {
  ui::MenuModel copy = menu;
  const ui::MenuItem* item = copy.FindCommand(command);
  return item != nullptr && (item->flags & ui::MF_CHECKED) != 0;
}

}  // namespace

// ---- right click ----

void CDeviceDlg::OnRClickTree(QPoint viewportPoint) {
  if (tree_ == nullptr) return;
  const QPoint screenPoint = tree_->viewport()->mapToGlobal(viewportPoint);
  // Null when the click hits no item. That is a valid case: the general menu needs no item, so the
  // code carries on with it.
  QTreeWidgetItem* item = tree_->itemAt(viewportPoint);
  const TreeItemValues values = ValuesOf(item);
  const uint32_t kind = KindOf(values.tag);
  if (item != nullptr) {
    if (kind == devtree::kKindDecoderDisplay) {
      if (hooks_.showDisplayMenu) hooks_.showDisplayMenu(devtree::PackItemValues(values));
      return;
    }
    // Both kinds enter here, but only a screen ends here. The root falls through to the menus
    // below.
    if (kind == devtree::kKindExtScreenRoot || kind == devtree::kKindExtScreen) {
      int screen = -1;
      devtree::GetExtScreenFromItem(values, screen);
      if (kind == devtree::kKindExtScreen) {
        // Made current before the hook runs, so code that reads the tree's current item sees the
        // clicked screen.
        tree_->setCurrentItem(item);
        if (hooks_.showExtScreenMenu) hooks_.showExtScreenMenu(screen);
        return;  // a screen without an output window has no menu
      }
    }
    if (kind == devtree::kKindMultiPlay || kind == devtree::kKindMultiPlayRange) return;
  }

  // Read once, so one set of rights shapes whichever menu is built. Several commands ask for their
  // right again when they run.
  const devtree::MenuRights rights = devtree::CurrentMenuRights();
  ui::MenuModel menu;
  enum class Target { General, Channel, Node } target = Target::General;
  uint32_t group = 0;
  int nodeId = 0;
  // The depth picks the menu: 3 or more is something below a device or server node, 2 is the node
  // itself, anything less gets the general menu. The walk climbs to the top instead of a fixed
  // number of parents because items may lie deeper than 3.
  if (values.depth >= 3) {
    QTreeWidgetItem* top = item;
    while (top->parent() != nullptr) top = top->parent();
    const uint32_t topTag = CMyTreeCtrl::GetItemData(top);
    if (KindOf(topTag) != devtree::kKindPlain) return;
    if (ValueOf(topTag) == devtree::kGroupServers) {
      ServerDisplayMenu(item, screenPoint);
      return;
    }
    if (ValueOf(topTag) != devtree::kGroupDeviceType) return;
    // These items gather others and stand for no single channel, so no channel menu is built for
    // them.
    if (kind == devtree::kKindMultiChannel || kind == devtree::kKindChannelRange || kind == devtree::kKindAlarmOutputs) return;
    nodeId = devtree::DeviceIdOfItem(values);
    const DeviceInfo device = core_.GetDevice(nodeId);
    // An id of 0 marks a record that was not found, for instance when the device was removed while
    // its item is still in the tree.
    if (device.id == 0) return;
    const int value = static_cast<int>(ValueOf(values.tag));
    devtree::ChannelMenuInput in;
    in.deviceType = GetText(device.type);
    in.serverChannel = kind == devtree::kKindServerChannel;
    // The value packs a type in its thousands digit and an index in the last three. For example
    // 12003 % 10000 is 2003, which divided by 1000 gives type 2, while 12003 % 1000 gives index 3.
    // The item is an alarm output when that type equals kChannelAlarmOut.
    in.output = (value % 10000) / 1000 == kChannelAlarmOut;
    const int channel = value % 1000;
    // The remainder can be as high as 999, so it is bounded before it indexes the array. Beyond
    // the bound channelFlags keeps its default.
    if (channel < kMaxDeviceChannels) in.channelFlags = device.channels[channel].extraStreams;
    in.alarmInputs = device.alarmInCount;
    in.enableNvrOpenReal = config_.SpecialSettings.EnableNVROpenReal != 0;
    std::vector<SubWndInfo> showing;
    // Collects the streams of this channel that windows show at this moment, so the menu can be
    // built with them in mind.
    core_.FindWindowsShowing(showing, device.id, channel);
    for (const SubWndInfo& picture : showing) in.shownStreams.push_back(picture.streamType);
    in.recordManageText = host_.RecordManageTitle();
    // The alarm settings are copied only for an operator who may configure them; for others the
    // alarm fields of the input keep their defaults.
    if (rights.Has(RIGHT_ALARM_CONFIG)) {
      CAlarmGlobalConfig global;
      CAlarmEnableConfig enable;
      CAlarmLinkConfig link;
      core_.CopyAlarmConfig(global, enable, link);
      in.motionType = enable.IsTypeEnabled(kAlarmMotion) != 0;
      in.lostType = enable.IsTypeEnabled(kAlarmVideoLost) != 0;
      in.coverType = enable.IsTypeEnabled(kAlarmCover) != 0;
      // The enable settings are keyed by the device id written as decimal text. A device without
      // an entry leaves the three "on" fields at their defaults.
      if (const AlarmEnableDevice* flags = enable.FindDevice(std::to_string(device.id))) {
        in.motionOn = flags->Channel(channel).motion != 0;
        in.lostOn = flags->Channel(channel).lost != 0;
        in.coverOn = flags->Channel(channel).cover != 0;
      }
    }
    menu = devtree::BuildChannelMenu(in, rights);
    target = Target::Channel;
  } else if (values.depth == 2) {
    group = ValueOf(values.parentTag);
    // At depth 2 the parent is the group, and only a plain group tag tells which table nodeId
    // belongs to. The same id may exist among devices, decoders and servers.
    if (KindOf(values.parentTag) != devtree::kKindPlain) return;
    nodeId = static_cast<int>(ValueOf(values.tag));
    devtree::NodeMenuInput in;
    in.group = group;
    DeviceInfo device;
    if (group == devtree::kGroupDeviceType) {
      device = core_.GetDevice(nodeId);
      in.exists = device.id != 0;
      in.loggedIn = device.loggedIn == 1;
      in.talkRefused = config_.SpecialSettings.IsDonotTalkDevType(GetText(device.type)) != 0;
      in.advanced.deviceType = GetText(device.type);
      in.advanced.configRefused = config_.SpecialSettings.IsDonotUseCfgOCXDevType(GetText(device.type)) != 0;
      in.advanced.syncRestarts = config_.SyncTimeRestartDevice == 1;
    } else if (group == devtree::kGroupDecoders) {
      const NvdDeviceInfo decoder = core_.GetDecoder(nodeId);
      in.exists = decoder.id != 0;
      in.loggedIn = decoder.loggedIn == 1;
    } else if (group == devtree::kGroupServers) {
      const VornServerInfo server = core_.GetVornServer(nodeId);
      in.exists = server.id != 0;
      in.loggedIn = server.loggedIn == 1;
    }
    // The device pointer is passed only for an existing device record; decoders and servers give
    // null. It points to a local of this branch, so it serves the building of the menu alone.
    menu = devtree::BuildNodeMenu(in, in.exists && group == devtree::kGroupDeviceType ? &device : nullptr, rights);
    target = Target::Node;
  } else {
    devtree::AppendGeneralMenu(menu, rights);
  }
  // The rights or the item's state may leave nothing to offer; then no empty popup is tracked.
  if (menu.GetMenuItemCount() == 0) return;
  // The menu runs its own loop: the tree may change under it, so only values are kept.
  const std::string itemText = item != nullptr ? item->text(0).toStdString() : std::string();
  const uint32_t command = ui::ModalTrackMenu(menu, screenPoint, this);
  // 0 means the menu was closed without a choice.
  if (command == 0) return;
  switch (target) {
    case Target::Channel:
      RunChannelCommand(command, values.tag, itemText, nodeId);
      break;
    case Target::Node:
      RunNodeCommand(command, menu, group, nodeId);
      break;
    case Target::General:
      RunGeneralCommand(command);
      break;
  }
}

void CDeviceDlg::RunChannelCommand(uint32_t command, uint32_t tag, const std::string& text, int deviceId) {
  const int value = static_cast<int>(ValueOf(tag));
  const int channel = value % 1000;
  switch (command) {
    case devtree::kCmdMajor:
    case devtree::kCmdAccessory1:
    case devtree::kCmdAccessory2:
      // The stream number is the distance from kCmdMajor, so the three command ids must stay
      // consecutive and in this order: kCmdMajor gives 0, kCmdAccessory1 gives 1, kCmdAccessory2
      // gives 2.
      host_.OpenChannelVideo(-1, deviceId, channel, static_cast<int>(command - devtree::kCmdMajor));
      break;
    case devtree::kCmdOutputOpen:
    case devtree::kCmdOutputClose:
      // Passes the whole value, not the channel: SwitchOutput needs it as the key to find the item
      // again, and takes the index out of it itself.
      SwitchOutput(deviceId, value, command == devtree::kCmdOutputOpen ? 1 : 0);
      break;
    case devtree::kCmdAlarmInputNames:
      // Mode 0 renames the alarm inputs of the whole device, whichever channel was clicked.
      RenameDisplays(deviceId, 0);
      break;
    case devtree::kCmdChannelName:
      RenameChannel(tag, text, deviceId);
      break;
    case devtree::kCmdRecordManage:
      host_.ShowRecordManageDlg(deviceId, channel);
      break;
    case devtree::kCmdRecordPlan:
      // Asked again at this point because the menu was built from rights read before it opened.
      if (HasRight(RIGHT_RECORD_PLAN_CONFIG)) host_.ShowRecordPlanDlg(deviceId, channel);
      break;
    case devtree::kCmdMotionDetect:
    case devtree::kCmdVideoLost:
    case devtree::kCmdVideoCover: {
      if (!HasRight(RIGHT_ALARM_CONFIG)) break;
      const int type = command == devtree::kCmdMotionDetect ? kAlarmMotion : command == devtree::kCmdVideoLost ? kAlarmVideoLost : kAlarmCover;
      CAlarmGlobalConfig global;
      CAlarmEnableConfig enable;
      CAlarmLinkConfig link;
      // A fresh copy taken after the menu closed, so the switch below flips the setting as it is
      // now and not as the menu showed it.
      core_.CopyAlarmConfig(global, enable, link);
      bool on = false;
      if (const AlarmEnableDevice* flags = enable.FindDevice(std::to_string(deviceId))) {
        const AlarmChannelFlags& f = flags->Channel(channel);
        on = (type == kAlarmMotion ? f.motion : type == kAlarmVideoLost ? f.lost : f.cover) != 0;
      }
      // Sends the opposite of the current state: a motion flag of 1 makes on true and sends 0. A
      // device without an entry leaves on false and sends 1.
      core_.SetChannelAlarmEnable(deviceId, channel, type, on ? 0 : 1);
      break;
    }
    case devtree::kCmdLinkage:
      if (HasRight(RIGHT_ALARM_CONFIG)) host_.ShowAlarmLinkPage(deviceId, channel);
      break;
    default:
      break;
  }
}

void CDeviceDlg::RunNodeCommand(uint32_t command, const ui::MenuModel& menu, uint32_t group, int id) {
  // The same kind words that ShowDeviceStatus takes; the empty one stands for a device.
  const char* kind = group == devtree::kGroupDecoders ? "NVD" : group == devtree::kGroupServers ? "VORN" : "";
  switch (command) {
    case devtree::kCmdLogin:
    // Both commands lead to the same toggle and the command itself is not passed on, so the
    // direction has to come from the record. It is read again here because the login state may
    // have changed while the menu was open.
    case devtree::kCmdLogoff:
      if (group == devtree::kGroupDeviceType) {
        const DeviceInfo device = core_.GetDevice(id);
        if (device.id != 0) ToggleDeviceLogin(device);
      } else if (group == devtree::kGroupDecoders) {
        const NvdDeviceInfo decoder = core_.GetDecoder(id);
        if (decoder.id != 0) ToggleDecoderLogin(decoder);
      } else {
        const VornServerInfo server = core_.GetVornServer(id);
        if (server.id != 0) ToggleVornServerLogin(server);
      }
      return;
    case devtree::kCmdAttribute:
      ShowDeviceStatus(id, kind);
      return;
    case devtree::kCmdNvdOperate:
      host_.ShowNvdOperateDlg(id);
      return;
    default:
      break;
  }
  // From here on the commands concern devices only. Without this test a decoder or server id would
  // be looked up in the device table and could hit an unrelated device.
  if (group != devtree::kGroupDeviceType) return;
  const DeviceInfo device = core_.GetDevice(id);
  if (device.id == 0) return;
  switch (command) {
    case devtree::kCmdReboot:
      Reboot(device);
      break;
    case devtree::kCmdDeviceConfig:
      ShowDevConfig(id);
      break;
    case devtree::kCmdSyncTime:
      SyncTime(device);
      break;
    default:
      // Whatever is left goes to the talk format handler, with the check mark the entry had when
      // the menu was shown. This is why the menu is passed down to this method.
      OnTalkFormatCommand(device, command, Checked(menu, command));
      break;
  }
}

void CDeviceDlg::RunGeneralCommand(uint32_t command) {
  switch (command) {
    case devtree::kCmdDeviceManage:
      ShowDevManageDlg();
      break;
    case devtree::kCmdNvdManage:
      if (HasRight(RIGHT_NVD)) host_.ShowNvdManageDlg();
      break;
    case devtree::kCmdVornManage:
      if (HasRight(RIGHT_VORN)) host_.ShowVornManageDlg();
      break;
    case devtree::kCmdExtScreenManage:
      if (HasRight(RIGHT_EXTEND_SCREEN_MANAGE)) host_.ShowExtScreenManageDlg();
      break;
    default:
      break;
  }
}

void CDeviceDlg::ServerDisplayMenu(QTreeWidgetItem* item, QPoint screenPoint) {
  if (item->parent() == nullptr) return;
  // The server is the parent item and the display the clicked one. Both numbers are taken before
  // the menu runs, since the items may be gone once it returns.
  const int serverId = ValueInt(item->parent());
  const int display = ValueInt(item);
  const std::string text = item->text(0).toStdString();
  std::vector<MonitorProject> projects;
  std::vector<MonitorTask> tasks;
  core_.ListMonitorProjects(projects);
  core_.ListMonitorTasks(tasks);
  std::vector<std::string> projectNames, taskNames;
  for (const MonitorProject& p : projects) projectNames.push_back(p.name);
  for (const MonitorTask& t : tasks) taskNames.push_back(t.name);
  const ui::MenuModel menu = devtree::BuildServerDisplayMenu(projectNames, taskNames);
  const uint32_t command = ui::ModalTrackMenu(menu, screenPoint, this);
  if (command == devtree::kCmdDisplayName) {
    RenameDisplays(serverId, 2);
    return;
  }
  std::string name;
  // Stays -1 when the menu was dismissed or another command was chosen, so that no scheme is sent.
  int kind = -1;
  // The command's offset is the index into the name list: kCmdTaskFirst + 2 picks taskNames[2],
  // which needs at least three tasks. The limit of kMaxSchemeItems keeps the range apart from
  // other command ids, and the size test guards the vector.
  if (command >= devtree::kCmdTaskFirst && command < devtree::kCmdTaskFirst + devtree::kMaxSchemeItems &&
      command - devtree::kCmdTaskFirst < taskNames.size()) {
    name = taskNames[command - devtree::kCmdTaskFirst];
    kind = 1;
  } else if (command >= devtree::kCmdProjectFirst && command < devtree::kCmdProjectFirst + devtree::kMaxSchemeItems &&
             command - devtree::kCmdProjectFirst < projectNames.size()) {
    name = projectNames[command - devtree::kCmdProjectFirst];
    // The kind tells the server call which list the name came from: 0 for a project, 1 for a task.
    kind = 0;
  }
  if (kind >= 0) {
    // What the server answered: a refusal (or a server gone offline) is shown, never taken for success.
    worker_.Post(
        [&core = core_, serverId, display, name, kind] { return core.SendSchemeToVornServer(serverId, display, name, kind); },
        this, [this](int result) {
          if (result < 0) Notice("Operation Fail");
        });
  } else if (command == devtree::kCmdStopOutput) {
    // The result of a stop is dropped, unlike that of a scheme, which is reported when negative.
    worker_.Post([&core = core_, serverId, display] { return core.StopVornPlan(serverId, display); }, this, [](int) {});
  }
}

void CDeviceDlg::RefreshServerDisplays(int serverId) {
  for (int g = 0; g < tree_->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = tree_->topLevelItem(g);
    // Compares the whole tag, kind included, so only the servers' group matches; a device or
    // decoder with the same id is never touched.
    if (CMyTreeCtrl::GetItemData(group) != devtree::MakeTag(devtree::kKindPlain, devtree::kGroupServers)) continue;
    for (int i = 0; i < group->childCount(); ++i) {
      QTreeWidgetItem* node = group->child(i);
      if (ValueInt(node) != serverId) continue;
      const VornServerInfo server = core_.GetVornServer(serverId);
      // The children are detached and deleted, so pointers to the old display items are dead after
      // this. New ones are made only for a logged-in server; a logged-out one ends up with no
      // children.
      qDeleteAll(node->takeChildren());
      if (server.loggedIn == 1) AddServerDisplayNodes(node, server);
      return;
    }
  }
}

// Searches only the decoders' group, as ids are unique within a group at most. An id that is not
// in the tree changes nothing.
void CDeviceDlg::RefreshDecoderDisplays(int decoderId) {
  if (tree_ == nullptr) return;
  for (int g = 0; g < tree_->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = tree_->topLevelItem(g);
    if (CMyTreeCtrl::GetItemData(group) != devtree::MakeTag(devtree::kKindPlain, devtree::kGroupDecoders)) continue;
    for (int i = 0; i < group->childCount(); ++i) {
      QTreeWidgetItem* node = group->child(i);
      if (static_cast<int>(CMyTreeCtrl::TagId(CMyTreeCtrl::GetItemData(node))) != decoderId) continue;
      // The display items stay; their texts are the stored names, an unnamed one
      // "Display" with its number.
      decodermenu::RefreshDecoderDisplayNames(node, core_.GetDecoder(decoderId));
      return;
    }
  }
}

// ---- commands that reach a device ----

void CDeviceDlg::SwitchOutput(int deviceId, int outputKey, int on) {
  const int index = outputKey % 1000;
  // The first function runs on the device-call queue and captures only the core and plain numbers,
  // never the panel or its items. The second reports back to the panel, and only there is the tree
  // touched.
  worker_.Post([&core = core_, deviceId, index, on] { return core.SetAlarmOutput(deviceId, index, on); }, this,
               [this, deviceId, outputKey, index](int) {
                 // The image follows what the device record holds now (it changes only when the device accepted).
                 const DeviceInfo device = core_.GetDevice(deviceId);
                 // The record is read after the call, when the device may be gone or have fewer
                 // outputs, so the index is checked before the array is read.
                 if (device.id == 0 || index >= device.alarmOutCount) return;
                 SetImage(FindOutputItem(deviceId, outputKey), device.alarmOuts[index].state == 1 ? kImgOutputOn : kImgOutputOff);
               });
}

void CDeviceDlg::RenameChannel(uint32_t tag, const std::string& text, int deviceId) {
  const int value = static_cast<int>(ValueOf(tag));
  // The same thousands digit as in the channel menu decides whether the index counts alarm outputs
  // or channels.
  const bool output = (value % 10000) / 1000 == kChannelAlarmOut;
  const int index = value % 1000;
  CChangeChannelNameDlg dialog(config_, this);
  // Both fields start with the item's text, so the operator edits the present name. Any way out of
  // the dialog other than OK changes nothing.
  dialog.SetOldName(text);
  dialog.SetNewName(text);
  if (dialog.DoModal() != platform::IDOK) return;
  const std::string name = dialog.NewName();
  worker_.Post(
      [&core = core_, deviceId, index, output, name] {
        // One queued call serves both renames; the flag chosen before queueing picks which list
        // the index refers to.
        return output ? core.RenameAlarmOutput(deviceId, index, name) : core.RenameChannel(deviceId, index, name);
      },
      this,
      [this, deviceId, index, tag, name](int result) {
        // Read for both outcomes, since the log line below needs the title even when the rename
        // failed.
        const DeviceInfo device = core_.GetDevice(deviceId);
        if (result != 0) {
          Notice("Change Channel Name Faild!");
        } else {
          // The tree may have been rebuilt meanwhile: find the item again by its tag.
          if (QTreeWidgetItem* node = FindDeviceNode(deviceId)) {
            std::vector<QTreeWidgetItem*> pending{node};
            // Walks the node's whole subtree with a stack, because the item may lie at any level.
            // It does not stop at the first match, so every item with this tag gets the new name;
            // the device node itself is left out so that its title cannot be overwritten.
            while (!pending.empty()) {
              QTreeWidgetItem* i = pending.back();
              pending.pop_back();
              if (CMyTreeCtrl::GetItemData(i) == tag && i != node) i->setText(0, QString::fromStdString(name));
              for (int c = 0; c < i->childCount(); ++c) pending.push_back(i->child(c));
            }
          }
          host_.ReloadChannelNames();
        }
        const int64_t now = platform::WallTime();
        const std::string line = "[" + GetText(device.title) + "]" + Tr("Change Channel Name") + ": " +
                                 Tr(result == 0 ? "Succeed" : "Failed");
        // Written after success and failure alike, with the same moment for all three times.
        core_.WriteAppLog(1, 1009, line, "", deviceId, index, 0, 0, now, now, now);
      });
}

void CDeviceDlg::Reboot(const DeviceInfo& device) {
  if (!HasRight(RIGHT_DEVICE_REBOOT)) return;
  // The id and title are copied because the record is only a reference to the caller's local,
  // which is gone when the queued call reports back.
  const int id = device.id;
  const std::string title = GetText(device.title);
  worker_.Post([&core = core_, id] { return core.DeviceOperation(id, 0, 0); }, this, [this, id, title](int result) {
    const int64_t now = platform::WallTime();
    core_.WriteAppLog(1, 1013, "[" + title + "]:" + Tr("Reboot") + ": " + Tr(result == 0 ? "Succeed" : "Failed"), "", id,
                      0, 0, 0, now, now, now);
    if (result != 0) Notice("Run Device Command Faild!");
  });
}

void CDeviceDlg::SyncTime(const DeviceInfo& device) {
  // Read once, so the rights check and the queued call agree even if the setting changes in
  // between.
  const bool restarts = config_.SyncTimeRestartDevice == 1;
  if (!devtree::SyncTimeAllowed(restarts, devtree::CurrentMenuRights())) return;
  const int id = device.id;
  // The clock is read inside the queued function: the device gets the time at which the call runs,
  // not the earlier one at which it was queued behind other calls.
  worker_.Post([&core = core_, id, restarts] { return core.SyncDeviceTime(id, platform::WallTime(), restarts ? 1 : 0); },
               this,
               [this](int result) {
                 if (result != 0) Notice("Run Device Command Faild!");
               });
}

// ---- double click ----

int CDeviceDlg::ToggleAlarmOutputItem(QTreeWidgetItem* item) {
  const TreeItemValues values = ValuesOf(item);
  int device = 0, output = 0;
  // The convention of the four item handlers: -1 means the item is not of this handler's kind and
  // the next may try; 0 means it was claimed, even if nothing was done.
  if (devtree::GetAlarmOutFromItem(values, device, output) != 0) return -1;
  // The item that gathers the outputs is claimed but switches nothing.
  if (KindOf(values.tag) == devtree::kKindAlarmOutputs) return 0;
  const DeviceInfo record = core_.GetDevice(device);
  const int index = output % 1000;
  if (record.id == 0 || index >= record.alarmOutCount) return 0;
  // Only a state of 1 counts as on and sends 0; any other state sends 1.
  SwitchOutput(device, output, record.alarmOuts[index].state == 1 ? 0 : 1);
  return 0;
}

int CDeviceDlg::OpenMultiPlayItem(QTreeWidgetItem* item) {
  int device = 0, code = 0;
  if (devtree::GetMultiPlayFromItem(ValuesOf(item), device, code) != 0) return -1;
  // A code of 0 opens nothing, yet the item still counts as handled.
  if (code != 0) host_.OpenChannelVideo(-1, device, code, 0);
  return 0;
}

int CDeviceDlg::OpenChannelRangeItem(QTreeWidgetItem* item) {
  const TreeItemValues values = ValuesOf(item);
  int device = 0, first = -1, last = -1;
  if (devtree::GetDeviceChannelFromItem(values, device, first, last) != 0) return -1;
  // The gathering item is claimed without opening anything; only the ranges beneath it go to a
  // window.
  if (KindOf(values.tag) == devtree::kKindMultiChannel) return 0;
  const int window = host_.SelectedWindow();
  // A negative number means that no window is selected, so the operator is told instead.
  if (window >= 0) {
    // Values, not the item: a rebuild before the main window handles it changes nothing.
    platform::PostToMainWindow(platform::WM_TREE_DROP_ON_WINDOW, devtree::PackItemValues(values), host_.WindowHandle(window));
  } else {
    ShowMessage(Tr("Not Select Window!"), platform::MB_ICONWARNING);
  }
  return 0;
}

int CDeviceDlg::OpenServerChannelItem(QTreeWidgetItem* item) {
  const TreeItemValues values = ValuesOf(item);
  int device = 0, channel = -1;
  if (devtree::GetServerChannelFromItem(values, device, channel) != 0) return -1;
  if (KindOf(values.tag) == devtree::kKindServerDevice) {
    const DeviceInfo record = core_.GetDevice(device);
    // A logged-in node expands or collapses by the tree's own double click.
    if (record.id != 0 && record.loggedIn != 1) host_.QueueDeviceLogin(record);
    return 0;
  }
  // With the setting off the double click is still claimed, so it cannot fall through to the plain
  // channel code of OnDblClickTree.
  if (config_.SpecialSettings.EnableNVROpenReal != 0) host_.OpenChannelVideo(-1, device, channel, 0);
  return 0;
}

void CDeviceDlg::OnDblClickTree() {
  if (tree_ == nullptr) return;
  QTreeWidgetItem* item = tree_->currentItem();
  if (item == nullptr) return;
  // The handlers run from left to right, and the first that returns 0 ends the double click; each
  // of the others must return -1 without side effects.
  if (ToggleAlarmOutputItem(item) == 0 || OpenMultiPlayItem(item) == 0 || OpenChannelRangeItem(item) == 0) return;
  const TreeItemValues values = ValuesOf(item);
  const uint32_t kind = KindOf(values.tag);
  if (kind == devtree::kKindDecoderDisplay) return;
  if (OpenServerChannelItem(item) == 0) return;
  if (kind != devtree::kKindPlain || values.depth < 2) return;
  // A node logs in on a double click only while its record is not logged in. One that already is
  // starts nothing here.
  if (values.depth == 2) {
    const int id = static_cast<int>(ValueOf(values.tag));
    switch (ValueOf(values.parentTag)) {
      case devtree::kGroupDeviceType: {
        const DeviceInfo device = core_.GetDevice(id);
        if (device.id != 0 && device.loggedIn != 1) LogoffSelectedDevice();
        break;
      }
      case devtree::kGroupDecoders: {
        const NvdDeviceInfo decoder = core_.GetDecoder(id);
        if (decoder.id != 0 && decoder.loggedIn != 1) {
          host_.QueueNvdLogin(decoder);
          // Opened right after the login request, without looking at how the login turns out.
          host_.ShowNvdOperateDlg(decoder.id);
        }
        break;
      }
      case devtree::kGroupServers: {
        const VornServerInfo server = core_.GetVornServer(id);
        if (server.id != 0 && server.loggedIn != 1) host_.QueueVornLogin(server);
        break;
      }
      default:
        break;
    }
    return;
  }
  // A plain item below a node is a channel whose direct parent is the device node, so the parent's
  // value is the device id.
  const int deviceId = static_cast<int>(ValueOf(values.parentTag));
  const DeviceInfo device = core_.GetDevice(deviceId);
  if (device.id == 0 || GetText(device.type) == "SVR_BS") return;
  // Opens stream 0, the same as kCmdMajor. The selection moves on only when the call returned 0,
  // so repeated double clicks fill window after window and a failed one keeps its place.
  if (host_.OpenChannelVideo(-1, deviceId, static_cast<int>(ValueOf(values.tag) % 1000), 0) == 0) host_.SelectNextWindow();
}

}  // namespace tavix
