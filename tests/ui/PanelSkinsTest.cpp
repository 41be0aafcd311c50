// The bitmap sets of the colour, audio, management and scheme panels on the generated
// skin: controls under their ids, slider ranges and thumbs, fixed captions, the shared
// expand button, screenshots and the pseudo-language.
#include <gtest/gtest.h>

#include "tests/support/GeneratedSkin.h"
#include "ui/CAudioControlDlgSkin.h"
#include "ui/CColorSkin.h"
#include "ui/CMenuManageSettingSkin.h"
#include "ui/CSchemeSkin.h"
#include "ui/ControlIds.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix {
namespace {

namespace gs = test::gs;
using ColourHost = gs::SkinHost<CColorSkin>;
using AudioHost = gs::SkinHost<CAudioControlDlgSkin>;
using MenuHost = gs::SkinHost<CMenuManageSettingSkin>;
using SchemeHost = gs::SkinHost<CSchemeSkin>;

// The modal service is replaced for the whole test, and TearDown turns a box nobody scripted into
// a failure that shows its text. A test that expects boxes has to queue their answers.
class PanelSkinsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const ui::ModalCall& call : script.Calls()) EXPECT_FALSE(call.defaulted) << "unscripted box: " << call.text;
  }
  ui::ScriptedModalService script;
  ui::ScopedModalService scope{&script};
  gs::GeneratedSkinConfig config;
};

// One row of the panel table. The hosts are different template types, so build returns them
// through their common HostBase. The ids are a multiset, which would keep a repeated id instead of
// merging it.
struct PanelCase {
  const char* name;
  std::function<std::unique_ptr<gs::HostBase>(const CClientConfig&)> build;
  std::multiset<int> ids;
  int texts;
};

// The builders read the configuration when they are called, not when the table is made, so a test
// may alter the skin or the language first. A new panel added here is picked up by both the
// control test and the caption test.
std::vector<PanelCase> Panels() {
  namespace c = ids::colour;
  namespace a = ids::audio;
  namespace m = ids::managemenu;
  namespace s = ids::scheme;
  return {
      {"colour", [](const CClientConfig& k) { return std::make_unique<ColourHost>(gs::FrameOf(k.ColorPanelLook)); },
       {c::kClose, c::kBrightness, c::kContrast, c::kSaturation, c::kHue, c::kDefaultValue}, 1},
      {"audio", [](const CClientConfig& k) { return std::make_unique<AudioHost>(gs::FrameOf(k.AudioPanelLook)); },
       {a::kClose, a::kMic, a::kSound, a::kAudioOff}, 1},
      {"managemenu",
       [](const CClientConfig& k) { return std::make_unique<MenuHost>(gs::FrameOf(k.ManageMenuLook)); },
       {m::kMenu, m::kSchMge, m::kRecPlan, m::kAlarmConfig, m::kAlarmRecordPlanCfg, m::kEmap, m::kDecCardManage,
        m::kUserManage, m::kDevMge, m::kNvdManage, m::kVORNManage, m::kExtScreenConfig, m::kUserConfig},
       1},
      {"scheme", [](const CClientConfig& k) { return std::make_unique<SchemeHost>(gs::FrameOf(k.SchemePanelLook)); },
       {s::kDeploy, s::kSchMge, s::kSchRun, s::kRecSchRun, s::kRecSchStop}, 1},
  };
}

TEST_F(PanelSkinsTest, EveryPanelBuildsItsControlsOnTheGeneratedSkin) {
  for (const PanelCase& p : Panels()) {
    auto host = p.build(*config);
    gs::CheckControls(*host, p.ids, p.texts, p.name);
    gs::CheckScreenshots(*host, p.name);
  }
  // Building on the generated skin must not raise any box, such as one for a missing image.
  EXPECT_EQ(script.CallCount(), 0u);
}

TEST_F(PanelSkinsTest, PseudoLanguageBracketsEveryCaption) {
  // The language is switched before the first host exists, because captions are set while a host
  // is built.
  test::UsePseudoLanguage();
  for (const PanelCase& p : Panels()) {
    auto host = p.build(*config);
    gs::CheckBracketed(*host, p.name);
  }
}

TEST_F(PanelSkinsTest, SlidersRunToTheirPanelsMaximum) {
  ColourHost colour(gs::FrameOf(config->ColorPanelLook));
  AudioHost audio(gs::FrameOf(config->AudioPanelLook));
  // The slider pointers lead into the two hosts above, which must stay alive for the loop.
  const struct {
    CSkinSlider* slider;
    int maximum;
  } cases[] = {{&colour.skin.brightness, 128}, {&colour.skin.contrast, 128}, {&colour.skin.saturation, 128},
               {&colour.skin.hue, 128},        {&audio.skin.mic, 100},        {&audio.skin.sound, 100}};
  for (const auto& c : cases) {
    // The maximum itself is accepted: 128 on the colour panel, 100 on the audio panel. One more,
    // 129 or 101, leaves the position where it was.
    c.slider->SetPos(c.maximum);
    EXPECT_EQ(c.slider->GetPos(), c.maximum);
    c.slider->SetPos(c.maximum + 1);  // beyond the range: refused
    EXPECT_EQ(c.slider->GetPos(), c.maximum);
  }
}

TEST_F(PanelSkinsTest, AMissingThumbOfTheColourFileCostsEverySliderOfBothPanels) {
  const std::string missing = config->ColorPanelLook.SliderBackImage_Over + ".gone";
  config->ColorPanelLook.SliderBackImage_Over = missing;
  // One box for each slider that cannot be made: four on the colour panel and two on the audio
  // panel, 4 + 2 = 6. The audio sliders fail too because they take this thumb from the colour
  // panel's look. The answers must be queued first, since the boxes appear while the hosts are
  // built.
  for (int i = 0; i < 6; ++i) script.QueueMessageBoxAnswer(1);
  ColourHost colour(gs::FrameOf(config->ColorPanelLook));
  AudioHost audio(gs::FrameOf(config->AudioPanelLook));
  const auto boxes = script.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 6u);
  for (const ui::ModalCall& box : boxes) EXPECT_NE(box.text.find(missing), std::string::npos) << box.text;
  // The sliders are not created; the buttons are.
  EXPECT_EQ(ui::CDialogControls::FindControl(&colour, ids::colour::kHue), nullptr);
  EXPECT_EQ(ui::CDialogControls::FindControl(&audio, ids::audio::kMic), nullptr);
  EXPECT_NE(ui::CDialogControls::FindControl(&audio, ids::audio::kAudioOff), nullptr);
}

TEST_F(PanelSkinsTest, CaptionsComeFromTheSkinOrTheSet) {
  // The looks are changed before the hosts are built, as a host takes its captions and visibility
  // from them at that moment.
  config->ManageMenuLook.DevMge.IsVisible = 0;
  config->ColorPanelLook.DefaultValue.Text = "Default";
  config->AudioPanelLook.AudioOff.Text = "Close Alarm Sound";
  MenuHost menu(gs::FrameOf(config->ManageMenuLook));
  ColourHost colour(gs::FrameOf(config->ColorPanelLook));
  AudioHost audio(gs::FrameOf(config->AudioPanelLook));
  // A hidden management button exists without room and keeps its fixed caption.
  EXPECT_EQ(ui::CDialogControls::FindControl(&menu, ids::managemenu::kDevMge), &menu.skin.devMge);
  EXPECT_TRUE(menu.skin.devMge.geometry().isEmpty());
  EXPECT_EQ(menu.skin.devMge.Caption(), test::Translated("Device Manage"));
  EXPECT_EQ(menu.skin.alarmConfig.Caption(), test::Translated("AlarmConfig"));
  EXPECT_EQ(menu.skin.menu.Caption(), "");
  EXPECT_EQ(colour.skin.defaultValue.Caption(), test::Translated("Default"));
  EXPECT_EQ(colour.skin.close.Caption(), "");
  EXPECT_EQ(audio.skin.audioOff.Caption(), test::Translated("Close Alarm Sound"));
  // Button captions in the title bar's caption colour.
  config->TitleBarLook.Btn_TextColor = "10,20,30";
  // A new host is needed to see the changed colour; the one built earlier keeps what it read.
  MenuHost recoloured(gs::FrameOf(config->ManageMenuLook));
  // SetTextColor hands back the colour it replaces, so this call reads the caption colour and
  // leaves 0 in its place.
  EXPECT_EQ(recoloured.skin.userConfig.SetTextColor(0), ParseColor("10,20,30"));
}

TEST_F(PanelSkinsTest, SchemeExpandButtonFollowsTheRightBarFile) {
  // The position text holds edges, not a size: left 100, top 2, right 120, bottom 22 give a button
  // 20 wide and 20 high. It is set in the right bar's look, although the button sits on the scheme
  // panel.
  config->RightBarLook.Deploy.Position = "100,2,120,22";
  config->SchemePanelLook.TiltleInfo.Isvisible = 0;
  SchemeHost scheme(gs::FrameOf(config->SchemePanelLook));
  EXPECT_EQ(scheme.skin.deploy.geometry(), QRect(100, 2, 20, 20));
  EXPECT_EQ(scheme.skin.deploy.Caption(), "");
  EXPECT_TRUE(scheme.skin.title.geometry().isEmpty());  // created all the same
  EXPECT_EQ(scheme.skin.title.parentWidget(), &scheme);
}

}  // namespace
}  // namespace tavix
