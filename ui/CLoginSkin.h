#pragma once
// The bitmap set of the login dialog ("Login_config.ini"): OK and Cancel with captions, the
// save-password switch (a bare button the dialog uses as a check box), three labels and
// the user-name and password boxes, which take only digits, Latin letters, '_' and '+'
// and refuse pasted text.
#include "ui/CLoadBmp.h"
#include "ui/CStaticEx.h"
#include "ui/CSupperEdit.h"
#include "ui/CxSkinButton.h"

namespace tavix {

class CLoginSkin : public CLoadBmp {
 public:
  // The characters the two boxes accept.
  static constexpr const char* kAllowedChars = "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_+";

  CLoginSkin();
  ~CLoginSkin() override;

  void Load() override;

  CxSkinButton ok;
  CxSkinButton cancel;
  CxSkinButton savePassword;
  CStaticEx unused;  // not configured by Load
  CStaticEx userNameLabel;
  CStaticEx passwordLabel;
  CStaticEx savePasswordLabel;
  CSupperEdit userName;
  CSupperEdit password;
};

}  // namespace tavix
