/*
 * Keeps two forms of the same data: record_ as exchanged with the device and table_ as the
 * editable mappings. A read loads the table from the record, Fill shows both, and the list is
 * rebuilt from the table after a mapping is added, edited or deleted. OnSave goes the other way,
 * building a new record from the table and the switch, sending it and then reading it back. List
 * row i is table entry i, which the edit, delete and check box handlers rely on.
 */
#include "controls/paramdesk/pages/CUpnpPage.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <string>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/pages/CUpnpMappingDlg.h"
#include "platform/MessageBox.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/ReportListView.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate UpnpTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = c.T("UPNP");
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      {CUpnpPage::kEnable, K::CheckBox, c.T("UPNP Enable"), 12, 10, 100, 11},
      {CUpnpPage::kStatusLabel, K::Static, c.T("Status"), 12, 28, 60, 10},
      {CUpnpPage::kStatus, K::Static, "", 76, 28, 120, 10, S::NoTranslate},
      {2000, K::Static, c.T("External Addr"), 12, 46, 60, 10},
      {CUpnpPage::kExternal, K::Edit, "", 76, 44, 90, 13, S::ReadOnly},
      {2001, K::Static, c.T("Internal Addr"), 172, 46, 60, 10},
      {CUpnpPage::kInternal, K::Edit, "", 234, 44, 90, 13, S::ReadOnly},
      {CUpnpPage::kListLabel, K::Static, c.T("Port mapping list"), 12, 66, 120, 10},
      {CUpnpPage::kList, K::ReportList, "", 12, 78, 312, 128, S::CheckBoxes},
      {CUpnpPage::kAdd, K::PushButton, c.T("Add Mapping"), 12, 212, 64, 14},
      {CUpnpPage::kDelete, K::PushButton, c.T("Delete"), 82, 212, 50, 14},
      {CUpnpPage::kSave, K::PushButton, c.T("Save"), 218, 230, 50, 14},
      {CUpnpPage::kRefresh, K::PushButton, c.T("Refresh"), 274, 230, 50, 14},
  };
  return t;
}

constexpr ui::ReportListView::Column kColumns[] = {
    {"", 30, ui::ReportListView::kFormatLeft},
    {"Server name", 100, ui::ReportListView::kFormatLeft},
    {"protocol", 60, ui::ReportListView::kFormatLeft},
    {"Internal port", 130, ui::ReportListView::kFormatLeft},
    {"External port", 130, ui::ReportListView::kFormatLeft},
};

// The switch and the two addresses the device reports (shown, never stored from the page).
const ui::FieldBindings<upnp::UpnpRecord>& UpnpFields() {
  using R = upnp::UpnpRecord;
  using B = ui::FieldBindings<R>;
  // The member pointer is captured by value because the static bindings outlive this call. The
  // empty setter means that reading the controls leaves the addresses in the record untouched.
  auto shown = [](auto R::*member) {
    return B::Access<std::string>{[member](const R& r) { return upnp::EntryText(r.*member, sizeof(r.*member)); },
                                  [](R&, const std::string&) {}};
  };
  static const B fields = B().Check(CUpnpPage::kEnable, &R::enable)
                              .Text(CUpnpPage::kExternal, shown(&R::externalAddress))
                              .Text(CUpnpPage::kInternal, shown(&R::internalAddress));
  return fields;
}

}  // namespace

CUpnpPage::CUpnpPage(QWidget* parent, PageContext context)
    : CParamPage(UpnpTemplate(context), kDialogId, parent, std::move(context)) {
  // The parameter was handed to the base with std::move, so from here on the texts come through
  // Context().
  setWindowTitle(QString::fromStdString(Context().T("UPNP")));
  if (auto* list = Item<ui::ReportListView>(kList)) {
    const PageContext& c = Context();
    // The check box column has an empty title, which must not go through the translation.
    list->SetColumns(kColumns, [&c](const std::string& text) { return text.empty() ? text : c.T(text); });
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    QObject::connect(list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { OnItemChanged(item); });
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, this, [this, list](QTreeWidgetItem* item, int) {
      // Passes the row number and not the item, because OnEdit rebuilds the list and the item does
      // not survive that.
      OnEdit(list->indexOfTopLevelItem(item));
    });
  }
  Arrange(false);
}

void CUpnpPage::Arrange(bool enable) {
  // loaded_ follows the state of "Save", so a direct call of OnSave is refused in the same cases
  // as the button.
  loaded_ = enable;
  EnableItem(kSave, enable);
  EnableItem(kEnable, enable);
}

bool CUpnpPage::Read(int kind) {
  const bool read = RunRecordTask(kind, kPageCommand, Bytes());
  if (read) {
    Fill();
  } else {
    Arrange(false);
  }
  return read;
}

void CUpnpPage::Load() {
  if (!Read(CParamTaskDlg::kGet)) ShowOperationFailed();
  SetChanged(false);
  ShowLoaded();
}

void CUpnpPage::OnRefresh() {
  if (!Read(CParamTaskDlg::kRefresh)) {
    ShowOperationFailed();
    return;
  }
  SetChanged(false);
}

void CUpnpPage::Fill() {
  // The table comes first because BuildRows takes its rows from it; saving is enabled last, once
  // everything is shown.
  table_.Load(record_);
  UpnpFields().Show(*this, record_);
  SetItemText(kStatus, Context().T(upnp::StatusText(record_)));
  BuildRows();
  Arrange(true);
}

void CUpnpPage::BuildRows() {
  auto* list = Item<ui::ReportListView>(kList);
  if (!list) return;
  // Setting texts and check marks raises itemChanged as a user's click does. Without this flag,
  // filling the list would run OnItemChanged on half-built rows and could mark the page as
  // changed.
  filling_ = true;
  list->DeleteAllItems();
  for (int i = 0; i < table_.Size(); ++i) {
    const upnp::UpnpEntry& e = table_.Entries()[static_cast<size_t>(i)];
    const int row = list->InsertItem(i, "");
    list->SetItemText(row, 1, upnp::EntryText(e.serviceName, sizeof e.serviceName));
    list->SetItemText(row, 2, upnp::EntryText(e.protocol, sizeof e.protocol));
    list->SetItemText(row, 3, std::to_string(e.internalPort));
    list->SetItemText(row, 4, std::to_string(e.externalPort));
    list->SetCheck(row, e.enable != 0);
  }
  filling_ = false;
}

void CUpnpPage::OnItemChanged(QTreeWidgetItem* item) {
  auto* list = Item<ui::ReportListView>(kList);
  if (filling_ || !list || !item) return;
  const int row = list->indexOfTopLevelItem(item);
  // The signal comes for other item changes too, so the check mark is read afresh and the page
  // counts as changed only when SetOn returns true.
  if (table_.SetOn(row, list->GetCheck(row))) SetChanged(true);
}

void CUpnpPage::OnAdd() {
  const PageContext& c = Context();
  // Asked before the dialog opens, so that nobody fills in a mapping for which there is no room.
  if (table_.CanAdd() != upnp::Result::Ok) {
    ui::ModalMessageBox(this, c.T(upnp::Message(upnp::Result::TooMany)), c.T("Tip"), platform::MB_OK);
    return;
  }
  CUpnpMappingDlg dialog(this, c, table_, -1);
  if (dialog.DoModal() != platform::IDOK) return;
  if (table_.Add(dialog.Entry()) != upnp::Result::Ok) return;
  BuildRows();
  SetChanged(true);
}

void CUpnpPage::OnEdit(int row) {
  // Also covers the -1 that indexOfTopLevelItem gives for an item not at the top level.
  if (row < 0 || row >= table_.Size()) return;
  CUpnpMappingDlg dialog(this, Context(), table_, row);
  if (dialog.DoModal() != platform::IDOK) return;
  table_.Edit(row, dialog.Entry());
  BuildRows();
  SetChanged(true);
}

void CUpnpPage::OnDelete() {
  auto* list = Item<ui::ReportListView>(kList);
  // A missing list counts as an empty selection and ends in the message below.
  const std::vector<int> rows = list ? list->GetSelectedRows() : std::vector<int>{};
  if (table_.Delete(rows) != upnp::Result::Ok) {
    ui::ModalMessageBox(this, Context().T(upnp::Message(upnp::Result::NoSelection)), Context().T("Tip"), platform::MB_OK);
    return;
  }
  BuildRows();
  // The click moved the focus to the button; it goes back to the list for the next selection.
  if (list) list->setFocus();
  SetChanged(true);
}

void CUpnpPage::OnSave() {
  if (!loaded_) return;
  // The controls are read into a copy of which only the switch is used; the rest of the new record
  // comes from the table and the current record_.
  upnp::UpnpRecord shown = record_;
  UpnpFields().Read(*this, shown);
  record_ = table_.Build(shown.enable != 0, record_);
  // Stays 0 when the batch cannot be run at all, so that case takes the failure path too.
  int32_t saved = 0;
  if (Context().calls && Context().tasks && Context().runTasks) {
    CParamTaskDlg batch(this, *Context().calls, *Context().tasks);
    batch.AddTask(CParamTaskDlg::kSave, kPageCommand, &saved, &record_, -1);
    Context().runTasks(batch);
  }
  if (!saved) {
    // Saving is off after a failure until a refresh reads the record again.
    Arrange(false);
    ShowOperationFailed();
    return;
  }
  SetChanged(false);
  // Reads back what the device now holds, so the list and status show its state and not the page's
  // guess.
  OnRefresh();
}

void CUpnpPage::OnCommand(int id, int code) {
  if (code != kClicked) return;
  switch (id) {
    case kAdd: OnAdd(); break;
    case kDelete: OnDelete(); break;
    case kSave: OnSave(); break;
    case kRefresh: OnRefresh(); break;
    default: break;
  }
}

}  // namespace tavix::paramdesk
