#pragma once
// The decoder list editor: one private decoder list per operator it may edit (loaded from
// that operator's "decoderware.xml"), a list and a form that add, update and delete in the
// selected list, and OK that writes every list back and brings the running decoder list in
// line: unchanged logins stay, changed ones log in again, deleted decoders are logged out
// and their alarm output rule goes. Cancel throws the lists away.
//
// Calls that wait on a decoder (the login that reads a new decoder's description, the
// logouts and logins of OK) run on a worker; their results come back to the UI thread.
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "core/decoders/CNvdManager.h"
#include "ui/CCtrlColorChange.h"
#include "ui/CPromptText.h"
#include "ui/MaskedPasswordBoxes.h"
#include "ui/CSkinDialog.h"
#include "ui/DeviceCallQueue.h"
#include "ui/TitleDialogSkins.h"

class QTreeWidgetItem;

namespace tavix {

class CClientConfig;
class INvdManageCore;

// What the editor asks of the main window and the other windows; empty defaults.
class INvdManageHost {
 public:
  virtual ~INvdManageHost() = default;
  // The main window's slide-in notice.
  virtual void PopupNotice(const std::string& /*title*/, const std::string& /*text*/) {}
  // After OK: the decoder operation window refills its tree and shows its decoder again,
  virtual void RefreshDecoderOperation() {}
  // and the device tree panel rebuilds its tree.
  virtual void RebuildDeviceTree() {}
};

class CNvdManageDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 197;
  enum Mode { kBrowse = 0, kAdding = 1, kUpdating = 2 };

  // Control ids.
  static constexpr int kUserList = 1009, kDecoderList = 1022, kTitle = 1154, kDesc = 1847, kIp = 1846, kPort = 1848,
                       kUser = 1849, kPassword = 1850, kConfirm = 1851, kReset = 1012, kAdd = 1011, kUpdate = 1141,
                       kDelete = 1130, kHint = 1856, kOk = 1424, kCancel = 1014;
  static constexpr uint16_t kDefaultPort = 37777;

  CNvdManageDlg(INvdManageCore& core, CClientConfig& config, INvdManageHost& host, QWidget* parent = nullptr);
  ~CNvdManageDlg() override;

  // Browse mode, the lists read again from the files, the first operator's list shown.
  void Reload();
  void LoadUserList();
  // -1 when no operator is selected.
  int FillList();
  void FillFields();
  // OK's saving and applying: 0 done; -1 with no operator list (nothing saved) or when a
  // file could not be written (shown; the lists stay for another try).
  int SaveAll();

  // Buttons, as their clicks run them.
  void OnAdd();
  void OnUpdate();
  void OnReset();
  void OnDelete();
  void OnOk();
  void OnCancelButton();
  // Header double click on the first column: ticks or unticks every row.
  void ToggleAllTicked();

  // The form's rules: 1 valid, 0 refused (shown).
  int ValidateFields();
  // 0 unique, -1 a row (other than skipRow) has the title or the address (shown).
  int CheckDuplicate(const NvdDeviceInfo& record, int skipRow);
  static bool SameAddress(const NvdDeviceInfo& a, const NvdDeviceInfo& b);
  static bool LoginChanged(const NvdDeviceInfo& before, const NvdDeviceInfo& after);

  // State, for tests.
  Mode CurrentMode() const { return static_cast<Mode>(mode_); }
  int UserCount() const { return static_cast<int>(entries_.size()); }
  std::string UserText(int entry) const;
  CNvdManager* Manager(int entry) const;
  CNvdManager* SelectedManager() const;
  int RowCount() const;
  int RowDecoderId(int row) const;
  int TickedCount() const { return ticked_; }
  // Waits until every queued decoder call has run and its result has been taken.
  void WaitIdle();

 protected:
  void OnCommand(int id, int code) override;
  void OnOK() override {}
  void OnCancel() override {}
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct UserEntry {
    std::string text;
    std::string file;
    std::shared_ptr<CNvdManager> manager;  // shared with the worker while it reads a decoder
  };

  void BuildControls();
  void ReleaseManagers();
  void SetRow(const NvdDeviceInfo& record, int row);
  void SetEditMode(int mode);
  // -1 nothing stored, 0 stored.
  int Commit();
  void DeleteChecked();
  void OnListItemChanged(QTreeWidgetItem* item, int column);
  void OnListSelectionChanged();
  int SelectedRow() const;
  void SelectRow(int row);
  void RecountTicked();
  void ShowWarning(const std::string& text);
  void Notice(const std::string& text);
  // Reads the decoder's description once (login, then logout) on the worker.
  void ReadDecoderInfo(std::shared_ptr<CNvdManager> manager, int id);
  void ClearFields();

  INvdManageCore& core_;
  CClientConfig& config_;
  INvdManageHost& host_;
  CNvdManageDlgSkin skin_;
  CPromptText prompt_;
  CCtrlColorChange colours_;

  std::vector<UserEntry> entries_;
  int mode_ = kBrowse;
  MaskedPasswordBoxes passwords_;  // the form's two password boxes
  int editedRow_ = -1;
  int ticked_ = 0;
  int allTicked_ = 0;
  int busy_ = 0;  // > 0: list notifications are ignored

  DeviceCallQueue calls_{"decoder list calls"};  // last: joined first
};

}  // namespace tavix
