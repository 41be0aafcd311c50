#pragma once
// The bitmap set of the main dialog: no controls of its own; Load does nothing.
#include "ui/CLoadBmp.h"

namespace tavix {

class CMainSkin : public CLoadBmp {
 public:
  CMainSkin();
  ~CMainSkin() override;
  void Load() override;
};

}  // namespace tavix
