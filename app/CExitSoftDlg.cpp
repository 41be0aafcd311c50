/*
 * Asks the operator for the password in a modal dialog and reports the answer as IDOK or IDCANCEL.
 * Run prepares the fields, then blocks in the modal dialog; OK goes through OnConfirm, which ends
 * the dialog only if the password check succeeds. The configuration, user store and throttle are
 * held by reference and must outlive the dialog.
 */
#include "app/CExitSoftDlg.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/CLoginThrottle.h"
#include "app/PromptPassword.h"
#include "app/ShellText.h"
#include "config/CClientConfig.h"
#include "config/CUserStore.h"
#include "platform/MessageBox.h"
#include "ui/ControlIds.h"
#include "ui/kit/ModalService.h"

namespace tavix {

namespace exit_id = ids::exitsoft;

CExitSoftDlg::CExitSoftDlg(CClientConfig& config, CUserStore& users, CLoginThrottle& throttle, QWidget* parent)
    : CSkinDialog(ui::DialogTemplate{}, parent), config_(config), users_(users), throttle_(throttle) {
  setObjectName(QStringLiteral("CExitSoftDlg"));
  BindSkin(skin_, config_.ExitSoft.MainSettings, config_.ExitSoft.MainSettings.TitleMode);
}

CExitSoftDlg::~CExitSoftDlg() = default;

// Resets what an earlier run left behind, the typed password and the error mark, so one dialog
// object can be run again. Without an owner it is centred on the primary screen's available area.
void CExitSoftDlg::Prepare() {
  QRect place(QPoint(), size());
  if (const QWidget* owner = parentWidget()) {
    place.moveCenter(owner->mapToGlobal(owner->rect().center()));
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    place.moveCenter(screen->availableGeometry().center());
  }
  move(place.topLeft());
  skin_.userName.setText(QString::fromStdString(users_.CurrentUser().id));
  skin_.userName.setEnabled(false);
  skin_.password.clear();
  skin_.unlockErr.hide();
  skin_.title.SetText(title_);
  setWindowTitle(QString::fromStdString(title_));
  skin_.password.setFocus();
}

int CExitSoftDlg::Run() {
  Prepare();
  const int result = ui::RunModalDialog(this);
  // Every result but IDOK counts as a cancel, so callers need to test for one value only.
  return result == platform::IDOK ? platform::IDOK : platform::IDCANCEL;
}

void CExitSoftDlg::OnCommand(int control, int code) {
  if (code != kClicked) return;
  if (control == exit_id::kOk) {
    OnConfirm();
  } else if (control == exit_id::kCancel) {
    EndDialog(platform::IDCANCEL);
  }
}

void CExitSoftDlg::OnConfirm() {
  if (ConfirmPromptPassword(config_, users_, throttle_, skin_)) EndDialog(platform::IDOK);
}

}  // namespace tavix
