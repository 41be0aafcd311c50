// The PTZ panel's bitmap set on the generated skin: its controls under their ids, the
// enable flags, the run captions, the list font, screenshots and the pseudo-language.
#include <gtest/gtest.h>

#include "tests/support/GeneratedSkin.h"
#include "ui/CPTZSkin.h"
#include "ui/ControlIds.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix {
namespace ptz_skin_test {
namespace {

namespace gs = test::gs;
namespace id = ids::ptz;
using PtzHost = gs::SkinHost<CPTZSkin>;

// A test edits config first and calls Build() afterwards, because the settings are handed over
// there. scope is given script's address, so script is declared before it and destroyed after it.
class PtzSkinTest : public ::testing::Test {
 protected:
  // Runs after the test body's local host is gone, so boxes raised while it closes also count as
  // failures.
  void TearDown() override {
    for (const ui::ModalCall& call : script.Calls()) ADD_FAILURE() << "unexpected box: " << call.text;
  }
  std::unique_ptr<PtzHost> Build() { return std::make_unique<PtzHost>(gs::FrameOf(config->PtzPanelLook)); }

  ui::ScriptedModalService script;
  ui::ScopedModalService scope{&script};
  gs::GeneratedSkinConfig config;
};

TEST_F(PtzSkinTest, CreatesEveryControlUnderItsIdOnTheGeneratedSkin) {
  auto host = Build();
  gs::CheckControls(*host,
                    {id::kDeploy, id::kAux, id::kFlip, id::kAutoPan, id::kAutoScan, id::kLight, id::kWiper,
                     id::kPresetList, id::kGoPreset, id::kSetupPreset, id::kAutoTourList, id::kRunAutoTour,
                     id::kSetupAutoTour, id::kPatternList, id::kRunPattern, id::kSetupPattern},
                    4, "PTZ");
  // Buttons carry their translated tool tips as captions; the expand button has none.
  const PtzPanelLook& look = config->PtzPanelLook;
  EXPECT_EQ(host->skin.aux.Caption(), test::Translated(look.Aux.TipText));
  EXPECT_EQ(host->skin.setupPattern.Caption(), test::Translated(look.SetupPattern.TipText));
  EXPECT_EQ(host->skin.deploy.Caption(), "");
  EXPECT_EQ(host->skin.presetLabel.Text(), test::Translated(look.Preset.Text));
  EXPECT_EQ(ui::CDialogControls::FindControl(host.get(), id::kPresetList), &host->skin.presetList);
  // Captions in the title bar's caption colour.
  const COLORREF colour = host->skin.wiper.SetTextColor(0);
  // SetTextColor returns the colour it replaces, so reading it means swapping in 0 and putting the
  // old value back. Without this line the wiper would have a black caption in the screenshots.
  host->skin.wiper.SetTextColor(colour);
  EXPECT_EQ(colour, ParseColor(config->TitleBarLook.Btn_TextColor));
  gs::CheckScreenshots(*host, "ptz");
}

TEST_F(PtzSkinTest, EnableFlagsHoldAtLoadAndAcrossEnableControls) {
  // Both flags are set before Build() because they take effect while the skin loads. flip keeps
  // its generated value for contrast.
  config->PtzPanelLook.Light.Enable = 0;
  config->PtzPanelLook.Aux.Enable = 2;  // only 1 enables
  auto host = Build();
  CPTZSkin& s = host->skin;
  EXPECT_FALSE(s.light.isEnabled());
  EXPECT_FALSE(s.aux.isEnabled());
  EXPECT_TRUE(s.flip.isEnabled());

  const std::vector<QWidget*> fifteen = {&s.aux,         &s.flip,          &s.autoPan,      &s.autoScan, &s.light,
                                         &s.wiper,       &s.goPreset,      &s.setupPreset,  &s.presetList,
                                         &s.runAutoTour, &s.setupAutoTour, &s.autoTourList, &s.runPattern,
                                         &s.setupPattern, &s.patternList};
  // EnableControls(1) has to bring back exactly this state instead of enabling everything, so
  // entries 0 (aux) and 4 (light) must still be false after it.
  std::vector<bool> afterLoad;
  for (QWidget* w : fifteen) afterLoad.push_back(w->isEnabled());

  s.EnableControls(0);
  for (QWidget* w : fifteen) EXPECT_FALSE(w->isEnabled());
  EXPECT_TRUE(s.deploy.isEnabled());  // never touched
  s.EnableControls(1);
  for (size_t i = 0; i < fifteen.size(); ++i) EXPECT_EQ(fifteen[i]->isEnabled(), afterLoad[i]) << i;
  EXPECT_FALSE(s.light.isEnabled());

  // AutoPan follows EnableControls whatever it was.
  s.autoPan.setEnabled(false);
  s.EnableControls(1);
  EXPECT_TRUE(s.autoPan.isEnabled());
}

TEST_F(PtzSkinTest, RunCaptionsChangeAndTheButtonsEndShown) {
  auto host = Build();
  CPTZSkin& s = host->skin;
  const std::string tour = s.runAutoTour.Caption();
  // Hidden first, so the visibility check below can only pass if SetRunButtonTexts shows the
  // button itself.
  s.runPattern.hide();
  s.SetRunButtonTexts("", test::Translated("Stop"));
  EXPECT_EQ(s.runAutoTour.Caption(), tour);  // an empty text keeps the caption
  EXPECT_EQ(s.runPattern.Caption(), test::Translated("Stop"));
  // isVisibleTo leaves the host's own visibility out of the question, so the check also holds
  // while the host is not on screen.
  EXPECT_TRUE(s.runPattern.isVisibleTo(host.get()));
  EXPECT_TRUE(s.runAutoTour.isVisibleTo(host.get()));
}

TEST_F(PtzSkinTest, ListsArePlacedByTheComboBoxSectionAndShareOneFont) {
  config->PtzPanelLook.ComboPreset.Position = "60,100,120,126";
  config->PtzPanelLook.GoPreset.Position = "0,0,10,10";  // a button's place moves only the button
  auto host = Build();
  // The string holds left, top, right and bottom: the width is 120 - 60 = 60 and the height 126 -
  // 100 = 26.
  EXPECT_EQ(host->skin.presetList.geometry(), QRect(60, 100, 60, 26));
  // The preset list alone sets the size: its inner height less 6, which gives 20 for a 26-pixel
  // list without a frame.
  const int pixels = host->skin.presetList.contentsRect().height() - 6;
  for (CSkinCbx* list : {&host->skin.presetList, &host->skin.autoTourList, &host->skin.patternList}) {
    EXPECT_EQ(list->font().pixelSize(), pixels);
  }
}

TEST_F(PtzSkinTest, HiddenControlsExistWithoutRoom) {
  config->PtzPanelLook.Wiper.IsVisible = 0;
  config->PtzPanelLook.ComboPattern.IsVisible = 0;
  auto host = Build();
  EXPECT_EQ(ui::CDialogControls::FindControl(host.get(), id::kWiper), &host->skin.wiper);
  // A control switched off gets an empty rectangle but still exists under its id, so lookups and
  // EnableControls need no special case for it.
  EXPECT_TRUE(host->skin.wiper.geometry().isEmpty());
  EXPECT_TRUE(host->skin.patternList.geometry().isEmpty());
  host->skin.EnableControls(0);
  EXPECT_FALSE(host->skin.wiper.isEnabled());
}

TEST_F(PtzSkinTest, PseudoLanguageBracketsEveryCaption) {
  test::UsePseudoLanguage();
  auto host = Build();
  gs::CheckBracketed(*host, "PTZ");
  // Guards the check above, which would prove nothing if the host had no captions at all.
  EXPECT_FALSE(gs::Captions(*host).empty());
}

}  // namespace
}  // namespace ptz_skin_test
}  // namespace tavix
