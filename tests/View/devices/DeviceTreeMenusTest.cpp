// The device tree's menus as tables: channel menus by device type, streams, flags and
// rights; node menus with "Advanced" by rights; the general part; the decoder-server
// display menu; the talk formats.
#include <gtest/gtest.h>

#include "View/devices/DeviceTreeMenus.h"
#include "View/devices/DeviceTreeTags.h"
#include "config/OperatorRights.h"
#include "core/DeviceInfo.h"

namespace tavix::devtree {
namespace {

// Checks the functions that build the device tree's menus, without a panel, core or server. Each
// row feeds an input and a rights mask to a builder and compares the MenuSummary text of the whole
// menu, so order, separators, ids and ticks all count. In that text "|" parts the entries, a lone
// "-" is a separator, "*" marks a ticked entry and ">{...}" holds a submenu. Other tests check the
// limits on list lengths and the ids given to list entries.
constexpr long kAll = RIGHTS_ALL;

// The common starting point of the rows. The four alarm inputs bring in the entry for renaming
// alarm channels; rows that set them to 0 lose it.
ChannelMenuInput Channel(const std::string& type) {
  ChannelMenuInput in;
  in.deviceType = type;
  in.alarmInputs = 4;
  in.recordManageText = "Record Manage";
  return in;
}

TEST(DeviceTreeMenusTest, ChannelMenus) {
  const struct {
    const char* what;
    ChannelMenuInput in;
    long rights;
    const char* menu;
  } cases[] = {
      {"DVR channel, no rights", Channel("DVR"), 0,
       "Major:1025|Accessory:1026|-|Change Channel Name:4031|Modify alarm channel's name:4030|-|Record Manage:6223"},
      {"DVR channel, record plan right", Channel("DVR"), RIGHT_RECORD_PLAN_CONFIG,
       "Major:1025|Accessory:1026|-|Change Channel Name:4031|Modify alarm channel's name:4030|-|Record Manage:6223|-|"
       "Record Plan Config:6220"},
      {"shown with streams 0 and 1",
       [] {
         auto in = Channel("DVR");
         // Ticks follow the stream numbers: 0 ticks Major (1025) and 1 ticks Accessory (1026).
         in.shownStreams = {0, 1};
         return in;
       }(),
       0, "Major:1025*|Accessory:1026*|-|Change Channel Name:4031|Modify alarm channel's name:4030|-|Record Manage:6223"},
      {"two accessory streams",
       [] {
         auto in = Channel("IPC");
         // With this value the single accessory entry becomes two numbered ones. Shown stream 2
         // ticks the second, whose id is 1025 + 2 = 1027.
         in.channelFlags = 6;
         in.alarmInputs = 0;
         in.shownStreams = {2};
         return in;
       }(),
       0, "Major:1025|Accessory 1:1026|Accessory 2:1027*|-|Change Channel Name:4031|-|Record Manage:6223"},
      {"NVR channel, live off",
       [] {
         auto in = Channel("NVR");
         // Even with every right, this channel loses the Major stream and the record entries.
         in.serverChannel = true;
         return in;
       }(),
       kAll, "Accessory:1026|-|Change Channel Name:4031|Modify alarm channel's name:4030"},
      {"SVR_BS channel", Channel("SVR_BS"), kAll, "Major:1025|Accessory:1026|Modify alarm channel's name:4030|-|Record Manage:6223"},
      {"alarm output", [] {
         auto in = Channel("DVR");
         // An output has no video or record entries; it can be opened, closed and renamed.
         in.output = true;
         return in;
       }(), kAll, "Open:4028|Close:4029|-|Change Channel Name:4031"},
      {"alarm output of an SVR", [] {
         auto in = Channel("SVR");
         // The device type matters for outputs too: on an SVR the rename entry is gone as well.
         in.output = true;
         return in;
       }(), kAll, "Open:4028|Close:4029"},
      {"alarm configuration", [] {
         auto in = Channel("DVR");
         in.alarmInputs = 0;
         // The two types bring in their entries, while coverOn only ticks Video Cover. The submenu
         // appears here under the alarm configuration right alone.
         in.motionType = in.coverType = true;
         in.coverOn = true;
         return in;
       }(), RIGHT_ALARM_CONFIG,
       "Major:1025|Accessory:1026|-|Change Channel Name:4031|-|Record Manage:6223|AlarmConfig>{Motion Detect:6214|"
       "Video Cover:6216*|-|LinkageStrategy:6218}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MenuSummary(BuildChannelMenu(c.in, MenuRights{c.rights})), c.menu);
  }
}

TEST(DeviceTreeMenusTest, NodeMenusAndAdvancedByRights) {
  DeviceInfo device;
  device.id = 1001;
  device.talkFormats.count = 2;
  int32_t g711a = 2;
  // The format is stored as raw bytes, so the number is copied in rather than assigned. It goes
  // into the second entry; the first keeps its initial bytes and shows as "NoHead PCM".
  std::memcpy(device.talkFormats.entries[1].bytes, &g711a, 4);
  device.talking = 1;
  // Ticks the second format: index 1 gives id 5301 + 1 = 5302.
  device.talkFormatInUse[1] = 1;
  const struct {
    const char* what;
    NodeMenuInput in;
    long rights;
    const char* menu;
  } cases[] = {
      {"online device, every right", {kGroupDeviceType, true, true, false, {"DVR", false, false}}, kAll,
       "Logoff:1029|-|Attribute:1031|-|Talk Audio Format>{NoHead PCM:5301|G711a:5302*}|Advanced>{Sync PC time to "
       "device:4020|Reboot:4011|-|Device Config:4013}"},
      {"sync restarts, no reboot right", {kGroupDeviceType, true, true, true, {"DVR", false, true}},
       kAll & ~RIGHT_DEVICE_REBOOT, "Logoff:1029|-|Attribute:1031|-|Advanced>{Device Config:4013}"},
      {"sync without restart, no rights", {kGroupDeviceType, true, true, true, {"DVR", true, false}}, 0,
       "Logoff:1029|-|Attribute:1031|-|Advanced>{Sync PC time to device:4020}"},
      {"offline device", {kGroupDeviceType, true, false, false, {}}, kAll, "Login:1030|-|Attribute:1031"},
      {"unknown device", {kGroupDeviceType, false, false, false, {}}, kAll, ""},
      {"online decoder", {kGroupDecoders, true, true, false, {}}, kAll, "Logoff:1029|-|Attribute:1031|-|VAROvadori:6206"},
      {"offline server", {kGroupServers, true, false, false, {}}, kAll, "Login:1030|-|Attribute:1031"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets the same device, so the talk formats are there in the offline, decoder and
    // server rows too, and their menus must still leave them out.
    EXPECT_EQ(MenuSummary(BuildNodeMenu(c.in, &device, MenuRights{c.rights})), c.menu);
  }
  // Time synchronisation needs the reboot right only if it restarts the device; otherwise it is
  // allowed with no rights at all.
  EXPECT_TRUE(SyncTimeAllowed(false, MenuRights{0}));
  EXPECT_FALSE(SyncTimeAllowed(true, MenuRights{RIGHTS_ALL & ~RIGHT_DEVICE_REBOOT}));
  EXPECT_TRUE(SyncTimeAllowed(true, MenuRights{RIGHT_DEVICE_REBOOT}));
}

TEST(DeviceTreeMenusTest, GeneralPartByRights) {
  const struct {
    long rights;
    const char* menu;
  } cases[] = {
      {0, ""},
      {RIGHT_DEVICE_MANAGE, "Device Manage:4003"},
      {RIGHT_VORN | RIGHT_EXTEND_SCREEN_MANAGE, "VORN Manage:6207|-|Extend Screen Manage:6251"},
      {kAll, "Device Manage:4003|-|NVD Manage:6249|-|VORN Manage:6207|-|Extend Screen Manage:6251"},
  };
  for (const auto& c : cases) {
    // A fresh menu for each row, because the function appends. Separators stand only between
    // entries that are shown, so a single entry has none.
    ui::MenuModel menu;
    AppendGeneralMenu(menu, MenuRights{c.rights});
    EXPECT_EQ(MenuSummary(menu), c.menu) << c.rights;
  }
}

TEST(DeviceTreeMenusTest, ServerDisplayMenuListsProjectsAndTasks) {
  // Ids count up from a base for each list: projects from 5200, so p1 is 5201, and tasks from
  // 5000.
  EXPECT_EQ(MenuSummary(BuildServerDisplayMenu({"p0", "p1"}, {"t0"})),
            "Modify display's name:4033|Output Project>{p0:5200|p1:5201}|Output Task>{t0:5000}|-|Stop Output:4032");
  // An empty list drops its submenu altogether instead of leaving an empty one.
  EXPECT_EQ(MenuSummary(BuildServerDisplayMenu({}, {})), "Modify display's name:4033|-|Stop Output:4032");
  std::vector<std::string> many(150, "t");
  ui::MenuModel menu = BuildServerDisplayMenu({}, many);
  // With no projects, the task submenu moves up to position 1, right after the rename entry. The
  // 150 names are cut to the limit.
  EXPECT_EQ(menu.GetItem(1)->submenu->GetMenuItemCount(), kMaxSchemeItems);
}

TEST(DeviceTreeMenusTest, SixtyFourTalkFormatsGetTheirOwnIds) {
  DeviceInfo device;
  device.talkFormats.count = kMaxTalkFormats;
  ui::MenuModel menu;
  EXPECT_EQ(AppendTalkFormatMenu(device, menu), 64);
  ASSERT_EQ(menu.GetMenuItemCount(), 64);
  EXPECT_EQ(menu.GetItem(0)->id, 5301u);
  // The last id is 5301 + 63 = 5364, so a full table uses 64 consecutive ids.
  EXPECT_EQ(menu.GetItem(63)->id, 5364u);
  device.talkFormats.count = 500;  // a damaged count is cut to the table
  // A second menu is needed, since appending to the first would add to its 64 items.
  ui::MenuModel cut;
  EXPECT_EQ(AppendTalkFormatMenu(device, cut), 64);
}

}  // namespace
}  // namespace tavix::devtree
