#pragma once
// Bitmap set of the alarm output panel ("alarmoutctl_config.ini"): Close, the title and
// the two buttons that switch every alarm output off and on, captioned in the title bar's
// caption colour.
#include "ui/CLoadBmp.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"

namespace tavix {

class CAlarmOutputControlSkin : public CLoadBmp {
 public:
  CAlarmOutputControlSkin();
  ~CAlarmOutputControlSkin() override;

  void Load() override;

  CxSkinButton close;
  CxSkinButton alarmOutCtlOpen;   // switches the outputs on
  CxSkinButton alarmOutCtlClose;  // switches the outputs off
  CStaticEx title;
};

}  // namespace tavix
