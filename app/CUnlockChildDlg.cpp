/*
 * Shows the locked screen's small panel and passes its Unlock click to the owning unlock dialog,
 * which switches to the password entry.
 */
#include "app/CUnlockChildDlg.h"

#include "app/CUnlockDlg.h"
#include "config/CClientConfig.h"
#include "ui/ControlIds.h"

namespace tavix {

CUnlockChildDlg::CUnlockChildDlg(CClientConfig& config, QWidget* parent) : CSkinDialog(ui::DialogTemplate{}, parent) {
  setWindowFlags(Qt::Widget);
  BindSkin(skin_, config.UnlockChild.MainSettings, config.UnlockChild.MainSettings.TitleMode);
}

CUnlockChildDlg::~CUnlockChildDlg() = default;

void CUnlockChildDlg::SetUserText(const std::string& id) { skin_.second.SetText(id); }

void CUnlockChildDlg::OnCommand(int id, int code) {
  // Without an owner the click does nothing, so SetOwnerDlg must come first.
  if (code == kClicked && id == ids::unlockchild::kUnlock && owner_ != nullptr) owner_->ShowPasswordEntry();
}

}  // namespace tavix
