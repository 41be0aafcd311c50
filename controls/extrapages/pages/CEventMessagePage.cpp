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

using P = CEventMessagePage;
namespace nf = devproto::netfunc;
namespace pl = phonelist;

ui::DialogTemplate MessageTemplate() {
  using K = ui::CtrlKind;
  ui::DialogTemplate t;
  t.caption = "MMS";
  t.cx = 330;
  t.cy = 300;
  t.controls = {
      {P::kEventFrame, K::GroupBox, "", 7, 4, 316, 102},
      {P::kSend, K::CheckBox, "Event Message Send", 14, 14, 120, 12},
      {P::kReceivers, K::ReportList, "Receiver", 14, 30, 120, 70},
      {P::kReceiverLabel, K::Static, "Receiver", 142, 32, 50, 10},
      {P::kReceiverEdit, K::Edit, "", 196, 30, 76, 13},
      {P::kReceiverAdd, K::PushButton, "ADD", 276, 30, 40, 14},
      {P::kReceiverDelete, K::PushButton, "DELETE", 276, 48, 40, 14},
      {P::kKindLabel, K::Static, "Mobile Type", 142, 52, 50, 10},
      {P::kKind, K::ComboDropList, "", 196, 50, 76, 60},
      {P::kTitleLabel, K::Static, "Title", 142, 70, 50, 10},
      {P::kTitle, K::Edit, "", 196, 68, 76, 13},
      {P::kEventSave, K::PushButton, "Event Message Save", 196, 86, 120, 14},
      {P::kSmsFrame, K::GroupBox, "", 7, 110, 316, 86},
      {P::kSmsActivate, K::CheckBox, "SMS Activate", 14, 120, 120, 12},
      {P::kSenders, K::ReportList, "SMS Activate", 14, 136, 120, 54},
      {P::kSenderLabel, K::Static, "Sender", 142, 138, 50, 10},
      {P::kSenderEdit, K::Edit, "", 196, 136, 76, 13},
      {P::kSenderAdd, K::PushButton, "ADD", 276, 136, 40, 14},
      {P::kSenderDelete, K::PushButton, "DELETE", 276, 154, 40, 14},
      {P::kSmsSave, K::PushButton, "SMS SAVE", 196, 174, 120, 14},
      {P::kDialFrame, K::GroupBox, "", 7, 200, 316, 86},
      {P::kDialActivate, K::CheckBox, "Dial in Activate", 14, 210, 120, 12},
      {P::kCallers, K::ReportList, "Dial in Activate", 14, 226, 120, 54},
      {P::kCallerLabel, K::Static, "Caller", 142, 228, 50, 10},
      {P::kCallerEdit, K::Edit, "", 196, 226, 76, 13},
      {P::kCallerAdd, K::PushButton, "ADD", 276, 226, 40, 14},
      {P::kCallerDelete, K::PushButton, "DELETE", 276, 244, 40, 14},
      {P::kDialSave, K::PushButton, "Dial in Save", 196, 264, 120, 14},
      {P::kRefresh, K::PushButton, "Refresh", 274, 289, 50, 14},
  };
  t.cy = 308;
  return t;
}

constexpr CEventMessagePage::ListIds kLists[] = {
    {P::kReceivers, P::kReceiverEdit, P::kReceiverAdd, P::kReceiverDelete, P::kSend, P::kEventSave, nf::kEventMessageConfig},
    {P::kSenders, P::kSenderEdit, P::kSenderAdd, P::kSenderDelete, P::kSmsActivate, P::kSmsSave, nf::kSmsActivateConfig},
    {P::kCallers, P::kCallerEdit, P::kCallerAdd, P::kCallerDelete, P::kDialActivate, P::kDialSave, nf::kDialActivateConfig},
};

int32_t LoadI32(const void* at) {
  int32_t v = 0;
  std::memcpy(&v, at, sizeof v);
  return v;
}
void StoreI32(void* at, int32_t v) { std::memcpy(at, &v, sizeof v); }

}  // namespace

CEventMessagePage::CEventMessagePage(CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(MessageTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CEventMessagePage"));
  SetSaveButtons(0, kRefresh);
  for (const ListIds& ids : kLists) {
    if (auto* list = Item<ui::ReportListView>(ids.list)) list->setColumnWidth(0, 130);
    if (auto* edit = Item<QLineEdit>(ids.edit)) {
      edit->setMaxLength(static_cast<int>(pl::kMaxTextBytes));
      // Numbers are typed in upper case.
      QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        if (text != text.toUpper()) edit->setText(text.toUpper());
      });
    }
  }
  if (auto* title = Item<QLineEdit>(kTitle)) title->setMaxLength(static_cast<int>(pl::kMaxTextBytes));
  if (auto* kinds = Item<QComboBox>(kKind)) {
    kinds->addItem(QString::fromStdString(netparts::Tr(*this, "MMS")));
    kinds->addItem(QString::fromStdString(netparts::Tr(*this, "SMS")));
  }
  for (const ListIds& ids : kLists) EnableItem(ids.save, false);  // until its record is read
}

const CEventMessagePage::ListIds* CEventMessagePage::ListOf(int id) {
  for (const ListIds& ids : kLists) {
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

bool CEventMessagePage::Read(int32_t command) const {
  const int32_t index = command - nf::kEventMessageConfig;
  return index >= 0 && index < 3 && read_[index];
}

void CEventMessagePage::Load() {
  if (!Control()) return;
  nf::EventMessageRecord receivers = receivers_;
  read_[0] = Control()->GetParm(nf::kEventMessageConfig, -1, &receivers, sizeof receivers) != 0;
  if (read_[0]) {
    receivers_ = receivers;
    CheckDlgButton(kSend, LoadI32(&receivers_.send) != 0 ? 1 : 0);
    SetItemText(kTitle, pl::Entry(std::string(receivers_.title, strnlen(receivers_.title, sizeof receivers_.title))));
    SetCurSel(kKind, LoadI32(&receivers_.count) == 0 ? 1 : std::min<int>(receivers_.kind, 1));
    Refill(kReceivers, receivers_.receivers);
  }
  for (const auto& [record, check, list, command] :
       {std::tuple{&senders_, kSmsActivate, kSenders, nf::kSmsActivateConfig},
        std::tuple{&callers_, kDialActivate, kCallers, nf::kDialActivateConfig}}) {
    nf::PhoneListRecord read = *record;
    const bool held = Control()->GetParm(command, -1, &read, sizeof read) != 0;
    read_[command - nf::kEventMessageConfig] = held;
    if (!held) continue;
    *record = read;
    CheckDlgButton(check, LoadI32(&record->enable) != 0 ? 1 : 0);
    Refill(list, record->numbers);
  }
  // A list whose record was not read sends nothing: its numbers on screen are not the device's.
  for (const ListIds& ids : kLists) EnableItem(ids.save, Read(ids.command));
  SetChanged(false);
}

void CEventMessagePage::hideEvent(QHideEvent* event) {
  CInterPageDlg::hideEvent(event);
  // Hiding reads the device's lists again, as showing does: unsaved edits are dropped. The
  // read runs from the event loop, never inside a teardown that hides the page.
  if (event->spontaneous()) return;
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
  std::sort(rows.rbegin(), rows.rend());
  if (rows.size() > static_cast<size_t>(pl::kMaxRows)) rows.resize(pl::kMaxRows);
  for (int row : rows) list->DeleteItem(row);
  if (!rows.empty()) SetChanged(true);
  Collect(ids);
}

void CEventMessagePage::Collect(const ListIds& ids) {
  const std::vector<std::string> rows = Rows(ids.list);
  const int32_t count = static_cast<int32_t>(std::min<size_t>(rows.size(), pl::kMaxRows));
  const int32_t check = IsDlgButtonChecked(ids.check) == 1 ? 1 : 0;
  if (ids.command == nf::kEventMessageConfig) {
    StoreI32(&receivers_.send, check);
    StoreI32(&receivers_.count, count);
    const int kind = GetCurSel(kKind);
    if (kind >= 0) receivers_.kind = static_cast<uint8_t>(kind);
    std::memset(receivers_.title, 0, sizeof receivers_.title);
    const std::string title = pl::Entry(GetItemText(kTitle));
    std::memcpy(receivers_.title, title.data(), title.size());
    pl::Store(rows, receivers_.receivers);
    return;
  }
  nf::PhoneListRecord& record = ids.command == nf::kSmsActivateConfig ? senders_ : callers_;
  StoreI32(&record.enable, check);
  StoreI32(&record.count, count);
  pl::Store(rows, record.numbers);
}

void CEventMessagePage::Save(const ListIds& ids) {
  if (!Control() || !Read(ids.command)) return;
  Collect(ids);
  void* record = ids.command == nf::kEventMessageConfig ? static_cast<void*>(&receivers_)
                 : ids.command == nf::kSmsActivateConfig ? static_cast<void*>(&senders_)
                                                          : static_cast<void*>(&callers_);
  if (Control()->SaveParm(ids.command, -1, record, static_cast<int32_t>(sizeof(nf::PhoneListRecord))) == 0) return;
  SetChanged(false);
  StartSaveWait();
}

}  // namespace tavix::extrapages
