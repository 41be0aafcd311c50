#pragma once
// The bitmap set of the playback bar for playback by time ("play_ex.ini"): five buttons
// cut out of the button sheet, captioned in the record management skin's colour.
#include "ui/CLoadBmpEx.h"
#include "ui/CxSkinButton.h"

namespace tavix {

class PlayControlByTimeSkin : public CLoadBmpEx {
 public:
  PlayControlByTimeSkin();
  ~PlayControlByTimeSkin() override;

  void Load() override;

  CxSkinButton pause;
  CxSkinButton start;
  CxSkinButton stop;
  CxSkinButton fast;
  CxSkinButton slow;
};

}  // namespace tavix
