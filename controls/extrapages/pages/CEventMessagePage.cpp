/*
 * Keeps three phone number lists, each tied to its own check box, edit, buttons and device record.
 * The table kMessageLists makes this pairing, and one set of methods serves every list by taking
 * its row of the table. Load reads the records and fills the controls, Add and Delete change the
 * list on screen, and Collect packs the controls into the member record, which Save then sends. A
 * flag per record remembers whether the last load got it, and both the save buttons and Save
 * itself depend on that flag.
 */
#include "controls/extrapages/pages/CEventMessagePage.h"

#include <QComboBox>
#include <QHideEvent>
#include <QLineEdit>
#include <QTimer>
#include <tuple>
#include <algorithm>
#include <cstring>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/pages/NetFunctionPageParts.h"
#include "ui/kit/ReportListView.h"

namespace tavix::extrapages {

namespace {

using EventMessageP = CEventMessagePage;
namespace nf = devproto::netfunc;
namespace pl = phonelist;

ui::DialogTemplate MessageTemplate() {
  using K = ui::CtrlKind;
  ui::DialogTemplate t;
  t.caption = "MMS";
  t.cx = 330;
  t.cy = 300;
  t.controls = {
      {EventMessageP::kEventFrame, K::GroupBox, "", 7, 4, 316, 102},
      {EventMessageP::kSend, K::CheckBox, "Event Message Send", 14, 14, 120, 12},
      {EventMessageP::kReceivers, K::ReportList, "Receiver", 14, 30, 120, 70},
      {EventMessageP::kReceiverLabel, K::Static, "Receiver", 142, 32, 50, 10},
      {EventMessageP::kReceiverEdit, K::Edit, "", 196, 30, 76, 13},
      {EventMessageP::kReceiverAdd, K::PushButton, "ADD", 276, 30, 40, 14},
      {EventMessageP::kReceiverDelete, K::PushButton, "DELETE", 276, 48, 40, 14},
      {EventMessageP::kKindLabel, K::Static, "Mobile Type", 142, 52, 50, 10},
      {EventMessageP::kKind, K::ComboDropList, "", 196, 50, 76, 60},
      {EventMessageP::kTitleLabel, K::Static, "Title", 142, 70, 50, 10},
      {EventMessageP::kTitle, K::Edit, "", 196, 68, 76, 13},
      {EventMessageP::kEventSave, K::PushButton, "Event Message Save", 196, 86, 120, 14},
      {EventMessageP::kSmsFrame, K::GroupBox, "", 7, 110, 316, 86},
      {EventMessageP::kSmsActivate, K::CheckBox, "SMS Activate", 14, 120, 120, 12},
      {EventMessageP::kSenders, K::ReportList, "SMS Activate", 14, 136, 120, 54},
      {EventMessageP::kSenderLabel, K::Static, "Sender", 142, 138, 50, 10},
      {EventMessageP::kSenderEdit, K::Edit, "", 196, 136, 76, 13},
      {EventMessageP::kSenderAdd, K::PushButton, "ADD", 276, 136, 40, 14},
      {EventMessageP::kSenderDelete, K::PushButton, "DELETE", 276, 154, 40, 14},
      {EventMessageP::kSmsSave, K::PushButton, "SMS SAVE", 196, 174, 120, 14},
      {EventMessageP::kDialFrame, K::GroupBox, "", 7, 200, 316, 86},
      {EventMessageP::kDialActivate, K::CheckBox, "Dial in Activate", 14, 210, 120, 12},
      {EventMessageP::kCallers, K::ReportList, "Dial in Activate", 14, 226, 120, 54},
      {EventMessageP::kCallerLabel, K::Static, "Caller", 142, 228, 50, 10},
      {EventMessageP::kCallerEdit, K::Edit, "", 196, 226, 76, 13},
      {EventMessageP::kCallerAdd, K::PushButton, "ADD", 276, 226, 40, 14},
      {EventMessageP::kCallerDelete, K::PushButton, "DELETE", 276, 244, 40, 14},
      {EventMessageP::kDialSave, K::PushButton, "Dial in Save", 196, 264, 120, 14},
      {EventMessageP::kRefresh, K::PushButton, "Refresh", 274, 289, 50, 14},
  };
  // The Refresh button starts at 289 and is 14 high, so it ends at 303, below a height of 300.
  // This later value is the one that counts.
  t.cy = 308;
  return t;
}

// Each row follows the field order of ListIds: list, edit, add, remove, check, save, command. An
// add, delete or save button works only if its id stands here, since OnCommand finds its list
// through ListOf. The three commands must also be consecutive from kEventMessageConfig, because
// Read turns them into an index of read_.
constexpr CEventMessagePage::ListIds kMessageLists[] = {
    {EventMessageP::kReceivers, EventMessageP::kReceiverEdit, EventMessageP::kReceiverAdd, EventMessageP::kReceiverDelete, EventMessageP::kSend, EventMessageP::kEventSave, nf::kEventMessageConfig},
    {EventMessageP::kSenders, EventMessageP::kSenderEdit, EventMessageP::kSenderAdd, EventMessageP::kSenderDelete, EventMessageP::kSmsActivate, EventMessageP::kSmsSave, nf::kSmsActivateConfig},
    {EventMessageP::kCallers, EventMessageP::kCallerEdit, EventMessageP::kCallerAdd, EventMessageP::kCallerDelete, EventMessageP::kDialActivate, EventMessageP::kDialSave, nf::kDialActivateConfig},
};


}  // namespace

CEventMessagePage::CEventMessagePage(CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(MessageTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CEventMessagePage"));
  SetSaveButtons(0, kRefresh);
  for (const ListIds& ids : kMessageLists) {
    if (auto* list = Item<ui::ReportListView>(ids.list)) list->setColumnWidth(0, 130);
    if (auto* edit = Item<QLineEdit>(ids.edit)) {
      edit->setMaxLength(static_cast<int>(pl::kMaxTextBytes));
      // Numbers are typed in upper case.
      QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        // Calling setText does not emit textEdited, so this does not call itself again. The
        // comparison leaves the text and cursor alone when nothing has to change.
        if (text != text.toUpper()) edit->setText(text.toUpper());
      });
    }
  }
  if (auto* title = Item<QLineEdit>(kTitle)) title->setMaxLength(static_cast<int>(pl::kMaxTextBytes));
  // The order matters: the list index is stored as the kind, so 0 is MMS and 1 is SMS.
  if (auto* kinds = Item<QComboBox>(kKind)) {
    kinds->addItem(QString::fromStdString(netparts::Tr(*this, "MMS")));
    kinds->addItem(QString::fromStdString(netparts::Tr(*this, "SMS")));
  }
  for (const ListIds& ids : kMessageLists) EnableItem(ids.save, false);  // until its record is read
}

const CEventMessagePage::ListIds* CEventMessagePage::ListOf(int id) {
  for (const ListIds& ids : kMessageLists) {
    if (id == ids.add || id == ids.remove || id == ids.save) return &ids;
  }
  return nullptr;
}

std::vector<std::string> CEventMessagePage::Rows(int listId) const {
  std::vector<std::string> rows;
  if (auto* list = Item<ui::ReportListView>(listId)) {
    for (int i = 0; i < list->GetItemCount(); ++i) rows.push_back(list->GetItemText(i, 0));
  }
  return rows;
}

void CEventMessagePage::Refill(int listId, const pl::Slots& stored) {
  auto* list = Item<ui::ReportListView>(listId);
  if (!list) return;
  list->DeleteAllItems();
  const std::vector<std::string> rows = pl::Rows(stored);
  for (size_t i = 0; i < rows.size(); ++i) list->InsertItem(static_cast<int>(i), rows[i]);
}

// With the base at 40, command 42 gives index 2. The range check makes a command outside 40 to 42
// count as not read instead of reaching past read_.
bool CEventMessagePage::Read(int32_t command) const {
  const int32_t index = command - nf::kEventMessageConfig;
  return index >= 0 && index < 3 && read_[index];
}

void CEventMessagePage::Load() {
  if (!Control()) return;
  // The read goes into a copy, so a failed call leaves the record held by the page as it was.
  nf::EventMessageRecord receivers = receivers_;
  read_[0] = Control()->GetParm(nf::kEventMessageConfig, -1, &receivers, sizeof receivers) != 0;
  if (read_[0]) {
    receivers_ = receivers;
    CheckDlgButton(kSend, netparts::LoadI32(&receivers_.send) != 0 ? 1 : 0);
    SetItemText(kTitle, pl::Entry(std::string(receivers_.title, strnlen(receivers_.title, sizeof receivers_.title))));
    // A stored count of 0 selects entry 1, SMS, whatever the kind is. Otherwise a kind above 1 is
    // cut to 1 to stay within the two entries: count 3 with kind 0 shows MMS, with kind 7 SMS.
    SetCurSel(kKind, netparts::LoadI32(&receivers_.count) == 0 ? 1 : std::min<int>(receivers_.kind, 1));
    Refill(kReceivers, receivers_.receivers);
  }
  // Senders and callers share one record layout, so one loop reads both. A failed read skips just
  // that list, and the other is still loaded.
  for (const auto& [record, check, list, command] :
       {std::tuple{&senders_, kSmsActivate, kSenders, nf::kSmsActivateConfig},
        std::tuple{&callers_, kDialActivate, kCallers, nf::kDialActivateConfig}}) {
    nf::PhoneListRecord read = *record;
    const bool held = Control()->GetParm(command, -1, &read, sizeof read) != 0;
    read_[command - nf::kEventMessageConfig] = held;
    if (!held) continue;
    *record = read;
    CheckDlgButton(check, netparts::LoadI32(&record->enable) != 0 ? 1 : 0);
    Refill(list, record->numbers);
  }
  // A list whose record was not read sends nothing: its numbers on screen are not the device's.
  for (const ListIds& ids : kMessageLists) EnableItem(ids.save, Read(ids.command));
  SetChanged(false);
}

void CEventMessagePage::hideEvent(QHideEvent* event) {
  CInterPageDlg::hideEvent(event);
  // Hiding reads the device's lists again, as showing does: unsaved edits are dropped. The
  // read runs from the event loop, never inside a teardown that hides the page.
  if (event->spontaneous()) return;
  // Naming the page as context makes Qt drop the call if the page is destroyed first. If the page
  // is visible again by the time it runs, this read is left out.
  QTimer::singleShot(0, this, [this] {
    if (!isVisible()) Load();
  });
}

void CEventMessagePage::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kRefresh) {
    Load();
    return;
  }
  const ListIds* ids = ListOf(id);
  if (!ids) return;
  if (id == ids->add) Add(*ids);
  if (id == ids->remove) Delete(*ids);
  if (id == ids->save) Save(*ids);
}

void CEventMessagePage::Add(const ListIds& ids) {
  auto* list = Item<ui::ReportListView>(ids.list);
  if (!list || list->GetItemCount() >= pl::kMaxRows) return;  // the record holds 100 numbers
  list->InsertItem(list->GetItemCount(), pl::Entry(GetItemText(ids.edit)));
  SetChanged(true);
}

void CEventMessagePage::Delete(const ListIds& ids) {
  auto* list = Item<ui::ReportListView>(ids.list);
  if (!list) return;
  std::vector<int> rows = list->GetSelectedRows();
  // Sorting through reverse iterators gives descending order. Each removal moves the rows below it
  // up, so with rows 2 and 5 selected, 5 goes first and 2 is still in place; the other way round,
  // row 5 would by then hold the old row 6.
  std::sort(rows.rbegin(), rows.rend());
  if (rows.size() > static_cast<size_t>(pl::kMaxRows)) rows.resize(pl::kMaxRows);
  for (int row : rows) list->DeleteItem(row);
  if (!rows.empty()) SetChanged(true);
  // Brings the member record in line with the list at once but does not send it; the device learns
  // of the deletion only through Save.
  Collect(ids);
}

void CEventMessagePage::Collect(const ListIds& ids) {
  const std::vector<std::string> rows = Rows(ids.list);
  const int32_t count = static_cast<int32_t>(std::min<size_t>(rows.size(), pl::kMaxRows));
  const int32_t check = IsDlgButtonChecked(ids.check) == 1 ? 1 : 0;
  if (ids.command == nf::kEventMessageConfig) {
    netparts::StoreI32(&receivers_.send, check);
    netparts::StoreI32(&receivers_.count, count);
    const int kind = GetCurSel(kKind);
    // Without a selection the index is -1, which as a byte would be 255, so the kind already held
    // is kept.
    if (kind >= 0) receivers_.kind = static_cast<uint8_t>(kind);
    // Clears the whole field first, so a shorter title leaves no tail: AB written over HELLO would
    // otherwise read ABLLO.
    std::memset(receivers_.title, 0, sizeof receivers_.title);
    const std::string title = pl::Entry(GetItemText(kTitle));
    std::memcpy(receivers_.title, title.data(), title.size());
    pl::Store(rows, receivers_.receivers);
    return;
  }
  nf::PhoneListRecord& record = ids.command == nf::kSmsActivateConfig ? senders_ : callers_;
  netparts::StoreI32(&record.enable, check);
  netparts::StoreI32(&record.count, count);
  pl::Store(rows, record.numbers);
}

void CEventMessagePage::Save(const ListIds& ids) {
  // Repeats the condition behind the disabled button, so nothing is sent for a record that the
  // last load did not get.
  if (!Control() || !Read(ids.command)) return;
  Collect(ids);
  void* record = ids.command == nf::kEventMessageConfig ? static_cast<void*>(&receivers_)
                 : ids.command == nf::kSmsActivateConfig ? static_cast<void*>(&senders_)
                                                          : static_cast<void*>(&callers_);
  // Zero means the save failed: the page stays marked as changed and no wait begins.
  if (Control()->SaveParm(ids.command, -1, record, static_cast<int32_t>(sizeof(nf::PhoneListRecord))) == 0) return;
  SetChanged(false);
  StartSaveWait();
}

}  // namespace tavix::extrapages
