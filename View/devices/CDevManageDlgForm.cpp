// The editor's form: modes, the login controls, loading and reading a device, and the
// rules a device must pass (validation, duplicates, same address, changed credentials).
#include <QComboBox>
#include <QLineEdit>
#include <array>
#include <string_view>

#include "View/devices/CDevManageDlg.h"
#include "core/CDeviceManager.h"
#include "ui/CSupperEdit.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {
namespace {

using listeditor::SetReadOnly;

// Device values pass through form_ in both directions: LoadForm and FormToControls bring a record
// to the controls, ControlsToForm and ReadForm bring it back once ValidateForm and CheckDuplicate
// accept it. SetMode sets mode_ and then runs ApplyMode before UpdateLoginControls, because the
// second narrows what the first enabled according to login type and DDNS. ShowSelectedDevice also
// fixes editedRow_, the row that a later update writes to. The login type has no place in form_;
// it lives in its combo box alone.
constexpr std::array<const char*, 7> kStoredTypes{"IPC", "DVR", "IPSD", "NVS", "SVR", "SVR_BS", "NVR"};
// The text limits are in bytes and match the lengths that the comparisons below use, so a text
// that passes validation is compared whole.
constexpr int kTitleBytes = 32, kDescBytes = 256, kUserBytes = 8, kPasswordBytes = 8, kCardSnBytes = 32,
              kAddressBytes = 256, kDdnsNameBytes = 172, kMaxPort = 65535, kMaxChannels = 256;

int Bytes(const std::string& text) { return static_cast<int>(text.size()); }

// Text of blanks only becomes empty. For "  cam 1 " the first kept index is 2 and the last 6, so 6
// - 2 + 1 = 5 characters remain.
std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n\v\f";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Equal in their first `bytes` bytes, case-sensitive.
bool SameStart(const std::string& a, const std::string& b, size_t bytes) {
  // substr stops at the end of a shorter text, so no length check is needed. With 8 bytes
  // "operator1" and "operator2" are equal, while "oper" and "operator" differ.
  return std::string_view(a).substr(0, bytes) == std::string_view(b).substr(0, bytes);
}

}  // namespace

// The value is the entry's data, not its index: LoadForm's table puts type 2 at index 1. With
// nothing selected the answer is 0.
int CDevManageDlg::LoginTypeValue() const {
  auto* combo = Item<QComboBox>(kLoginType);
  if (!combo || combo->currentIndex() < 0) return 0;
  return combo->currentData().toInt();
}

// A line edit can be enabled and still read-only, so both states are tested; a missing control
// counts as not editable.
bool CDevManageDlg::FieldEditable(int id) const {
  QWidget* widget = GetDlgItem(id);
  if (!widget || !widget->isEnabled()) return false;
  auto* edit = qobject_cast<QLineEdit*>(widget);
  return edit == nullptr || !edit->isReadOnly();
}

// Resets form_, the password helper and the login type box. The other controls keep their old
// content until FormToControls runs.
void CDevManageDlg::ClearForm() {
  form_.title.clear();
  form_.desc.clear();
  form_.ip.clear();
  form_.savedIp.clear();
  form_.user.clear();
  form_.password.clear();
  form_.confirm.clear();
  passwords_.SetStored(std::string());
  form_.port = defaultPort_;
  if (auto* combo = Item<QComboBox>(kModel)) form_.model = combo->itemText(0).toStdString();
  if (auto* combo = Item<QComboBox>(kType)) form_.type = combo->itemText(0).toStdString();
  SetCurSel(kLoginType, 0);
  form_.useDdns = 0;
  form_.ddnsIp.clear();
  form_.ddnsName.clear();
  form_.cardSn.clear();
  form_.ddnsPort = kDefaultDdnsPort;
}

bool CDevManageDlg::FormToControls() {
  SetItemText(kTitle, form_.title);
  SetItemText(kDesc, form_.desc);
  SetItemText(kIp, form_.ip);
  SetDlgItemInt(kPort, form_.port);
  SetItemText(kUser, form_.user);
  passwords_.Put(form_.password, form_.confirm);
  if (auto* combo = Item<QComboBox>(kModel)) {
    // A model the list does not offer (a device's own, as read from it) joins the list, so
    // the box shows what the record holds and an update keeps it.
    const QString model = QString::fromStdString(form_.model);
    if (!model.isEmpty() && combo->findText(model) < 0) combo->addItem(model);
    combo->setCurrentIndex(combo->findText(model));
  }
  // A type the list does not offer gives index -1 and leaves the box without a choice; ReadForm
  // then keeps the record's type as it was.
  if (auto* combo = Item<QComboBox>(kType)) combo->setCurrentIndex(combo->findText(QString::fromStdString(form_.type)));
  SetItemText(kCardSn, form_.cardSn);
  SetDlgItemInt(kChannelCount, form_.channelCount);
  CheckDlgButton(kUseDdns, form_.useDdns != 0 ? 1 : 0);
  SetItemText(kDdnsIp, form_.ddnsIp);
  if (!FieldEditable(kDdnsPort)) form_.ddnsPort = kDefaultDdnsPort;
  SetDlgItemInt(kDdnsPort, form_.ddnsPort);
  SetItemText(kDdnsName, form_.ddnsName);
  return true;
}

bool CDevManageDlg::ControlsToForm() {
  // An empty number reads as 0; anything else that is not a number fails.
  auto number = [this](int id, int& out) {
    if (GetItemText(id).find_first_not_of(" ") == std::string::npos) {
      out = 0;
      return true;
    }
    bool ok = false;
    const int value = GetDlgItemInt(id, &ok);
    if (!ok) return false;
    out = value;
    return true;
  };
  // The numbers are parsed into locals first, so a bad one leaves form_ untouched.
  int port = 0, channels = 0, ddnsPort = kDefaultDdnsPort;
  bool ddnsPortOk = true;
  if (FieldEditable(kDdnsPort)) {
    ddnsPortOk = number(kDdnsPort, ddnsPort);
  } else {
    SetItemText(kDdnsPort, "7070");
  }
  if (!number(kPort, port) || !number(kChannelCount, channels) || !ddnsPortOk) {
    ShowWarning(Tr("Please enter an integer."));
    return false;
  }
  form_.title = GetItemText(kTitle);
  form_.desc = GetItemText(kDesc);
  form_.ip = GetItemText(kIp);
  form_.port = port;
  form_.user = GetItemText(kUser);
  form_.password = passwords_.Password();
  form_.confirm = passwords_.Confirm();
  if (auto* combo = Item<QComboBox>(kModel)) form_.model = combo->currentText().toStdString();
  if (auto* combo = Item<QComboBox>(kType)) form_.type = combo->currentText().toStdString();
  form_.cardSn = GetItemText(kCardSn);
  form_.channelCount = channels;
  form_.channelCountEmpty = Trimmed(GetItemText(kChannelCount)).empty();
  form_.useDdns = IsDlgButtonChecked(kUseDdns) == 1 ? 1 : 0;
  form_.ddnsIp = GetItemText(kDdnsIp);
  form_.ddnsPort = ddnsPort;
  form_.ddnsName = GetItemText(kDdnsName);
  return true;
}

// For an add the form is emptied before UpdateLoginControls, which reads the login type and the
// DDNS tick from the controls. Updating loads nothing, since the selected device is already shown.
// Viewing reloads the device last, which discards unsaved typing and shows the card fields again
// where they apply.
void CDevManageDlg::SetMode(int mode) {
  mode_ = mode;
  if (mode == kAdding) {
    ClearForm();
    FormToControls();
  }
  ApplyMode();
  UpdateLoginControls();
  FocusForMode();
  if (mode == kViewing) ShowSelectedDevice();
}

void CDevManageDlg::ApplyMode() {
  const bool editing = mode_ != kViewing;
  ApplyModeButtons();
  if (ddnsDisabled_ != 0) {
    EnableItem(kUseDdns, false);
    for (int id : {kDdnsIp, kDdnsPort, kDdnsName}) SetReadOnly(GetDlgItem(id), true);
  } else {
    // Enabled here whatever the mode; UpdateLoginControls, which SetMode runs next, disables it
    // for viewing and for login type 2.
    EnableItem(kUseDdns, true);
    for (int id : {kDdnsIp, kDdnsPort, kDdnsName}) SetReadOnly(GetDlgItem(id), !editing);
  }
  for (int id : {kModel, kType, kLoginType}) EnableItem(id, editing);
}

// Viewing locks the address, DDNS and card fields. While editing, type 2 needs a card number and
// channel count but no address, and the other types use either the plain address or the DDNS
// fields, as the tick says.
void CDevManageDlg::UpdateLoginControls() {
  const int lt = LoginTypeValue();
  auto showSerial = [this](bool show) {
    for (int id : {kChannelCount, kChannelCountLabel, kCardSn, kCardSnLabel}) ShowItem(id, show);
    SetReadOnly(GetDlgItem(kChannelCount), !show);
    SetReadOnly(GetDlgItem(kCardSn), !show);
  };
  auto lockDdns = [this] {
    for (int id : {kDdnsIp, kDdnsPort, kDdnsName}) SetReadOnly(GetDlgItem(id), true);
    SetItemText(kDdnsPort, "7070");
  };
  if (mode_ == kViewing) {
    SetReadOnly(GetDlgItem(kIp), true);
    showSerial(false);
    EnableItem(kUseDdns, false);
    lockDdns();
    return;
  }
  if (lt == 2) {
    SetItemText(kIp, "");
    SetReadOnly(GetDlgItem(kIp), true);
    showSerial(true);
    bool ok = false;
    // A count of 0 would fail validation, so 4 is offered instead; a count already typed, say 16,
    // stays.
    if (GetDlgItemInt(kChannelCount, &ok) == 0) {
      form_.channelCount = 4;
      SetItemText(kChannelCount, "4");
    }
    // Disabling the box is not enough: ControlsToForm reads the tick whether or not the box is
    // enabled, and the record would be stored with DDNS on.
    CheckDlgButton(kUseDdns, 0);
    EnableItem(kUseDdns, false);
    lockDdns();
    return;
  }
  showSerial(false);
  if (ddnsDisabled_ == 0) {
    EnableItem(kUseDdns, true);
    if (IsDlgButtonChecked(kUseDdns) == 1) {
      SetItemText(kIp, "");
      SetReadOnly(GetDlgItem(kIp), true);
      for (int id : {kDdnsIp, kDdnsPort, kDdnsName}) SetReadOnly(GetDlgItem(id), false);
    } else {
      // Type 2 and DDNS blank the address box, so the address comes back from savedIp, which
      // LoadForm took from the record. It is empty for a new device.
      SetItemText(kIp, form_.savedIp);
      SetReadOnly(GetDlgItem(kIp), false);
      lockDdns();
    }
  } else {
    SetItemText(kIp, form_.savedIp);
    SetReadOnly(GetDlgItem(kIp), false);
    lockDdns();
  }
}

void CDevManageDlg::ShowSelectedDevice() {
  ClearForm();
  // CommitEdit and ReadForm rely on this row, so the device being updated is the one whose values
  // were loaded here.
  editedRow_ = SelectedRow();
  CDeviceManager* store = SelectedStore();
  if (store == nullptr || editedRow_ < 0) {
    FormToControls();
    return;
  }
  const int id = RowDeviceId(editedRow_);
  const DeviceInfo record = store->GetDevice(id);
  // A different id means the store does not hold the device; the form is then shown empty.
  if (record.id == id) {
    LoadForm(record);
  } else {
    FormToControls();
  }
}

void CDevManageDlg::LoadForm(const DeviceInfo& record) {
  form_.title = GetText(record.title);
  form_.desc = GetText(record.desc);
  if (record.loginType == 2) {
    form_.ip.clear();
    form_.savedIp.clear();
  } else {
    form_.ip = GetText(record.ip);
    form_.savedIp = form_.ip;
  }
  form_.port = record.port;
  form_.user = GetText(record.user);
  form_.channelCount = record.channelCount;
  form_.password = GetText(record.password);  // the two password boxes show it masked
  form_.confirm = form_.password;
  passwords_.SetStored(form_.password);
  form_.model = GetText(record.model);
  // The record holds the fixed name, such as "DVR", and the combo box is searched by its
  // translated text.
  form_.type = Tr(GetText(record.type));
  for (int i = 0; i < 4; ++i) {
    static constexpr int kValues[] = {0, 2, 3, 4};
    // Turns the type into its list position: type 3 is found at i = 2. A value not in the table,
    // such as 1, changes nothing and leaves the first entry that ClearForm selected.
    if (record.loginType == kValues[i]) SetCurSel(kLoginType, i);
  }
  form_.cardSn = GetText(record.cardSn);
  form_.useDdns = record.useDdns;
  if (record.useDdns != 0) {
    form_.ddnsIp = GetText(record.ddnsIp);
    form_.ddnsPort = record.ddnsPort;
    form_.ddnsName = GetText(record.ddnsDevName);
  } else {
    form_.ddnsIp.clear();
    form_.ddnsName.clear();
    form_.ddnsPort = kDefaultDdnsPort;
  }
  // SetMode hides these fields on the way to viewing, so a type 2 device has to bring them back
  // here.
  const bool serial = record.loginType == 2;
  for (int id : {kChannelCount, kChannelCountLabel, kCardSn, kCardSnLabel}) ShowItem(id, serial);
  FormToControls();
}

// Returns 1 when the form may be stored and 0 after showing the first problem found. On success
// form_ holds the values that were checked, ready for ReadForm.
int CDevManageDlg::ValidateForm() {
  const std::string portText = GetItemText(kPort);
  const std::string ddnsPortText = GetItemText(kDdnsPort);
  // Empty ports are caught in the raw text, because ControlsToForm reads an empty number as 0 and
  // the upper limit below would let that pass.
  if (portText.empty()) {
    if (FieldEditable(kPort)) {
      ShowWarning(Tr("Please input device's port!"));
      return 0;
    }
  } else if (ddnsPortText.empty() && FieldEditable(kDdnsPort)) {
    ShowWarning(Tr("Please input DDNS server's port!"));
    return 0;
  }
  if (!ControlsToForm()) return 0;
  const int lt = LoginTypeValue();
  auto fail = [this](const std::string& text) {
    ShowWarning(text);
    return 0;
  };
  // Trimmed before the length check, so blanks around a title do not count towards its 32 bytes.
  form_.title = Trimmed(form_.title);
  const std::string refused = listeditor::CheckTexts({form_.title, form_.desc, form_.user, form_.password, form_.confirm},
                                                     {kTitleBytes, kDescBytes, kUserBytes, kPasswordBytes});
  if (!refused.empty()) return fail(refused);
  const std::string portLimit = listeditor::TooLong("Port can not be more than", kMaxPort);
  if (lt == 2) {
    if (form_.cardSn.empty()) return fail(Tr("Please input card serial number!"));
    if (Bytes(form_.cardSn) > kCardSnBytes) {
      return fail(listeditor::TooLong("Card serial number length can not be more than", kCardSnBytes));
    }
    if (form_.port > kMaxPort) return fail(portLimit);
    // Accepts 1 to 256 channels. The count has to be typed for this login type, while the others
    // get theirs from the probe.
    if (form_.channelCountEmpty || form_.channelCount <= 0 || form_.channelCount > kMaxChannels) {
      return fail(Tr("Please input device channel count!"));
    }
  } else if (form_.useDdns != 0) {
    // The plain address box is blank under DDNS, so only the DDNS address is required; an empty
    // device name passes.
    if (form_.ddnsIp.empty() || Bytes(form_.ddnsIp) > kAddressBytes) return fail(Tr("IP is wrong!"));
    if (form_.ddnsPort > kMaxPort) return fail(portLimit);
    if (Bytes(form_.ddnsName) > kDdnsNameBytes) {
      return fail(listeditor::TooLong("DDNS device's name length can not be more than", kDdnsNameBytes));
    }
  } else {
    if (form_.ip.empty() || Bytes(form_.ip) > kAddressBytes) return fail(Tr("IP is wrong!"));
    if (form_.port > kMaxPort) return fail(portLimit);
  }
  return 1;
}

// Overwrites only what the form covers, so the id and channel lists of an existing record survive.
// The duplicate check comes last and needs the filled record, so a refused record has already been
// changed; callers pass a working copy.
int CDevManageDlg::ReadForm(DeviceInfo& record) {
  if (ValidateForm() == 0) return -1;
  SetText(record.title, form_.title);
  SetText(record.desc, form_.desc);
  SetText(record.ip, form_.ip);
  SetText(record.user, form_.user);
  SetText(record.password, form_.password);
  SetText(record.manufacturer, Tr("Manufacturer1"));
  const int typeIndex = GetCurSel(kType);
  // The stored name is chosen by list position, which keeps the record independent of the display
  // language: index 1 stores "DVR".
  if (typeIndex >= 0 && typeIndex < static_cast<int>(kStoredTypes.size())) {
    SetText(record.type, kStoredTypes[static_cast<size_t>(typeIndex)]);
  }
  SetText(record.model, form_.model);
  record.port = static_cast<uint16_t>(form_.port & 0xFFFF);
  record.loginType = LoginTypeValue();
  // For other login types the count in the record stays as it was, and CommitEdit decides whether
  // to drop it.
  if (record.loginType == 2) {
    record.channelCount = form_.channelCount;
    SetText(record.cardSn, form_.cardSn);
  }
  record.useDdns = form_.useDdns;
  if (form_.useDdns != 0) {
    SetText(record.ddnsIp, form_.ddnsIp);
    SetText(record.ddnsDevName, form_.ddnsName);
    record.ddnsPort = static_cast<uint16_t>(form_.ddnsPort & 0xFFFF);
  } else {
    SetText(record.ddnsIp, "");
    SetText(record.ddnsDevName, "");
    record.ddnsPort = kDefaultDdnsPort;
  }
  // An update leaves out its own row, or the device would clash with itself; -1 matches no row.
  if (CheckDuplicate(record, mode_ == kAdding ? -1 : editedRow_) == 0) return -1;
  return 0;
}

// Returns 1 when the record is free to use and 0, after a warning, when another row has the same
// title or the same address. Without a selected store there is nothing to clash with.
int CDevManageDlg::CheckDuplicate(const DeviceInfo& record, int row) {
  CDeviceManager* store = SelectedStore();
  if (store == nullptr) return 1;
  for (int r = 0; r < RowCount(); ++r) {
    if (r == row) continue;
    const int id = RowDeviceId(r);
    const DeviceInfo other = store->GetDevice(id);
    // A row whose device the store no longer holds cannot clash.
    if (other.id != id) continue;
    if (SameStart(GetText(record.title), GetText(other.title), 32) || IsSameAddress(record, other) == 1) {
      ShowWarning(Tr("Device Title or IP has in list!"));
      return 0;
    }
  }
  return 1;
}

// Records of different login types are never the same address, even with equal IP and port.
int CDevManageDlg::IsSameAddress(const DeviceInfo& a, const DeviceInfo& b) {
  if (a.loginType != b.loginType) return 0;
  // Devices that log in by themselves all share the default port: the card tells them apart.
  if (a.loginType == 2) return SameStart(GetText(a.cardSn), GetText(b.cardSn), 32) ? 1 : 0;
  if (a.useDdns != b.useDdns) return 0;
  // Server address, device name and port must all agree, since several devices can share one DDNS
  // server.
  if (a.useDdns != 0) {
    return SameStart(GetText(a.ddnsIp), GetText(b.ddnsIp), 256) &&
                   SameStart(GetText(a.ddnsDevName), GetText(b.ddnsDevName), 172) && a.ddnsPort == b.ddnsPort
               ? 1
               : 0;
  }
  // The port counts too: one IP with ports 8000 and 8001 stands for two devices.
  return SameStart(GetText(a.ip), GetText(b.ip), 256) && a.port == b.port ? 1 : 0;
}

// The order of arguments matters: a is the earlier record, and unless it is marked logged in the
// answer is 0 without comparing. CommitEdit sets that mark on its copy to force the comparison.
int CDevManageDlg::CredentialsChanged(const DeviceInfo& a, const DeviceInfo& b) {
  if (a.loggedIn != 1) return 0;
  return !SameStart(GetText(a.user), GetText(b.user), 8) || !SameStart(GetText(a.password), GetText(b.password), 8)
             ? 1
             : 0;
}

}  // namespace tavix
