// The main window's top bar, left bar and main dialog bitmap sets on the generated skin:
// the groups the flags switch, the title text, the caption colour and the look.
#include "tests/ui/BarSkinSupport.h"
#include "ui/CLeftBarSkin.h"
#include "ui/CMainSkin.h"
#include "ui/CTitleBarSkin.h"

namespace tavix {
namespace {

using TitleHost = test::SkinHost<CTitleBarSkin>;

// Builds bar skins over generated pictures and checks which controls they create, in what order,
// and where, with what text and look. A test that needs a special look edits skin.Config() first
// and then calls Open, because Open is the point where the look and the logo path are handed over.
// The host that comes back is then searched by control id. The last test turns to the left bar and
// the main dialog, which bring pictures but no controls.
class TitleBarSkinTest : public ::testing::Test {
 protected:
  // Builds a new host from the configuration as it stands at the call, and the caller owns it. A
  // test can therefore change a flag or the language and call Open again to get a bar made with
  // the new values.
  std::unique_ptr<TitleHost> Open() {
    return std::make_unique<TitleHost>(
        test::BindPictures<CTitleBarSkin>(skin.Config().TitleBarLook, skin.Config().LogoPath), "");
  }
  // GoogleTest makes a new fixture for each test, so changes to the configuration do not leak into
  // the next one. Within a test they stay in force.
  test::GeneratedSkin skin;
};

// Runs one skin through all the flag combinations, so every row sets all three values again;
// otherwise a row would inherit the flags of the row before it.
TEST_F(TitleBarSkinTest, FlagsCreateOrOmitTheGroups) {
  struct Case {
    int system, switchWindow, wndType;
    bool systemGroup, viewGroup;
  } cases[] = {
      {1, 0, -1, true, false},  // what a skin without the keys gets
      {1, 1, 9, true, true},    // the top bar ignores the fixed window layout
      {0, 0, -1, false, false},
      {2, 2, -1, false, false},  // only 1 switches a group on
      {0, 1, -1, false, true},
  };
  for (const Case& c : cases) {
    TitleBarLook& look = skin.Config().TitleBarLook;
    look.HaveSystemButton = c.system;
    look.HaveSwitchWindowButton = c.switchWindow;
    skin.Config().Tavix_WndType = c.wndType;
    auto host = Open();
    // About is expected in every row, so it hangs on neither flag: the row {0, 0, -1} must leave
    // exactly this one button.
    std::set<int> expected = {ids::titlebar::kAbout};
    if (c.systemGroup) test::Add(expected, test::kSystemIds);
    if (c.viewGroup) {
      test::Add(expected, test::kViewIds);
      test::Add(expected, test::kSplitIds);
    }
    // The expected side is a set, so this says nothing about the order of creation, which the next
    // test covers.
    EXPECT_EQ(test::CreatedButtonIds(*host), expected) << c.system << "/" << c.switchWindow << "/" << c.wndType;
    EXPECT_EQ(host->skin.title.parentWidget(), host.get());
  }
  test::CheckNoBox(skin.script);
}

// Both flags are on so that the list covers both groups. Qt derives the default stacking and tab
// order of sibling widgets from the order they are created in, so a reordering can change
// behaviour.
TEST_F(TitleBarSkinTest, ControlsAreMadeInTheBarsOrder) {
  skin.Config().TitleBarLook.HaveSystemButton = 1;
  skin.Config().TitleBarLook.HaveSwitchWindowButton = 1;
  auto host = Open();
  namespace bar = ids::titlebar;
  // The first control made has no id. k13Win comes before k16Win here, although in SplitButtons
  // the slot of 16Win (6) precedes that of 13Win (7).
  const std::vector<int> expected = {ids::kNoId,  bar::kClose,  bar::kSizeSwitch, bar::kMinimize, bar::kMenu,
                                     bar::kLock,  bar::kAbout,  bar::kViewQuality, bar::kRealSmooth,
                                     bar::kFullScreen, bar::k1Win, bar::k4Win, bar::k6Win, bar::k7Win,
                                     bar::k8Win, bar::k9Win, bar::k13Win, bar::k16Win, bar::k20Win,
                                     bar::k25Win, bar::k36Win, bar::k49Win, bar::k64Win};
  EXPECT_EQ(test::CreationOrder(*host), expected);
}

// Gives the two slots different rectangles, so that swapped ids show up as swapped positions. The
// flag must be 1, or the split buttons would not be created at all.
TEST_F(TitleBarSkinTest, ThirteenAndSixteenCarryTheirOwnIds) {
  TitleBarLook& look = skin.Config().TitleBarLook;
  look.HaveSwitchWindowButton = 1;
  // Slot 6 of the skin group is 16Win, slot 7 13Win.
  look.SplitButtons[6] = {"10,2,30,22", 1, "", "", 0};
  look.SplitButtons[7] = {"40,2,60,22", 1, "", "", 0};
  auto host = Open();
  // The position text holds left, top, right and bottom, while QRect takes width and height:
  // "10,2,30,22" gives 30 - 10 = 20 by 22 - 2 = 20.
  EXPECT_EQ(test::Control(*host, ids::titlebar::k16Win)->geometry(), QRect(10, 2, 20, 20));
  EXPECT_EQ(test::Control(*host, ids::titlebar::k13Win)->geometry(), QRect(40, 2, 20, 20));
}

TEST_F(TitleBarSkinTest, TitleIsTheTranslatedTextTwoBlanksAndTheVersion) {
  skin.Config().Version = "4.2.1";
  {
    auto host = Open();
    // The expected text goes through the same translation as the title, so no wording is fixed
    // here. The check for an empty string keeps the comparison from passing on the version alone.
    const std::string first = test::Translated(skin.Config().TitleBarLook.TiltleInfo.Text);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(host->skin.title.Text(), first + "  4.2.1");
    EXPECT_NE(host->skin.title.Align(), 6u);
  }
  // With no text the two blanks stay in front of the version; the title is a plain joining of the
  // parts, not trimmed.
  skin.Config().TitleBarLook.TiltleInfo.Text.clear();
  auto host = Open();
  EXPECT_EQ(host->skin.title.Text(), "  4.2.1");
}

TEST_F(TitleBarSkinTest, ButtonsTakeTheBarsCaptionColourAndCursorBeforeOrAfterCreation) {
  TitleBarLook& look = skin.Config().TitleBarLook;
  look.Btn_TextColor = "1,2,3";
  look.HaveSystemButton = 1;
  look.HaveSwitchWindowButton = 1;
  auto host = Open();
  for (int id : test::CreatedButtonIds(*host)) {
    auto* button = dynamic_cast<CxSkinButton*>(test::Control(*host, id));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->Caption().empty()) << id;
    EXPECT_TRUE(button->HasPrivateCursor()) << id;
    // SetTextColor returns the colour it replaces, which is how the bar's colour is read here. The
    // call also sets the button to 0, so a second read would no longer give 1,2,3.
    EXPECT_EQ(button->SetTextColor(0), ParseColor("1,2,3")) << id;
  }
}

TEST_F(TitleBarSkinTest, VisibleControlsHavePicturesAndTheBarLooksRight) {
  auto host = Open();
  test::CheckNoBox(skin.script);
  for (int id : test::CreatedButtonIds(*host)) {
    auto* button = dynamic_cast<CxSkinButton*>(test::Control(*host, id));
    // A button with an empty rectangle cannot be seen, so it may lack pictures; the checks below
    // apply to the others.
    if (button->geometry().isEmpty()) continue;
    EXPECT_FALSE(button->NormalBitmap().isNull()) << id;
    EXPECT_NE(button->NormalBitmap(), button->OverBitmap()) << id;
  }
  EXPECT_FALSE(host->skin.close.geometry().isEmpty());
  EXPECT_FALSE(host->skin.title.geometry().isEmpty());
  test::CheckBothSizes(*host, "titlebar", Qt::Horizontal);
  // The language is switched after the first host was made, so a second host is opened to get
  // texts in the pseudo language.
  skin.UsePseudoLanguage();
  auto pseudo = Open();
  test::CheckBracketed(*pseudo, "titlebar");
  // rfind with position 0 can match only at the start, so the result 0 means that the title begins
  // with the opening mark.
  EXPECT_EQ(pseudo->skin.title.Text().rfind(test::GeneratedSkin::kOpen, 0), 0u);
}

// The left bar must load a background and yet have no child widgets.
TEST_F(TitleBarSkinTest, LeftBarAndMainDialogHaveNoControls) {
  using LeftHost = test::SkinHost<CLeftBarSkin>;
  LeftHost left(test::BindPictures<CLeftBarSkin>(skin.Config().LeftBarLook, skin.Config().LogoPath), "");
  test::CheckNoBox(skin.script);
  EXPECT_TRUE(left.children().isEmpty());
  EXPECT_FALSE(left.skin.BackgroundImage(CLoadBmp::kNormal).isNull());
  test::CheckBothSizes(left, "leftbar", Qt::Vertical);
  // Loading without a host window must work and must leave Dialog() null.
  CMainSkin main;
  main.Load();
  EXPECT_EQ(main.Dialog(), nullptr);
}

}  // namespace
}  // namespace tavix
