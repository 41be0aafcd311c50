/*
 * Builds the login controls from a table of rows, each tying a member control to its settings in
 * the Login record. RunSkinRows works through the table with one shared button text colour. Load
 * then restricts what the user name and password boxes accept.
 */
#include "ui/CLoginSkin.h"

#include "config/CClientConfig.h"
#include "ui/BitmapSetRows.h"
#include "ui/ControlIds.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

CLoginSkin::CLoginSkin() = default;
CLoginSkin::~CLoginSkin() = default;

void CLoginSkin::Load() {
  const SkinLoginRecord& r = CClientConfig::Instance()->Login;
  namespace id = ids::login;
  // The rows hold the addresses of this object's members, while label texts pass through Tr first.
  const std::vector<SkinRow> rows = {
      ButtonRow{&ok, id::kOk, r.Ok, ButtonDress::kFull, true},
      ButtonRow{&cancel, id::kCancel, r.Cancel, ButtonDress::kFull, true},
      ButtonRow{&savePassword, id::kSavePassword, r.SavePassword, ButtonDress::kBare},
      TextRow{&userNameLabel, r.UserName, Tr(r.UserName.Text), {}},
      TextRow{&passwordLabel, r.Password, Tr(r.Password.Text), {}},
      TextRow{&savePasswordLabel, r.SavePasswordText, Tr(r.SavePasswordText.Text), {}},
      EditRow{&userName, id::kUserName, r.TxtUserName_Position, false},
      EditRow{&password, id::kPassword, r.TxtPsw_Position, true},
  };
  RunSkinRows(*this, rows, ParseColor(r.MainSettings.Btn_TextColor));
  for (CSupperEdit* box : {&userName, &password}) {
    box->SetAllowChars(kAllowedChars);
    box->SetAllowPaste(false);
  }
}

}  // namespace tavix
