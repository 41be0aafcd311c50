#pragma once
// The screen lock: a modal dialog that ends only when the logged-in operator's password
// is given. It starts collapsed, a small panel at the lower right corner of the anchor
// window (the main window); the panel's Unlock button expands it, centred, to the id and
// password boxes; Cancel collapses it again and the lock stays.
//
// The password box always starts empty. While locked, the extended screens stay disabled:
// Lock disables them and enables them again only after the right password.
#include <QPointer>
#include <QRect>
#include <functional>

#include "app/CUnlockChildDlg.h"
#include "ui/CSkinDialog.h"
#include "ui/CUnlockDlgSkin.h"

namespace tavix {

class CClientConfig;
class CLoginThrottle;
class CUserStore;

class CUnlockDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 260;
  // Switches the extended screens' windows off (true) and on (false).
  using ExtScreensModal = std::function<void(bool modal)>;

  CUnlockDlg(CClientConfig& config, CUserStore& users, CLoginThrottle& throttle, QWidget* parent = nullptr);
  ~CUnlockDlg() override;

  // The window whose lower right corner receives the collapsed dialog; none: the dialog
  // stays centred.
  void SetAnchorWindow(QWidget* anchor) { anchor_ = anchor; }
  void SetExtScreensModal(ExtScreensModal modal) { extScreensModal_ = std::move(modal); }

  // Locks: disables the extended screens, runs the dialog through the modal seam and
  // enables them again when it ended with the right password. The dialog's result.
  int Lock();

  // The panel's Unlock button: the id and password boxes, centred.
  void ShowPasswordEntry();
  // Cancel: back to the panel; the lock stays.
  void OnCollapse();
  // OK while expanded: the password check.
  void OnUnlock();

  bool Expanded() const { return expanded_; }
  QRect CompactRect() const { return compactRect_; }
  QRect ExpandedRect() const { return expandedRect_; }
  CUnlockDlgSkin& SkinSet() { return skin_; }
  CUnlockChildDlg& Panel() { return panel_; }

 protected:
  void OnCommand(int id, int code) override;

 private:
  // Fills the dialog for a run: collapsed, at the anchor's corner.
  void Prepare();
  // Expanded: the dialog's own controls; collapsed: none of them (the panel covers it).
  void ShowEntry(bool show);

  CClientConfig& config_;
  CUserStore& users_;
  CLoginThrottle& throttle_;
  CUnlockDlgSkin skin_;
  CUnlockChildDlg panel_;
  QPointer<QWidget> anchor_;
  ExtScreensModal extScreensModal_;
  QRect compactRect_;
  QRect expandedRect_;
  bool expanded_ = false;
};

}  // namespace tavix
