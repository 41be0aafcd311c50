// The grid host with devsim's live video in its windows: sound that follows the selection,
// the snapshot and recording buttons, digital zoom and PTZ positioning by rectangles, and
// the two kinds of dragging, all driven by synthetic input on the control.
#include <filesystem>

#include "platform/Clock.h"

#include "tests/View/liveview/GridHostFixture.h"
#include "ui/base/CInitLanguage.h"

namespace tavix::test {
namespace {

using vistagrid::kButtonClose;
using vistagrid::kButtonRecord;
using vistagrid::kButtonSnapshot;
using vistagrid::kButtonSound;
using vistagrid::kButtonZoom;
using Strings = std::vector<std::string>;

class GridHostLiveTest : public GridHostFixture {
 protected:
  // Presses a window's tool button with the mouse.
  void PressButton(int window, int button) {
    const QRect r = Control().ButtonRect(window, button);
    ASSERT_FALSE(r.isNull()) << "button " << button << " of window " << window << " is not shown";
    ClickAt(Control(), r.center());
  }
  int PortOf(int window) {
    VideoWndInfo info;
    EXPECT_EQ(core_->GetWindowInfo(window, info), 0);
    return info.pictures[0].port;
  }
  // PTZ has no reply: a request behind it on the same link proves devsim took it.
  void SyncWithDevice(int deviceId) {
    NetSdkTime time{};
    ASSERT_EQ(NetSdk_QueryDeviceTime(core_->GetDevice(deviceId).loginHandle, &time, 10000), 1);
  }
};

TEST_F(GridHostLiveTest, SoundFollowsTheSelection) {
  MakeGrid(36);
  LiveDevice(1001, {0, 1});
  PressButton(0, kButtonSound);
  EXPECT_EQ(Control().GetWindowState(0, kButtonSound), 1);
  EXPECT_EQ(core_->PlayPorts().SoundPort(), PortOf(0));

  // Another window without its sound button: all sound off.
  ClickAt(Control(), PictureCentre(1));
  EXPECT_EQ(core_->PlayPorts().SoundPort(), -1);
  // Back to the window whose button is pressed: its sound again.
  ClickAt(Control(), PictureCentre(0));
  EXPECT_EQ(core_->PlayPorts().SoundPort(), PortOf(0));
  // A right click selects too, and the sound follows.
  script_.QueueMenuAnswer(0u);
  ClickAt(Control(), PictureCentre(1), Qt::RightButton);
  EXPECT_EQ(core_->PlayPorts().SoundPort(), -1);

  // Released: off, button up.
  ClickAt(Control(), PictureCentre(0));
  PressButton(0, kButtonSound);
  EXPECT_EQ(Control().GetWindowState(0, kButtonSound), 0);
  EXPECT_EQ(core_->PlayPorts().SoundPort(), -1);

  // A window without video: the core refuses the sound and the button stays up.
  PressButton(2, kButtonSound);
  EXPECT_EQ(Control().GetWindowState(2, kButtonSound), 0);
}

TEST_F(GridHostLiveTest, SnapshotWritesAFileAndItsRow) {
  MakeGrid(36);
  LiveDevice(1001, {0, 1, 2});
  ASSERT_TRUE(WaitForPicture(2));
  PressButton(2, kButtonSnapshot);
  ASSERT_EQ(host_.notices.size(), 1u);
  const auto& notice = host_.notices[0];
  EXPECT_EQ(notice.title, Tr("Capture Pic:"));
  EXPECT_EQ(notice.kind, 2) << "PreviewPictureMode is on by default: the preview opens it";
  EXPECT_EQ((std::vector<int>{notice.appear, notice.stay, notice.disappear, notice.spare}),
            (std::vector<int>{10, 1000, 10, 10}));
  ASSERT_TRUE(std::filesystem::exists(notice.text)) << notice.text;
  EXPECT_GT(std::filesystem::file_size(notice.text), 0u);
  std::vector<RecordFileRow> rows;
  core_->RecordList().QueryPage(rows, -1, "");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].filePath, notice.text);
  EXPECT_EQ(rows[0].channelIndex, 2);
  EXPECT_EQ(rows[0].fileType, 1);

  // An empty window takes no snapshot.
  host_.notices.clear();
  PressButton(3, kButtonSnapshot);
  EXPECT_TRUE(host_.notices.empty());
}

TEST_F(GridHostLiveTest, LocalRecordStartAndStopReachTheCore) {
  MakeGrid(36);
  LiveDevice(1001, {0});
  ASSERT_TRUE(WaitForPicture(0));
  PressButton(0, kButtonRecord);
  ASSERT_EQ(host_.notices.size(), 1u);
  EXPECT_EQ(host_.notices[0].title, Tr("Prompt:"));
  EXPECT_EQ(host_.notices[0].kind, 3);
  const std::string file = host_.notices[0].text;
  EXPECT_EQ(file.rfind(files_ + "/rec/", 0), 0u) << file;
  EXPECT_EQ(Control().GetWindowState(0, kButtonRecord), 1);
  VideoWndInfo info;
  ASSERT_EQ(core_->GetWindowInfo(0, info), 0);
  EXPECT_TRUE(info.pictures[0].IsRecording());

  PressButton(0, kButtonRecord);
  EXPECT_EQ(Control().GetWindowState(0, kButtonRecord), 0);
  ASSERT_EQ(core_->GetWindowInfo(0, info), 0);
  EXPECT_FALSE(info.pictures[0].IsRecording());
  EXPECT_TRUE(std::filesystem::exists(file));
  std::vector<RecordFileRow> rows;
  core_->RecordList().QueryPage(rows, -1, "");
  ASSERT_EQ(rows.size(), 1u) << "the stopped recording has its row";
  EXPECT_EQ(rows[0].filePath, file);
  EXPECT_EQ(host_.notices.size(), 1u) << "stopping shows no notice";
}

TEST_F(GridHostLiveTest, ZoomRectangleSetsTheDisplayRegion) {
  // Split 1 at 402 x 320: the picture area is 400 x 300 below the title strip.
  MakeGrid(36, "[Version_Info]\nTavix_WndType=1\n", QSize(402, 320));
  ASSERT_EQ(Control().Window(0)->size(), QSize(400, 300));
  LiveDevice(1001, {0});
  ASSERT_TRUE(WaitForPicture(0));
  int32_t pw = 0, ph = 0;
  ASSERT_NE(PlaySdk_GetPictureSize(PortOf(0), &pw, &ph), 0);
  RegionCalls::Take();
  LiveSdkCalls::Take();

  PressButton(0, kButtonZoom);
  EXPECT_EQ(Control().GetWindowState(0, kButtonZoom), 1);
  EXPECT_EQ(Control().GetRectSelect(0), 1);

  // A rectangle of no height changes nothing and leaves drawing on.
  DragFromTo(Control(), PictureAt(0, {100, 150}), PictureAt(0, {300, 150}));
  EXPECT_TRUE(RegionCalls::Take().empty());
  EXPECT_EQ(Control().GetRectSelect(0), 1);

  // Drawn from its lower right corner: the corners are ordered, the region is scaled to
  // the picture, drawing ends.
  DragFromTo(Control(), PictureAt(0, {300, 225}), PictureAt(0, {100, 75}));
  EXPECT_EQ(RegionCalls::Take(), (std::vector<RegionCall>{{PortOf(0), 0, 1, 100 * pw / 400, 75 * ph / 300,
                                                            300 * pw / 400, 225 * ph / 300}}));
  EXPECT_EQ(Control().GetRectSelect(0), 0);
  EXPECT_TRUE(LiveSdkCalls::Take().empty()) << "no PTZ command for a zoom";

  // A right click while zoomed cancels the zoom and shows no menu.
  ClickAt(Control(), PictureAt(0, {10, 10}), Qt::RightButton);
  EXPECT_EQ(RegionCalls::Take(), (std::vector<RegionCall>{{PortOf(0), 0, 0, 0, 0, 0, 0}}));
  EXPECT_EQ(Control().GetWindowState(0, kButtonZoom), 0);
  EXPECT_TRUE(Menus().empty());

  // The button released: the region is switched off and drawing ends.
  PressButton(0, kButtonZoom);
  RegionCalls::Take();
  PressButton(0, kButtonZoom);
  EXPECT_EQ(Control().GetWindowState(0, kButtonZoom), 0);
  EXPECT_EQ(Control().GetRectSelect(0), 0);
  EXPECT_EQ(RegionCalls::Take(), (std::vector<RegionCall>{{PortOf(0), 0, 0, 0, 0, 0, 0}}));
}

TEST_F(GridHostLiveTest, PositioningRectangleSendsCommand51ToTheDevice) {
  MakeGrid(36, "[Version_Info]\nTavix_WndType=1\n", QSize(402, 320));
  ASSERT_EQ(Control().Window(0)->size(), QSize(400, 300));
  devsim::DeviceServer& dev = LiveDevice(1001, {0});
  LiveSdkCalls::Take();
  Control().EnableRectSelect(0, 1);  // as the PTZ pad's centre button does

  // Centre (250, 200) of a 400 x 300 picture: dx = 50 x 16384 / 400 = 2048, dy = 50 x
  // 16384 / 300 = 2730; zoom = 120000 / (100 x 100) = 12.
  DragFromTo(Control(), PictureAt(0, {200, 150}), PictureAt(0, {300, 250}));
  EXPECT_EQ(LiveSdkCalls::Take(), (Strings{"ptz 0 51 2048 2730 12 0"}));
  SyncWithDevice(1001);
  EXPECT_EQ(dev.ptz().lastCommand(0), 51);
  // devsim: pan 2048 x 704 / 16384 = 88, tilt 2730 x 576 / 16384 = 95, zoom x12 capped.
  EXPECT_EQ(dev.ptz().View(0, platform::MonotonicMs()), (devsim::PtzView{88, 95, devsim::PtzState::kMaxZoom}));

  // No height: zoom 0; leftwards (flag set) the factor is negated.
  const struct {
    int l, t, r, b;
    int16_t flag;
    std::string sent;
  } cases[] = {
      {200, 150, 300, 150, 0, "ptz 0 51 2048 0 0 0"},
      {100, 100, 300, 200, 1, "ptz 0 51 0 0 -6 0"},
      {0, 0, 400, 300, 0, "ptz 0 51 0 0 1 0"},
  };
  for (const auto& c : cases) {
    Control().RectDrawn.Emit(0, c.l, c.t, c.r, c.b, c.flag);
    EXPECT_EQ(LiveSdkCalls::Take(), (Strings{c.sent})) << c.l << "," << c.t << "," << c.r << "," << c.b;
  }
  SyncWithDevice(1001);
  EXPECT_EQ(dev.ptz().commands(0), 4u);
}

TEST_F(GridHostLiveTest, DragSwapsTheCoresRecords) {
  MakeGrid(36);
  LiveDevice(1001, {0, 1});
  const int port0 = PortOf(0);
  DragFromTo(Control(), PictureCentre(0), PictureCentre(3));
  VideoWndInfo moved, emptied;
  ASSERT_EQ(core_->GetWindowInfo(3, moved), 0);
  ASSERT_EQ(core_->GetWindowInfo(0, emptied), 0);
  EXPECT_EQ(moved.pictures[0].deviceId, 1001);
  EXPECT_EQ(moved.pictures[0].channel, 0);
  EXPECT_EQ(moved.pictures[0].port, port0);
  EXPECT_FALSE(emptied.pictures[0].HasStream());
  EXPECT_EQ(Control().GetSelectedWindow(), 3);
}

TEST_F(GridHostLiveTest, ModifiedDragReopensEachChannelInTheOtherWindow) {
  MakeGrid(36);
  LiveDevice(1001, {0, 1});
  Control().SetWindowTitle(0, "[dev1001]");
  Control().SetWindowState(0, kButtonSound, 1);
  DragFromTo(Control(), PictureCentre(0), PictureCentre(1), Qt::ControlModifier);
  ASSERT_EQ(host_.opens.size(), 2u);
  const auto& a = host_.opens[0];
  const auto& b = host_.opens[1];
  EXPECT_EQ((std::vector<int>{a.window, a.deviceId, a.channel, a.removeBinding, a.quiet}),
            (std::vector<int>{0, 1001, 1, 1, 1}));
  EXPECT_EQ((std::vector<int>{b.window, b.deviceId, b.channel, b.removeBinding, b.quiet}),
            (std::vector<int>{1, 1001, 0, 1, 1}));
  VideoWndInfo info;
  ASSERT_EQ(core_->GetWindowInfo(0, info), 0);
  EXPECT_EQ(info.pictures[0].channel, 1);
  ASSERT_EQ(core_->GetWindowInfo(1, info), 0);
  EXPECT_EQ(info.pictures[0].channel, 0);
  EXPECT_EQ(Control().Window(0)->title, "");
  EXPECT_EQ(Control().GetWindowState(0, kButtonSound), 0);
}

TEST_F(GridHostLiveTest, CloseButtonClosesTheWindowAndForgetsItsBinding) {
  MakeGrid(36);
  devsim::DeviceServer& dev = LiveDevice(1001, {0, 2});
  // A logout keeps the windows' bindings so that the next login reopens them.
  Control().SetWindowTitle(2, "[dev1001]");
  ASSERT_EQ(core_->LogoutDevice(1001, 0), 0);
  std::vector<MonitorWndItem> bindings = core_->WindowBindings();
  ASSERT_EQ(bindings.size(), 2u);

  PressButton(2, kButtonClose);
  bindings = core_->WindowBindings();
  ASSERT_EQ(bindings.size(), 1u) << "the operator closed window 2: its channel does not come back there";
  EXPECT_EQ(bindings[0].windowIndex, 0);
  EXPECT_EQ(Control().Window(2)->title, "");
  static_cast<void>(dev);
}

TEST_F(GridHostLiveTest, CloseButtonStopsTheStream) {
  MakeGrid(36);
  devsim::DeviceServer& dev = LiveDevice(1001, {0});
  ASSERT_TRUE(dev.live().WaitForViewers(0, 0, 1, 10000));
  Control().SetWindowState(0, kButtonRecord, 1);
  Control().EnableRectSelect(0, 1);
  PressButton(0, kButtonClose);
  VideoWndInfo info;
  ASSERT_EQ(core_->GetWindowInfo(0, info), 0);
  EXPECT_FALSE(info.pictures[0].HasStream());
  EXPECT_TRUE(dev.live().WaitForViewers(0, 0, 0, 10000));
  EXPECT_EQ(Control().GetWindowState(0, kButtonRecord), 0);
  EXPECT_EQ(Control().GetRectSelect(0), 0);
  EXPECT_TRUE(Menus().empty()) << "one picture: no close menu";
}

}  // namespace
}  // namespace tavix::test
