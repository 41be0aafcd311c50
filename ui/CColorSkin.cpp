/*
 * Builds the colour panel's controls from the client configuration. Load gathers the control keys,
 * the shared thumb pictures and the text colour, makes one step per control and passes the list to
 * RunSkinSetSteps together with this set.
 */
#include "ui/CColorSkin.h"

#include "config/CClientConfig.h"
#include "ui/ControlIds.h"
#include "ui/SkinSetStep.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

namespace {
constexpr int kColourMaximum = 128;
}  // namespace

CColorSkin::CColorSkin() = default;
CColorSkin::~CColorSkin() = default;

void CColorSkin::Load() {
  const CClientConfig& config = *CClientConfig::Instance();
  const ColorPanelLook& look = config.ColorPanelLook;
  const std::string& colour = config.TitleBarLook.Btn_TextColor;
  const SliderThumbs thumbs = ColourPanelThumbs();
  namespace id = ids::colour;
  // Binds what the four sliders share, the thumbs and the maximum of 128, so that a call names
  // only the control, its id and its keys.
  auto slider = [&](CSkinSlider& s, int sliderId, const SkinSliderKeys& keys) {
    return SliderStep(s, sliderId, keys.IsVisible, keys.Position, thumbs, kColourMaximum);
  };
  RunSkinSetSteps(*this, {
      ButtonStep(close, id::kClose, look.Close, "", colour),
      TextStep(title, look.TiltleInfo, Tr(look.TiltleInfo.Text)),
      slider(brightness, id::kBrightness, look.Brightness),
      slider(contrast, id::kContrast, look.Contrast),
      // The reader stores the saturation slider's flag with its group.
      slider(saturation, id::kSaturation, look.Saturation),
      slider(hue, id::kHue, look.Hue),
      ButtonStep(defaultValue, id::kDefaultValue, look.DefaultValue, Tr(look.DefaultValue.Text), colour),
  });
}

}  // namespace tavix
