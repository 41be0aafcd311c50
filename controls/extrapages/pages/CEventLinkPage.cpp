/*
 * Shows and edits one record of per-channel event linkage; the Kind it is built with supplies the
 * command, dialog id and title. Refresh reads the whole record into record_, and ShowEntry puts
 * one channel's entry on the controls. StoreEntry takes the controls back into an entry, but the
 * three latches pass through latches_, so ReadLatches has to run before it. Switching channels,
 * copying and saving all store the entry on screen first, and only Save hands the record to the
 * store.
 */
#include "controls/extrapages/pages/CEventLinkPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPageHelper.h"
#include "controls/extrapages/pages/PtzLinkOptions.h"
#include "controls/extrapages/pages/CInterSaveAsDlg.h"
#include "controls/extrapages/pages/CInterTimeSheetDlg.h"
#include "controls/extrapages/pages/LinkRowControls.h"
#include "platform/MessageBox.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ModalService.h"

namespace tavix::extrapages {

namespace {

using EventLinkP = CEventLinkPage;
namespace el = devproto::eventlink;

ui::DialogTemplate EventLinkTemplate(const EventLinkP::Kind& kind) {
  ui::DialogTemplate t;
  t.caption = kind.title;
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      {EventLinkP::kTitle, ui::CtrlKind::Static, kind.title, 7, 6, 200, 10},
      {EventLinkP::kChannelLabel, ui::CtrlKind::Static, "AlarmIn", 7, 24, 40, 10},
      {EventLinkP::kChannelList, ui::CtrlKind::ComboDropList, "", 50, 22, 80, 120},
      {linkui::kEnable, ui::CtrlKind::CheckBox, "", 136, 23, 12, 10},
      {EventLinkP::kEventTypeLabel, ui::CtrlKind::Static, "Event Type", 160, 24, 50, 10, ui::CtrlStyle::Hidden},
      {EventLinkP::kEventType, ui::CtrlKind::ComboDropList, "", 212, 22, 80, 80, ui::CtrlStyle::Hidden},
  };
  for (const ui::ControlSpec& c : linkui::RowSpecs(42)) t.controls.push_back(c);
  t.controls.push_back({linkui::kCopy, ui::CtrlKind::PushButton, "Copy", 154, 228, 50, 14});
  t.controls.push_back({linkui::kSave, ui::CtrlKind::PushButton, "Save", 210, 228, 50, 14});
  t.controls.push_back({linkui::kRefresh, ui::CtrlKind::PushButton, "Refresh", 266, 228, 50, 14});
  return t;
}

}  // namespace

CEventLinkPage::CEventLinkPage(const Kind& kind, CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(EventLinkTemplate(kind), kind.dialogId, control, parent), kind_(kind) {
  setObjectName(QString::fromUtf8(kind.className));
  SetSaveButtons(linkui::kSave, linkui::kRefresh);
  // Picking a channel only changes which entry is on screen, so it must not mark the page as
  // changed.
  IgnoreChanges(kChannelList);
  Retranslate();
  LimitText(linkui::kAlarmLatch, 3);
  LimitText(linkui::kRecordLatch, 3);
}

std::string CEventLinkPage::T(const char* english) const {
  return Control() ? Control()->Translate(english) : std::string(english);
}

// The channel count here is the one in the record, not the device capability that sizes the
// channel list. Showing and storing use the same counts, so an entry is written back with the
// bounds it was shown with.
linkrows::Counts CEventLinkPage::Counts() const {
  return {linkrows::BoundCount(alarmOutCount_), linkrows::BoundCount(record_.channelCount)};
}

void CEventLinkPage::Refresh() {
  if (!Control()) return;
  channelCount_ = Control()->Store().GetCapability(2);
  alarmOutCount_ = Control()->Store().GetCapability(4);
  // When the reload fails the function stops before the list is cleared, so the channel list and
  // the entry on screen stay as they were.
  if (!Control()->Store().Reload(kind_.command, &record_, 0)) return;
  auto* list = Item<QComboBox>(kChannelList);
  if (!list) return;
  // An empty combo box reports -1, which becomes channel 0. The choice outlives a reload only
  // while it still exists: index 5 stays with 8 items but falls back to 0 with 4.
  const int remembered = std::max(list->currentIndex(), 0);
  list->clear();
  const CPageHelper helper;
  const int items = linkrows::BoundCount(channelCount_);
  for (int i = 0; i < items; ++i) helper.InsertNumberedItem(list, -1, "Channel", i + 1, Control() ? &Control()->Lang() : nullptr);
  SetCurSel(kChannelList, remembered < items ? remembered : 0);
  shown_ = std::max(GetCurSel(kChannelList), 0);
  ShowEntry(shown_);
  SetChanged(false);
}

void CEventLinkPage::ShowEntry(int channel) {
  if (channel < 0 || channel >= el::kChannels) return;
  linkui::Shown shown;
  shown.outputs = linkrows::BoundCount(alarmOutCount_);
  shown.channels = linkrows::BoundCount(channelCount_);
  shown.record = !(Control() && Control()->GetSwitch("CfgFunction", "Hide_Record_Channel"));
  shown.tour = !(Control() && Control()->GetSwitch("CfgFunction", "Hide_ALL_TOUR"));
  linkui::ShowRows(*this, shown);
  el::EventLinkEntry& entry = record_.entries[channel];
  // Just the value 1 counts as enabled. A stored 2 shows as unchecked, and StoreEntry then writes
  // it back as 0.
  CheckDlgButton(linkui::kEnable, entry.enable == 1 ? 1 : 0);
  const linkrows::Rows rows = linkrows::Show(entry.handler, Counts());
  // Keeps this entry's own latches as the last accepted values, so a refused edit does not fall
  // back on those of the channel shown before.
  latches_ = {rows.eventLatch, rows.alarmLatch, rows.recordLatch};
  linkui::ApplyRows(*this, rows, Counts(), Counts().outputs);
  SetDlgItemInt(linkui::kEventLatch, latches_.event);
  SetDlgItemInt(linkui::kAlarmLatch, latches_.alarm);
  SetDlgItemInt(linkui::kRecordLatch, latches_.record);
}

bool CEventLinkPage::ReadLatches() {
  ui::FieldBindings<Latches> bindings;
  bindings.Int(linkui::kEventLatch, &Latches::event, 0, linkrows::kEventLatchMax)
      .Int(linkui::kAlarmLatch, &Latches::alarm, linkrows::kLatchMin, linkrows::kLatchMax)
      .Int(linkui::kRecordLatch, &Latches::record, linkrows::kLatchMin, linkrows::kLatchMax);
  const ui::FieldError error = bindings.Read(*this, latches_);
  if (!error) return true;
  if (QWidget* edit = GetDlgItem(error.id)) edit->setFocus();
  ui::ModalMessageBox(this, ui::FieldErrorText(error, [this](const std::string& s) { return T(s.c_str()); }), "",
                      platform::MB_OK | platform::MB_ICONEXCLAMATION);
  return false;
}

void CEventLinkPage::StoreEntry(int channel) {
  if (channel < 0 || channel >= el::kChannels) return;
  el::EventLinkEntry& entry = record_.entries[channel];
  entry.enable = IsDlgButtonChecked(linkui::kEnable) == 1 ? 1 : 0;
  linkrows::Rows rows;
  linkui::ReadRows(*this, rows);
  // The latches come from latches_ and not from the edits, because an edit may still hold text
  // that ReadLatches refused.
  rows.eventLatch = latches_.event;
  rows.alarmLatch = latches_.alarm;
  rows.recordLatch = latches_.record;
  linkrows::Store(entry.handler, rows, Counts());
}

void CEventLinkPage::ChannelChanged() {
  const int selected = GetCurSel(kChannelList);
  if (selected < 0 || selected == shown_) return;
  ReadLatches();  // a refused latch keeps the value last accepted
  // The old channel must be stored before shown_ moves on. Going from channel 0 to 3 writes the
  // controls to entry 0, then fills them from entry 3.
  StoreEntry(shown_);
  shown_ = selected;
  ShowEntry(shown_);
}

bool CEventLinkPage::Save() {
  if (!Control() || !ReadLatches()) return false;
  const int selected = std::max(GetCurSel(kChannelList), 0);
  StoreEntry(selected);
  if (!Control()->Store().Save(kind_.command, &record_, 0)) return false;
  SetChanged(false);
  StartSaveWait();
  return true;
}

void CEventLinkPage::Copy() {
  if (!ReadLatches()) return;
  // CopyEntries works on the record, so the edits on screen have to be in it first. They stay
  // there even when the dialog is cancelled.
  StoreEntry(shown_);
  CInterSaveAsDlg dialog(Control(), this);
  const int items = Item<QComboBox>(kChannelList) ? Item<QComboBox>(kChannelList)->count() : 0;
  dialog.SetRange(std::max(GetCurSel(kChannelList), 0), items, 0xFFFFFFFFu, 1);
  if (!dialog.DoModal()) return;
  if (linkrows::CopyEntries(record_, std::max(GetCurSel(kChannelList), 0), dialog.GetResult()) > 0) SetChanged(true);
}

void CEventLinkPage::EditSchedule() {
  if (shown_ < 0 || shown_ >= el::kChannels) return;
  CInterTimeSheetDlg sheet(Control(), this);
  // The sheet works through a pointer into record_, unlike the PTZ dialog, whose links are written
  // back here only after it is accepted.
  sheet.SetSections(&record_.entries[shown_].schedule);
  if (sheet.DoModal()) SetChanged(true);
}

void CEventLinkPage::EditPtz() {
  if (shown_ < 0 || shown_ >= el::kChannels) return;
  auto* table = reinterpret_cast<uint8_t*>(record_.entries[shown_].handler.ptz);
  configkit::CPtzLinkDlg dialog(this, PtzLinkOptions(Control(), 0));
  dialog.SetLinks(configkit::ptzlink::ReadTable(table, el::kChannels));
  dialog.SetChannelCount(channelCount_);
  if (!dialog.DoModal()) return;
  configkit::ptzlink::WriteTable(table, dialog.Links());
  SetChanged(true);
}

void CEventLinkPage::OnCommand(int id, int code) {
  // A selection change carries its own code, so it is handled before the filter that lets only
  // clicks through.
  if (id == kChannelList && code == kSelChange) {
    ChannelChanged();
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case linkui::kSave: Save(); break;
    case linkui::kCopy: Copy(); break;
    case linkui::kRefresh: Refresh(); break;
    case linkui::kPeriodSet: EditSchedule(); break;
    case linkui::kPtzSet: EditPtz(); break;
    default: break;
  }
}

}  // namespace tavix::extrapages
