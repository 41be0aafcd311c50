#pragma once
// Renames a record's set of channels in a two-column list (old name, new name edited in
// place): the alarm inputs of a device (mode 0), the displays of a network decoder (mode
// 1) or of a decoder server (mode 2). OK stores every changed name through the record's
// owner on the device-call worker, never on the UI thread, then tells the host. Built on
// the stack per use, target set, run modally.
#include <string>
#include <vector>

#include "ui/kit/CTemplateDialog.h"

namespace tavix {

class IDevicesCore;
class CEditableListCtrl;
class DeviceCallQueue;
struct ListEditNotify;

// What the rename reaches in other windows. Called on the UI thread once the names are
// stored; every member does nothing by default.
class IAlarmNameHost {
 public:
  virtual ~IAlarmNameHost() = default;
  // Alarm-input or decoder display names changed (modes 0 and 1): the e-map manager's map
  // control, the alarm plan dialog and the alarm configuration dialog reload, each when
  // its window exists.
  virtual void ReloadAlarmNameViews() {}
  // The names of an OK are stored (changed: how many names were sent to the owner): the
  // caller refreshes its tree texts here, as the stores finish after the dialog closed.
  virtual void NamesStored(int mode, int id, int changed) {
    static_cast<void>(mode);
    static_cast<void>(id);
    static_cast<void>(changed);
  }
};

class CModifyAlarmChnlNameDlg : public ui::CTemplateDialog {
 public:
  static constexpr int kTemplateId = 261;
  static constexpr int kList = 1900;
  static constexpr int kOk = 1424;
  static constexpr int kCancel = 1014;
  static constexpr int kModeAlarmInputs = 0;
  static constexpr int kModeDecoderDisplays = 1;
  static constexpr int kModeServerDisplays = 2;
  static constexpr int kAlarmNameBytes = 32;
  static constexpr int kDisplayNameBytes = 256;
  // Characters of the text compared to tell a changed name.
  static constexpr int kComparedChars = 256;
  static constexpr const char* kRefusedChars = "\"'=&";

  // The calls run on `calls` (the device tree's worker), which outlives the run's stores;
  // results come back on the parent's thread (the application's without a parent).
  CModifyAlarmChnlNameDlg(IDevicesCore& core, DeviceCallQueue& calls, IAlarmNameHost& host, QWidget* parent = nullptr);
  ~CModifyAlarmChnlNameDlg() override;

  // Record id and mode, before DoModal; 0.
  int SetTarget(int id, int mode);
  // Fills the list and runs the dialog through the modal seam: IDOK after OK (whether or
  // not a name changed), IDCANCEL after Cancel or closing.
  int DoModal();

  // Fills the list from the record of the mode (none for an unknown record).
  void Fill();
  // A double click on a cell: opens its editor for columns from 1, with the mode's limit.
  void OnDblClkCell(int row, int column);
  // OK: queues the stores of the changed names (cut to the mode's limit) and ends with
  // IDOK. The number of names queued.
  int Apply();
  // The mode's byte limit of a stored name.
  int NameLimit() const;

  CEditableListCtrl& List() { return *list_; }

 protected:
  void OnCommand(int id, int code) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  intptr_t OnListNotify(const ListEditNotify& notify);

  IDevicesCore& core_;
  DeviceCallQueue& calls_;
  IAlarmNameHost& host_;
  int id_ = 0;
  int mode_ = kModeAlarmInputs;
  CEditableListCtrl* list_ = nullptr;
};

}  // namespace tavix
