// The record management dialog's bitmap set on the generated skin.
#include "tests/support/GeneratedSkin.h"
#include "ui/CRecordManageDlgSkin.h"
#include "ui/ControlIds.h"

namespace tavix {
namespace {

using RecordHost = test::SkinHost<CRecordManageDlgSkin>;

class RecordManageDlgSkinTest : public ::testing::Test {
 protected:
  // Takes the settings as they are at the call, so a test changes the configuration or the
  // language first.
  std::unique_ptr<RecordHost> Open() {
    const SkinMainSettings& ms = skin.Config().RecordManage.MainSettings;
    return std::make_unique<RecordHost>(test::BindPictures<CRecordManageDlgSkin>(ms), ms.MaskColor);
  }
  test::GeneratedSkin skin;
};

TEST_F(RecordManageDlgSkinTest, CloseAndSizeSwitchUnderTheirIdsAndTheTitle) {
  skin.Config().RecordManage.MainSettings.Btn_TextColor = "1,2,3";
  auto host = Open();
  test::CheckNoBox(skin.script);
  for (int id : {ids::recordmanage::kClose, ids::recordmanage::kSizeSwitch}) {
    auto* button = dynamic_cast<CxSkinButton*>(test::Control(*host, id));
    ASSERT_NE(button, nullptr) << id;
    EXPECT_FALSE(button->geometry().isEmpty()) << id;
    EXPECT_FALSE(button->NormalBitmap().isNull()) << id;
    EXPECT_TRUE(button->Caption().empty()) << id;
    EXPECT_TRUE(button->HasPrivateCursor()) << id;
    // The call returns the colour it replaces, here the one set above before Open().
    EXPECT_EQ(button->SetTextColor(0), ParseColor("1,2,3")) << id;
  }
  EXPECT_TRUE(host->skin.sizeSwitch.isEnabled());
  // The minimize button of the skin is not the set's.
  EXPECT_EQ(host->skin.unused.parentWidget(), nullptr);
  EXPECT_EQ(host->skin.title.Text(), test::Translated(skin.Config().RecordManage.Title.Text));
  EXPECT_FALSE(host->skin.title.Text().empty());
}

TEST_F(RecordManageDlgSkinTest, LooksRightAndIsTranslated) {
  {
    // The inner block destroys this host before the language changes, so no control with the old
    // texts is left for the second half.
    auto host = Open();
    test::CheckBothSizes(*host, "recordmanage");
  }
  skin.UsePseudoLanguage();
  auto host = Open();
  // The title is the one control with a caption, as both buttons have empty ones. The count also
  // keeps the bracket check from passing on nothing.
  EXPECT_EQ(test::CaptionedControls(*host).size(), 1u);
  test::CheckBracketed(*host, "recordmanage");
}

}  // namespace
}  // namespace tavix
