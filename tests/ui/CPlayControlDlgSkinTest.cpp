// The two playback bars' bitmap sets (record file and by time) on the generated skin:
// sheet buttons under their ids, the position slider, the caption colour of the record
// management skin, a missing thumb and a state rectangle that is not one.
#include "tests/support/GeneratedSkin.h"
#include "ui/CPlayControlDlgSkin.h"
#include "ui/ControlIds.h"
#include "ui/PlayControlByTimeSkin.h"

namespace tavix {
namespace {

// Serves both bars because their sets take the same InitPlayControlSkin arguments. The lambda
// refers to the caller's settings without copying them; they live in the fixture and so outlast
// the host, which is local to a test.
template <class Set>
std::unique_ptr<test::SkinHost<Set>> OpenBar(const SkinPlayBarSettings& ms) {
  auto bind = [&ms](test::SkinHost<Set>& host) {
    host.skin.InitPlayControlSkin(&host, ms.BackImage, ms.ButtonImage, ms.MainWindow_Size, 0,
                                  test::SystemPromptText(), test::LoadFailedMessage());
  };
  return std::make_unique<test::SkinHost<Set>>(bind, ms.MaskColor);
}

class PlayControlSkinTest : public ::testing::Test {
 protected:
  test::GeneratedSkin skin;
};

// A failed ASSERT leaves only this helper: the remaining ids are skipped, but the calling test
// carries on.
void ExpectSheetButtons(QWidget& host, const std::vector<int>& ids) {
  for (int id : ids) {
    auto* button = dynamic_cast<CxSkinButton*>(test::Control(host, id));
    ASSERT_NE(button, nullptr) << id;
    EXPECT_FALSE(button->geometry().isEmpty()) << id;
    ASSERT_FALSE(button->NormalBitmap().isNull()) << id;
    // The picture has to fill the button exactly, and the two checks after it show that the states
    // were not all cut from the same part of the sheet.
    EXPECT_EQ(button->NormalBitmap().size(), button->size()) << id;
    EXPECT_NE(button->NormalBitmap(), button->OverBitmap()) << id;
    EXPECT_NE(button->NormalBitmap(), button->DisabledBitmap()) << id;
    EXPECT_TRUE(button->HasPrivateCursor()) << id;
    // Reading the colour also sets it to 0, so this helper can check a given button only once.
    EXPECT_EQ(button->SetTextColor(0), ParseColor("1,2,3")) << id;
  }
}

TEST_F(PlayControlSkinTest, RecordFileBarHasItsSevenButtonsAndThePositionSlider) {
  // The caption colour is the record management skin's, not play.ini's.
  skin.Config().RecordManage.MainSettings.Btn_TextColor = "1,2,3";
  auto host = OpenBar<CPlayControlDlgSkin>(skin.Config().PlayBar.MainSettings);
  test::CheckNoBox(skin.script);
  namespace id = ids::playcontrol;
  ExpectSheetButtons(*host, {id::kPause, id::kStart, id::kStop, id::kFast, id::kSlow, id::kOpenFile, id::kPlayList});
  QWidget* slider = test::Control(*host, id::kPosition);
  ASSERT_EQ(slider, &host->skin.position);
  EXPECT_FALSE(slider->geometry().isEmpty());
  EXPECT_EQ(slider->windowTitle(), "Step Len");
}

TEST_F(PlayControlSkinTest, ByTimeBarHasItsFiveButtons) {
  skin.Config().RecordManage.MainSettings.Btn_TextColor = "1,2,3";
  auto host = OpenBar<PlayControlByTimeSkin>(skin.Config().PlayBarEx.MainSettings);
  test::CheckNoBox(skin.script);
  namespace id = ids::playbytime;
  ExpectSheetButtons(*host, {id::kPause, id::kStart, id::kStop, id::kFast, id::kSlow});
}

TEST_F(PlayControlSkinTest, AMissingThumbIsNamedAndLeavesNoSlider) {
  // The path lies in a temporary directory and no file is created there, so loading this one thumb
  // picture has to fail.
  const std::string missing = (test::MakeTempDir("nothumb") / "thumb_over.bmp").string();
  skin.Config().PlayBar.SliderBackImage_Over = missing;
  // The answer must be queued before the bar opens, because the box comes up during loading.
  skin.script.QueueMessageBoxAnswer(1);
  auto host = OpenBar<CPlayControlDlgSkin>(skin.Config().PlayBar.MainSettings);
  // An ASSERT, since the next line indexes the first call. The box must name the full path, so
  // that a user can tell which picture is absent.
  ASSERT_EQ(skin.script.CallCount(), 1u);
  EXPECT_NE(skin.script.Calls()[0].text.find(missing), std::string::npos) << skin.script.Calls()[0].text;
  // The failure costs the slider only: its id finds nothing, while the play list button is still
  // created.
  EXPECT_EQ(test::Control(*host, ids::playcontrol::kPosition), nullptr);
  EXPECT_NE(test::Control(*host, ids::playcontrol::kPlayList), nullptr);
}

TEST_F(PlayControlSkinTest, AStateValueThatIsNoRectangleGivesAnEmptyPicture) {
  // A file name stands where a rectangle is expected. Loading goes on without a box, and only this
  // state's picture stays null.
  skin.Config().PlayBar.Pause.Up = "pause_up.bmp";
  auto host = OpenBar<CPlayControlDlgSkin>(skin.Config().PlayBar.MainSettings);
  test::CheckNoBox(skin.script);
  EXPECT_TRUE(host->skin.pause.NormalBitmap().isNull());
  EXPECT_FALSE(host->skin.pause.OverBitmap().isNull());
}

TEST_F(PlayControlSkinTest, BothBarsLookRight) {
  auto file = OpenBar<CPlayControlDlgSkin>(skin.Config().PlayBar.MainSettings);
  test::CheckBothSizes(*file, "playcontrol", Qt::Horizontal);
  auto byTime = OpenBar<PlayControlByTimeSkin>(skin.Config().PlayBarEx.MainSettings);
  test::CheckBothSizes(*byTime, "playbytime", Qt::Horizontal);
  // The script has been recording since the fixture was built, so one check at the end covers both
  // bars.
  test::CheckNoBox(skin.script);
}

}  // namespace
}  // namespace tavix
