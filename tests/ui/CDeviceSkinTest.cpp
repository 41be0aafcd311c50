// The device panels' bitmap sets on the generated skin: the device tree panel's Deploy
// button (placed by the right bar's skin) and title, and the device information page's
// labels and 51 indicators.
#include "tests/support/GeneratedSkin.h"
#include "ui/CDeviceInfoSkin.h"
#include "ui/CDeviceSkin.h"
#include "ui/ControlIds.h"

namespace tavix {
namespace {

using DeviceHost = test::SkinHost<CDeviceSkin>;
using InfoHost = test::SkinHost<CDeviceInfoSkin>;

class DeviceSkinTest : public ::testing::Test {
 protected:
  // The host gets the panel's own look and mask colour. The Deploy position that the tests check
  // is not part of that look but stands in RightBarLook.
  std::unique_ptr<DeviceHost> OpenDevice() {
    const DevicePanelLook& look = skin.Config().DevicePanelLook;
    return std::make_unique<DeviceHost>(test::BindPictures<CDeviceSkin>(look, skin.Config().LogoPath),
                                        look.MaskColor);
  }
  std::unique_ptr<InfoHost> OpenInfo() {
    const DeviceInfoPageLook& look = skin.Config().DeviceInfoPageLook;
    return std::make_unique<InfoHost>(test::BindPictures<CDeviceInfoSkin>(look, skin.Config().LogoPath),
                                      look.MaskColor);
  }
  test::GeneratedSkin skin;
};

// The first half compares the placement with the parsed setting, the second with fixed numbers, so
// an error shared by the skin and the expected value would still show up.
TEST_F(DeviceSkinTest, DeployFollowsTheRightBarsSkinAndShowsTheButtonCursor) {
  skin.Config().TitleBarLook.Btn_TextColor = "1,2,3";
  auto host = OpenDevice();
  test::CheckNoBox(skin.script);
  auto* deploy = dynamic_cast<CxSkinButton*>(test::Control(*host, ids::device::kDeploy));
  // Finding the skin's own member proves that the button is registered under its id. A null
  // pointer fails here too, before the lines below use it.
  ASSERT_EQ(deploy, &host->skin.deploy);
  EXPECT_EQ(deploy->geometry(), CLoadBmp::ToQRect(ParseRect(skin.Config().RightBarLook.Deploy.Position)));
  EXPECT_FALSE(deploy->geometry().isEmpty());
  EXPECT_FALSE(deploy->NormalBitmap().isNull());
  EXPECT_TRUE(deploy->HasPrivateCursor());
  EXPECT_TRUE(deploy->Caption().empty());
  EXPECT_EQ(deploy->cursor().hotSpot(), QPoint(9, 1));  // the generated cursor's finger tip
  EXPECT_EQ(deploy->SetTextColor(0), ParseColor("1,2,3"));
  EXPECT_EQ(host->skin.title.Text(), test::Translated(skin.Config().DevicePanelLook.TiltleInfo.Text));

  skin.Config().RightBarLook.Deploy.Position = "5,6,25,26";
  auto moved = OpenDevice();
  // The position text holds left, top, right and bottom: "5,6,25,26" gives a width of 25 - 5 = 20
  // and a height of 26 - 6 = 20. A second host is needed because the first was placed from the
  // earlier setting.
  EXPECT_EQ(moved->skin.deploy.geometry(), QRect(5, 6, 20, 20));
}

// The 51 indicators are 3 single ones and 3 rows of 16. All must exist, even those the skin gives
// no place, so that code can look up any of them by id.
TEST_F(DeviceSkinTest, InformationPageCreatesAllFiftyOneIndicatorsWithoutACursor) {
  auto host = OpenInfo();
  test::CheckNoBox(skin.script);
  std::vector<int> indicatorIds = {ids::deviceinfo::kIdeErr, ids::deviceinfo::kIdePoor, ids::deviceinfo::kEncodeErr};
  for (int row = 1; row <= 3; ++row)
    for (int i = 0; i < 16; ++i) indicatorIds.push_back(CDeviceInfoSkin::StateId(row, i));
  ASSERT_EQ(indicatorIds.size(), 51u);
  // The checked ids fit 3011 + 40 * (row - 1) + i, with i from 0 to 15: row 1 starts at 3011, row
  // 2 at 3051, and the last is 3011 + 80 + 15 = 3106. The offset 3 skips the single indicators put
  // in first.
  EXPECT_EQ(indicatorIds[3], 3011);
  EXPECT_EQ(indicatorIds[3 + 16], 3051);
  EXPECT_EQ(indicatorIds.back(), 3106);
  int shown = 0;
  for (int control : indicatorIds) {
    auto* indicator = dynamic_cast<CxSkinButton*>(test::Control(*host, control));
    ASSERT_NE(indicator, nullptr) << control;
    EXPECT_FALSE(indicator->HasPrivateCursor()) << control;
    EXPECT_TRUE(indicator->Caption().empty()) << control;
    if (indicator->geometry().isEmpty()) continue;
    ++shown;
    EXPECT_FALSE(indicator->NormalBitmap().isNull()) << control;
    EXPECT_NE(indicator->NormalBitmap(), indicator->DisabledBitmap()) << control;
  }
  // The single indicators can account for three at most, so a higher count proves that at least
  // one row indicator is placed and that the picture checks ran on it.
  EXPECT_GT(shown, 3);
  EXPECT_EQ(host->skin.devTag.Text(), test::Translated(skin.Config().DeviceInfoPageLook.DevTag.Text));
  EXPECT_EQ(host->skin.devIp.Text(), test::Translated(skin.Config().DeviceInfoPageLook.DevIp.Text));
}

// The look's arrays count rows from 0 while StateId counts them from 1. Entry [1][7] therefore
// belongs to row 2, whose id is 3051 + 7 = 3058.
TEST_F(DeviceSkinTest, RowKeysPlaceTheirIndicatorAndMissingOnesLeaveItEmpty) {
  DeviceInfoPageLook& look = skin.Config().DeviceInfoPageLook;
  // Both the positions and the visibility flags are cleared, so the single entry set below is the
  // one thing that can place a row indicator.
  for (auto& row : look.StatePosition) row.fill("");
  for (auto& row : look.StateIsVisible) row.fill(0);
  look.StatePosition[1][7] = "100,10,116,26";
  look.StateIsVisible[1][7] = 1;
  auto host = OpenInfo();
  int empty = 0;
  for (int row = 1; row <= 3; ++row) {
    for (int i = 0; i < 16; ++i) {
      QWidget* indicator = test::Control(*host, CDeviceInfoSkin::StateId(row, i));
      ASSERT_NE(indicator, nullptr);
      if (indicator->geometry().isEmpty()) ++empty;
    }
  }
  // Of the 3 * 16 = 48 row indicators one is placed, which leaves 47 empty.
  EXPECT_EQ(empty, 47);
  EXPECT_EQ(test::Control(*host, 3058), &host->skin.row2[7]);
  EXPECT_EQ(host->skin.row2[7].geometry(), QRect(100, 10, 16, 16));
}

TEST_F(DeviceSkinTest, BothPanelsLookRightAndAreTranslated) {
  {
    // The block ends the life of these hosts before the language changes and new ones are opened.
    auto device = OpenDevice();
    test::CheckBothSizes(*device, "device");
    // The page fills the labels with the selected device; the skin leaves them empty.
    DeviceInfoPageLook& look = skin.Config().DeviceInfoPageLook;
    look.DevTag.Text = "Warehouse Gate 2";
    look.DevIp.Text = "192.0.2.17:37777";
    auto info = OpenInfo();
    // Exactly two captions means that none of the indicators carries text.
    EXPECT_EQ(test::CaptionedControls(*info).size(), 2u);
    test::CheckBothSizes(*info, "deviceinfo");
  }
  test::CheckNoBox(skin.script);
  skin.UsePseudoLanguage();
  auto device = OpenDevice();
  test::CheckBracketed(*device, "device");
  skin.Config().DeviceInfoPageLook.DevTag.Text = "Devices";
  skin.Config().DeviceInfoPageLook.DevIp.Text.clear();
  auto info = OpenInfo();
  // An empty label doesn't count as captioned, so clearing DevIp brings the count down from two to
  // one.
  EXPECT_EQ(test::CaptionedControls(*info).size(), 1u);
  test::CheckBracketed(*info, "deviceinfo");
}

}  // namespace
}  // namespace tavix
