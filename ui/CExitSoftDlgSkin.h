#pragma once
// Bitmap set of the exit dialog; its title stays empty until the dialog fills it.
#include "ui/CUnlockFormSkin.h"
#include "ui/ControlIds.h"

namespace tavix {

class CExitSoftDlgSkin : public CUnlockFormSkin {
 public:
  CExitSoftDlgSkin()
      : CUnlockFormSkin(&SkinSettings::ExitSoft, {ids::exitsoft::kOk, ids::exitsoft::kCancel, ids::exitsoft::kUserName, ids::exitsoft::kPassword},
                        false) {}
};

}  // namespace tavix
