// The e-map page over fake viewer controls: what a reload marks and in which order, login
// changes, alarm flashes, opening video from the map, the context menu by rights and item,
// and the page without its control.
#include <QAbstractButton>
#include <QCoreApplication>

#include "config/OperatorRights.h"
#include "tests/View/liveview/EmapFixture.h"
#include "ui/kit/CDialogControls.h"

namespace tavix::test {
namespace {

using Strings = std::vector<std::string>;

class EmapPageTest : public EmapFixture {
 protected:
  // 1001 a recorder with two cameras and an alarm input, logged in; 1002 a recorder that
  // is not; 1003 a network camera and 1004 a speed dome, logged in.
  void MakeDevices() {
    AddTableDevice(1001, "DVR", 2, 1, true);
    AddTableDevice(1002, "NVS", 1, 0, false);
    AddTableDevice(1003, "IPC", 1, 1, true);
    AddTableDevice(1004, "IPSD", 1, 0, true);
  }
  // The menu the viewer's right click tracks (the choice scripted), as text.
  std::string RightClick(int hit, int type, const std::string& id, uint32_t choice = 0) {
    script_.QueueMenuAnswer(choice);
    viewer->FireEvent(CAtlasviewerctrl::kOnRBtnDownOnCtrl, {int64_t{hit}, int64_t{type}, id, int64_t{0}});
    const std::vector<ui::ModalCall> menus = Menus();
    if (menus.empty()) return "(none)";
    return MenuText(*menus.back().menu);
  }
};

TEST_F(EmapPageTest, ReloadLoadsTheMapThenMarksEveryDeviceAndRefreshes) {
  MakeCore();
  MakeDevices();
  CEmapDlg& page = MakePage();
  page.ReloadMap();
  const std::string images = program_ + "op/EMapImages";
  const Strings expected = {
      "EnableIconZoom(0)",
      "ImgPath=" + images,
      "LoadXMLFile(" + program_ + "op/EMap.XML)",
      "ClearNodeRight()",
      "EnableCameraNode(10010000,1,0)",
      "SetNodeInfo(10010000,{cam0,-1,1,})",
      "EnableCameraNode(10010001,1,0)",
      "SetNodeInfo(10010001,{cam1,-1,1,})",
      "EnableAlarmDevNode(1001A0,1,0)",
      "SetNodeInfo(1001A0,{in0,-1,1,})",
      "EnableCameraNode(10020000,1,0)",
      "SetNodeInfo(10020000,{cam0,-1,2,})",
      "EnableCameraNode(1003,1,0)",
      "SetNodeInfo(1003,{dev1003,-1,1,})",
      "EnableAlarmDevNode(1003A0,1,0)",
      "SetNodeInfo(1003A0,{in0,-1,1,})",
      "EnableCameraNode(10040000,1,0)",
      "SetNodeInfo(10040000,{cam0,-1,1,})",
      "RefreshCurrentMap()",
  };
  EXPECT_EQ(TakeViewerLog(), expected);

  // Icon zoom follows the setting; releasing the map clears the marks and empties it.
  config_->EmapScaleNode = 1;
  page.ReloadMap();
  EXPECT_EQ(TakeViewerLog().front(), "EnableIconZoom(1)");
  page.ReleaseMap();
  EXPECT_EQ(TakeViewerLog(), (Strings{"ClearNodeRight()", "LoadXMLFile()"}));
}

TEST_F(EmapPageTest, ALoginChangeMarksThatDeviceAlone) {
  MakeCore();
  MakeDevices();
  CEmapDlg& page = MakePage();
  platform::PostAppMessage(page.Receiver(), platform::WM_DEVICE_LOGIN_STATE, 1001, 0);
  QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
  EXPECT_EQ(TakeViewerLog(), (Strings{"EnableCameraNode(10010000,1,0)", "SetNodeInfo(10010000,{cam0,-1,2,})",
                                      "EnableCameraNode(10010001,1,0)", "SetNodeInfo(10010001,{cam1,-1,2,})",
                                      "EnableAlarmDevNode(1001A0,1,0)", "SetNodeInfo(1001A0,{in0,-1,2,})",
                                      "RefreshCurrentMap()"}));
  platform::PostAppMessage(page.Receiver(), platform::WM_DEVICE_LOGIN_STATE, 1003, 1);
  QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
  EXPECT_EQ(TakeViewerLog(), (Strings{"EnableCameraNode(1003,1,0)", "SetNodeInfo(1003,{dev1003,-1,1,})",
                                      "EnableAlarmDevNode(1003A0,1,0)", "SetNodeInfo(1003A0,{in0,-1,1,})",
                                      "RefreshCurrentMap()"}));
  // A device that is not in the table marks nothing.
  page.OnDeviceLoginState(1009, true);
  EXPECT_TRUE(TakeViewerLog().empty());
}

TEST_F(EmapPageTest, AnAlarmFlashesOneItemChosenByKindAndDeviceType) {
  MakeCore();
  MakeDevices();
  CEmapDlg& page = MakePage();
  struct Case {
    int device, index, kind;
    Strings flashes;
  };
  const Case cases[] = {
      {1001, 2, 0, {"FlashInMap(1,10010002)"}},  // a recorder's camera by its channel key
      {1003, 0, 0, {"FlashInMap(10,1003)"}},      // a network camera: the alarm device
      {1004, 0, 0, {"FlashInMap(1,10040000)"}},   // a speed dome by the channel key it is enabled by
      {1002, 0, 0, {"FlashInMap(1,10020000)"}},
      {1001, 0, 1, {"FlashInMap(5,1001A0)"}},     // an alarm input
      {1009, 0, 0, {}},                           // no such device
      {1001, 0, 2, {}},                           // no such kind
  };
  for (const Case& c : cases) {
    page.FlashAlarmItem(c.device, c.index, c.kind);
    EXPECT_EQ(TakeViewerLog(), c.flashes) << c.device << " " << c.index << " " << c.kind;
  }
}

TEST_F(EmapPageTest, ItemIdsParseAsNumbersWithDevicesFrom1000To9999) {
  struct Case {
    const char* id;
    int32_t key;
    bool split;
    int32_t device, index;
  };
  const Case cases[] = {
      {"1003", 10030000, true, 1003, 0},     {"10010002", 10010002, true, 1001, 2},
      {"99990255", 99990255, true, 9999, 255}, {"1001A0", 0, true, 1001, 0},
      {"1001A12", 0, true, 1001, 12},        {"10011002", 0, true, 1001, 2},  // an alarm input's key
      {"999", 0, false, 0, 0},               {"10000", 0, false, 0, 0},
      {"123456789", 0, false, 0, 0},         {"0010002", 0, false, 0, 0},
      {"-1001", 0, false, 0, 0},             {"1001 ", 0, false, 0, 0},
      {"", 0, false, 0, 0},                  {"12A3", 0, false, 0, 0},
      {"A1", 0, false, 0, 0},                {"1001A", 0, false, 0, 0},
      {"1001AB", 0, false, 0, 0},            {"99999999999999999999", 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CEmapDlg::ParseItemKey(c.id), c.key) << c.id;
    int32_t device = 0, index = 0;
    EXPECT_EQ(CEmapDlg::SplitItemId(c.id, device, index), c.split) << c.id;
    if (c.split) {
      EXPECT_EQ(device, c.device) << c.id;
      EXPECT_EQ(index, c.index) << c.id;
    }
  }
}

TEST_F(EmapPageTest, ADoubleClickedCameraOpensInTheSelectedMainWindow) {
  MakeCore();
  MakeDevices();
  MakePage();
  for (const char* id : {"1003", "10010001", "1001A0", "10011000", "1002", "1009", "999", "x"}) {
    viewer->FireEvent(CAtlasviewerctrl::kOnCameraDoubleClicked, {int64_t{0}, std::string(id)});
  }
  using Open = RecordingEmapHost::Open;
  EXPECT_EQ(emapHost_.opens, (std::vector<Open>{{-1, 1003, 0, 0}, {-1, 1001, 1, 0}}));
}

TEST_F(EmapPageTest, TheContextMenuFollowsRightsAndTheItem) {
  MakeCore();
  MakeDevices();
  MakePage();
  const std::string config = "EMap Config:4004";
  const std::string attr = "Channel Attribute:4027";
  const std::string play = "Play In Exclusive Video Window:2487";
  EXPECT_EQ(RightClick(1, 1, "10010001"), config + "|" + attr + "|" + play);
  EXPECT_EQ(RightClick(1, 1, "1003"), config + "|" + attr + "|" + play);
  EXPECT_EQ(RightClick(1, 5, "1001A0"), config + "|" + attr);  // an alarm input: no video
  EXPECT_EQ(RightClick(1, 10, "1003"), config + "|" + attr + "|" + play);
  EXPECT_EQ(RightClick(1, 4, "1003"), config + "|" + play);
  EXPECT_EQ(RightClick(1, 1, "1009"), config + "|" + attr);    // not in the table
  EXPECT_EQ(RightClick(0, 0, ""), config);

  // The choices: configuration, and the attribute with the device title and item name.
  RightClick(1, 5, "1001A0", CEmapDlg::kCmdChannelAttr);
  RightClick(1, 1, "10010001", CEmapDlg::kCmdChannelAttr);
  RightClick(1, 1, "1009", CEmapDlg::kCmdChannelAttr);
  RightClick(0, 0, "", CEmapDlg::kCmdEmapConfig);
  EXPECT_EQ(emapHost_.attrs, (Strings{"dev1001|in0", "dev1001|cam1", "|"}));
  EXPECT_EQ(emapHost_.manageShown, 1);

  // Without the e-map right: no configuration item, and on empty space no menu at all.
  LoginAs("viewer", "pw", RIGHTS_ALL & ~RIGHT_EMAP_CONFIG);
  EXPECT_EQ(RightClick(1, 5, "1001A0"), attr);
  EXPECT_EQ(RightClick(0, 0, ""), "(none)");
}

TEST_F(EmapPageTest, WithoutTheViewerThePageShowsNotInstalledAndCallsFail) {
  MakeCore();
  MakeDevices();
  ui::UnregisterControlClass(CAtlasviewerctrl::kClassId);
  CEmapDlg& page = MakePage();
  EXPECT_FALSE(page.Viewer().Installed());
  ASSERT_NE(page.Viewer().Widget(), nullptr);
  EXPECT_EQ(page.Viewer().Widget()->objectName(), "NotInstalledArea");
  EXPECT_EQ(page.Viewer().LoadXMLFile(config_->EMapFile), -1);
  EXPECT_EQ(page.Viewer().FlashInMap(1, "10010000"), -1);
  page.ReloadMap();  // nothing to call, nothing breaks
  SavePng(page, "emap-page-not-installed.png");
}

TEST_F(EmapPageTest, TitleButtonsCloseAndMaximiseTheShownPage) {
  MakeCore();
  CEmapDlg& page = MakePage();
  page.show();
  auto* close = qobject_cast<QAbstractButton*>(ui::CDialogControls::FindControl(&page, CEmapDlg::kClose));
  auto* size = qobject_cast<QAbstractButton*>(ui::CDialogControls::FindControl(&page, CEmapDlg::kSizeSwitch));
  ASSERT_NE(close, nullptr);
  ASSERT_NE(size, nullptr);
  const QRect normal = page.geometry();
  size->click();
  EXPECT_EQ(page.ResizeInfo().maximized, 1);
  EXPECT_EQ(page.Viewer().Widget()->geometry(), QRect(16, 40, page.width() - 32, page.height() - 60));
  // Maximised, it does not move when dragged.
  const QRect maximised = page.geometry();
  SendMouse(page, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(100, 10));
  SendMouse(page, QEvent::MouseMove, Qt::LeftButton, QPoint(160, 70));
  SendMouse(page, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(160, 70));
  EXPECT_EQ(page.geometry(), maximised);
  // A double click on the title strip restores it; one beside the title buttons does not.
  SendMouse(page, QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(page.width() - 40, 10));
  EXPECT_EQ(page.ResizeInfo().maximized, 1);
  SendMouse(page, QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(100, 10));
  EXPECT_EQ(page.ResizeInfo().maximized, 0);
  EXPECT_EQ(page.geometry(), normal);
  // Close hides the viewer's panel, then the page.
  close->click();
  EXPECT_EQ(TakeViewerLog(), (Strings{"HidePanel(0)"}));
  EXPECT_FALSE(page.isVisible());
}

TEST_F(EmapPageTest, PagePictures) {
  MakeCore();
  CEmapDlg& page = MakePage();
  page.show();
  // The control fills the page inside its title strip and margins, and grows with it.
  const QRect control = page.Viewer().Widget()->geometry();
  EXPECT_EQ(control, QRect(16, 40, page.width() - 32, page.height() - 60));
  page.resize(page.width() + 100, page.height() + 50);
  EXPECT_EQ(page.Viewer().Widget()->geometry(), QRect(16, 40, page.width() - 32, page.height() - 60));
  SavePng(page, "emap-page.png");
}

}  // namespace
}  // namespace tavix::test
