#pragma once
// The decoder-server list editor: one list per operator it may edit (the super user's own
// and every operator's for the super user, else the operator's own), each in a manager of
// its own loaded from that operator's "VORN.xml"; a check-box list of the chosen list's
// servers and a form that adds, updates and deletes; OK writes every list, reloads the
// logged-in operator's list into the core and brings its sessions in line with the edits.
//
// Calls that wait for a decoder server (the login test of a new server, the logoffs and
// logins after OK) run on a worker, one after the other; the dialog waits for their result
// with its form disabled, and the result comes back to the UI thread.
#include <memory>
#include <string>

#include "core/decoders/CVornServerMgr.h"
#include "ui/OperatorListDlg.h"
#include "ui/TitleDialogSkins.h"

namespace tavix {

class CClientConfig;
class IVornManageCore;

class CVORNManageDlg : public COperatorListDlg {
 public:
  static constexpr int kTemplateId = 245;
  enum Mode { kBrowsing = kBrowse, kAdding = COperatorListDlg::kAdding, kUpdating = COperatorListDlg::kUpdating };

  // Control ids beside the shared ones.
  static constexpr int kManufacturer = 1006, kType = 1007, kServerList = kRecordList, kDisplayNum = 1879,
                       kCancel = 1025;
  static constexpr int kClose = 2379;

  CVORNManageDlg(IVornManageCore& core, CClientConfig& config, QWidget* parent = nullptr);
  ~CVORNManageDlg() override;

  // Rebuilds the operator list and the managers from their files and shows the first
  // operator's list (the bottom bar calls it each time it shows the dialog).
  void LoadServerList();
  // Shows the chosen operator's list in browse mode.
  void FillList();

  // Buttons, as their clicks run them.
  void OnReset() override;
  void OnAdd() override;
  void OnUpdate() override;
  void OnDelete() override;
  void OnOk() override;
  void OnClose();
  // A double click on the list header: checks or clears every row.
  void ToggleAllChecked() { ToggleAllTicked(); }

  // The form's checks in their order; false after the failing check's box.
  bool Validate();

  // State, for tests.
  Mode CurrentMode() const { return static_cast<Mode>(mode_); }
  CVornServerMgr* List(int entry) const { return StoreAt<CVornServerMgr>(entry); }
  CVornServerMgr* ChosenList() const { return List(ChosenEntry()); }
  int RowServerId(int row) const { return RowId(row); }
  int CheckedCount() const { return ticked_; }
  int DefaultPort() const { return defaultPort_; }

 protected:
  void OnUserChosen() override;
  void OnQuit() override { OnClose(); }
  void OnOK() override {}
  void OnCancel() override {}
  void OnRowsChanged() override;
  void OnFormIdle() override { SetMode(mode_); }
  void PopupNotice(const std::string& title, const std::string& text) override;

 private:
  struct Form {
    std::string title, desc, ip, user, password, confirm;
    int port = 0;
    int displayCount = 1;  // 0: nothing chosen
  };

  void BuildControls();
  void SetMode(int mode);
  void ClearForm();
  void ShowRow(int row);
  void SetRow(const VornServerInfo& server, int row);
  bool ReadForm(Form& form) const;

  IVornManageCore& core_;
  CVORNManageDlgSkin skin_;
  int defaultPort_ = 37777;
};

}  // namespace tavix
