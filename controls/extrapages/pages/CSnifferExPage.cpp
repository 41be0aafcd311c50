/*
 * Edits sniffer groups that the device stores as separate records, showing one at a time in a
 * shared set of controls. LoadGroups fills groups_ and ShowSelected moves between groups: it
 * stores the controls into the group shown before ShowGroup displays the next. shownGroup_ says
 * which record the controls belong to, with -1 for none, and it must be reset when records are
 * read anew, or old control values would overwrite them. OnSave stores the shown group first and
 * then sends the records that the selection and its mode call for.
 */
#include "controls/extrapages/pages/CSnifferExPage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/pages/CInterModalDlg.h"
#include "controls/extrapages/pages/CSnifferDataDlg.h"
#include "controls/extrapages/pages/SnifferPageParts.h"
#include "platform/MessageBox.h"

namespace tavix::extrapages {

namespace {

namespace sp = snifferparts;
using SnifferExP = CSnifferExPage;
using sniffer::ExGroup;

ui::DialogTemplate SnifferExTemplate() {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  int below = 0;
  // SharedTemplate sets below to where its own controls end, and the rows added here are placed
  // from it. Save starts at below + 22 and is 14 high, so the height of below + 42 leaves 6 units.
  ui::DialogTemplate t = sp::SharedTemplate(sniffer::kExChannelBoxes, &below);
  t.controls.push_back({SnifferExP::kDateScope, K::CheckBox, "DateScope Enable", 14, below + 2, 90, 12});
  t.controls.push_back({SnifferExP::kProtocolEnable, K::CheckBox, "Protocol Enable", 110, below + 2, 80, 12});
  t.controls.push_back({SnifferExP::kProtocol, K::Edit, "", 194, below + 1, 90, 13, S::ReadOnly});
  // The mode controls start hidden, yet the Radio binding still shows and reads them, so they
  // carry a record's mode from display to store.
  t.controls.push_back({SnifferExP::kModeGroup, K::GroupBox, "SnifferMode", 174, 58, 140, 0, S::Hidden});
  t.controls.push_back({SnifferExP::kNet, K::RadioButton, "NET", 180, 2, 40, 10, S::Hidden | S::GroupStart});
  t.controls.push_back({SnifferExP::kSerial, K::RadioButton, "RS232", 224, 2, 40, 10, S::Hidden});
  t.controls.push_back({sp::kSave, K::DefPushButton, "Save", 218, below + 22, 50, 14});
  t.controls.push_back({sp::kRefresh, K::PushButton, "Refresh", 274, below + 22, 50, 14});
  t.cy = below + 42;
  return t;
}

const ui::FieldBindings<ExGroup>& SnifferExBindings() {
  static const ui::FieldBindings<ExGroup> bindings = [] {
    ui::FieldBindings<ExGroup> b = sp::GroupBindings<ExGroup>();
    b.Check(SnifferExP::kDateScope, &ExGroup::dateScope);
    b.Check(SnifferExP::kProtocolEnable, &ExGroup::protocolEnable);
    // The limit of 19 matches the LimitText call in the constructor; change both together.
    b.Text(SnifferExP::kProtocol, &ExGroup::protocol, 19);
    b.Radio({SnifferExP::kNet, SnifferExP::kSerial}, &ExGroup::snifferMode, {0, 1});
    return b;
  }();
  return bindings;
}

constexpr int kAddressIds[] = {sp::kSourceIp, sp::kSourcePort, sp::kDestIp, sp::kDestPort};

}  // namespace

CSnifferExPage::CSnifferExPage(CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(SnifferExTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CSnifferExPage"));
  // Choosing another group is navigation, not an edit, so it must not mark the page as changed.
  IgnoreChanges(sp::kGroup);
  sp::SetUpShared(*this, T("top"), T("bottom"), sniffer::kExChannelBoxes);
  LimitText(kProtocol, 19);
  CheckDlgButton(kNet, 1);
}

std::string CSnifferExPage::T(const char* text) const {
  return Control() ? Control()->Translate(text) : std::string(text);
}

void CSnifferExPage::MakePopup() {
  popup_ = true;
  MakeCaptionedPopup(this);
}

// Escape in a QDialog ends in reject, which would hide a page embedded in the control; only the
// pop-up may close this way.
void CSnifferExPage::reject() {
  if (popup_) done(QDialog::Rejected);
}

void CSnifferExPage::Load() {
  SetCurSel(sp::kGroup, 0);
  if (!LoadGroups(-1)) ShowMessage(T(kGetFailed), platform::MB_OK | platform::MB_ICONEXCLAMATION);
  SetChanged(false);
}

// With -1 the loop runs over all groups; with 2 it runs for g = 2 alone. After a failure the
// groups already read keep their new records and the rest keep what they had. Without a host
// nothing is read and the result is true.
bool CSnifferExPage::LoadGroups(int which) {
  if (!Control()) return true;
  bool ok = true;
  for (int g = which < 0 ? 0 : which; g < (which < 0 ? devproto::capture::kSnifferGroups : which + 1) && ok; ++g) {
    ExGroup read{};
    ok = Control()->GetParm(sniffer::kExCommand, g, &read, sizeof read) != 0;
    if (ok) groups_[static_cast<size_t>(g)] = read;
  }
  const uint8_t* system = Control()->GetSystemRecord();
  channels_ = system ? system[181] : sniffer::kDefaultChannels;
  // Makes ShowSelected display the group even if it is the one already selected, and keeps it from
  // first storing the old controls over the record just read.
  shownGroup_ = -1;
  EnableItem(sp::kSave, ok);
  for (int k = 0; k < sniffer::kExChannelBoxes; ++k) ShowItem(sp::kFirstChannel + k, k < channels_);
  ShowSelected();
  return ok;
}

void CSnifferExPage::ShowSelected() {
  const int group = GetCurSel(sp::kGroup);
  if (group < 0 || group == shownGroup_) return;
  // If the controls hold a refused value, the selection goes back to the group being edited, so
  // the list and the fields keep naming the same group.
  if (shownGroup_ >= 0 && !StoreGroup(shownGroup_)) {
    SetCurSel(sp::kGroup, shownGroup_);
    return;
  }
  shownGroup_ = group;
  ShowGroup(group);
}

void CSnifferExPage::ShowGroup(int g) {
  ExGroup& group = groups_[static_cast<size_t>(g)];
  // Clamps the held record itself, not a copy, so a later save sends the clamped values.
  sniffer::ClampFrames<devproto::capture::kSnifferExFields>(group.frames);
  SnifferExBindings().Show(*this, group);
  if (auto* protocol = Item<QLineEdit>(kProtocol)) protocol->setReadOnly(group.protocolEnable == 0);
  // Bit k stands for channel box k. With a mask of 5 and two channels, box 0 is ticked and box 2
  // is not, since it lies beyond the channel count.
  const uint32_t mask = group.channelMask;
  for (int k = 0; k < sniffer::kExChannelBoxes; ++k)
    CheckDlgButton(sp::kFirstChannel + k, k < channels_ && ((mask >> k) & 1u) ? 1 : 0);
  EnableAddresses(group.snifferMode == 0);
}

bool CSnifferExPage::StoreGroup(int g) {
  ExGroup& group = groups_[static_cast<size_t>(g)];
  if (const ui::FieldError error = SnifferExBindings().Read(*this, group)) {
    ShowFieldError(*this, error);
    return false;
  }
  uint32_t checks = 0;
  for (int k = 0; k < sniffer::kExChannelBoxes; ++k) {
    // Boxes 0 and 3 ticked give 1 + 8 = 9; MaskOfChecks then turns the ticks into the stored mask
    // using the channel count.
    if (IsDlgButtonChecked(sp::kFirstChannel + k) == 1) checks |= 1u << k;
  }
  group.channelMask = sniffer::MaskOfChecks(checks, channels_, sniffer::kExChannelBoxes);
  return true;
}

void CSnifferExPage::EnableAddresses(bool network) {
  for (int id : kAddressIds) EnableItem(id, network);
}

void CSnifferExPage::OnModeChange() {
  // Read before any group change, because showing another group sets the radio buttons from that
  // group's record.
  const bool serial = IsDlgButtonChecked(kSerial) == 1;
  if (serial) {
    // Keeps the selection so that going back to network mode can return to it; serial mode works
    // on the first group with the list hidden.
    remembered_ = GetCurSel(sp::kGroup);
    ShowItem(sp::kGroup, false);
    SetCurSel(sp::kGroup, 0);
  } else {
    ShowItem(sp::kGroup, true);
    if (remembered_ >= 0) SetCurSel(sp::kGroup, remembered_);
  }
  // The group shown before is stored with the mode just chosen; the group shown next
  // keeps the mode chosen.
  if (shownGroup_ >= 0 && GetCurSel(sp::kGroup) != shownGroup_) ShowSelected();
  // With group index 2 shown, choosing RS232 stores index 2 and shows index 0, whose record may
  // say NET. These lines put the chosen mode back on the buttons and the address fields.
  CheckDlgButton(serial ? kSerial : kNet, 1);
  CheckDlgButton(serial ? kNet : kSerial, 0);
  EnableAddresses(!serial);
}

void CSnifferExPage::OnCommand(int id, int code) {
  if (id == sp::kGroup && code == kSelChange) ShowSelected();
  if (code != kClicked) return;
  if (id == kNet || id == kSerial) OnModeChange();
  if (id == kProtocolEnable) {
    if (auto* protocol = Item<QLineEdit>(kProtocol)) protocol->setReadOnly(IsDlgButtonChecked(kProtocolEnable) != 1);
  }
  // The data buttons have consecutive ids in frame order, so the distance from the first is the
  // frame index.
  if (id >= sp::kFirstData && id < sp::kFirstData + devproto::capture::kSnifferFrames) OnData(id - sp::kFirstData);
  if (id == sp::kSave) OnSave();
  if (id == sp::kRefresh) OnRefresh();
}

void CSnifferExPage::OnRefresh() {
  const int group = GetCurSel(sp::kGroup);
  if (group < 0) return;
  // Only the selected group is read again; edits held in groups_ for the other groups stay.
  if (LoadGroups(group)) {
    if (QWidget* save = GetDlgItem(sp::kSave)) save->setFocus();
  } else {
    ShowMessage(T(kGetFailed), platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
}

void CSnifferExPage::OnSave() {
  // The controls may be newer than the record, so they are stored first; a refused field stops the
  // save before anything is sent.
  if (shownGroup_ < 0 || !StoreGroup(shownGroup_)) return;
  const int group = GetCurSel(sp::kGroup);
  if (!Control() || group < 0) return;
  bool ok = true;
  for (int g : sniffer::ExSaveOrder(group, groups_[static_cast<size_t>(group)].snifferMode)) {
    ExGroup& record = groups_[static_cast<size_t>(g)];
    // A record sent along with the selected one goes out in network mode, and the held copy is
    // changed too, so the page agrees with what was sent.
    if (g != group) record.snifferMode = 0;
    // A failed send does not end the loop, so one record may reach the device although the failure
    // message appears.
    if (Control()->SaveParm(sniffer::kExCommand, g, &record, sizeof record) == 0) ok = false;
  }
  if (ok) {
    SetChanged(false);
    if (QWidget* refresh = GetDlgItem(sp::kRefresh)) refresh->setFocus();
    return;
  }
  ShowMessage(T(kSetFailed), platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void CSnifferExPage::OnData(int frame) {
  if (shownGroup_ < 0) return;
  // The dialog writes into the held record in place, and the device sees the change only when that
  // group is saved. The array member outlives the modal dialog, as the dialog requires.
  CSnifferDataExDlg dialog(Control(), this, groups_[static_cast<size_t>(shownGroup_)].frames[frame].fields);
  dialog.DoModal();
}

}  // namespace tavix::extrapages
