#pragma once
// Bitmap set of the exit and unlock dialogs (one record shape): the title, OK and Cancel
// with their captions, the user-name and password labels, the wrong-password line and two
// boxes that accept only letters, digits, '_' and '+' and refuse pasting; the user-name box
// is read-only (the dialog fills it). The exit dialog fills its title itself; the unlock
// dialog shows the translated title of its skin file.
#include "ui/CLoadBmp.h"
#include "ui/CStaticEx.h"
#include "ui/CSupperEdit.h"
#include "ui/CxSkinButton.h"
#include "ui/skin/SkinSettings.h"

namespace tavix {

class CUnlockFormSkin : public CLoadBmp {
 public:
  struct Ids {
    int ok, cancel, userName, password;
  };
  // The record, the control ids, and whether the title shows the skin's text.
  CUnlockFormSkin(SkinUnlockRecord SkinSettings::*record, Ids ids, bool skinTitle);
  ~CUnlockFormSkin() override;

  void Load() override;

  CStaticEx title;
  CxSkinButton ok;
  CxSkinButton cancel;
  CStaticEx userNameLabel;
  CStaticEx passwordLabel;
  CStaticEx unlockErr;  // the wrong-password line
  CSupperEdit userName;
  CSupperEdit password;

 private:
  SkinUnlockRecord SkinSettings::*record_;
  Ids ids_;
  bool skinTitle_;
};

}  // namespace tavix
