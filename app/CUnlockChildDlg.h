#pragma once
// The small panel a locked screen shows at the corner of the main window: the title, the
// logged-in operator's id and the Unlock button, which opens the password entry of the
// unlock dialog that owns the panel.
#include <QPointer>
#include <string>

#include "ui/CSkinDialog.h"
#include "ui/CUnlockChildDlgSkin.h"

namespace tavix {

class CClientConfig;
class CUnlockDlg;

class CUnlockChildDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 263;

  CUnlockChildDlg(CClientConfig& config, QWidget* parent);
  ~CUnlockChildDlg() override;

  void SetOwnerDlg(CUnlockDlg* owner) { owner_ = owner; }
  // The text under the title: the operator's id.
  void SetUserText(const std::string& id);

  CUnlockChildDlgSkin& SkinSet() { return skin_; }

 protected:
  void OnCommand(int id, int code) override;

 private:
  CUnlockChildDlgSkin skin_;
  CUnlockDlg* owner_ = nullptr;
};

}  // namespace tavix
