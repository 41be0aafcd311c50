// The device tree's double click and context menus over the demonstration set and the
// video grid host: what opens where, what reaches devsim, what the menus hold by item
// and rights, and what is logged after the result.
#include <QDialog>
#include <QFile>

#include <fstream>
#include <sstream>

#include "View/devices/CChangeChannelNameDlg.h"
#include "View/devices/CDevManageDlg.h"
#include "View/devices/CDeviceInfoSimpleDlg.h"
#include "View/devices/DeviceTreeMenus.h"
#include "config/LogQuery.h"
#include "config/OperatorRights.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "tests/View/devices/DeviceTreeFixture.h"

namespace tavix::test {
namespace {

// Drives the device tree panel through double clicks and right clicks on items found by their
// path, and checks what follows in the recording host, the simulated devices and the application
// log. Where a test changes settings or device records, it does so before building the panel, so
// the first fill already shows them. Device commands finish after the click returns, so tests call
// Drain before they read a device's state, an item's image or the log. The helper methods turn the
// last menu into one line of text, fetch log rows and take a device offline.
class DeviceTreeActionsTest : public DeviceTreeFixture {
 protected:
  std::string LastMenu() {
    const std::vector<ui::ModalCall> menus = Menus();
    return menus.empty() ? std::string("<none>") : devtree::MenuSummary(*menus.back().menu);
  }
  // Application log rows of a sub-type, once written out.
  std::vector<LogEntry> LogRows(int subType) {
    // Closing comes before the query, so that rows still waiting to be written are found by it.
    core_->LogDb().Close();
    const time_t now = platform::WallTime();
    struct tm local {};
    localtime_r(&now, &local);
    LogQuery query;
    // struct tm counts years from 1900 and months from 0, so tm_year 100 with tm_mon 0 is asked
    // for as year 2000, month 1. The search covers the current local month.
    query.year = local.tm_year + 1900;
    query.month = local.tm_mon + 1;
    query.subType = subType;
    // An ASSERT cannot be used here, since it needs a function returning void. A failed query is
    // reported and the caller still gets the vector.
    EXPECT_EQ(core_->LogDb().Query(query), 0);
    return query.results;
  }
  void Offline(int id) {
    // A failed ASSERT leaves this helper alone: Relay is skipped, but the calling test runs on.
    ASSERT_EQ(core_->LogoutDevice(id, 1), 0);
    Relay();
  }
};

TEST_F(DeviceTreeActionsTest, DoubleClickedChannelsFillConsecutiveWindows) {
  StartDemo();
  MakePanel();
  display_->Grid().SelectWindow(4);
  DoubleClick(Item({"DVR", "Demo DVR 4", "Channel 3"}));
  // An open is recorded as window, device, channel, stream. "Channel 3" is channel index 2, and
  // the main stream is 0.
  EXPECT_EQ(tree_.opens, (std::vector<RecordingTreeHost::Open>{{4, 1001, 2, 0}}));
  EXPECT_TRUE(Server(1001).live().WaitForViewers(2, 0, 1, 20000));
  EXPECT_TRUE(WaitForPicture(4));
  // Opening a DVR channel moves the selection on by one window, which is why the same channel
  // double clicked again lands in window 5 and leaves 6 selected.
  EXPECT_EQ(display_->Grid().GetSelectedWindow(), 5);
  DoubleClick(Item({"DVR", "Demo DVR 4", "Channel 3"}));
  EXPECT_EQ(tree_.opens.back(), (RecordingTreeHost::Open{5, 1001, 2, 0}));
  EXPECT_EQ(display_->Grid().GetSelectedWindow(), 6);
}

TEST_F(DeviceTreeActionsTest, DoubleClickTable) {
  StartDemo();
  MakePanel();
  Offline(1003);
  // Selected once for the whole table. No row is expected to move the selection, so a row that did
  // would also make the rows after it fail.
  display_->Grid().SelectWindow(2);
  const struct {
    std::vector<std::string> path;
    std::vector<RecordingTreeHost::Open> opens;
    std::vector<std::string> calls;
    int selectedAfter;
  } cases[] = {
      {{"NVR", "Demo NVR 16", "Channel 2"}, {}, {}, 2},  // EnableNVROpenReal 0
      {{"DVR", "Demo DVR 4"}, {}, {}, 2},                // logged in: the tree expands it
      {{"IPC", "Demo Camera"}, {}, {"login 1003"}, 2},   // offline: queued
      {{"DVR", "Demo DVR 4", "MultiPlay"}, {}, {}, 2},
      {{"DVR", "Demo DVR 4", "MultiPlay", "1-4"}, {{2, 1001, 4000, 0}}, {}, 2},
      {{"DVR", "Demo DVR 4", "Alarm Output"}, {}, {}, 2},
      {{"DVR"}, {}, {}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.back());
    // The recording host keeps adding to both lists, so they are emptied to compare this row's
    // effects alone.
    tree_.opens.clear();
    tree_.calls.clear();
    DoubleClick(Item(c.path));
    EXPECT_EQ(tree_.opens, c.opens);
    EXPECT_EQ(tree_.calls, c.calls);
    EXPECT_EQ(display_->Grid().GetSelectedWindow(), c.selectedAfter);
  }
}

TEST_F(DeviceTreeActionsTest, NvrChannelsOpenWithTheSettingAndStayInTheWindow) {
  StartDemo("[SpecialSetting]\nEnableNVROpenReal=1\n");
  // Confirms that the setting was read from the text given to StartDemo; otherwise a failure below
  // could be taken for a fault in the click handling.
  ASSERT_EQ(config_->SpecialSettings.EnableNVROpenReal, 1);
  MakePanel();
  display_->Grid().SelectWindow(1);
  DoubleClick(Item({"NVR", "Demo NVR 16", "Channel 2"}));
  EXPECT_EQ(tree_.opens, (std::vector<RecordingTreeHost::Open>{{1, 1002, 1, 0}}));
  // Even when the setting lets an NVR channel open, the selection does not advance as it does for
  // a DVR channel.
  EXPECT_EQ(display_->Grid().GetSelectedWindow(), 1);
}

TEST_F(DeviceTreeActionsTest, DoubleClickedOutputSwitchesByTheRecordWhateverItsImage) {
  StartDemo();
  MakePanel();
  QTreeWidgetItem* output = Item({"NVR", "Demo NVR 16", "Alarm Output", "AlarmOutputChannel2"});
  DoubleClick(output);
  Drain();
  // The recorder has four outputs, and "AlarmOutputChannel2" is index 1 among them.
  EXPECT_EQ(Server(1002).alarmOutputs(), (std::vector<uint8_t>{0, 1, 0, 0}));
  EXPECT_EQ(CDeviceDlg::ImageOf(output), CDeviceDlg::kImgOutputOn);
  // Makes the picture disagree with the record: the output is on but looks off. A toggle that went
  // by the picture would send "on" again and leave {0, 1, 0, 0}; going by the record sends "off".
  output->setData(0, CDeviceDlg::kImageRole, static_cast<int>(CDeviceDlg::kImgOutputOff));
  DoubleClick(output);
  Drain();
  EXPECT_EQ(Server(1002).alarmOutputs(), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(CDeviceDlg::ImageOf(output), CDeviceDlg::kImgOutputOff);
}

TEST_F(DeviceTreeActionsTest, ChannelRangePostsValuesAndWithoutAWindowWarns) {
  StartDemo("[Version_Info]\nMulSubChannel=1\n");
  // Both recorders get "Multiply Channel" ranges, so the tag "1-4" alone names no device.
  for (int id : {1001, 1002}) {
    DeviceInfo recorder = core_->GetDevice(id);
    // With multiPlay 0 and MulSubChannel 1 a recorder gets the "Multiply Channel" node instead of
    // "MultiPlay". The change is stored before MakePanel, so the first fill shows it.
    recorder.multiPlay = 0;
    ASSERT_EQ(core_->Devices().SetDevice(id, recorder), 0);
  }
  MakePanel();
  display_->Grid().SelectWindow(4);
  DoubleClick(Item({"DVR", "Demo DVR 4", "Multiply Channel", "1-4"}));
  // This kind of range is not opened by the tree itself. The double click posts a message holding
  // a value for the item and the handle of the selected window.
  const std::vector<Message> posted = OfKind(Delivered(), platform::WM_TREE_DROP_ON_WINDOW);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(std::get<2>(posted[0]), display_->Grid().GetWindowHandle(4));
  panel_->RebuildTree();  // the item is gone before the main window handles the message
  int device = 0, first = 0, last = 0;
  // The posted value has to identify the recorder without the item. Range 1-4 comes back as
  // channel indexes 0 to 3 of device 1001, although device 1002 has a range with the same label.
  ASSERT_TRUE(panel_->GetDeviceChannelFromItem(std::get<1>(posted[0]), device, first, last));
  EXPECT_EQ(std::make_tuple(device, first, last), std::make_tuple(1001, 0, 3));

  // From here the host reports no selected window, so the double click must end in a warning with
  // nothing posted.
  tree_.noSelection = true;
  DoubleClick(Item({"DVR", "Demo DVR 4", "Multiply Channel", "1-4"}));
  EXPECT_TRUE(OfKind(Delivered(), platform::WM_TREE_DROP_ON_WINDOW).empty());
  const std::vector<ui::ModalCall> boxes = script_.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Not Select Window!");
  EXPECT_EQ(boxes[0].type, platform::MB_ICONWARNING);
  EXPECT_FALSE(boxes[0].popupsAllowed);
}

TEST_F(DeviceTreeActionsTest, MenuModelsByItemAndRights) {
  StartDemo();
  DeviceInfo camera = core_->GetDevice(1003);
  // The type decides the group, so the camera is found under "SVR_BS" from here on. The menu
  // expected for its channel includes "Record Manage".
  SetText(camera.type, "SVR_BS");
  ASSERT_EQ(core_->Devices().SetDevice(1003, camera), 0);
  MakePanel();
  ASSERT_EQ(host_.OpenChannelVideo(0, 1001, 0, nullptr, 0, 1, 1, nullptr, 1, 0), 0);
  // The core shares one stream per channel: a second window gets the same stream.
  EXPECT_EQ(host_.OpenChannelVideo(1, 1001, 0, nullptr, 1, 1, 1, nullptr, 1, 0), 201);
  // Window 0 now shows channel index 0 with stream 0, and window 2 shows channel index 1 with
  // stream 2. Window 1 asked for stream 1 of channel index 0 but shares window 0's stream. The
  // check marks tested further down rest on these three opens.
  ASSERT_EQ(host_.OpenChannelVideo(2, 1001, 1, nullptr, 2, 1, 1, nullptr, 1, 0), 0);
  LoginAs("operator", "op", RIGHTS_ALL & ~RIGHT_DEVICE_REBOOT & ~RIGHT_ALARM_CONFIG);
  const struct {
    std::vector<std::string> path;  // empty: empty space
    // In a summary, "text:number" is an entry with its command, "|" parts the entries, "-" is a
    // separator line, ">{...}" holds a submenu and "*" marks a checked entry.
    const char* menu;
  } cases[] = {
      {{"NVR", "Demo NVR 16", "Channel 1"},
       "Accessory 1:1026|Accessory 2:1027|-|Change Channel Name:4031|Modify alarm channel's name:4030"},
      {{"NVR", "Demo NVR 16", "Alarm Output", "AlarmOutputChannel1"}, "Open:4028|Close:4029|-|Change Channel Name:4031"},
      {{"NVR", "Demo NVR 16"},
       "Logoff:1029|-|Attribute:1031|-|Talk Audio Format>{G711a:5301|G711u:5302}|Advanced>{Sync PC time to device:4020|-|Device Config:4013}"},
      {{"SVR_BS", "Demo Camera", "Channel 1"}, "Major:1025|Accessory 1:1026|Accessory 2:1027|Modify alarm channel's name:4030|-|Record Manage:6223"},
      {{"NVR", "Demo NVR 16", "MultiPlay"}, "<none>"},
      {{"NVR", "Demo NVR 16", "Alarm Output"}, "<none>"},
      {{"NVR"}, "Device Manage:4003|-|NVD Manage:6249|-|VORN Manage:6207|-|Extend Screen Manage:6251"},
      {{}, "Device Manage:4003|-|NVD Manage:6249|-|VORN Manage:6207|-|Extend Screen Manage:6251"},
  };
  for (const auto& c : cases) {
    // The empty path stands for empty space and has to be tested first, because back() on an empty
    // vector is undefined.
    SCOPED_TRACE(c.path.empty() ? "empty space" : c.path.back());
    Menus();
    RightClick(c.path.empty() ? nullptr : Item(c.path), 0);
    EXPECT_EQ(LastMenu(), c.menu);
  }
  // The check marks follow the streams the windows show.
  LoginAs("admin", "qelvo");
  Offline(1003);
  RightClick(Item({"DVR", "Demo DVR 4", "Channel 1"}), 0);
  // rfind with position 0 finds the text just at the start, so this compares the stream entries
  // and leaves the rest of the menu open. Accessory 1 stays unchecked although window 1 asked for
  // it, as that window shares the main stream.
  EXPECT_EQ(LastMenu().rfind("Major:1025*|Accessory 1:1026|Accessory 2:1027|-|", 0), 0u);
  RightClick(Item({"DVR", "Demo DVR 4", "Channel 2"}), 0);
  EXPECT_EQ(LastMenu().rfind("Major:1025|Accessory 1:1026|Accessory 2:1027*|-|", 0), 0u);
  RightClick(Item({"SVR_BS", "Demo Camera"}), 0);
  // Once logged out, the device offers Login in place of Logoff, and the talk format and advanced
  // submenus are gone.
  EXPECT_EQ(LastMenu(), "Login:1030|-|Attribute:1031");
  // No management right: no menu at all on empty space.
  LoginAs("viewer", "view", RIGHT_PTZ_COMMAND);
  RightClick(nullptr, 0);
  EXPECT_EQ(LastMenu(), "<none>");
}

TEST_F(DeviceTreeActionsTest, AccessoryOpensStreamOne) {
  StartDemo();
  MakePanel();
  display_->Grid().SelectWindow(2);
  RightClick(Item({"DVR", "Demo DVR 4", "Channel 2"}), devtree::kCmdAccessory1);
  // "Accessory 1" is stream 1, opened in the selected window 2; "Channel 2" is channel index 1.
  EXPECT_EQ(tree_.opens, (std::vector<RecordingTreeHost::Open>{{2, 1001, 1, 1}}));
  EXPECT_TRUE(Server(1001).live().WaitForViewers(1, 1, 1, 20000));
}

TEST_F(DeviceTreeActionsTest, OutputCommandsSwitchDevsimAfterTheResult) {
  StartDemo();
  MakePanel();
  QTreeWidgetItem* output = Item({"DVR", "Demo DVR 4", "Alarm Output", "AlarmOutputChannel1"});
  RightClick(output, devtree::kCmdOutputOpen);
  Drain();
  // This DVR has a single output, so the vector holds one value.
  EXPECT_EQ(Server(1001).alarmOutputs(), std::vector<uint8_t>{1});
  EXPECT_EQ(CDeviceDlg::ImageOf(output), CDeviceDlg::kImgOutputOn);
  RightClick(output, devtree::kCmdOutputClose);
  Drain();
  EXPECT_EQ(Server(1001).alarmOutputs(), std::vector<uint8_t>{0});
  EXPECT_EQ(CDeviceDlg::ImageOf(output), CDeviceDlg::kImgOutputOff);
}

TEST_F(DeviceTreeActionsTest, ScriptedRenameSendsTheNamesSavesTheListAndLogsTheResult) {
  StartDemo();
  MakePanel();
  // The rename dialog shows the item's text and sends what OK accepts.
  std::string shown;
  // The driver is queued before the right click because it plays the user's part while the dialog
  // runs. It returns an int, so it checks with EXPECT and leaves by hand when the dialog has
  // another type.
  script_.QueueDialogDriver([&shown](QDialog* dialog) {
    auto* rename = dynamic_cast<CChangeChannelNameDlg*>(dialog);
    EXPECT_NE(rename, nullptr);
    if (rename == nullptr) return static_cast<int>(QDialog::Rejected);
    shown = rename->GetItemText(CChangeChannelNameDlg::kOldName);
    rename->SetItemText(CChangeChannelNameDlg::kNewName, "Gate");
    rename->OnOk();
    return rename->result();
  });
  RightClick(Item({"DVR", "Demo DVR 4", "Channel 2"}), devtree::kCmdChannelName);
  Drain();
  EXPECT_EQ(shown, "Channel 2");
  EXPECT_EQ(Server(1001).channelNames().at(1), "Gate");
  EXPECT_NE(Item({"DVR", "Demo DVR 4", "Gate"}), nullptr);
  // Exactly one "names" entry: the host is told of the rename once.
  EXPECT_EQ(tree_.calls, std::vector<std::string>{"names"});
  std::ifstream file(config_->DeviceFile);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("\"Gate\""), std::string::npos) << config_->DeviceFile;
  const std::vector<LogEntry> rows = LogRows(1009);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].information, "[Demo DVR 4]Change Channel Name: Succeed");
  // The row names the channel by its zero-based index, so "Channel 2" is logged as 1.
  EXPECT_EQ(std::make_pair(rows[0].srcDeviceId, rows[0].srcChannelIndex), std::make_pair(1001, 1));

  // A name over 32 bytes is refused by the dialog, which stays open: nothing is sent.
  bool stayedOpen = false;
  script_.QueueDialogDriver([&stayedOpen](QDialog* dialog) {
    auto* rename = dynamic_cast<CChangeChannelNameDlg*>(dialog);
    if (rename == nullptr) return static_cast<int>(QDialog::Rejected);
    rename->SetItemText(CChangeChannelNameDlg::kNewName, std::string(40, 'x'));
    rename->OnOk();
    // Either sign will do: the dialog is still visible, or its result is not Accepted. The driver
    // then returns Rejected to end it.
    stayedOpen = rename->isVisible() || rename->result() != QDialog::Accepted;
    return static_cast<int>(QDialog::Rejected);
  });
  RightClick(Item({"DVR", "Demo DVR 4", "Gate"}), devtree::kCmdChannelName);
  Drain();
  EXPECT_TRUE(stayedOpen);
  // The count covers the first rename too, so a size still at 1 means that the refused name added
  // no row.
  EXPECT_EQ(LogRows(1009).size(), 1u);
  EXPECT_EQ(Server(1001).channelNames().at(1), "Gate");

  // Cancel sends nothing either.
  RightClick(Item({"DVR", "Demo DVR 4", "Gate"}), devtree::kCmdChannelName);
  // No driver was queued for this dialog, which stands for the user cancelling it.
  Drain();
  EXPECT_EQ(LogRows(1009).size(), 1u);
}

TEST_F(DeviceTreeActionsTest, RebootNeedsItsRightAndIsLoggedWithItsResult) {
  StartDemo();
  MakePanel();
  LoginAs("operator", "op", RIGHTS_ALL & ~RIGHT_DEVICE_REBOOT);
  RightClick(Item({"DVR", "Demo DVR 4"}), 0);
  // Command 4011 must be missing from the menu when the right is missing; the next step shows that
  // hiding it is not the sole check.
  EXPECT_EQ(LastMenu().find(":4011"), std::string::npos);
  // Reached another way, the command is refused where it runs.
  RightClick(Item({"DVR", "Demo DVR 4"}), devtree::kCmdReboot);
  Drain();
  EXPECT_EQ(Server(1001).reboots(), 0u);

  LoginAs("admin", "qelvo");
  RightClick(Item({"DVR", "Demo DVR 4"}), devtree::kCmdReboot);
  Drain();
  EXPECT_EQ(Server(1001).reboots(), 1u);
  const std::vector<LogEntry> rows = LogRows(1013);
  // One row for both attempts together: the refused reboot left none of this sub-type.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].information, "[Demo DVR 4]:Reboot: Succeed");
}

TEST_F(DeviceTreeActionsTest, TimeSyncThatRestartsNeedsTheRebootRight) {
  StartDemo();
  // With this set, syncing the time also restarts the device, so the command needs the reboot
  // right. In the menu table, where it is not set here, an operator without that right still sees
  // command 4020.
  config_->SyncTimeRestartDevice = 1;
  MakePanel();
  LoginAs("operator", "op", RIGHTS_ALL & ~RIGHT_DEVICE_REBOOT);
  RightClick(Item({"DVR", "Demo DVR 4"}), devtree::kCmdSyncTime);
  EXPECT_EQ(LastMenu().find(":4020"), std::string::npos);
  Drain();
  EXPECT_EQ(Server(1001).reboots(), 0u);
  LoginAs("admin", "qelvo");
  RightClick(Item({"DVR", "Demo DVR 4"}), devtree::kCmdSyncTime);
  EXPECT_NE(LastMenu().find("Sync PC time to device:4020"), std::string::npos);
  Drain();
  // The count goes from 0 to 1 through the time sync command alone, which shows that the restart
  // belongs to it.
  EXPECT_EQ(Server(1001).reboots(), 1u);
}

}  // namespace
}  // namespace tavix::test

namespace tavix::test {
namespace {

TEST_F(DeviceTreeActionsTest, LaterWindowsRunThroughTheSeamAndScreensGoToTheirMenu) {
  StartDemo();
  tree_.screens = {{"Left", true}};
  MakePanel();
  std::vector<int> screenMenus;
  CDeviceDlg::Hooks hooks;
  // Takes the place of the extended screen's own menu and notes which screen index was asked for.
  hooks.showExtScreenMenu = [&](int screen) {
    screenMenus.push_back(screen);
    return 0;
  };
  panel_->SetHooks(hooks);

  // A screen item's right click is passed to the hook with index 0, and the panel shows no menu of
  // its own.
  panel_->OnRClickTree(PointOf(Item({"Extend Screen", "Left"})));
  EXPECT_EQ(screenMenus, std::vector<int>{0});
  EXPECT_EQ(LastMenu(), "<none>");
  // The root gets the general part.
  RightClick(Item({"Extend Screen"}), devtree::kCmdDeviceManage);
  RightClick(Item({"IPC", "Demo Camera"}), devtree::kCmdAttribute);
  const std::vector<ui::ModalCall> menus = script_.CallsOf(ui::ModalKind::Menu);
  // Two menus, from the "Extend Screen" root and the camera; the click on the screen item added
  // none.
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(devtree::MenuSummary(*menus[0].menu),
            "Device Manage:4003|-|NVD Manage:6249|-|VORN Manage:6207|-|Extend Screen Manage:6251");
  // The device list editor and the status panel are modeless windows kept by the panel.
  ASSERT_NE(panel_->DevManageDialog(), nullptr);
  EXPECT_TRUE(panel_->DevManageDialog()->isVisible());
  ASSERT_NE(panel_->StatusDialog(), nullptr);
  EXPECT_TRUE(panel_->StatusDialog()->isVisible());
  EXPECT_EQ(panel_->StatusDialog()->DeviceId(), 1003);
  EXPECT_EQ(panel_->StatusDialog()->Kind(), "");
  // Closing hides the two windows but does not destroy them: the panel still returns both
  // pointers, and the checks below read through them.
  panel_->ClosePopups();
  EXPECT_FALSE(panel_->DevManageDialog()->isVisible());
  EXPECT_FALSE(panel_->StatusDialog()->isVisible());
}

}  // namespace
}  // namespace tavix::test
