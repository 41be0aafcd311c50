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
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "core/decoders/CVornServerMgr.h"
#include "ui/CCtrlColorChange.h"
#include "ui/CPromptText.h"
#include "ui/MaskedPasswordBoxes.h"
#include "ui/CSkinDialog.h"
#include "ui/DeviceCallQueue.h"
#include "ui/TitleDialogSkins.h"

class QTreeWidgetItem;

namespace tavix {

class CClientConfig;
class IVornManageCore;

class CVORNManageDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 245;
  enum Mode { kBrowsing = 0, kAdding = 1, kUpdating = 2 };

  // Control ids.
  static constexpr int kManufacturer = 1006, kType = 1007, kUserList = 1009, kServerList = 1022, kTitle = 1154,
                       kDesc = 1847, kIp = 1846, kPort = 1848, kUser = 1849, kPassword = 1850, kConfirm = 1851,
                       kDisplayNum = 1879, kReset = 1012, kAdd = 1011, kUpdate = 1141, kDelete = 1130, kHint = 1856,
                       kOk = 1424, kCancel = 1025;
  static constexpr int kClose = 2379;

  CVORNManageDlg(IVornManageCore& core, CClientConfig& config, QWidget* parent = nullptr);
  ~CVORNManageDlg() override;

  // Rebuilds the operator list and the managers from their files and shows the first
  // operator's list (the bottom bar calls it each time it shows the dialog).
  void LoadServerList();
  // Shows the chosen operator's list in browse mode.
  void FillList();

  // Buttons, as their clicks run them.
  void OnReset();
  void OnAdd();
  void OnUpdate();
  void OnDelete();
  void OnOk();
  void OnClose();
  // A double click on the list header: checks or clears every row.
  void ToggleAllChecked();

  // The form's checks in their order; false after the failing check's box.
  bool Validate();

  // State, for tests.
  Mode CurrentMode() const { return static_cast<Mode>(mode_); }
  int UserCount() const { return static_cast<int>(entries_.size()); }
  std::string UserText(int entry) const;
  CVornServerMgr* List(int entry) const;
  CVornServerMgr* ChosenList() const;
  int RowCount() const;
  int RowServerId(int row) const;
  int CheckedCount() const { return checkedRows_; }
  int DefaultPort() const { return defaultPort_; }
  // Calls posted to the worker that have not come back yet.
  int Pending() const { return pending_; }

 protected:
  void OnCommand(int id, int code) override;
  void OnOK() override {}
  void OnCancel() override {}
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct UserEntry {
    std::string text;
    std::string operatorId;
    std::string file;
    bool own = false;  // the logged-in operator's list
    std::shared_ptr<CVornServerMgr> list;
  };
  struct Form {
    std::string title, desc, ip, user, password, confirm;
    int port = 0;
    int displayCount = 1;  // 0: nothing chosen
  };

  void BuildControls();
  void ReleaseLists();
  void SetMode(int mode);
  void ClearForm();
  void ShowRow(int row);
  void SetRow(const VornServerInfo& server, int row);
  bool ReadForm(Form& form) const;
  int SelectedRow() const;
  void SelectRow(int row);
  void OnListClicked();
  void OnListItemChanged(QTreeWidgetItem* item, int column);
  void ShowWarning(const std::string& text);
  void Notice(const std::string& text);
  void SetBusy(bool busy);
  // OK's steps after the files were written: the worker's calls, then the notice.
  void FinishSave(int generation);

  IVornManageCore& core_;
  CClientConfig& config_;
  CVORNManageDlgSkin skin_;
  CPromptText prompt_;
  CCtrlColorChange colours_;

  std::vector<UserEntry> entries_;  // the operator list's entries, in order
  int mode_ = kBrowsing;
  MaskedPasswordBoxes passwords_;  // the form's two password boxes
  int currentRow_ = -1;
  int checkedRows_ = 0;
  bool allChecked_ = false;
  int busy_ = 0;  // > 0: list notifications are ignored
  int defaultPort_ = 37777;
  int generation_ = 0;  // bumped whenever the lists are rebuilt or thrown away
  int pending_ = 0;

  DeviceCallQueue worker_{"decoder-server logins"};  // last: joined first
};

}  // namespace tavix
