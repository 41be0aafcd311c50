/*
 * Edits one record that holds all alarm decoders, showing one decoder, one input and one output
 * slot at a time. Refresh reads the whole record into record_, and the indexes decoder_, input_
 * and slot_ tell which part the controls stand for. Before an index moves, ReadEdits checks the
 * numbers into edits_ and the Store methods put them, with the check boxes, into the record; only
 * then is the new part shown. Save does the same for the part on screen and sends the record
 * whole, so changes made to several decoders go out together.
 */
#include "controls/extrapages/pages/CAlarmDecoderPage.h"

#include <QComboBox>
#include <algorithm>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPageHelper.h"
#include "controls/extrapages/pages/CInterSaveAsDlg.h"
#include "controls/extrapages/pages/CInterTimeSheetDlg.h"
#include "controls/extrapages/pages/LinkRowControls.h"
#include "platform/MessageBox.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ModalService.h"

namespace tavix::extrapages {

namespace {

using AlarmDecoderP = CAlarmDecoderPage;
namespace el = devproto::eventlink;

// These two numbers only set how many boxes ShowRows asks for. How many outputs and channels are
// taken from and put into the record is decided by Counts.
constexpr int kShownOutputs = 3;
constexpr int kShownChannels = 4;

ui::DialogTemplate DecoderTemplate() {
  ui::DialogTemplate t;
  t.caption = "ALARM Decoder";
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      {AlarmDecoderP::kTitle, ui::CtrlKind::Static, "ALARM Decoder", 7, 6, 200, 10},
      {AlarmDecoderP::kDecoderLabel, ui::CtrlKind::Static, "Decode No.", 7, 24, 44, 10},
      {AlarmDecoderP::kDecoderList, ui::CtrlKind::ComboDropList, "", 54, 22, 90, 120},
      {linkui::kEnable, ui::CtrlKind::CheckBox, "", 150, 23, 12, 10},
      {AlarmDecoderP::kAddressLabel, ui::CtrlKind::Static, "AD addr", 170, 24, 36, 10},
      {AlarmDecoderP::kAddress, ui::CtrlKind::Edit, "", 208, 22, 30, 12, ui::CtrlStyle::Number},
      {AlarmDecoderP::kInputLabel, ui::CtrlKind::Static, "AlarmIn", 7, 42, 44, 10},
      {AlarmDecoderP::kInputList, ui::CtrlKind::ComboDropList, "", 54, 40, 90, 120},
      {AlarmDecoderP::kSlotLabel, ui::CtrlKind::Static, "OutSlots", 170, 42, 36, 10, ui::CtrlStyle::Hidden},
      {AlarmDecoderP::kSlotList, ui::CtrlKind::ComboDropList, "", 208, 40, 60, 120, ui::CtrlStyle::Hidden},
      {AlarmDecoderP::kSlotValue, ui::CtrlKind::Edit, "", 272, 40, 30, 12, ui::CtrlStyle::Hidden | ui::CtrlStyle::Number},
  };
  // The linkage rows come from a shared builder and keep its ids, which is why the code below
  // addresses them through linkui and not through the page's own enum.
  for (const ui::ControlSpec& c : linkui::RowSpecs(60)) t.controls.push_back(c);
  t.controls.push_back({linkui::kCopy, ui::CtrlKind::PushButton, "Copy", 154, 228, 50, 14});
  t.controls.push_back({linkui::kSave, ui::CtrlKind::PushButton, "Save", 210, 228, 50, 14});
  t.controls.push_back({linkui::kRefresh, ui::CtrlKind::PushButton, "Refresh", 266, 228, 50, 14});
  return t;
}

}  // namespace

CAlarmDecoderPage::CAlarmDecoderPage(CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(DecoderTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CAlarmDecoderPage"));
  SetSaveButtons(linkui::kSave, linkui::kRefresh);
  // The three lists choose what is shown and alter nothing in the record, so using them must not
  // mark the page as changed.
  for (int id : {int(kDecoderList), int(kInputList), int(kSlotList)}) IgnoreChanges(id);
  LimitText(linkui::kAlarmLatch, 3);
  LimitText(linkui::kRecordLatch, 3);
}

// With no decoder chosen the output count is 0, which also keeps -1 from being used as an index.
linkrows::Counts CAlarmDecoderPage::Counts() const {
  // Outputs past the decoder's own count stay as read.
  const int outputs = decoder_ >= 0 ? linkrows::BoundCount(record_.decoders[decoder_].outputCount, el::kDecoderInputs) : 0;
  return {outputs, el::kDecoderInputs};
}

// The event latch, mail, PTZ and tour controls are left out on this page. The event latch still
// has a value in the record, which ShowInput and StoreInput carry through eventLatch_.
void CAlarmDecoderPage::ShowRows() {
  linkui::Shown shown;
  shown.outputs = kShownOutputs;
  shown.channels = kShownChannels;
  shown.eventLatch = false;
  shown.mailAndPtz = false;
  shown.tour = false;
  linkui::ShowRows(*this, shown);
}

void CAlarmDecoderPage::Refresh() {
  if (!Control()) return;
  const bool read = Control()->GetParm(el::kAlarmDecoderCommand, -1, &record_, sizeof record_) != 0;
  // Setting -1 here matters twice in DecoderChanged: it keeps the old edits from being stored over
  // the record just read, and it lets decoder 0 count as a new choice even if it was the one shown
  // before.
  decoder_ = -1;
  input_ = 0;
  slot_ = 0;
  auto* decoders = Item<QComboBox>(kDecoderList);
  auto* slotList = Item<QComboBox>(kSlotList);
  if (decoders) decoders->clear();
  if (slotList) slotList->clear();
  // Without a record there is nothing to choose, copy or save, so these stay disabled until a
  // refresh succeeds.
  for (int id : {int(kDecoderList), int(kSlotList), int(linkui::kSave), int(linkui::kCopy)}) EnableItem(id, read);
  EnableItem(linkui::kAlarmOutMaster, false);
  EnableItem(linkui::kAlarmOutLabel, false);
  const CPageHelper helper;
  const CPageLang* lang = &Control()->Lang();
  if (read) {
    SetItemText(kTitle, Control()->Translate("ALARM Decoder"));
    for (int d = 0; d < el::kDecoders; ++d) {
      helper.InsertNumberedItem(decoders, -1, "ALARM Decoder", d + 1, lang);
      if (decoders) decoders->setItemData(d, d);
    }
    for (int s = 0; s < el::kDecoderSlots; ++s) helper.InsertNumberedItem(slotList, -1, "OUT Slot", s + 1, lang);
  }
  ShowRows();
  if (read) {
    SetCurSel(kDecoderList, 0);
    DecoderChanged();
    SetCurSel(kSlotList, 0);
    // slot_ and the selection are both 0 here, so this call takes the branch that only shows the
    // slot's value.
    SlotChanged();
  }
  // Comes last, so that filling the controls does not leave the page marked as changed.
  SetChanged(false);
}

// Checks the four number edits against their ranges, the slot value included although its edit is
// hidden in the template. On an error it puts the focus on the edit, shows the message and returns
// false; callers then leave before anything is stored. An address of 255 passes, 256 does not.
bool CAlarmDecoderPage::ReadEdits() {
  ui::FieldBindings<Edits> bindings;
  bindings.Int(linkui::kAlarmLatch, &Edits::alarm, linkrows::kLatchMin, linkrows::kLatchMax)
      .Int(linkui::kRecordLatch, &Edits::record, linkrows::kLatchMin, linkrows::kLatchMax)
      .UInt(kAddress, &Edits::address, 0, 255)
      .Int(kSlotValue, &Edits::slot, 0, 255);
  const ui::FieldError error = bindings.Read(*this, edits_);
  if (!error) return true;
  if (QWidget* edit = GetDlgItem(error.id)) edit->setFocus();
  ui::ModalMessageBox(this, ui::FieldErrorText(error, [this](const std::string& s) { return Control()->Translate(s); }),
                      "", platform::MB_OK | platform::MB_ICONEXCLAMATION);
  return false;
}

// Shows the chosen input together with the decoder's own address and enable box. The address is
// taken from edits_, so DecoderChanged has to load it before calling this.
void CAlarmDecoderPage::ShowInput() {
  if (decoder_ < 0) return;
  ShowRows();
  el::AlarmDecoderEntry& decoder = record_.decoders[decoder_];
  // Only a stored 1 counts as enabled; any other value shows an empty box.
  CheckDlgButton(linkui::kEnable, decoder.enable == 1 ? 1 : 0);
  const linkrows::Rows rows = linkrows::Show(decoder.inputs[input_], Counts());
  // The record's event latch has no control here, so it is kept aside for StoreInput to put back.
  eventLatch_ = rows.eventLatch;
  edits_.alarm = rows.alarmLatch;
  edits_.record = rows.recordLatch;
  linkui::ApplyRows(*this, rows, Counts(), el::kDecoderInputs);
  SetDlgItemInt(linkui::kAlarmLatch, edits_.alarm);
  SetDlgItemInt(linkui::kRecordLatch, edits_.record);
  SetDlgItemInt(kAddress, static_cast<int>(edits_.address), false);
}

// Needs a successful ReadEdits first, because the numbers come from edits_ and not from the
// controls. It writes the decoder's address and enable flag as well as the input's links, at the
// indexes that are still current.
void CAlarmDecoderPage::StoreInput() {
  if (decoder_ < 0) return;
  el::AlarmDecoderEntry& decoder = record_.decoders[decoder_];
  decoder.address = edits_.address;
  decoder.enable = IsDlgButtonChecked(linkui::kEnable) == 1 ? 1 : 0;
  linkrows::Rows rows;
  linkui::ReadRows(*this, rows);
  // ReadRows takes what the controls show; the latches are added from the members before the row
  // is stored.
  rows.eventLatch = eventLatch_;
  rows.alarmLatch = edits_.alarm;
  rows.recordLatch = edits_.record;
  linkrows::Store(decoder.inputs[input_], rows, Counts());
}

void CAlarmDecoderPage::StoreSlot() {
  if (decoder_ >= 0 && slot_ >= 0 && slot_ < el::kDecoderSlots) record_.decoders[decoder_].outputSlots[slot_] = edits_.slot;
}

void CAlarmDecoderPage::DecoderChanged() {
  const int selected = GetCurSel(kDecoderList);
  if (selected < 0 || selected >= el::kDecoders || selected == decoder_) return;
  if (decoder_ >= 0) {
    if (!ReadEdits()) {
      // The list goes back to the decoder whose edits are still on screen, so that list and index
      // agree.
      SetCurSel(kDecoderList, decoder_);
      return;
    }
    // Both calls write to decoder_, so they must run before it takes the new index.
    StoreInput();
    StoreSlot();
  }
  decoder_ = selected;
  auto* inputs = Item<QComboBox>(kInputList);
  // The input position is kept across decoders: with AlarmIn 3 on screen, keep is 2 and the next
  // decoder opens at AlarmIn 3 too. It is read before clear, which resets the index to -1; an
  // empty list gives 0.
  const int keep = std::max(inputs ? inputs->currentIndex() : 0, 0);
  if (inputs) inputs->clear();
  const CPageHelper helper;
  for (int i = 0; i < el::kDecoderInputs; ++i) helper.InsertNumberedItem(inputs, -1, "AlarmIn", i + 1, &Control()->Lang());
  SetCurSel(kInputList, keep);
  input_ = keep;
  const el::AlarmDecoderEntry& decoder = record_.decoders[decoder_];
  // The slot position is kept as well. These values must be in edits_ before ShowInput, or the new
  // decoder would show the address of the old one.
  edits_.slot = decoder.outputSlots[slot_];
  edits_.address = decoder.address;
  SetDlgItemInt(kSlotValue, edits_.slot);
  ShowInput();
}

void CAlarmDecoderPage::InputChanged() {
  const int selected = GetCurSel(kInputList);
  if (decoder_ < 0 || selected < 0 || selected == input_) return;
  if (!ReadEdits()) {
    SetCurSel(kInputList, input_);
    return;
  }
  // The slot value need not be stored here, since neither the decoder nor the slot changes and its
  // edit keeps its text.
  StoreInput();
  input_ = selected;
  ShowInput();
}

void CAlarmDecoderPage::SlotChanged() {
  const int selected = GetCurSel(kSlotList);
  if (selected < 0 || selected == slot_ || decoder_ < 0) {
    // Choosing the slot already shown puts the record's value back into the edit.
    if (decoder_ >= 0 && selected == slot_) SetDlgItemInt(kSlotValue, record_.decoders[decoder_].outputSlots[slot_]);
    return;
  }
  if (!ReadEdits()) return;
  // StoreSlot writes to slot_, so it has to come before the index moves.
  StoreSlot();
  slot_ = selected;
  edits_.slot = record_.decoders[decoder_].outputSlots[slot_];
  SetDlgItemInt(kSlotValue, edits_.slot);
}

bool CAlarmDecoderPage::Save() {
  if (!Control()) return false;
  if (decoder_ >= 0) {
    if (!ReadEdits()) return false;
    StoreInput();
    StoreSlot();
  }
  // A refused save returns before SetChanged, so the page stays marked as changed.
  if (!Control()->SaveParm(el::kAlarmDecoderCommand, -1, &record_, sizeof record_)) return false;
  SetChanged(false);
  StartSaveWait();
  return true;
}

void CAlarmDecoderPage::Copy() {
  if (decoder_ < 0 || !ReadEdits()) return;
  // The part on screen is stored first, so that the copies carry the latest edits.
  StoreInput();
  StoreSlot();
  CInterSaveAsDlg dialog(Control(), this);
  const auto* decoders = Item<QComboBox>(kDecoderList);
  dialog.SetRange(decoder_, decoders ? decoders->count() : 0, 0xFFFFFFFFu, 1);
  if (!dialog.DoModal()) return;
  // Copies are made in record_ only and reach the device with the next Save; the page is marked as
  // changed only if at least one was made.
  if (linkrows::CopyDecoders(record_, decoder_, dialog.GetResult()) > 0) SetChanged(true);
}

void CAlarmDecoderPage::EditSchedule() {
  if (decoder_ < 0) return;
  CInterTimeSheetDlg sheet(Control(), this);
  // The dialog gets a pointer to the decoder's schedule inside record_, so an accepted schedule
  // goes out with the next Save and not by itself.
  sheet.SetSections(&record_.decoders[decoder_].schedule);
  if (sheet.DoModal()) SetChanged(true);
}

void CAlarmDecoderPage::OnCommand(int id, int code) {
  if (code == kSelChange) {
    if (id == kDecoderList) DecoderChanged();
    if (id == kInputList) InputChanged();
    if (id == kSlotList) SlotChanged();
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case linkui::kSave: Save(); break;
    case linkui::kCopy: Copy(); break;
    case linkui::kRefresh: Refresh(); break;
    case linkui::kPeriodSet: EditSchedule(); break;
    default: break;
  }
}

}  // namespace tavix::extrapages
