#pragma once
// Bitmap set of the password change dialog ("PswModify_config.ini"): OK and Cancel with
// their captions, the labels of the old, new and confirmation boxes, the three password
// boxes (only letters, digits, '_' and '+'; no pasting) and the centred heading.
#include "ui/CLoadBmp.h"
#include "ui/CStaticEx.h"
#include "ui/CSupperEdit.h"
#include "ui/CxSkinButton.h"

namespace tavix {

class CPasswordModifyDlgSkin : public CLoadBmp {
 public:
  CPasswordModifyDlgSkin();
  ~CPasswordModifyDlgSkin() override;

  void Load() override;

  CxSkinButton ok;
  CxSkinButton cancel;
  CStaticEx password;
  CStaticEx password1;
  CStaticEx password2;
  CSupperEdit oldPassword;
  CSupperEdit newPassword;
  CSupperEdit confirm;
  CStaticEx passwordTitle;
};

}  // namespace tavix
