#pragma once
// Bitmap set of the unlock dialog; its title is the translated title of its skin file.
#include "ui/CUnlockFormSkin.h"
#include "ui/ControlIds.h"

namespace tavix {

class CUnlockDlgSkin : public CUnlockFormSkin {
 public:
  CUnlockDlgSkin()
      : CUnlockFormSkin(&SkinSettings::Unlock, {ids::unlock::kOk, ids::unlock::kCancel, ids::unlock::kUserName, ids::unlock::kPassword},
                        true) {}
};

}  // namespace tavix
