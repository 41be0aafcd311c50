#pragma once
// The super user's operator manager: a list of the store's operators, a form with the
// rights boxes, Add / Update / Delete in memory, and OK that writes the store and prepares
// (or deletes) the operators' folders. The password boxes are never filled from a record:
// empty on Update keeps the password. Only the logged-in super user can load or save.
#include <string>
#include <vector>

#include "config/UserInfo.h"
#include "ui/CCtrlColorChange.h"
#include "ui/CPromptText.h"
#include "ui/CSkinDialog.h"
#include "ui/TitleDialogSkins.h"

namespace tavix {

class CClientConfig;
class CUserStore;
class IShellCore;

class CUserManageDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 172;
  enum Mode { kBrowse = 0, kAdd = 1, kUpdate = 2 };

  CUserManageDlg(IShellCore& core, CClientConfig& config, QWidget* parent = nullptr);
  ~CUserManageDlg() override;

  // True when the logged-in operator is the super user.
  bool Allowed() const;
  // Reset, forget pending deletions, reload the rows from the store; browse mode. Refused
  // (false, nothing loaded) for anyone but the super user.
  bool ReloadUsers();
  // Checks the right, reloads and shows; false when refused.
  bool Open();
  // OK: the store becomes the list; folders are deleted and prepared. False when refused.
  bool OnSave();

  void OnAdd();
  void OnUpdate();
  void OnDelete();
  void OnReset();

  Mode CurrentMode() const { return mode_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const UserInfo& Row(int index) const { return rows_.at(static_cast<size_t>(index)); }
  void SelectRow(int index);

 protected:
  void OnCommand(int id, int code) override;
  void showEvent(QShowEvent* event) override;
  // The pointer over a control shows its hint in the prompt line.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LoadUsers();
  void SetMode(Mode mode);
  void FillForm(int row);
  void ClearForm();
  void RefreshRow(int row);
  int SelectedRow() const;
  long FormRights() const;
  bool ValidateInput(bool add);
  void Notice(const std::string& text);
  int Warn(const std::string& text, uint32_t type);

  IShellCore& core_;
  CUserStore& users_;
  CClientConfig& config_;
  CUserManageDlgSkin skin_;
  std::vector<UserInfo> rows_;      // one record per list row, in row order
  std::vector<UserInfo> deleted_;   // deleted since the last save or reload
  Mode mode_ = kBrowse;
  CPromptText prompt_;
  CCtrlColorChange colours_;
};

}  // namespace tavix
