#pragma once
// The bitmap set of the device tree panel ("DEV_config.ini"): the Deploy button, placed by
// the right bar's skin ("right_config.ini") like every right-bar panel's, and the title.
#include "ui/CLoadBmp.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"

namespace tavix {

class CDeviceSkin : public CLoadBmp {
 public:
  CDeviceSkin();
  ~CDeviceSkin() override;

  void Load() override;

  CxSkinButton deploy;
  CStaticEx title;
};

}  // namespace tavix
