#pragma once
// Bitmap set of the unlock dialog's child panel ("UnlockChild_config.ini"): the Unlock
// button, the title with a colon, and a second text one title height plus 5 pixels below
// the title, whose content the panel sets.
#include "ui/CLoadBmp.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"

namespace tavix {

class CUnlockChildDlgSkin : public CLoadBmp {
 public:
  CUnlockChildDlgSkin();
  ~CUnlockChildDlgSkin() override;

  void Load() override;

  CxSkinButton unlock;
  CStaticEx title;
  CStaticEx second;
};

}  // namespace tavix
