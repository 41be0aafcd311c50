/*
 * Lets one set of controls edit many entries of a record held in memory. In both pages current_ is
 * the index of the entry the controls belong to, which for a moment differs from the list
 * selection when the operator picks another one. The order is therefore fixed: read and check the
 * controls, store them under the old current_, move current_, then show the new entry. Saving
 * stores the current entry first and sends the whole record. The register page keeps its typed
 * values in values_, while the address page passes them around as locals.
 */
#include "controls/extrapages/pages/CRegisterAddressPages.h"

#include <QComboBox>
#include <algorithm>
#include <cstring>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPageHelper.h"
#include "controls/extrapages/pages/NetFunctionPageParts.h"
#include "ui/kit/IpAddressEdit.h"

namespace tavix::extrapages {

namespace {

namespace nf = devproto::netfunc;
using R = CAutoRegisterPage;
using M = CMultiAddressPage;

ui::DialogTemplate RegisterTemplate() {
  using K = ui::CtrlKind;
  ui::FormBuilder f(330, 150, {2, 10, 13, 12, 100, 20});
  f.Group(R::kFrame, "", 7, 4, 316, 118)
      .Column(16, 16, 74, 60)
      .Fields({{"NO.", R::kNumber, K::ComboDropList, 0, R::kNumberLabel},
               {"IP", R::kAddress, K::IpAddress, 0, R::kAddressLabel, {}, 100},
               {"Port", R::kPort, K::Edit, ui::CtrlStyle::Number, R::kPortLabel, "1"},
               {"Device ID", R::kDeviceId, K::Edit, 0, R::kDeviceIdLabel, {}, 140}})
      .Add(f.Check(R::kEnable, "Enable", {16, 98, 100}));
  return netparts::SaveRefreshTemplate(f, "Auto Register", R::kSave, R::kRefresh, 130);
}

ui::DialogTemplate AddressTemplate() {
  using K = ui::CtrlKind;
  ui::FormBuilder f(330, 190, {2, 10, 13, 12, 120, 20});
  f.Group(M::kFrame, "", 7, 4, 316, 160)
      .Column(16, 16, 74, 90)
      .Fields({{"Channel:", M::kChannel, K::ComboDropList, 0, M::kChannelLabel},
               {"IP:", M::kAddress, K::IpAddress, 0, M::kAddressLabel, {}, 100},
               {"Port :", M::kPort, K::Edit, 0, M::kPortLabel, {}, 60}});
  // Slot ids are not consecutive, so they come from two tables that must keep the same slot order.
  // Slot 4, the last, lands at y = 146.
  for (int k = 0; k < nf::kAddressSlots; ++k) {
    const int y = 78 + k * 17;
    f.Add(f.Check(M::kSlotChecks[k], "Enable", {16, y, 70}))
        .Add(f.Edit(M::kSlotEdits[k], {90, y, 40}, ui::CtrlStyle::Number));
  }
  return netparts::SaveRefreshTemplate(f, "PTZPoint", M::kSave, M::kRefresh, 170);
}

// Stops at the NUL or at the end of the array, so a field filled to its last byte is still read
// correctly.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}
// Writes the text only when it differs, so a field that holds more than its text (bytes
// after the NUL) goes back as read.
template <size_t N>
void PutChangedText(char (&field)[N], const std::string& text) {
  if (FieldText(field) == text) return;
  // Clearing first and copying at most N - 1 bytes keeps the field NUL-terminated: in a 16-byte
  // field, a text of 20 characters is cut to 15.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The address box is not bound here. StoreEntry and ShowEntry move it through CPageHelper, so a
// refused field in ReadValues says nothing about the address.
const ui::FieldBindings<R::Values>& RegisterBindings() {
  static const ui::FieldBindings<R::Values> b = [] {
    ui::FieldBindings<R::Values> f;
    f.UInt(R::kPort, &R::Values::port, 1, 65535).Text(R::kDeviceId, &R::Values::deviceId, 31).Check(R::kEnable, &R::Values::enable);
    return f;
  }();
  return b;
}

const ui::FieldBindings<M::Values>& AddressBindings() {
  static const ui::FieldBindings<M::Values> b = [] {
    using V = M::Values;
    ui::FieldBindings<V> f;
    f.IpAddress(M::kAddress, &V::address).Int(M::kPort, &V::port);
    // Each accessor captures k by value because it is called long after this loop has ended.
    for (int k = 0; k < nf::kAddressSlots; ++k) {
      f.Check(M::kSlotChecks[k], ui::FieldAccess<V, int64_t>{[k](const V& v) -> int64_t { return v.enable[k]; },
                                                            [k](V& v, const int64_t& x) { v.enable[k] = static_cast<int32_t>(x); }});
      f.UInt(M::kSlotEdits[k],
             ui::FieldAccess<V, uint64_t>{[k](const V& v) -> uint64_t { return v.value[k]; },
                                          [k](V& v, const uint64_t& x) { v.value[k] = static_cast<uint32_t>(x); }},
             0, M::kSlotMax);
    }
    return f;
  }();
  return b;
}

}  // namespace

// ---- Auto register ----

CAutoRegisterPage::CAutoRegisterPage(CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(RegisterTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CAutoRegisterPage"));
  SetSaveButtons(kSave, kRefresh);
  LimitText(kDeviceId, 31);
  IgnoreChanges(kNumber);
}

void CAutoRegisterPage::Load() {
  if (!Control()) return;
  const bool ok = Control()->GetParm(nf::kAutoRegisterConfig, -1, &record_, sizeof record_) != 0;
  // With no current entry, the OnNumberChange call below skips reading and storing, so old control
  // contents cannot overwrite the record just read.
  current_ = -1;
  auto* numbers = Item<QComboBox>(kNumber);
  if (numbers) numbers->clear();
  EnableItem(kSave, ok);
  if (ok) {
    const int entries = std::min<int>(record_.count, nf::kRegisterEntries);
    for (int i = 0; numbers && i < entries; ++i) numbers->addItem(QString::number(i + 1));
    if (numbers) numbers->setCurrentIndex(entries > 0 ? 0 : -1);
    values_.enable = record_.enable != 0 ? 1 : 0;
    values_.deviceId = FieldText(record_.deviceId);
    RegisterBindings().Show(*this, values_);
    if (entries > 0) CPageHelper().SetIPText(Item<ui::IpAddressEdit>(kAddress), FieldText(record_.entries[0].address));
    OnNumberChange();
  }
  SetChanged(false);
}

bool CAutoRegisterPage::ReadValues() { return netparts::ReadFields(*this, RegisterBindings(), values_); }

// Takes the port from values_ but the address straight from its box, so ReadValues must have
// succeeded just before the call.
void CAutoRegisterPage::StoreEntry() {
  if (current_ < 0) return;
  nf::RegisterEntry& entry = record_.entries[current_];
  PutChangedText(entry.address, CPageHelper().GetIPText(Item<ui::IpAddressEdit>(kAddress)));
  netparts::StoreI32(&entry.port, static_cast<int32_t>(values_.port));
}

void CAutoRegisterPage::ShowEntry() {
  if (current_ < 0) return;
  const nf::RegisterEntry& entry = record_.entries[current_];
  CPageHelper().SetIPText(Item<ui::IpAddressEdit>(kAddress), FieldText(entry.address));
  values_.port = static_cast<uint32_t>(netparts::LoadI32(&entry.port));
  RegisterBindings().Show(*this, values_);
}

// Going from number 1 to number 3 checks the fields, stores them in entries[0], sets current_ to 2
// and shows entries[2]. A refused field puts the list back on number 1 with the input untouched.
void CAutoRegisterPage::OnNumberChange() {
  if (current_ >= 0 && !ReadValues()) {
    SetCurSel(kNumber, current_);
    return;
  }
  const int selected = GetCurSel(kNumber);
  if (selected == current_) return;
  StoreEntry();
  current_ = selected;
  ShowEntry();
}

void CAutoRegisterPage::OnCommand(int id, int code) {
  if (id == kNumber && code == kSelChange) OnNumberChange();
  if (code != kClicked) return;
  if (id == kSave) OnSave();
  if (id == kRefresh) Load();
}

void CAutoRegisterPage::OnSave() {
  if (!Control() || !ReadValues()) return;
  StoreEntry();
  // The device ID and the switch belong to the whole record, not to an entry, so they are written
  // here and not in StoreEntry. They are sent even when the list has no entries.
  PutChangedText(record_.deviceId, values_.deviceId);
  record_.enable = values_.enable != 0 ? 1 : 0;
  if (Control()->SaveParm(nf::kAutoRegisterConfig, -1, &record_, sizeof record_) == 0) return;
  SetChanged(false);
  StartSaveWait();
}

// ---- Multi-address ----

CMultiAddressPage::CMultiAddressPage(CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(AddressTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CMultiAddressPage"));
  SetSaveButtons(kSave, kRefresh);
  IgnoreChanges(kChannel);
}

void CMultiAddressPage::Load() {
  if (!Control()) return;
  // The channel count is read once, at the first showing that can read it; the record
  // holds 16 channels.
  if (channels_ < 0) {
    const int capability = Control()->Store().GetCapability(2);
    if (capability >= 0) channels_ = std::min(capability, nf::kAddressChannels);
  }
  Retranslate();
  if (auto* list = Item<QComboBox>(kChannel)) {
    list->clear();
    const std::string channel = netparts::Tr(*this, "Channel");
    for (int c = 0; c < std::max(channels_, 0); ++c)
      list->addItem(QString::fromStdString(channel + " " + std::to_string(c + 1)));
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
  }
  // Refresh takes the channel to show from the list, so the list has to be filled and selected
  // first.
  Refresh();
  SetChanged(false);
}

void CMultiAddressPage::Refresh() {
  nf::MultiAddressRecord read{};
  if (!Control() || Control()->GetParm(nf::kMultiAddressConfig, -1, &read, sizeof read) == 0) return;
  // The channel shown before keeps what the operator typed when another one is chosen.
  Values typed;
  // The controls are read while record_ is still the old one, because ReadValues takes its
  // starting address from it. They are stored after the new record is in place and before current_
  // moves, or they would be lost or land in the wrong channel. With the same channel still
  // selected, the typed values are dropped in favour of the device's.
  const bool keep = GetCurSel(kChannel) != current_ && current_ >= 0 && ReadValues(typed);
  record_ = read;
  if (keep) StoreChannel(typed);
  if (GetCurSel(kChannel) >= 0) current_ = GetCurSel(kChannel);
  ShowChannel();
}

// Indexes the record with current_ unchecked. That holds because current_ starts at 0 and
// afterwards takes only non-negative selections from a list of at most 16 channels.
bool CMultiAddressPage::ReadValues(Values& values) {
  values = Values{};
  const nf::AddressChannel& entry = record_.channels[current_];
  values.address = static_cast<uint32_t>(ui::field_detail::ParseDotted(FieldText(entry.address)));
  return netparts::ReadFields(*this, AddressBindings(), values);
}

void CMultiAddressPage::StoreChannel(const Values& values) {
  if (current_ < 0 || current_ >= nf::kAddressChannels) return;
  nf::AddressChannel& entry = record_.channels[current_];
  // Comparing parsed addresses rather than text leaves the stored bytes alone when they already
  // stand for the same address.
  if (ui::field_detail::ParseDotted(FieldText(entry.address)) != values.address)
    PutChangedText(entry.address, ui::field_detail::FormatDotted(values.address));
  netparts::StoreI32(&entry.port, values.port);
  for (int k = 0; k < nf::kAddressSlots; ++k) {
    entry.points[k].enable = values.enable[k] != 0 ? 1 : 0;
    // The binding has limited the value to 80, so it fits in a byte.
    entry.points[k].value = static_cast<uint8_t>(values.value[k]);
  }
}

void CMultiAddressPage::ShowChannel() {
  if (current_ < 0 || current_ >= nf::kAddressChannels) return;
  const nf::AddressChannel& entry = record_.channels[current_];
  Values values;
  values.address = static_cast<uint32_t>(ui::field_detail::ParseDotted(FieldText(entry.address)));
  values.port = netparts::LoadI32(&entry.port);
  for (int k = 0; k < nf::kAddressSlots; ++k) {
    // Any nonzero flag counts as on, so a stored 2 is shown as checked and goes back as 1.
    values.enable[k] = entry.points[k].enable != 0 ? 1 : 0;
    values.value[k] = entry.points[k].value;
  }
  AddressBindings().Show(*this, values);
}

void CMultiAddressPage::OnChannelChange() {
  const int selected = GetCurSel(kChannel);
  if (selected < 0) return;
  if (selected != current_) {
    Values typed;
    // A value outside its range keeps the channel shown (the range message is up).
    if (!ReadValues(typed)) {
      SetCurSel(kChannel, current_);
      return;
    }
    StoreChannel(typed);
    current_ = selected;
  }
  ShowChannel();
}

void CMultiAddressPage::OnCommand(int id, int code) {
  if (id == kChannel && code == kSelChange) OnChannelChange();
  if (code != kClicked) return;
  if (id == kSave) OnSave();
  if (id == kRefresh) Refresh();
}

void CMultiAddressPage::OnSave() {
  if (!Control()) return;
  Values typed;
  if (!ReadValues(typed)) return;
  StoreChannel(typed);
  // A failed save keeps the changed mark, and the typed values remain in record_, so ShowChannel
  // below puts them back on screen for another try.
  if (Control()->SaveParm(nf::kMultiAddressConfig, -1, &record_, sizeof record_) == 0) {
    netparts::ErrorBox(*this, "Operation failed!");
  } else {
    SetChanged(false);
  }
  ShowChannel();
}

}  // namespace tavix::extrapages
