#pragma once
// The bitmap set of the playback bar for record files ("play.ini"): seven buttons cut out
// of the button sheet and the position slider. Caption colour: that of the record
// management skin. The skin's Head and Tail buttons are not used.
#include "ui/CLoadBmpEx.h"
#include "ui/CPlaySlider.h"
#include "ui/CxSkinButton.h"

namespace tavix {

class CPlayControlDlgSkin : public CLoadBmpEx {
 public:
  CPlayControlDlgSkin();
  ~CPlayControlDlgSkin() override;

  void Load() override;

  CPlaySlider position;
  CxSkinButton pause;
  CxSkinButton start;
  CxSkinButton stop;
  CxSkinButton fast;
  CxSkinButton slow;
  CxSkinButton openFile;
  CxSkinButton playList;
};

}  // namespace tavix
