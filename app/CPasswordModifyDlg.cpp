/*
 * Collects an old and a new password in a modal dialog and carries the change through to the user
 * store. Run empties the fields and starts the modal loop; the OK button leads to
 * OnChangePassword, which stores the typed texts and ends the loop only when its checks pass.
 * ChangeOperatorPassword drives the dialog through IPasswordModify and reads the getters after Run
 * has returned IDOK. The dialog itself never changes a password; the store does.
 */
#include "app/CPasswordModifyDlg.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdio>

#include "config/CClientConfig.h"
#include "config/CUserStore.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "ui/ControlIds.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ParseText.h"
#include "ui/kit/ModalService.h"

namespace tavix {

namespace password_id = ids::pswmodify;

namespace {
// Letters, digits, '_' and '+'.
constexpr const char* kPasswordChars = "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_+";
}  // namespace

CPasswordModifyDlg::CPasswordModifyDlg(CClientConfig& config, CUserStore* users, QWidget* parent)
    : CSkinDialog(ui::DialogTemplate{}, parent), users_(users) {
  setObjectName(QStringLiteral("CPasswordModifyDlg"));
  BindSkin(skin_, config.PswModify.MainSettings, config.PswModify.MainSettings.TitleMode);
  for (CSupperEdit* box : {&skin_.oldPassword, &skin_.newPassword, &skin_.confirm}) {
    box->SetAllowChars(kPasswordChars);
    box->SetAllowPaste(false);
  }
  setWindowTitle(QString::fromStdString(Tr("Password Modify")));
  // The line between the boxes and the buttons, in the captions' colours.
  notice_.Create(QRect(24, height() - 82, width() - 48, 16), this, CStaticEx::kStaticId);
  notice_.SetBackColor(ParseColor(config.PswModify.MainSettings.Ctl_BackColor));
  notice_.SetTextColor(ParseColor(config.PswModify.MainSettings.Ctl_TextColor));
  notice_.hide();
  SetDraggable(true);
}

void CPasswordModifyDlg::SetNotice(const std::string& text) {
  notice_.SetText(text);
  // An empty text hides the line, so passing one is the way to take a notice away.
  notice_.setVisible(!text.empty());
}

CPasswordModifyDlg::~CPasswordModifyDlg() = default;

int CPasswordModifyDlg::Run(QWidget* owner) {
  // Clearing the stored texts first means that a cancelled run leaves the getters empty instead of
  // returning the passwords of an earlier run.
  oldPassword_.clear();
  newPassword_.clear();
  for (CSupperEdit* box : {&skin_.oldPassword, &skin_.newPassword, &skin_.confirm}) box->clear();
  // Over a shown owner, else centred on the owner's monitor (the primary one without owner).
  QRect place(QPoint(), size());
  const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  if (owner && owner->isVisible()) {
    // rect() is in the owner's own coordinates, while a top-level window is moved in screen
    // coordinates, hence the mapping.
    place.moveCenter(owner->mapToGlobal(owner->rect().center()));
  } else if (screen) {
    place.moveCenter(screen->availableGeometry().center());
  }
  move(place.topLeft());
  skin_.oldPassword.setFocus();
  const int result = ui::RunModalDialog(this);
  // Callers see two outcomes only: any modal result other than IDOK is returned as IDCANCEL.
  return result == platform::IDOK ? platform::IDOK : platform::IDCANCEL;
}

void CPasswordModifyDlg::OnCommand(int control, int code) {
  if (code != kClicked) return;
  if (control == password_id::kOk) {
    OnChangePassword();
  } else if (control == password_id::kCancel) {
    EndDialog(platform::IDCANCEL);
  }
}

// The checks run in the order length, empty, old password, confirmation, and the first that fails
// shows its message and returns. The stored passwords are written after the last check, so a
// refused attempt leaves them as they were.
void CPasswordModifyDlg::OnChangePassword() {
  const QString typedOld = skin_.oldPassword.text();
  const QString typedNew = skin_.newPassword.text();
  const QString typedAgain = skin_.confirm.text();
  const uint32_t warning = platform::MB_OK | platform::MB_ICONWARNING;
  // Exactly 32 characters pass and 33 are refused.
  if (typedNew.size() > kMaxPasswordLength) {
    char text[256];
    std::snprintf(text, sizeof text, "%s %d !", Tr("Password length can not be more than").c_str(),
                  kMaxPasswordLength);
    ShowMessage(text, warning);
    return;
  }
  if (typedNew.isEmpty()) {
    ShowMessage(Tr("The new password can not be empty!"), warning);
    return;
  }
  if (users_ && !users_->CheckCurrentPassword(typedOld.toStdString())) {
    ShowMessage(Tr("Old password is error!"), warning);
    return;
  }
  if (typedNew != typedAgain) {
    ShowMessage(Tr("Two password is different!"), warning);
    return;
  }
  oldPassword_ = typedOld.toStdString();
  newPassword_ = typedNew.toStdString();
  EndDialog(platform::IDOK);
}

int ChangeOperatorPassword(IPasswordModify& dialog, QWidget* owner, CUserStore& users,
                           const PasswordChangeSinks& sinks) {
  // The id is copied before the dialog opens, so the change and the warning below name the
  // operator who was logged in at that moment.
  const std::string operatorId = users.CurrentUser().id;
  // Without a logged-in operator the dialog is not opened, and neither sink is called.
  if (operatorId.empty()) return -1;
  if (dialog.Run(owner) != platform::IDOK) return 1;
  const std::string oldPassword = dialog.GetOldPassword();
  const std::string newPassword = dialog.GetNewPassword();
  // An unchanged password ends here, before the store, the log and the notice are reached.
  if (newPassword == oldPassword) return 1;
  // Only a non-empty new password is taken (the dialog refuses an empty one too).
  const int result = newPassword.empty() ? -1 : users.ChangePassword(operatorId, oldPassword, newPassword);
  const std::string outcome =
      Tr("Password Modify") + ": " + Tr(result == 0 ? "Succeed" : "Failed");
  // Either sink may be left empty. Calling an empty std::function throws, so each is tested first.
  if (sinks.log) sinks.log(0, 4, outcome);
  if (result != 0) TAVIX_LOG_WARN("password change of " + operatorId + " refused: " + std::to_string(result));
  if (sinks.notice) {
    sinks.notice(Tr("Prompt:"),
                 Tr(result == 0 ? "Change password succeed!" : "Password is wrong!"));
  }
  // The store's own failure code appears only in the warning above; the caller gets -1 for each of
  // them.
  return result == 0 ? 0 : -1;
}

}  // namespace tavix
