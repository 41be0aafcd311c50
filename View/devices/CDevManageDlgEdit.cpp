// The editor's changes to the selected store: add, update, delete, devices from the LAN
// search, and the probe login that fills a new device's channels.
#include <memory>

#include "View/devices/CDevManageDlg.h"
#include "core/CDeviceManager.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

// An add or update goes into the selected store first, on the UI thread, and the login that reads
// the channels follows on a worker. StartProbe shares one ProbeOutcome with the worker, which logs
// in through a scratch store and writes its findings there; OnProbeDone then merges them into the
// edited store. CommitEdit's result settles who ends the edit: on 0 the button handler returns to
// viewing, on 1 OnProbeDone does. Add, update and delete do nothing while pending_ is above zero.
struct CDevManageDlg::ProbeOutcome {
  CDeviceManager* store = nullptr;  // valid while the stores are not rebuilt
  bool finishesEdit = false;
  std::string title;                // as typed, for the notice
  int login = -1;
  DeviceInfo record;                // in: the device; out: as the probe left it
};

// One button, two clicks: the first opens an empty form, the second commits it. A refused commit
// stays in add mode, so the typed values are not lost.
void CDevManageDlg::OnAdd() {
  if (pending_ > 0) return;
  if (mode_ != kAdding) {
    SetMode(kAdding);
    return;
  }
  if (CommitEdit() == 0) SetMode(kViewing);
}

void CDevManageDlg::OnUpdate() {
  if (pending_ > 0) return;
  if (mode_ != kUpdating) {
    if (SelectedRow() >= 0) SetMode(kUpdating);
    return;
  }
  if (CommitEdit() == 0) SetMode(kViewing);
}

void CDevManageDlg::OnReset() { SetMode(kViewing); }

void CDevManageDlg::OnDelete() {
  if (pending_ > 0) return;
  // Ends a half-done edit first, because editedRow_ refers to a row that the delete may remove or
  // shift.
  SetMode(kViewing);
  if (CDeviceManager* store = SelectedStore()) DeleteTicked([store](int id) { store->RemoveDevice(id); }, true);
}

int CDevManageDlg::CommitEdit() {
  // Taken as typed, for the notices; the record gets the title trimmed by ValidateForm.
  const std::string typedTitle = GetItemText(kTitle);
  CDeviceManager* store = SelectedStore();
  if (store == nullptr) return -1;
  auto record = std::make_unique<DeviceInfo>();
  auto old = std::make_unique<DeviceInfo>();
  int id = 0;
  if (mode_ == kAdding) {
    if (store->IsFull()) {
      ShowWarning(Tr("Add device failed: too many devices!"));
      return -1;
    }
    record->id = store->NextDeviceId();
  } else {
    id = RowDeviceId(editedRow_);
    *record = store->GetDevice(id);
    // The store answers an id it does not hold with a record of another id. The old copy must be
    // taken before ReadForm overwrites the fields.
    if (editedRow_ < 0 || record->id != id) return -1;
    *old = *record;
  }
  if (ReadForm(*record) != 0) return -1;

  const std::string success = Tr("Device") + " " + typedTitle + " " + Tr("Add succeed!");
  if (mode_ == kAdding) {
    if (store->AddDevice(*record) != 0) {
      ShowWarning(Tr("Add device failed: too many devices!"));
      return -1;
    }
    SetRow(*record, -1);
    StartProbe(store, *record, true, typedTitle);
    return 1;
  }
  if (store->SetDevice(id, *record) != 0) {
    Notice(Tr("Device") + " " + typedTitle + " " + Tr("Add faild!") + Tr("Device reach the limit!"));
    return 0;
  }
  // CredentialsChanged answers 0 for a record that is not logged in, so without this a new
  // password would count as unchanged and skip the probe.
  old->loggedIn = 1;  // only the credentials count here
  if (IsSameAddress(*old, *record) == 1 && CredentialsChanged(*old, *record) == 0) {
    SetRow(*record, editedRow_);
    Notice(success);
    return 0;
  }
  // The counts belong to the old address or login and are dropped until the probe refills them.
  // Login type 2 keeps the count typed in the form.
  if (record->loginType != 2) {
    record->channelCount = 0;
    record->alarmInCount = 0;
    record->alarmOutCount = 0;
    store->SetDevice(id, *record);
  }
  SetRow(*record, editedRow_);
  StartProbe(store, *record, true, typedTitle);
  return 1;
}

int CDevManageDlg::AddSearchedDevice(const DeviceInfo& device) {
  CDeviceManager* store = SelectedStore();
  if (store == nullptr) return -1;
  if (store->IsFull()) {
    ShowWarning(Tr("Add device failed: too many devices!"));
    return -1;
  }
  auto record = std::make_unique<DeviceInfo>(device);
  record->id = store->NextDeviceId();
  // Row -1 compares with every row. CheckDuplicate has already shown the warning, and a duplicate
  // still counts as 0 for the search dialog.
  if (CheckDuplicate(*record, -1) == 0) return 0;
  SetText(record->manufacturer, Tr("Manufacturer1"));
  SetText(record->model, Tr("2th version protocol"));
  if (store->AddDevice(*record) != 0) {
    ShowWarning(Tr("Add device failed: too many devices!"));
    return -1;
  }
  SetRow(*record, -1);
  StartProbe(store, *record, false, {});
  return 0;
}

void CDevManageDlg::StartProbe(CDeviceManager* store, const DeviceInfo& record, bool finishesEdit,
                               const std::string& title) {
  auto outcome = std::make_shared<ProbeOutcome>();
  outcome->store = store;
  outcome->finishesEdit = finishesEdit;
  outcome->title = title;
  outcome->record = record;
  outcome->record.loggedIn = 0;
  std::shared_ptr<CDeviceManager> probeStore(NewStore().release());
  RunOffUi(
      [probeStore, outcome] {
        // A store of its own: the edited store changes only on the UI thread.
        DeviceInfo& device = outcome->record;
        if (probeStore->AddDevice(device) == 0) {
          outcome->login = probeStore->LoginDevice(device.id);
          if (outcome->login == 0) {
            // Copied before the logout, so the outcome keeps the channels as the login left them.
            device = probeStore->GetDevice(device.id);
            probeStore->LogoutDevice(device.id);
          }
        }
        return outcome;
      },
      [this](const std::shared_ptr<ProbeOutcome>& done) { OnProbeDone(*done); }, outcome);
}

void CDevManageDlg::OnProbeDone(const ProbeOutcome& outcome) {
  CDeviceManager* store = outcome.store;
  const int id = outcome.record.id;
  auto current = std::make_unique<DeviceInfo>(store->GetDevice(id));
  if (current->id == id && outcome.login == 0) {
    const DeviceInfo& probed = outcome.record;
    // Only channel and alarm data are taken over; title, address and credentials stay as the
    // edited store has them.
    current->channelCount = probed.channelCount;
    std::copy(std::begin(probed.channels), std::end(probed.channels), std::begin(current->channels));
    current->alarmInCount = probed.alarmInCount;
    std::copy(std::begin(probed.alarmIns), std::end(probed.alarmIns), std::begin(current->alarmIns));
    current->alarmOutCount = probed.alarmOutCount;
    std::copy(std::begin(probed.alarmOuts), std::end(probed.alarmOuts), std::begin(current->alarmOuts));
    // The login took place in the scratch store and has ended, so its handle means nothing here.
    current->loggedIn = 0;
    current->loginHandle = 0;
    store->SetDevice(id, *current);
  }
  if (outcome.finishesEdit) {
    Notice(Tr("Device") + " " + outcome.title + " " + Tr("Add succeed!"));
    SetMode(kViewing);
  } else if (pending_ == 0) {
    ShowSelectedDevice();
  }
}

void CDevManageDlg::WaitProbesIdle() {
  // A wait that runs out is simply repeated, so the call has no overall time limit.
  while (!worker_.WaitIdle(1000)) {
  }
}

}  // namespace tavix
