// The e-map video pop-up over devsim: "Play In Exclusive Video Window" plays the camera in
// the pop-up's one window; a zoom rectangle drawn either way zooms the same region;
// closing ends the e-map window's video.
#include <chrono>

#include "tests/View/liveview/EmapFixture.h"
#include "tests/support/Await.h"

namespace tavix::test {
namespace {

class EmapVideoTest : public EmapFixture {
 protected:
  // Waits (bounded) until the pop-up's window showed a decoded picture.
  bool WaitForPopupPicture(CEmapVideoDlg& popup) {
    return test::Await([&] { return popup.Grid().Control()->Window(0)->PicturesShown() > 0; });
  }
  VideoWndInfo EmapWindow() {
    VideoWndInfo info;
    EXPECT_EQ(core_->GetEmapWindowInfo(0, info), 0);
    return info;
  }
};

TEST_F(EmapVideoTest, PlayInExclusiveWindowPlaysInThePopupAndZoomsEitherWay) {
  MakeCore();
  devsim::DeviceServer& dev = StartDevice(4, true);
  AddDevice(dev, 1001);
  MakePage();
  // Not offered for an alarm input, and nothing plays from one.
  script_.QueueMenuAnswer(CEmapDlg::kCmdPlayExclusive);
  viewer->FireEvent(CAtlasviewerctrl::kOnRBtnDownOnCtrl, {int64_t{1}, int64_t{5}, std::string("1001A0"), int64_t{0}});
  EXPECT_EQ(page_->VideoDlg(), nullptr);

  script_.QueueMenuAnswer(CEmapDlg::kCmdPlayExclusive);
  viewer->FireEvent(CAtlasviewerctrl::kOnRBtnDownOnCtrl, {int64_t{1}, int64_t{1}, std::string("10010001"), int64_t{0}});
  CEmapVideoDlg* popup = page_->VideoDlg();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->isVisible());
  const VideoWndInfo info = EmapWindow();
  EXPECT_EQ(info.pictures[0].deviceId, 1001);
  EXPECT_EQ(info.pictures[0].channel, 1);
  EXPECT_EQ(info.pictures[0].streamType, 0);
  EXPECT_TRUE(info.pictures[0].HasStream());
  ASSERT_TRUE(WaitForPopupPicture(*popup));
  SavePng(*popup, "emap-video.png");

  // Zoom: the button pressed, then a rectangle drawn from bottom-right to top-left and
  // the same one from top-left to bottom-right.
  popup->OnToolButton(0, vistagrid::kButtonZoom, 1);
  EXPECT_EQ(popup->Grid().GetWindowState(0, vistagrid::kButtonZoom), 1);
  RegionCalls::Take();
  popup->OnRectDrawn(0, 200, 150, 40, 30, 0);
  popup->OnRectDrawn(0, 40, 30, 200, 150, 0);
  popup->OnRectDrawn(0, 40, 30, 40, 150, 0);  // empty: ignored
  const std::vector<RegionCall> zooms = RegionCalls::Take();
  ASSERT_EQ(zooms.size(), 2u);
  EXPECT_EQ(zooms[0], zooms[1]);
  EXPECT_EQ(zooms[0].enable, 1);
  EXPECT_LT(zooms[0].left, zooms[0].right);
  EXPECT_LT(zooms[0].top, zooms[0].bottom);
  // Releasing the button shows the whole picture again.
  popup->OnToolButton(0, vistagrid::kButtonZoom, 0);
  const std::vector<RegionCall> reset = RegionCalls::Take();
  ASSERT_FALSE(reset.empty());
  EXPECT_EQ(reset.back().enable, 0);
  EXPECT_EQ(popup->Grid().GetWindowState(0, vistagrid::kButtonZoom), 0);

  // Close: the e-map window's video ends and the pop-up hides.
  popup->CloseVideo();
  EXPECT_FALSE(popup->isVisible());
  EXPECT_FALSE(EmapWindow().pictures[0].HasStream());

  // Playing again reuses the pop-up; the page going away ends the video with it.
  script_.QueueMenuAnswer(CEmapDlg::kCmdPlayExclusive);
  viewer->FireEvent(CAtlasviewerctrl::kOnRBtnDownOnCtrl, {int64_t{1}, int64_t{1}, std::string("10010002"), int64_t{0}});
  EXPECT_EQ(page_->VideoDlg(), popup);
  EXPECT_EQ(EmapWindow().pictures[0].channel, 2);
  EXPECT_TRUE(EmapWindow().pictures[0].HasStream());
  page_.reset();
  EXPECT_FALSE(EmapWindow().pictures[0].HasStream());
}

TEST_F(EmapVideoTest, WithoutPictureTheZoomButtonStaysUp) {
  MakeCore();
  CEmapVideoDlg popup(*core_, *config_);
  ASSERT_TRUE(popup.Create());
  popup.OnToolButton(0, vistagrid::kButtonZoom, 1);
  EXPECT_EQ(popup.Grid().GetWindowState(0, vistagrid::kButtonZoom), 0);
  RegionCalls::Take();
  popup.OnRectDrawn(0, 200, 150, 40, 30, 0);
  EXPECT_TRUE(RegionCalls::Take().empty());
  // A device that is not logged in plays nothing.
  EXPECT_LT(popup.PlayChannel(1009, 0, 0), 0);
}

}  // namespace
}  // namespace tavix::test
