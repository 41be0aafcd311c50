#pragma once
// Bitmap set of the scheme panel ("SCH_config.ini"): the expand button shared with the
// other panels of the right bar (placed by "right_config.ini"), the scheme and record plan
// buttons (no captions) and the title.
#include "ui/CLoadBmp.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"

namespace tavix {

class CSchemeSkin : public CLoadBmp {
 public:
  CSchemeSkin();
  ~CSchemeSkin() override;

  void Load() override;

  CStaticEx title;
  CxSkinButton deploy;
  CxSkinButton schMge;
  CxSkinButton schRun;
  CxSkinButton recSchRun;
  CxSkinButton recSchStop;
};

}  // namespace tavix
