#pragma once
// Bitmap set of the audio panel ("audio_config.ini"): Close, the title, the microphone and
// sound volume sliders (0 to 100, thumbs of the colour panel's file) and the button that
// stops the alarm sound.
#include "ui/CLoadBmp.h"
#include "ui/CSkinSlider.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"

namespace tavix {

class CAudioControlDlgSkin : public CLoadBmp {
 public:
  CAudioControlDlgSkin();
  ~CAudioControlDlgSkin() override;

  void Load() override;

  CxSkinButton close;
  CStaticEx title;
  CSkinSlider mic;
  CSkinSlider sound;
  CxSkinButton audioOff;
};

}  // namespace tavix
