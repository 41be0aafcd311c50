#pragma once
// The bitmap set of the record management dialog ("RecordMGE_config.ini"): the close and
// size-switch title buttons and the title text. The skin's minimize button is not used.
#include "ui/CLoadBmp.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"

namespace tavix {

class CRecordManageDlgSkin : public CLoadBmp {
 public:
  CRecordManageDlgSkin();
  ~CRecordManageDlgSkin() override;

  void Load() override;

  CxSkinButton close;
  CxSkinButton sizeSwitch;
  CxSkinButton unused;  // not configured by Load
  CStaticEx title;
};

}  // namespace tavix
