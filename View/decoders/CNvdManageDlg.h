#pragma once
// The decoder list editor: one private decoder list per operator it may edit (loaded from
// that operator's "decoderware.xml"), a list and a form that add, update and delete in the
// selected list, and OK that writes every list back and brings the running decoder list in
// line: unchanged logins stay, changed ones log in again, deleted decoders are logged out
// and their alarm output rule goes. Cancel throws the lists away.
//
// Calls that wait on a decoder (the login that reads a new decoder's description, the
// logouts and logins of OK) run on a worker; their results come back to the UI thread.
#include <memory>
#include <string>

#include "core/decoders/CNvdManager.h"
#include "ui/OperatorListDlg.h"
#include "ui/TitleDialogSkins.h"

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

class CNvdManageDlg : public COperatorListDlg {
 public:
  static constexpr int kTemplateId = 197;

  // Control ids beside the shared ones.
  static constexpr int kDecoderList = kRecordList, kCancel = 1014;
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
  void OnAdd() override;
  void OnUpdate() override;
  void OnReset() override;
  void OnDelete() override;
  void OnOk() override;
  void OnCancelButton();
  // Header double click on the first column: ticks or unticks every row.
  using COperatorListDlg::ToggleAllTicked;

  // The form's rules: 1 valid, 0 refused (shown).
  int ValidateFields();
  // 0 unique, -1 a row (other than skipRow) has the title or the address (shown).
  int CheckDuplicate(const NvdDeviceInfo& record, int skipRow);
  static bool SameAddress(const NvdDeviceInfo& a, const NvdDeviceInfo& b);
  static bool LoginChanged(const NvdDeviceInfo& before, const NvdDeviceInfo& after);

  // State, for tests.
  Mode CurrentMode() const { return static_cast<Mode>(mode_); }
  CNvdManager* Manager(int entry) const { return StoreAt<CNvdManager>(entry); }
  CNvdManager* SelectedManager() const { return Manager(ChosenEntry()); }
  int RowDecoderId(int row) const { return RowId(row); }
  // Waits until every queued decoder call has run and its result has been taken.
  void WaitIdle();

 protected:
  void OnUserChosen() override;
  void OnQuit() override { OnCancelButton(); }
  void OnOK() override {}
  void OnCancel() override {}
  void OnRowsChanged() override;
  void ShowSelectedRecord() override { FillFields(); }
  void PopupNotice(const std::string& title, const std::string& text) override { host_.PopupNotice(title, text); }

 private:
  void SetRow(const NvdDeviceInfo& record, int row);
  void SetEditMode(int mode);
  // -1 nothing stored, 0 stored.
  int Commit();
  // Reads the decoder's description once (login, then logout) on the worker.
  void ReadDecoderInfo(std::shared_ptr<CNvdManager> manager, int id);
  void ClearFields();

  INvdManageCore& core_;
  INvdManageHost& host_;
  CNvdManageDlgSkin skin_;
};

}  // namespace tavix
