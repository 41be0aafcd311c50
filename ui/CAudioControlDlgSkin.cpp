/*
 * Fills the audio panel's set from the client configuration. Load joins the panel's own look with
 * the title bar's caption colour and the slider thumbs, and hands RunSkinSetSteps one list of
 * steps for the buttons, the title and the two sliders.
 */
#include "ui/CAudioControlDlgSkin.h"

#include "config/CClientConfig.h"
#include "ui/ControlIds.h"
#include "ui/SkinSetStep.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

namespace {
constexpr int kVolumeMaximum = 100;
}  // namespace

CAudioControlDlgSkin::CAudioControlDlgSkin() = default;
CAudioControlDlgSkin::~CAudioControlDlgSkin() = default;

void CAudioControlDlgSkin::Load() {
  const CClientConfig& config = *CClientConfig::Instance();
  const AudioPanelLook& look = config.AudioPanelLook;
  const std::string& colour = config.TitleBarLook.Btn_TextColor;
  // Fetched once and given to both sliders, so the two look alike.
  const SliderThumbs thumbs = ColourPanelThumbs();
  namespace id = ids::audio;
  RunSkinSetSteps(*this, {
      ButtonStep(close, id::kClose, look.Close, "", colour),
      TextStep(title, look.TiltleInfo, Tr(look.TiltleInfo.Text)),
      SliderStep(mic, id::kMic, look.Mic.IsVisible, look.Mic.Position, thumbs, kVolumeMaximum),
      SliderStep(sound, id::kSound, look.Sound.IsVisible, look.Sound.Position, thumbs, kVolumeMaximum),
      ButtonStep(audioOff, id::kAudioOff, look.AudioOff, Tr(look.AudioOff.Text), colour),
  });
}

}  // namespace tavix
