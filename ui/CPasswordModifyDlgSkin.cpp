/*
 * Dresses the password change dialog from the PswModify record. Load builds one step per control,
 * with captions and labels translated from the texts in the skin, and runs them together through
 * RunSkinSetSteps.
 */
#include "ui/CPasswordModifyDlgSkin.h"

#include "config/CClientConfig.h"
#include "ui/ControlIds.h"
#include "ui/SkinSetStep.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

CPasswordModifyDlgSkin::CPasswordModifyDlgSkin() = default;
CPasswordModifyDlgSkin::~CPasswordModifyDlgSkin() = default;

void CPasswordModifyDlgSkin::Load() {
  const SkinPswModifyRecord& r = CClientConfig::Instance()->PswModify;
  const std::string& colour = r.MainSettings.Btn_TextColor;
  namespace id = ids::pswmodify;
  // The heading is built apart from the list because its alignment has to be changed first: the
  // list takes a copy of the step, so a later change to this variable would not reach it.
  SkinSetStep heading = TextStep(passwordTitle, r.Password_Title, Tr(r.Password_Title.Text));
  heading.align = CStaticEx::kAlignCentre;
  RunSkinSetSteps(*this, {
      ButtonStep(ok, id::kOk, r.Ok, Tr(r.Ok.Text), colour),
      ButtonStep(cancel, id::kCancel, r.Cancel, Tr(r.Cancel.Text), colour),
      TextStep(password, r.Password, Tr(r.Password.Text)),
      TextStep(password1, r.Password_1, Tr(r.Password_1.Text)),
      TextStep(password2, r.Password_2, Tr(r.Password_2.Text)),
      // "TxtOldPsw_Text" holds a rectangle like its neighbours.
      BoxStep(oldPassword, id::kOldPassword, r.TxtOldPsw_Text, false, true),
      BoxStep(newPassword, id::kNewPassword, r.TxtPsw_1_Position, false, true),
      BoxStep(confirm, id::kConfirm, r.TxtPsw_2_Position, false, true),
      heading,
  });
}

}  // namespace tavix
