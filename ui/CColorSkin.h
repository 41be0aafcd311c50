#pragma once
// Bitmap set of the colour panel ("color_config.ini"): Close, the title, four sliders
// (brightness, contrast, saturation, hue; 0 to 128, thumbs of the file's Sliders section)
// and the DefaultValue button with its caption.
#include "ui/CLoadBmp.h"
#include "ui/CSkinSlider.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"

namespace tavix {

class CColorSkin : public CLoadBmp {
 public:
  CColorSkin();
  ~CColorSkin() override;

  void Load() override;

  CxSkinButton close;
  CStaticEx title;
  CSkinSlider brightness;
  CSkinSlider contrast;
  CSkinSlider saturation;
  CSkinSlider hue;
  CxSkinButton defaultValue;
};

}  // namespace tavix
