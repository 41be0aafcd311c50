/*
 * Builds the form shared by two dialogs from whichever skin record the constructor was given. The
 * constructor only stores its choices; Load reads the record through the stored member pointer and
 * passes the steps for all the controls to RunSkinSetSteps.
 */
#include "ui/CUnlockFormSkin.h"

#include "config/CClientConfig.h"
#include "ui/SkinSetStep.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

CUnlockFormSkin::CUnlockFormSkin(SkinUnlockRecord SkinSettings::*record, Ids ids, bool skinTitle)
    : record_(record), ids_(ids), skinTitle_(skinTitle) {}
CUnlockFormSkin::~CUnlockFormSkin() = default;

void CUnlockFormSkin::Load() {
  const SkinUnlockRecord& r = CClientConfig::Instance()->*record_;
  const std::string& colour = r.MainSettings.Btn_TextColor;
  // Alignment is set on a named step before the list is built, because the list takes a copy; a
  // later change would not reach it.
  SkinSetStep titleStep = TextStep(title, r.TiltleInfo, skinTitle_ ? Tr(r.TiltleInfo.Text) : std::string());
  titleStep.align = CStaticEx::kAlignCentre;
  SkinSetStep errStep = TextStep(unlockErr, r.UnlockErr, Tr("Password is wrong!"));
  errStep.align = CStaticEx::kAlignCentre;
  RunSkinSetSteps(*this, {
      ButtonStep(ok, ids_.ok, r.Ok, Tr(r.Ok.Text), colour),
      ButtonStep(cancel, ids_.cancel, r.Cancel, Tr(r.Cancel.Text), colour),
      titleStep,
      TextStep(userNameLabel, r.UserName, Tr(r.UserName.Text)),
      TextStep(passwordLabel, r.Password, Tr(r.Password.Text)),
      errStep,
      BoxStep(userName, ids_.userName, r.TxtUserName_Position, true, false),
      BoxStep(password, ids_.password, r.TxtPsw_Position, false, true),
  });
}

}  // namespace tavix
