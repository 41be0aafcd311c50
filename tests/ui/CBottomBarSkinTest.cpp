// The main window's bottom bar bitmap set on the generated skin: function buttons with
// centred labels, the groups its flags and the window layout switch, title and look.
#include "tests/ui/BarSkinSupport.h"
#include "ui/CBottomBarSkin.h"

namespace tavix {
namespace {

using BottomHost = test::SkinHost<CBottomBarSkin>;
namespace id = ids::bottombar;

// Tests change skin.Config() first and call Open afterwards, because a host is built from the
// settings as they stand at that moment. Opening again gives a separate host, so one test can
// compare several configurations.
class BottomBarSkinTest : public ::testing::Test {
 protected:
  std::unique_ptr<BottomHost> Open() {
    auto bind = test::BindPictures<CBottomBarSkin>(skin.Config().BottomBarLook, skin.Config().LogoPath);
    // The bar stretches its background at column 800 and row 60, as the program sets it.
    return std::make_unique<BottomHost>(
        [bind](BottomHost& host) {
          // The callback holds its own copy of bind, so it doesn't depend on a local variable of
          // Open, which returns while the host lives on.
          bind(host);
          host.skin.SetCornerSize("800,60");
        },
        "");
  }
  // GoogleTest makes a new fixture object for each test, so every test starts with its own
  // GeneratedSkin. The hosts are locals of the test bodies and are destroyed before it.
  test::GeneratedSkin skin;
};

// These six are expected whatever the flags say. The flags test starts each expected set from
// them.
const std::vector<int> kFunctionIds = {id::kSchemeRun, id::kAlarmRec, id::kRecManage, id::kEMap, id::kSysConfig,
                                       id::kAbout};

// Both flags create their group at 1 and omit it at 0 or 2. The split buttons also need the layout
// to be -1: with {0, 1, 9} the bar has the 6 function and 3 view buttons, while {0, 1, -1} adds
// the 13 split buttons.
TEST_F(BottomBarSkinTest, FlagsAndTheWindowLayoutCreateOrOmitTheGroups) {
  struct Case {
    int system, switchWindow, wndType;
    bool systemGroup, viewGroup, splitGroup;
  } cases[] = {
      {0, 1, -1, false, true, true},  // what a skin without the keys gets
      {0, 1, 9, false, true, false},  // a fixed layout has no split buttons
      {1, 0, -1, true, false, false},
      {2, 2, -1, false, false, false},
      {1, 1, -1, true, true, true},
  };
  for (const Case& c : cases) {
    BottomBarLook& look = skin.Config().BottomBarLook;
    look.HaveSystemButton = c.system;
    look.HaveSwitchWindowButton = c.switchWindow;
    skin.Config().Tavix_WndType = c.wndType;
    auto host = Open();
    std::set<int> expected(kFunctionIds.begin(), kFunctionIds.end());
    // No Lock on the bottom bar.
    if (c.systemGroup) test::Add(expected, {id::kClose, id::kSizeSwitch, id::kMinimize, id::kMenu});
    if (c.viewGroup) test::Add(expected, test::kViewIds);
    if (c.splitGroup) test::Add(expected, test::kSplitIds);
    // Whole sets are compared, so a surplus button fails just as a missing one does. Labels don't
    // count here, since CreatedButtonIds picks out CxSkinButton children.
    EXPECT_EQ(test::CreatedButtonIds(*host), expected) << c.system << "/" << c.switchWindow << "/" << c.wndType;
  }
  test::CheckNoBox(skin.script);
}

// QObject::children lists children in the order they were added, which makes the creation order
// visible. Raising or lowering a control would move it in that list and break this test. Labels
// share kNoId, so the list fixes where a label stands but not which label it is.
TEST_F(BottomBarSkinTest, ControlsAreMadeInTheBarsOrder) {
  BottomBarLook& look = skin.Config().BottomBarLook;
  look.HaveSystemButton = 1;
  look.HaveSwitchWindowButton = 1;
  skin.Config().Tavix_WndType = -1;
  auto host = Open();
  const int label = ids::kNoId;
  const std::vector<int> expected = {
      id::kSchemeRun, label,       id::kAlarmRec, label,        id::kRecManage, label,         id::kEMap,
      label,          id::kSysConfig, label,      id::kAbout,   id::kViewQuality, id::kRealSmooth, id::kFullScreen,
      id::k1Win,      id::k4Win,   id::k6Win,     id::k7Win,    id::k8Win,      id::k9Win,     id::k13Win,
      id::k16Win,     id::k20Win,  id::k25Win,    id::k36Win,   id::k49Win,     id::k64Win,    id::kClose,
      id::kSizeSwitch, id::kMinimize, id::kMenu,  label};
  EXPECT_EQ(test::CreationOrder(*host), expected);
}

TEST_F(BottomBarSkinTest, LabelsAreCentredAndTheTitleIsTheTopBars) {
  skin.Config().Version = "4.2.1";
  skin.Config().BottomBarLook.TiltleInfo.Text = "Ignored";
  auto host = Open();
  const BottomBarLook& look = skin.Config().BottomBarLook;
  const std::pair<CStaticEx*, const SkinStaticKeys*> labels[] = {
      {&host->skin.schemeRunLabel, &look.SchemeRunLabel}, {&host->skin.alarmRecLabel, &look.AlarmRecLabel},
      {&host->skin.recManageLabel, &look.RecManageLabel}, {&host->skin.eMapLabel, &look.EMapLabel},
      {&host->skin.sysConfigLabel, &look.SysConfigLabel}};
  for (const auto& [label, keys] : labels) {
    EXPECT_EQ(label->Text(), test::Translated(keys->Text));
    // Without this, an empty Text key would satisfy the comparison above with two empty strings.
    EXPECT_FALSE(label->Text().empty());
    EXPECT_EQ(label->Align(), CBottomBarSkin::kLabelAlign);
    EXPECT_EQ(label->geometry(), CLoadBmp::ToQRect(ParseRect(keys->Position)));
  }
  // The bottom bar's own title text, "Ignored", must not appear: the text comes from TitleBarLook,
  // followed by two spaces and the version.
  EXPECT_EQ(host->skin.title.Text(), test::Translated(skin.Config().TitleBarLook.TiltleInfo.Text) + "  4.2.1");
  EXPECT_NE(host->skin.title.Align(), CBottomBarSkin::kLabelAlign);
}

TEST_F(BottomBarSkinTest, ButtonsTakeTheTopBarsCaptionColour) {
  skin.Config().TitleBarLook.Btn_TextColor = "1,2,3";
  BottomBarLook& look = skin.Config().BottomBarLook;
  look.HaveSystemButton = 1;
  look.HaveSwitchWindowButton = 1;
  auto host = Open();
  for (int control : test::CreatedButtonIds(*host)) {
    auto* button = dynamic_cast<CxSkinButton*>(test::Control(*host, control));
    EXPECT_TRUE(button->Caption().empty()) << control;
    EXPECT_TRUE(button->HasPrivateCursor()) << control;
    // The setter's result serves as the getter: called with 0, it must still return the colour
    // held before, 1,2,3.
    EXPECT_EQ(button->SetTextColor(0), ParseColor("1,2,3")) << control;
  }
}

TEST_F(BottomBarSkinTest, VisibleControlsHavePicturesAndTheBarLooksRight) {
  skin.Config().Tavix_WndType = -1;
  auto host = Open();
  test::CheckNoBox(skin.script);
  for (int control : test::CreatedButtonIds(*host)) {
    auto* button = dynamic_cast<CxSkinButton*>(test::Control(*host, control));
    // A button may be created without being given a place by the skin. Such a button has an empty
    // rectangle and needs no pictures.
    if (button->geometry().isEmpty()) continue;
    EXPECT_FALSE(button->NormalBitmap().isNull()) << control;
    EXPECT_NE(button->NormalBitmap(), button->OverBitmap()) << control;
  }
  // About sits on the top bar of this skin.
  for (int control : {id::kSchemeRun, id::kAlarmRec, id::kRecManage, id::kEMap, id::kSysConfig})
    EXPECT_FALSE(test::Control(*host, control)->geometry().isEmpty()) << control;
  test::CheckBothSizes(*host, "bottombar", Qt::Horizontal);
  skin.UsePseudoLanguage();
  auto pseudo = Open();
  // At least six captions are expected: the five function labels and the title. This host is
  // opened after the language switch, as the first was built with the earlier texts.
  EXPECT_GE(test::CaptionedControls(*pseudo).size(), 6u);
  test::CheckBracketed(*pseudo, "bottombar");
}

}  // namespace
}  // namespace tavix
