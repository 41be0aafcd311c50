/*
 * Edits one hotspot entry in a modal dialog, in two forms that share a base class. Each form's
 * Load writes entry_ into the controls, with ShowCommon filling the part both have. OK reaches the
 * form's OnOk, which works on a copy of entry_, has ReadCommon check and collect the shared
 * fields, and stores the copy only when every check has passed. The caller then takes the result
 * through Entry(). Cancel leaves entry_ as it was.
 */
#include "controls/extrapages/pages/CWifiHotspotDlgs.h"

#include <QComboBox>
#include <QLineEdit>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::extrapages {

namespace {

using WifiEntryD = CWifiEntryDlg;

// Zeroes the field and puts the text in, cut to the field.
template <size_t N>
void PutText(char (&field)[N], const std::string& text) {
  // The whole field is cleared first, so no tail of a longer earlier text stays behind the new
  // one, where the page's byte compare of entries would see it. At most N - 1 bytes are copied,
  // which keeps the last byte NUL: a 20-byte text in a 16-byte field is cut to 15.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The rows shared by both forms from the priority down; y is the priority row.
void AddLowerRows(ui::DialogTemplate& t, int y) {
  t.controls.push_back({WifiEntryD::kPriorityLabel, ui::CtrlKind::Static, "PRI", 10, y + 2, 80, 10});
  t.controls.push_back({WifiEntryD::kPriority, ui::CtrlKind::ComboDropList, "", 96, y, 60, 80});
}

// Call this last when building a form: it adds the buttons below the address rows and sets the
// dialog height from y. The static form passes 100 and becomes 200 high, the connect form passes
// 110 and becomes 210 high.
void AddAddressRows(ui::DialogTemplate& t, int y) {
  t.controls.push_back({WifiEntryD::kPasswordLabel, ui::CtrlKind::Static, "Connect Password", 10, y + 2, 80, 10});
  t.controls.push_back({WifiEntryD::kPassword, ui::CtrlKind::Edit, "", 96, y, 120, 13, ui::CtrlStyle::Password});
  t.controls.push_back({WifiEntryD::kAddressLabel, ui::CtrlKind::Static, "C_IP Address", 10, y + 20, 80, 10});
  t.controls.push_back({WifiEntryD::kAddress, ui::CtrlKind::IpAddress, "", 96, y + 18, 120, 13});
  t.controls.push_back({WifiEntryD::kMaskLabel, ui::CtrlKind::Static, "C_Subnet Mask", 10, y + 38, 80, 10});
  t.controls.push_back({WifiEntryD::kMask, ui::CtrlKind::IpAddress, "", 96, y + 36, 120, 13});
  t.controls.push_back({WifiEntryD::kGatewayLabel, ui::CtrlKind::Static, "Defualt Gateway", 10, y + 56, 80, 10});
  t.controls.push_back({WifiEntryD::kGateway, ui::CtrlKind::IpAddress, "", 96, y + 54, 120, 13});
  t.controls.push_back({platform::IDOK, ui::CtrlKind::DefPushButton, "OK", 110, y + 78, 50, 14});
  t.controls.push_back({platform::IDCANCEL, ui::CtrlKind::PushButton, "Cancel", 166, y + 78, 50, 14});
  t.cy = y + 100;
}

ui::DialogTemplate StaticTemplate() {
  ui::DialogTemplate t;
  t.caption = "Static Configuration";
  t.cx = 228;
  t.controls = {
      {WifiEntryD::kSsidLabel, ui::CtrlKind::Static, "SSID", 10, 12, 80, 10},
      {WifiEntryD::kSsid, ui::CtrlKind::Edit, "", 96, 10, 120, 13},
      {WifiEntryD::kStateLabel, ui::CtrlKind::Static, "Connect State", 10, 30, 80, 10},
      {WifiEntryD::kState, ui::CtrlKind::Static, "", 96, 30, 120, 10, ui::CtrlStyle::NoTranslate},
  };
  AddLowerRows(t, 46);
  // Unlike the connect form, which shows the check type and encryption as plain text, this form
  // offers both as lists, so they can be changed.
  t.controls.push_back({WifiEntryD::kCheckLabel, ui::CtrlKind::Static, "Check Type", 10, 66, 80, 10});
  t.controls.push_back({CWifiStaticConfigDlg::kCheckType, ui::CtrlKind::ComboDropList, "", 96, 64, 120, 100});
  t.controls.push_back({WifiEntryD::kEncryptLabel, ui::CtrlKind::Static, "EncrypType", 10, 84, 80, 10});
  t.controls.push_back({CWifiStaticConfigDlg::kEncryption, ui::CtrlKind::ComboDropList, "", 96, 82, 120, 100});
  AddAddressRows(t, 100);
  return t;
}

ui::DialogTemplate ConnectTemplate() {
  using C = CWifiConnectDlg;
  ui::DialogTemplate t;
  t.caption = "WIFI Connect";
  t.cx = 228;
  t.controls = {
      {WifiEntryD::kSsidLabel, ui::CtrlKind::Static, "SSID", 10, 12, 80, 10},
      {C::kSsidText, ui::CtrlKind::Static, "", 96, 12, 120, 10, ui::CtrlStyle::NoTranslate},
      {WifiEntryD::kStateLabel, ui::CtrlKind::Static, "Connect State", 10, 28, 80, 10},
      {WifiEntryD::kState, ui::CtrlKind::Static, "", 96, 28, 120, 10, ui::CtrlStyle::NoTranslate},
      {WifiEntryD::kSignalLabel, ui::CtrlKind::Static, "Connect Signal", 10, 44, 80, 10},
      {C::kSignal, ui::CtrlKind::Static, "", 96, 44, 120, 10, ui::CtrlStyle::NoTranslate},
      {WifiEntryD::kCheckLabel, ui::CtrlKind::Static, "Check Type", 10, 60, 80, 10},
      {C::kCheckText, ui::CtrlKind::Static, "", 96, 60, 120, 10, ui::CtrlStyle::NoTranslate},
      {WifiEntryD::kEncryptLabel, ui::CtrlKind::Static, "Encrypt Type", 10, 76, 80, 10},
      {C::kEncryptText, ui::CtrlKind::Static, "", 96, 76, 120, 10, ui::CtrlStyle::NoTranslate},
  };
  AddLowerRows(t, 92);
  AddAddressRows(t, 110);
  return t;
}

// Any value other than 0 and 1 gives an empty text, not a guess at the state.
std::string StateText(int32_t connected) {
  if (connected == 0) return "Unconnected";
  if (connected == 1) return "Connected";
  return {};
}

void FillCombo(QComboBox* combo, int count, const std::function<std::string(int)>& name, int selected) {
  if (!combo) return;
  combo->clear();
  // Each item carries its index as data, which is what the selection below and the static form's
  // OnOk work with.
  for (int i = 0; i < count; ++i) combo->addItem(QString::fromStdString(name(i)), i);
  // findData returns -1 for a value outside 0 to count - 1, and the combo then shows no selection.
  // A check type of 9 in the list of 7 does this.
  combo->setCurrentIndex(combo->findData(selected));
}

}  // namespace

CWifiEntryDlg::CWifiEntryDlg(const ui::DialogTemplate& t, int dialogId, const hotspot::Entry& entry,
                             CExtrapagesCtrl* control, QWidget* parent)
    : CInterModalDlg(t, dialogId, control, parent), entry_(entry) {
  LimitText(kPassword, kTextBytes);
}

std::string CWifiEntryDlg::Tr(const std::string& text) const { return Control() ? Control()->Translate(text) : text; }

void CWifiEntryDlg::Warn(const std::string& text) {
  ui::ModalMessageBox(this, Tr(text), Tr("C_Warning!"), platform::MB_OK | platform::MB_ICONINFORMATION);
}

void CWifiEntryDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == platform::IDOK) OnOk();
  if (id == platform::IDCANCEL) reject();
}

void CWifiEntryDlg::ShowCommon() {
  SetItemText(kState, Tr(StateText(entry_.connected)));
  // Priorities are shown as 1 to 5 but stored as item data 0 to 4, hence the - 1. An entry with
  // priority 3 selects data 2, and one with priority 0 looks for -1 and leaves the combo without a
  // selection.
  FillCombo(Item<QComboBox>(kPriority), 5, [](int i) { return std::to_string(i + 1); }, entry_.priority - 1);
  SetItemText(kPassword, HotspotText(entry_.password, sizeof entry_.password));
  SetItemText(kAddress, HotspotText(entry_.address, sizeof entry_.address));
  SetItemText(kMask, HotspotText(entry_.mask, sizeof entry_.mask));
  SetItemText(kGateway, HotspotText(entry_.gateway, sizeof entry_.gateway));
}

// Both length checks come before the first write, so a refusal leaves edited untouched. After a
// refusal the focus goes to the password and the caller must return without ending the dialog.
bool CWifiEntryDlg::ReadCommon(hotspot::Entry& edited) {
  const std::string password = GetItemText(kPassword);
  // Sizes are counted in bytes, so a character stored as several bytes counts more than once.
  // Lengths from 5 to 127 pass, both ends included.
  if (password.size() < static_cast<size_t>(kMinPassword)) {
    Warn("password lenght must not less 5!");
    if (QWidget* edit = GetDlgItem(kPassword)) edit->setFocus();
    return false;
  }
  if (password.size() > static_cast<size_t>(kTextBytes)) {
    Warn("Input is too long, check it.");
    if (QWidget* edit = GetDlgItem(kPassword)) edit->setFocus();
    return false;
  }
  // The priority is read from the item's text, not its data, so it needs no + 1. An empty text
  // becomes 0, which stands for no choice.
  edited.priority = std::atoi(GetItemText(kPriority).c_str());
  PutText(edited.password, password);
  PutText(edited.address, GetItemText(kAddress));
  PutText(edited.mask, GetItemText(kMask));
  PutText(edited.gateway, GetItemText(kGateway));
  return true;
}

CWifiStaticConfigDlg::CWifiStaticConfigDlg(const hotspot::Entry& entry, CExtrapagesCtrl* control, QWidget* parent)
    : CWifiEntryDlg(StaticTemplate(), kDialogId, entry, control, parent) {
  setObjectName(QStringLiteral("CWifiStaticConfigDlg"));
  LimitText(kSsid, kTextBytes);
}

void CWifiStaticConfigDlg::Load() {
  SetItemText(kSsid, HotspotText(entry_.ssid, sizeof entry_.ssid));
  ShowCommon();
  FillCombo(Item<QComboBox>(kCheckType), 7, [](int i) { return hotspot::CheckTypeName(i); }, entry_.checkType);
  FillCombo(Item<QComboBox>(kEncryption), 5, [](int i) { return hotspot::EncryptionName(i); }, entry_.encryption);
  SetChanged(false);
}

void CWifiStaticConfigDlg::OnOk() {
  const std::string ssid = GetItemText(kSsid);
  // The length is checked here because PutText would otherwise cut a long name without telling the
  // user.
  if (ssid.size() > static_cast<size_t>(kTextBytes)) {
    Warn("Input is too long, check it.");
    if (QWidget* edit = GetDlgItem(kSsid)) edit->setFocus();
    return;
  }
  // Starting from a full copy keeps the fields this form has no control for, such as the
  // connection state and the signal.
  hotspot::Entry edited = entry_;
  if (!ReadCommon(edited)) return;
  // A priority of 0 comes from a combo without a selection, as for a new empty entry. The dialog
  // stays open until one is chosen.
  if (edited.priority == 0) {
    Warn("Please input the priority!");
    return;
  }
  PutText(edited.ssid, ssid);
  // An entry whose type has no name keeps it while nothing else is chosen.
  const auto chosen = [this](int id, int32_t old) {
    auto* combo = Item<QComboBox>(id);
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : old;
  };
  edited.checkType = chosen(kCheckType, entry_.checkType);
  edited.encryption = chosen(kEncryption, entry_.encryption);
  // entry_ changes only here, after the last check, so an OK that was refused leaves the original
  // values in place for a later Cancel.
  entry_ = edited;
  EndOk();
}

CWifiConnectDlg::CWifiConnectDlg(const hotspot::Entry& entry, CExtrapagesCtrl* control, QWidget* parent)
    : CWifiEntryDlg(ConnectTemplate(), kDialogId, entry, control, parent) {
  setObjectName(QStringLiteral("CWifiConnectDlg"));
}

void CWifiConnectDlg::Load() {
  SetItemText(kSsidText, HotspotText(entry_.ssid, sizeof entry_.ssid));
  ShowCommon();
  SetItemText(kSignal, std::to_string(entry_.signal) + "%");
  SetItemText(kCheckText, hotspot::CheckTypeName(entry_.checkType));
  SetItemText(kEncryptText, hotspot::EncryptionName(entry_.encryption));
  SetChanged(false);
}

void CWifiConnectDlg::OnOk() {
  // Name, check type and encryption stay as found, since ReadCommon writes only the priority,
  // password and addresses. There is no priority check here, so an entry without a chosen priority
  // passes with 0.
  hotspot::Entry edited = entry_;
  if (!ReadCommon(edited)) return;
  entry_ = edited;
  EndOk();
}

}  // namespace tavix::extrapages
