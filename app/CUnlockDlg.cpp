/*
 * Runs the screen lock as a modal dialog that switches between a small panel and the password
 * entry. Prepare computes both window rectangles once per run and starts collapsed;
 * ShowPasswordEntry and OnCollapse then swap the visible controls, the geometry and expanded_
 * together. Only OnUnlock ends the dialog here, after the password check succeeds.
 */
#include "app/CUnlockDlg.h"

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

namespace unlock_id = ids::unlock;

CUnlockDlg::CUnlockDlg(CClientConfig& config, CUserStore& users, CLoginThrottle& throttle, QWidget* parent)
    : CSkinDialog(ui::DialogTemplate{}, parent),
      config_(config),
      users_(users),
      throttle_(throttle),
      panel_(config, this) {
  setObjectName(QStringLiteral("CUnlockDlg"));
  BindSkin(skin_, config_.Unlock.MainSettings, config_.Unlock.MainSettings.TitleMode);
  panel_.SetOwnerDlg(this);
  panel_.move(0, 0);
}

CUnlockDlg::~CUnlockDlg() = default;

void CUnlockDlg::Prepare() {
  const std::string& user = users_.CurrentUser().id;
  resize(skin_.BackgroundSize());
  // Centred on the parent, or on the screen without one.
  QRect place(QPoint(), size());
  if (const QWidget* owner = parentWidget()) {
    place.moveCenter(owner->mapToGlobal(owner->rect().center()));
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    place.moveCenter(screen->availableGeometry().center());
  }
  expandedRect_ = place;
  // Without an anchor both states share the centred place. With one, a 200 by 100 panel and a
  // corner at (1919, 1079) give a top left of (1720, 980), as QRect counts its last pixel.
  compactRect_ = place;
  if (anchor_) {
    compactRect_ = QRect(QPoint(), panel_.size());
    compactRect_.moveBottomRight(anchor_->mapToGlobal(anchor_->rect().bottomRight()));
  }
  panel_.SetUserText(user);
  skin_.userName.setText(QString::fromStdString(user));
  skin_.password.clear();
  skin_.unlockErr.hide();
  ShowEntry(false);
  panel_.show();
  panel_.raise();
  setGeometry(compactRect_);
  expanded_ = false;
}

void CUnlockDlg::ShowEntry(bool show) {
  // Collapsed, the window is the panel's size: the dialog's own controls are hidden, not
  // only cut off.
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // The panel and the error text are left out because the callers set them; otherwise expanding
    // would also reveal an old error.
    if (child != &panel_ && child != &skin_.unlockErr) child->setVisible(show);
  }
}

int CUnlockDlg::Lock() {
  Prepare();
  if (extScreensModal_) extScreensModal_(true);
  const int result = ui::RunModalDialog(this);
  // Any other result leaves the extended screens disabled.
  if (result == platform::IDOK && extScreensModal_) extScreensModal_(false);
  return result;
}

void CUnlockDlg::OnCommand(int control, int code) {
  if (code != kClicked) return;
  // While collapsed, OK only opens the entry, so no check runs on a hidden password box.
  if (control == unlock_id::kOk) {
    if (expanded_) {
      OnUnlock();
    } else {
      ShowPasswordEntry();
    }
  } else if (control == unlock_id::kCancel) {
    OnCollapse();
  }
}

void CUnlockDlg::ShowPasswordEntry() {
  skin_.password.clear();
  skin_.unlockErr.hide();
  panel_.hide();
  ShowEntry(true);
  setGeometry(expandedRect_);
  expanded_ = true;
  skin_.password.setFocus();
}

void CUnlockDlg::OnCollapse() {
  skin_.password.clear();
  skin_.unlockErr.hide();
  ShowEntry(false);
  panel_.show();
  panel_.raise();
  setGeometry(compactRect_);
  expanded_ = false;
}

void CUnlockDlg::OnUnlock() {
  if (ConfirmPromptPassword(config_, users_, throttle_, skin_)) EndDialog(platform::IDOK);
}

}  // namespace tavix
