// The device tree panel over the demonstration set: the tree as built (dump and
// pictures), the selected device, the values a message carries, and the live updates
// (logins, shown channels, all alarm outputs).
#include <QImage>

#include "config/OperatorRights.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"
#include <QAbstractButton>
#include <QKeyEvent>
#include "tests/BuildPaths.h"
#include "tests/View/devices/DeviceTreeFixture.h"

namespace tavix::test {
namespace {

using devtree::MakeTag;

// Runs the device tree panel against simulated devices that are really logged in, and checks it by
// its text dump, item images and saved pictures. A test starts the devices with StartDemo and then
// creates the panel with MakePanel, which needs the core and configuration made there. Device
// events reach the panel either through Relay, which plays the main window's part, or as messages
// posted straight to its receiver. Rebuilding the tree replaces its items, so item pointers have
// to be looked up again afterwards.
class DeviceTreePanelTest : public DeviceTreeFixture {};

// 1001 DVR (4 channels, 1 output), 1002 NVR (16 channels, kind 8 and 9, 4 outputs), 1003
// IPC (1 channel: no range node); devsim reports multi-play support, so the ranges hang
// under "MultiPlay" (kind 7, 1-based).
const char* const kPanelGolden = R"(DVR | 00000000 | 9
  Demo DVR 4 | 000003E9 | 0
    Channel 1 | 0098BD90 | 3
    Channel 2 | 0098BD91 | 3
    Channel 3 | 0098BD92 | 3
    Channel 4 | 0098BD93 | 3
    MultiPlay | 600003E9 | 0
      1-4 | 70000401 | 3
    Alarm Output | 300003E9 | 0
      AlarmOutputChannel1 | 4098CD30 | 18
IPC | 00000000 | 11
  Demo Camera | 000003EB | 0
    Channel 1 | 00990BB0 | 3
    Alarm Output | 300003EB | 0
      AlarmOutputChannel1 | 40991B50 | 18
NVR | 00000000 | 9
  Demo NVR 16 | 800003EA | 0
    Channel 1 | 9098E4A0 | 3
    Channel 2 | 9098E4A1 | 3
    Channel 3 | 9098E4A2 | 3
    Channel 4 | 9098E4A3 | 3
    Channel 5 | 9098E4A4 | 3
    Channel 6 | 9098E4A5 | 3
    Channel 7 | 9098E4A6 | 3
    Channel 8 | 9098E4A7 | 3
    Channel 9 | 9098E4A8 | 3
    Channel 10 | 9098E4A9 | 3
    Channel 11 | 9098E4AA | 3
    Channel 12 | 9098E4AB | 3
    Channel 13 | 9098E4AC | 3
    Channel 14 | 9098E4AD | 3
    Channel 15 | 9098E4AE | 3
    Channel 16 | 9098E4AF | 3
    MultiPlay | 600003EA | 0
      1-4 | 70000401 | 3
      5-8 | 70000805 | 3
      9-12 | 70000C09 | 3
      13-16 | 7000100D | 3
      1-9 | 70000901 | 3
      8-16 | 70001008 | 3
      1-16 | 70001001 | 3
    Alarm Output | 300003EA | 0
      AlarmOutputChannel1 | 4098F440 | 18
      AlarmOutputChannel2 | 4098F441 | 18
      AlarmOutputChannel3 | 4098F442 | 18
      AlarmOutputChannel4 | 4098F443 | 18
Extend Screen | A0000000 | 0
  Left | B0000000 | 8
  Right | B0000002 | 8
)";

TEST_F(DeviceTreePanelTest, DumpEqualsTheGoldenAndPicturesShowOnlineThenOffline) {
  StartDemo();
  // Set before the panel is made, so the first tree has them. Middle is switched off and gets no
  // node, but Right still keeps its list position in the tag: B0000002.
  tree_.screens = {{"Left", true}, {"Middle", false}, {"Right", true}};
  MakePanel();
  SavePicture("tree_panel_skin_size.png");
  // The skin's title and Deploy button, as the right bar shows them.
  const auto labels = panel_->findChildren<CStaticEx*>();
  // Asserted, not just expected, because the next lines index the first label.
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0]->Text(), "Devices");
  EXPECT_EQ(labels[0]->geometry(), QRect(10, 3, 118, 20));
  panel_->resize(panel_->width(), 900);
  // A channel's tag is device id * 10000 + channel index: 1001 and 0 give 10010000 = 0098BD90. An
  // alarm output adds 4000 and kind 4: 10014000 gives 4098CD30. A range holds its last and first
  // channel, one byte each, under kind 7, so 8-16 is 70001008.
  EXPECT_EQ(panel_->DumpTree(), kPanelGolden);
  SavePicture("tree_all_online.png");

  // Every slot of the image list has its picture.
  for (int id : CDeviceDlg::kIconIds) {
    // Loaded from the resource folder directly, so a missing or wrongly sized picture is reported
    // by its id. The check after the loop shows that the panel really uses one.
    const QImage icon(QString::fromStdString(std::string(TAVIX_RESOURCES_DIR) + "/icon_" + std::to_string(id) + ".png"));
    EXPECT_EQ(icon.size(), QSize(CDeviceDlg::kIconSize, CDeviceDlg::kIconSize)) << id;
    EXPECT_TRUE(icon.hasAlphaChannel()) << id;
  }
  EXPECT_FALSE(Item({"DVR", "Demo DVR 4"})->icon(0).isNull());

  // Logins are refused before the links drop, so none can succeed in between and bring the node
  // back online.
  Server(1001).RefuseLogins(1);
  Server(1001).DropLinks();
  // The wait relays on the way: the lost connection makes Relay log the device out, and that
  // logout produces the awaited message. Relay has also delivered it to the panel by the time this
  // returns.
  ASSERT_TRUE(AwaitMessage(platform::WM_DEVICE_LOGIN_STATE, 1001, 0));
  SavePicture("tree_1001_offline.png");
  // The same item is checked offline and again after the new login, so the panel has to update the
  // node in place.
  QTreeWidgetItem* node = Item({"DVR", "Demo DVR 4"});
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(CDeviceDlg::ImageOf(node), CDeviceDlg::kImgOffline);
  EXPECT_EQ(node->childCount(), 0);
  ASSERT_EQ(tree_.notices.size(), 1u);
  EXPECT_NE(tree_.notices[0].find("Device offline!"), std::string::npos);
  EXPECT_NE(tree_.notices[0].find("Demo DVR 4(ID:1001;IP:127.0.0.1)"), std::string::npos);

  // A refused login changes nothing; an accepted one rebuilds the node.
  EXPECT_NE(core_->LoginDevice(1001), 0);
  Relay();
  EXPECT_EQ(node->childCount(), 0);
  Server(1001).RefuseLogins(std::nullopt);
  ASSERT_EQ(core_->LoginDevice(1001), 0);
  ASSERT_TRUE(AwaitMessage(platform::WM_DEVICE_LOGIN_STATE, 1001, 1));
  Relay();
  EXPECT_EQ(CDeviceDlg::ImageOf(node), CDeviceDlg::kImgOnline);
  // Four channels, the MultiPlay node and the Alarm Output node.
  EXPECT_EQ(node->childCount(), 6);
  // Coming back online adds no notice; the one from going offline is still the only one.
  EXPECT_EQ(tree_.notices.size(), 1u);
}

TEST_F(DeviceTreePanelTest, LoginMessageForADeviceOutsideTheTreeChangesNothing) {
  StartDemo();
  MakePanel();
  // The whole dump is compared, so a change to any node's text, tag or image would show, not only
  // a new node for 1077.
  const std::string before = panel_->DumpTree();
  platform::PostAppMessage(panel_->Receiver(), platform::WM_DEVICE_LOGIN_STATE, 1077, 0);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(panel_->DumpTree(), before);
  EXPECT_TRUE(tree_.notices.empty());
}

TEST_F(DeviceTreePanelTest, ShownChannelsFollowTheStreamMessages) {
  StartDemo();
  MakePanel();
  QTreeWidgetItem* channel = Item({"DVR", "Demo DVR 4", "Channel 2"});
  // Opened through the grid's host and not through the panel, so the image can change only by way
  // of the relayed stream message. Channel index 1 is "Channel 2".
  ASSERT_EQ(host_.OpenChannelVideo(3, 1001, 1, nullptr, 0, 1, 1, nullptr, 1, 0), 0);
  Relay();
  EXPECT_EQ(CDeviceDlg::ImageOf(channel), CDeviceDlg::kImgShown);
  // A rebuild takes the state from the windows.
  panel_->RebuildTree();
  // The rebuild has replaced the items, so the earlier pointer must not be used again.
  channel = Item({"DVR", "Demo DVR 4", "Channel 2"});
  EXPECT_EQ(CDeviceDlg::ImageOf(channel), CDeviceDlg::kImgShown);
  core_->CloseVideo(3, -1, 0);
  Relay();
  EXPECT_EQ(CDeviceDlg::ImageOf(channel), CDeviceDlg::kImgIdle);

  // A multi-play block, by its message and after a rebuild.
  ASSERT_EQ(host_.OpenChannelVideo(5, 1001, 4000, nullptr, 0, 1, 1, nullptr, 1, 0), 0);
  Relay();
  EXPECT_EQ(CDeviceDlg::ImageOf(Item({"DVR", "Demo DVR 4", "MultiPlay", "1-4"})), CDeviceDlg::kImgShown);
  panel_->RebuildTree();
  EXPECT_EQ(CDeviceDlg::ImageOf(Item({"DVR", "Demo DVR 4", "MultiPlay", "1-4"})), CDeviceDlg::kImgShown);
  // Looked up once more, because the second rebuild replaced the item again.
  channel = Item({"DVR", "Demo DVR 4", "Channel 2"});

  // States 2 and 3, and a multi-play block of a device id beyond 32-bit codes' reach.
  platform::PostAppMessage(panel_->Receiver(), platform::WM_STREAM_STATE, CClientCore::StreamKey(1001, 1), 3);
  QCoreApplication::sendPostedEvents();
  // No stream of this channel is open at this point, so the image follows the state in the message
  // alone.
  EXPECT_EQ(CDeviceDlg::ImageOf(channel), CDeviceDlg::kImgState3);
  platform::PostAppMessage(panel_->Receiver(), platform::WM_STREAM_STATE, CClientCore::StreamKey(1002, 4004), 1);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(CDeviceDlg::ImageOf(Item({"NVR", "Demo NVR 16", "MultiPlay", "5-8"})), CDeviceDlg::kImgShown);
}

TEST_F(DeviceTreePanelTest, AllAlarmOutputsSwitchDevsimAndTheImagesOnlyWithTheAlarmRight) {
  StartDemo();
  MakePanel();
  // Every right except the alarm one, so a switch that still went through could not be put down to
  // some other missing right.
  LoginAs("watcher", "watch", RIGHTS_ALL & ~RIGHT_ALARM_CONFIG);
  platform::PostAppMessage(panel_->Receiver(), platform::WM_ALL_ALARM_OUTPUTS, 1, 0);
  QCoreApplication::sendPostedEvents();
  // Waits for the worker even though nothing should be queued; without it a switch still on its
  // way would go unnoticed.
  Drain();
  EXPECT_EQ(Server(1002).alarmOutputs(), std::vector<uint8_t>(4, 0));

  LoginAs("admin", "qelvo");
  platform::PostAppMessage(panel_->Receiver(), platform::WM_ALL_ALARM_OUTPUTS, 1, 0);
  QCoreApplication::sendPostedEvents();
  // Drain first lets the worker switch the devices and then delivers the results, so both the
  // simulated outputs and the images below are settled.
  Drain();
  // One entry for each output: the DVR has one and the NVR four, and all of them must be on.
  EXPECT_EQ(Server(1001).alarmOutputs(), std::vector<uint8_t>(1, 1));
  EXPECT_EQ(Server(1002).alarmOutputs(), std::vector<uint8_t>(4, 1));
  EXPECT_EQ(CDeviceDlg::ImageOf(Item({"NVR", "Demo NVR 16", "Alarm Output", "AlarmOutputChannel4"})), CDeviceDlg::kImgOutputOn);
  EXPECT_EQ(CDeviceDlg::ImageOf(Item({"IPC", "Demo Camera", "Alarm Output", "AlarmOutputChannel1"})), CDeviceDlg::kImgOutputOn);
}

// What the operator can drag out of the device tree.
TEST_F(DeviceTreePanelTest, VideoChannelsAndRangesDragButDevicesAndOutputsStay) {
  StartDemo();
  MakePanel();
  panel_->show();
  const struct {
    std::vector<std::string> path;
    bool drags;
  } cases[] = {
      {{"DVR"}, false},
      {{"DVR", "Demo DVR 4"}, false},
      {{"DVR", "Demo DVR 4", "Channel 2"}, true},
      {{"NVR", "Demo NVR 16", "MultiPlay", "1-9"}, true},
      {{"IPC", "Demo Camera", "Alarm Output", "AlarmOutputChannel1"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.back());
    QTreeWidgetItem* item = Item(c.path);
    ASSERT_NE(item, nullptr);
    // PointOf expands the parents and scrolls to the item first, so the drag starts from a point
    // where the item is really shown.
    EXPECT_EQ(panel_->Tree().BeginDrag(item, PointOf(item)), c.drags);
    // Called after refused drags as well, so each case starts with no drag under way.
    panel_->Tree().EndDrag();
  }
}

TEST_F(DeviceTreePanelTest, SelectedDeviceAtEveryDepth) {
  StartDemo();
  MakePanel();
  // The group node stands for no device, so the call must fail and leave the id at 0. A range such
  // as 70000901 holds only channel numbers in its tag, so the tag alone cannot tell the device.
  const struct {
    std::vector<std::string> path;
    bool found;
    int id;
  } cases[] = {
      {{"DVR"}, false, 0},
      {{"DVR", "Demo DVR 4"}, true, 1001},
      {{"NVR", "Demo NVR 16", "Channel 9"}, true, 1002},
      {{"NVR", "Demo NVR 16", "MultiPlay", "1-9"}, true, 1002},
      {{"IPC", "Demo Camera", "Alarm Output", "AlarmOutputChannel1"}, true, 1003},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.back());
    panel_->Tree().setCurrentItem(Item(c.path));
    DeviceInfo out;
    EXPECT_EQ(panel_->GetSelectedDevice(out), c.found);
    EXPECT_EQ(out.id, c.id);
  }
}

TEST_F(DeviceTreePanelTest, MessagesCarryValuesThatOutliveARebuild) {
  StartDemo();
  MakePanel();
  QTreeWidgetItem* channel = Item({"NVR", "Demo NVR 16", "Channel 12"});
  // The values are copied out of the item and packed into one integer. A message can then carry
  // them safely past a rebuild, which an item pointer would not survive.
  const intptr_t packed = devtree::PackItemValues(CDeviceDlg::ValuesOf(channel));
  panel_->RebuildTree();  // `channel` is gone
  // The stream starts at 5 so that the 0 expected below proves it was written.
  int device = 0, index = 0, stream = 5;
  EXPECT_EQ(panel_->ResolveChannelItem(packed, device, index, stream), 0);
  // Channel 12 comes back as zero-based index 11.
  EXPECT_EQ(std::make_tuple(device, index, stream), std::make_tuple(1002, 11, 0));

  // A bare tag from the drag code: the current item carrying it.
  QTreeWidgetItem* range = Item({"DVR", "Demo DVR 4", "MultiPlay", "1-4"});
  panel_->Tree().setCurrentItem(range);
  // The tag 70000401 gives only the range 1-4; the current item supplies device 1001, and the
  // block resolves to channel 4000.
  EXPECT_EQ(panel_->ResolveChannelItem(static_cast<intptr_t>(CMyTreeCtrl::GetItemData(range)), device, index, stream), 0);
  EXPECT_EQ(std::make_pair(device, index), std::make_pair(1001, 4000));
  // "1-4" is carried by the ranges of 1001 and 1002: a bare tag that is not current names nothing.
  panel_->Tree().setCurrentItem(Item({"DVR"}));
  // Reading the tag from range is still valid here, as the tree has not been rebuilt since the
  // lookup.
  EXPECT_EQ(panel_->ResolveChannelItem(static_cast<intptr_t>(CMyTreeCtrl::GetItemData(range)), device, index, stream), -1);
}

}  // namespace
}  // namespace tavix::test

namespace tavix::test {
namespace {

TEST_F(DeviceTreePanelTest, TitleStripAndDeployAskTheRightBarAndKeysCloseNothing) {
  StartDemo();
  MakePanel();
  std::vector<std::pair<int, int>> expands;
  CDeviceDlg::Hooks hooks;
  // Records each request in place of the right bar, so the number of entries shows whether a click
  // asked for anything.
  hooks.expandPanel = [&](int panel, int flag) { expands.emplace_back(panel, flag); };
  panel_->SetHooks(hooks);
  ClickAt(*panel_, QPoint(60, 10));
  EXPECT_EQ(expands, (std::vector<std::pair<int, int>>{{138, 1}}));
  ClickAt(*panel_, QPoint(3, 28));  // below the strip, beside the tree
  EXPECT_EQ(expands.size(), 1u);
  // Found by its skin class but used as a QAbstractButton, so that click() runs the same path as a
  // press by the operator.
  auto* deploy = dynamic_cast<QAbstractButton*>(panel_->findChild<CxSkinButton*>());
  ASSERT_NE(deploy, nullptr);
  deploy->click();
  EXPECT_EQ(expands.size(), 2u);

  panel_->Tree().setFocus();
  for (const int key : {Qt::Key_Escape, Qt::Key_Return}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // Sent to the panel itself, not to the focused tree. A plain QDialog would close on Escape,
    // but this panel has to stay visible.
    QCoreApplication::sendEvent(panel_.get(), &press);
  }
  EXPECT_TRUE(panel_->isVisible());
}

}  // namespace
}  // namespace tavix::test
