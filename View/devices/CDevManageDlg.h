#pragma once
// The device list editor: one private device store per operator it may edit (loaded from
// that operator's "device.xml"), a list and a form that add, update and delete in the
// selected store, and OK that writes every store back and brings the live device table in
// line. Cancel throws the stores away. The LAN search dialog is its child and adds to it
// through ISearchedDeviceSink.
//
// A device added or readdressed is probed (login and logout) on a worker, on a copy in a
// store of its own; the form is disabled meanwhile and the probed channels reach the
// edited store on the UI thread when the result comes back.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "View/devices/CDevManageDlgHost.h"
#include "View/devices/SearchDevice.h"
#include "core/DeviceInfo.h"
#include "ui/OperatorListDlg.h"
#include "ui/TitleDialogSkins.h"

namespace tavix {

class CClientConfig;
class IDevicesCore;
class CDeviceManager;

class CDevManageDlg : public COperatorListDlg, public ISearchedDeviceSink {
 public:
  static constexpr int kTemplateId = 150;
  enum Mode { kViewing = kBrowse, kAdding = COperatorListDlg::kAdding, kUpdating = COperatorListDlg::kUpdating };

  // Control ids beside the shared ones.
  static constexpr int kSearch = 1014, kDeviceList = kRecordList, kUseDdns = 1092, kDdnsIp = 1027, kDdnsPort = 1023,
                       kDdnsName = 1024, kModel = 1008, kType = 1853, kChannelCount = 1101, kLoginType = 1010,
                       kCardSn = 1100, kCancel = 1025;
  static constexpr int kChannelCountLabel = 1938, kCardSnLabel = 1953, kDdnsGroup = 1939;

  using SearchDlgMaker = std::function<std::unique_ptr<ISearchDeviceDlg>(QWidget* parent, ISearchedDeviceSink& sink)>;
  // Scratch store of a save; tests make it fail.
  using StoreMaker = std::function<std::unique_ptr<CDeviceManager>()>;

  // A null maker leaves the editor without a search dialog (Search Device does nothing).
  CDevManageDlg(IDevicesCore& core, CClientConfig& config, IDevManageHost& host, SearchDlgMaker searchMaker,
                QWidget* parent = nullptr);
  ~CDevManageDlg() override;

  // Rebuilds the stores from the device files and shows the first operator's list; does
  // nothing while a save runs.
  void Refresh();
  // ISearchedDeviceSink: 0 added or refused as a duplicate, -1 list full or refused.
  int AddSearchedDevice(const DeviceInfo& device) override;
  // Message 1145 (a found device queued): the search dialog takes one; <0 none.
  int OnDeviceFound();
  // Cancel (also the main window's close-all while the editor is visible).
  void OnBnClickedExit();
  // OK's saving: 0 saved; -1 when a device file or the scratch store failed (the failure
  // was shown; nothing was announced or logged; the stores stay).
  int SaveAll();
  // A device tree item dropped on the control `targetId` (wParam: device id or channel
  // key); any control but the user list selects the device's row.
  void OnDropItem(intptr_t wParam, int targetId);

  // Buttons, as their clicks run them.
  void OnAdd() override;
  void OnUpdate() override;
  void OnReset() override;
  void OnDelete() override;
  void OnSearchDevice();
  void OnOk() override;
  // Header double click on the first column: checks or clears every row.
  void ToggleSelectAll() { ToggleAllTicked(); }

  // The form's rules.
  int ValidateForm();
  int CheckDuplicate(const DeviceInfo& record, int row);
  static int IsSameAddress(const DeviceInfo& a, const DeviceInfo& b);
  static int CredentialsChanged(const DeviceInfo& a, const DeviceInfo& b);

  // State, for the tree panel and tests.
  Mode CurrentMode() const { return static_cast<Mode>(mode_); }
  CDeviceManager* Store(int entry) const { return StoreAt<CDeviceManager>(entry); }
  CDeviceManager* SelectedStore() const { return Store(ChosenEntry()); }
  int RowDeviceId(int row) const { return RowId(row); }
  int CheckedCount() const { return ticked_; }
  // Probes queued or running.
  int ProbesPending() const { return pending_; }
  ISearchDeviceDlg* SearchDlg() const { return search_.get(); }
  void SetScratchStoreMaker(StoreMaker maker) { scratchMaker_ = std::move(maker); }
  // Waits until every queued probe has run (its result may still be posted).
  void WaitProbesIdle();

 protected:
  void OnCommand(int id, int code) override;
  void OnUserChosen() override;
  void OnQuit() override { OnBnClickedExit(); }
  void OnOK() override {}
  void OnCancel() override {}
  void OnRowsChanged() override;
  void OnFormIdle() override;
  void ShowSelectedRecord() override { ShowSelectedDevice(); }
  void PopupNotice(const std::string& title, const std::string& text) override { host_.PopupNotice(title, text); }

 private:
  // The form values, as the controls hold them.
  struct Form {
    std::string title, desc, ip, savedIp, user, password, confirm, model, type, cardSn, ddnsIp, ddnsName;
    int port = 0;
    int channelCount = 4;
    bool channelCountEmpty = false;
    int useDdns = 0;
    int ddnsPort = kDefaultDdnsPort;
  };
  struct ProbeOutcome;

  void BuildControls();
  int FillList();
  void SetRow(const DeviceInfo& record, int row);
  void SetMode(int mode);
  // Enables and labels the buttons and fields for the current mode.
  void ApplyMode();
  void UpdateLoginControls();
  void ShowSelectedDevice();
  void ClearForm();
  void LoadForm(const DeviceInfo& record);
  int ReadForm(DeviceInfo& record);
  // 0 done, 1 a probe runs and finishes the edit, -1 failed (shown).
  int CommitEdit();
  int LoginTypeValue() const;
  bool FieldEditable(int id) const;
  bool FormToControls();
  bool ControlsToForm();

  // Probing.
  void StartProbe(CDeviceManager* store, const DeviceInfo& record, bool finishesEdit, const std::string& title);
  void OnProbeDone(const ProbeOutcome& outcome);

  // Saving.
  std::unique_ptr<CDeviceManager> NewStore();
  void RefreshOtherWindows();

  IDevicesCore& core_;
  IDevManageHost& host_;
  CDevManageSkin skin_;
  std::unique_ptr<ISearchDeviceDlg> search_;
  StoreMaker scratchMaker_;

  Form form_;
  int ddnsDisabled_ = 0;
  int defaultPort_ = kDefaultDevicePort;
};

}  // namespace tavix
