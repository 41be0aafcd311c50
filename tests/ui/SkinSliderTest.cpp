// The skinned sliders: position messages from synthetic drags, clicks beside the thumb,
// the playback slider's percent arithmetic, screenshots of their states.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/AppMessages.h"
#include "tests/ui/AppMessageSpy.h"
#include "tests/ui/SkinTestSupport.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix {
namespace skin_slider_test {
namespace {

using platform::WM_SLIDER_POSITION;
using test::PostedMessage;

// Plays mouse input into the two skinned sliders and checks their value, their thumb state and the
// messages their parent receives. The plain slider works in units of its range and posts during a
// drag, on release and on leaving; the playback slider works in percent of its width and posts on
// release. A spy on the parent collects the posts, and taking them empties it, so each check sees
// what came since the last one. Events must come in the order a real pointer makes them, since
// press, hover and leave change what the next event does.
QImage Grab(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The pictures are loaded when a test builds its dialog, so a box about a failed load would be
// caught by the count in TearDown.
class SkinSliderTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(script.CallCount(), 0u); }
  ui::ScriptedModalService script;
  ui::ScopedModalService scope{&script};
};

// The slider is 200 x 16 with a 10 x 16 thumb: value v puts the thumb at x = v * 190 / 100.
TEST_F(SkinSliderTest, ADragPostsEachPositionAndTheLeaveBit) {
  test::SkinDialog dialog(test::WriteSkinFiles());
  CSkinSlider& slider = dialog.skin.slider;
  test::AppMessageSpy spy(&dialog);
  // The thumb then covers x = 19 to 28, so the pointer at 22 is on it. Setting the position from
  // code posts nothing, as the expected list shows.
  slider.SetPos(10);  // thumb at x = 19
  ASSERT_EQ(slider.GetPos(), 10);

  test::Hover(&slider, QPoint(22, 8));
  EXPECT_EQ(slider.ThumbState(), 2);
  test::Press(&slider, QPoint(22, 8));
  EXPECT_TRUE(slider.Dragging());
  EXPECT_EQ(slider.ThumbState(), 1);
  // The value follows the pointer itself and not the place where the thumb was gripped:
  // subtracting the 3 pixels of grip would give 92 * 100 / 190 = 48.
  test::Drag(&slider, QPoint(95, 8));   // 95 * 100 / 190 = 50
  test::Drag(&slider, QPoint(152, 8));  // 80
  test::Drag(&slider, QPoint(152, 8));  // the same point: no position
  test::Release(&slider, QPoint(152, 8));
  EXPECT_EQ(slider.GetPos(), 80);
  // The hover arms the leave message; the second leave further down comes without one and stays
  // silent.
  test::Hover(&slider, QPoint(5, 8));
  test::Leave(&slider);
  // In order: the drag to 95, the first drag to 152, the release, and the leave, which carries the
  // position with bit 16 set.
  const std::vector<PostedMessage> expected = {
      {WM_SLIDER_POSITION, test::kSliderId, 50},
      {WM_SLIDER_POSITION, test::kSliderId, 80},
      {WM_SLIDER_POSITION, test::kSliderId, 80},
      {WM_SLIDER_POSITION, test::kSliderId, 80 | 0x10000},
  };
  EXPECT_EQ(spy.Take(), expected);

  // A leave without hovering first posts nothing.
  test::Leave(&slider);
  EXPECT_TRUE(spy.Take().empty());
}

TEST_F(SkinSliderTest, EachSliderKeepsItsOwnLastPoint) {
  test::SkinDialog dialog(test::WriteSkinFiles());
  CSkinSlider second;
  QImage thumb = test::MakeThumb(0xFFC8CCD2u);
  second.SetSkin(&thumb, &thumb, &thumb, &thumb, nullptr);
  // Same size as the first slider, so the same point means the same value on both.
  second.Create(QRect(20, 40, 200, 16), &dialog, 3132);
  second.SetRange(0, 100);
  CSkinSlider& first = dialog.skin.slider;

  test::Press(&first, QPoint(3, 8));
  test::Drag(&first, QPoint(95, 8));
  test::Release(&first, QPoint(95, 8));
  ASSERT_EQ(first.GetPos(), 50);
  // The second slider's drag to the point the first one saw last still moves it.
  test::Press(&second, QPoint(3, 8));
  ASSERT_TRUE(second.Dragging());
  test::Drag(&second, QPoint(95, 8));
  // A repeated point is ignored during a drag. If the last point were shared between sliders, this
  // drag would count as a repeat and the position would stay at 0.
  EXPECT_EQ(second.GetPos(), 50);
  test::Release(&second, QPoint(95, 8));
}

TEST_F(SkinSliderTest, ClicksBesideTheThumbJumpOrStep) {
  test::SkinDialog dialog(test::WriteSkinFiles());
  CSkinSlider& slider = dialog.skin.slider;
  test::Press(&slider, QPoint(95, 8));  // style 9: the thumb's left edge goes to the pointer
  test::Release(&slider, QPoint(95, 8));
  EXPECT_EQ(slider.GetPos(), 50);
  // Without the jump style a click beside the thumb moves it one unit towards the pointer: three
  // clicks on the right go from 50 to 53, and one on the left goes back to 52.
  slider.SetStyle(CSkinSlider::kStyleThumb);
  for (int i = 0; i < 3; ++i) {
    test::Press(&slider, QPoint(180, 8));
    test::Release(&slider, QPoint(180, 8));
  }
  EXPECT_EQ(slider.GetPos(), 53);
  test::Press(&slider, QPoint(1, 8));
  test::Release(&slider, QPoint(1, 8));
  EXPECT_EQ(slider.GetPos(), 52);

  // SetPos outside the range or during a drag changes nothing.
  slider.SetPos(101);
  slider.SetPos(-1);
  EXPECT_EQ(slider.GetPos(), 52);
  // 52 * 190 / 100 is 98 in whole numbers, so 101 lies on the thumb, which covers 98 to 107.
  const int thumbX = 52 * 190 / 100 + 3;
  test::Press(&slider, QPoint(thumbX, 8));
  ASSERT_TRUE(slider.Dragging());
  slider.SetPos(10);
  EXPECT_EQ(slider.GetPos(), 52);
  test::Release(&slider, QPoint(thumbX, 8));

  // An empty range maps every click to 0.
  slider.SetRange(0, 0);
  // The jump style is needed again, because it is what computes a position from the pointer and so
  // has to cope with a range of length 0.
  slider.SetStyle(CSkinSlider::kStyleThumb | CSkinSlider::kStyleJump);
  test::Press(&slider, QPoint(150, 8));
  test::Release(&slider, QPoint(150, 8));
  EXPECT_EQ(slider.GetPos(), 0);
}

TEST_F(SkinSliderTest, PlaySliderReportsPercentOnReleaseAndIgnoresThePlayerWhileHeld) {
  test::SkinDialog dialog(test::WriteSkinFiles());
  CPlaySlider& play = dialog.skin.play;
  test::AppMessageSpy spy(&dialog);
  struct Case {
    int x;
    int percent;
  };
  // The bar is 200 wide, so x = 100 gives 50 and x = 50 gives 25. 5000 and -40 lie beyond the ends
  // and are held to 100 and 0.
  for (const Case& c : {Case{100, 50}, Case{5000, 100}, Case{-40, 0}, Case{50, 25}}) {
    // A press has to start on the bar, so its x is kept within 0 to 199; the drag may then leave
    // it.
    test::Press(&play, QPoint(c.x < 0 ? 0 : std::min(c.x, 199), 7));
    EXPECT_TRUE(play.Holding());
    play.SetPos(77);  // the player's update is refused while the user holds the bar
    // Checks for "not 77" and not for the old value, since the press itself may already have moved
    // the position.
    EXPECT_NE(play.GetPos(), 77);
    test::Drag(&play, QPoint(c.x, 7));
    test::Release(&play, QPoint(c.x, 7));
    EXPECT_EQ(play.GetPos(), c.percent) << c.x;
  }
  const std::vector<PostedMessage> expected = {
      {WM_SLIDER_POSITION, test::kPlayId, 50},
      {WM_SLIDER_POSITION, test::kPlayId, 100},
      {WM_SLIDER_POSITION, test::kPlayId, 0},
      {WM_SLIDER_POSITION, test::kPlayId, 25},
  };
  EXPECT_EQ(spy.Take(), expected);
  // The same call that was refused during the hold is accepted after the release.
  play.SetPos(77);
  EXPECT_EQ(play.GetPos(), 77);
  play.StartTimer();
  EXPECT_TRUE(play.TimerActive());
}

TEST_F(SkinSliderTest, APlaySliderOfNoWidthStaysAtZero) {
  QWidget parent;
  CPlaySlider play;
  QImage thumb = test::MakeThumb(0xFFC8CCD2u);
  play.SetSkin(&thumb, &thumb, &thumb, &thumb, nullptr, nullptr);
  play.Create(QRect(0, 0, 0, 0), &parent, 2491);
  play.SetRange(0, 100);
  test::AppMessageSpy spy(&parent);
  test::Press(&play, QPoint(0, 0));
  // A percent of the width would divide by zero here. The position has to stay 0, and the release
  // still posts its one message.
  test::Drag(&play, QPoint(30, 0));
  EXPECT_EQ(play.GetPos(), 0);
  test::Release(&play, QPoint(30, 0));
  EXPECT_EQ(play.GetPos(), 0);
  const std::vector<PostedMessage> expected = {{WM_SLIDER_POSITION, 2491, 0}};
  EXPECT_EQ(spy.Take(), expected);
}

TEST_F(SkinSliderTest, StatesAreScreenshotted) {
  test::SkinDialog dialog(test::WriteSkinFiles());
  CSkinSlider& slider = dialog.skin.slider;
  CPlaySlider& play = dialog.skin.play;
  slider.SetPos(30);
  play.SetPos(40);
  // Thumb x for 30 on the slider: 57; for 40 on the play bar (range 0..100): 76.
  struct Step {
    const char* name;
    std::function<void()> action;
  };
  // Takes a control through normal, hover, dragging and disabled in that order. Release and leave
  // come before disabling, so the last picture shows neither a held nor a hovered thumb.
  auto states = [&](QWidget& widget, const char* stem, QPoint thumb, QPoint dragTo) {
    std::vector<QImage> shots;
    shots.push_back(Grab(widget));
    test::SaveArtefact(shots.back(), std::string(stem) + "_normal");
    test::Hover(&widget, thumb);
    shots.push_back(Grab(widget));
    test::SaveArtefact(shots.back(), std::string(stem) + "_hover");
    test::Press(&widget, thumb);
    test::Drag(&widget, dragTo);
    shots.push_back(Grab(widget));
    test::SaveArtefact(shots.back(), std::string(stem) + "_dragging");
    test::Release(&widget, dragTo);
    test::Leave(&widget);
    widget.setEnabled(false);
    shots.push_back(Grab(widget));
    test::SaveArtefact(shots.back(), std::string(stem) + "_disabled");
    widget.setEnabled(true);
    return shots;
  };
  // Both grips are 3 pixels inside the thumb, at 57 + 3 and 76 + 3. The drags end at 63 on the
  // slider (120 * 100 / 190) and at 75 on the play bar (150 * 100 / 200).
  const auto sliderShots = states(slider, "slider", QPoint(60, 8), QPoint(120, 8));
  const auto playShots = states(play, "playslider", QPoint(79, 7), QPoint(150, 7));
  for (const auto* shots : {&sliderShots, &playShots})
    for (size_t i = 0; i < shots->size(); ++i)
      for (size_t j = i + 1; j < shots->size(); ++j) EXPECT_NE((*shots)[i], (*shots)[j]) << i << " " << j;
  // The disabled thumb is the disabled picture.
  slider.setEnabled(false);
  EXPECT_EQ(slider.ThumbState(), 3);
  slider.setEnabled(true);

  // At 20 the thumb covers x = 38 to 47, which leaves the pixel at 60 free to show the played
  // span.
  play.SetPos(20);
  play.SetPlayedSpan(0, 120);
  const QImage played = Grab(play);
  test::SaveArtefact(played, "playslider_played");
  std::vector<QImage> sheet = sliderShots;
  sheet.insert(sheet.end(), playShots.begin(), playShots.end());
  sheet.push_back(played);
  test::SaveSheet(sheet, "sheet_sliders");
  // Row 5 is the first row of the bar's channel. The span runs to 120, so 60 has the accent colour
  // and 160 does not.
  EXPECT_EQ(played.pixel(60, 5), test::kAccent);
  EXPECT_NE(played.pixel(160, 5), test::kAccent);
}

}  // namespace
}  // namespace skin_slider_test
}  // namespace tavix
