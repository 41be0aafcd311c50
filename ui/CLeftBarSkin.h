#pragma once
// The bitmap set of the left bar ("LeftBar_config.ini"): a skinned background and no
// controls; Load does nothing.
#include "ui/CLoadBmp.h"

namespace tavix {

class CLeftBarSkin : public CLoadBmp {
 public:
  CLeftBarSkin();
  ~CLeftBarSkin() override;
  void Load() override;
};

}  // namespace tavix
