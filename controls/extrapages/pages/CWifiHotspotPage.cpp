/*
 * Shows a device's hotspots in a list and lets the user edit, add and delete them. ReadLists loads
 * the list and the current connection into edits_ and current_, and FillList draws both. Edits
 * made in the dialogs pass through ApplyEdit and stay in edits_ until Save sends them, while
 * adding and deleting go to the device at once. Each successful read replaces what edits_ holds.
 * After a delete the page is disabled until a timer sees that deadline_ has passed, and then the
 * list is read again.
 */
#include "controls/extrapages/pages/CWifiHotspotPage.h"

#include <QMouseEvent>
#include <QTreeWidget>
#include <cstring>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CRowListCtrl.h"
#include "controls/extrapages/pages/CWifiHotspotDlgs.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/ReportListView.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::extrapages {

namespace {

using WifiHotspotP = CWifiHotspotPage;
namespace w = devproto::wireless;
constexpr int kHotspotWaitPollMs = 50;

ui::DialogTemplate HotspotTemplate() {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  using P = WifiHotspotP;
  // The work rows: a label and its value side by side, 16 units apart.
  ui::FormBuilder f(340, 300, {0, 10, 10, 12, 80, 16});
  // The four work rows start at y 230 and stand 16 apart, so the last one starts at 278 and the
  // frame ends at 294. A further row would need a taller frame and a taller form.
  f.Group(P::kSwitchFrame, "WIFI Open/Close", 6, 4, 328, 30)
      .Add(f.Check(P::kEnable, "Enable", {14, 16, 80}))
      .Add(f.Control(K::ReportList, P::kList, "", {6, 40, 328, 150}))
      .Add(f.Control(K::PushButton, P::kStaticConfig, "Static Configuration", {6, 196, 86, 14}))
      .Add(f.Control(K::PushButton, P::kRefreshList, "Refresh List", {98, 196, 64, 14}))
      .Add(f.Control(K::PushButton, P::kDelete, "Delete", {168, 196, 50, 14}))
      .Add(f.Control(K::DefPushButton, P::kSave, "Save", {284, 196, 50, 14}))
      .Group(P::kWorkFrame, "WIFI Work INFO", 6, 216, 328, 78)
      .Column(14, 230, 86, 226, 6)
      .Fields({{"Current Hotspot", P::kCurrent, K::Static, S::NoTranslate, P::kCurrentLabel},
               {"C_IP Address", P::kAddress, K::Static, S::NoTranslate, P::kAddressLabel},
               {"C_Subnet Mask", P::kMask, K::Static, S::NoTranslate, P::kMaskLabel},
               {"Defualt Gateway", P::kGateway, K::Static, S::NoTranslate, P::kGatewayLabel}});
  ui::DialogTemplate t = f.Take();
  t.caption = "WIFI Configration";
  return t;
}

}  // namespace

CWifiHotspotPage::CWifiHotspotPage(CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(HotspotTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CWifiHotspotPage"));
  if (ui::ReportListView* list = List()) {
    // The order and the number of these seven columns must match the texts from hotspot::RowTexts,
    // which FillList writes by index.
    static constexpr ui::ReportListView::Column kColumns[] = {
        {"Num", 40, ui::ReportListView::kFormatLeft},        {"SSID", 120, ui::ReportListView::kFormatLeft},
        {"ValidType", 80, ui::ReportListView::kFormatLeft},  {"EncrypType", 80, ui::ReportListView::kFormatLeft},
        {"Signal", 60, ui::ReportListView::kFormatLeft},     {"PRI", 50, ui::ReportListView::kFormatLeft},
        {"SAVE", 50, ui::ReportListView::kFormatLeft},
    };
    list->SetColumns(kColumns, [this](const std::string& text) { return Tr(text); });
    new CRowListCtrl(list);
    // The clicked item is not passed on, because OnListDblClk asks for the selected row itself.
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { OnListDblClk(); });
  }
  IgnoreChanges(kList);
  waitPoll_.setInterval(kHotspotWaitPollMs);
  QObject::connect(&waitPoll_, &QTimer::timeout, this, [this] { CheckWait(); });
}

ui::ReportListView* CWifiHotspotPage::List() const { return Item<ui::ReportListView>(kList); }

std::string CWifiHotspotPage::Tr(const std::string& text) const {
  return Control() ? Control()->Translate(text) : text;
}

void CWifiHotspotPage::CheckWait() {
  // A negative deadline means no wait is running. With a delete sent at 20000 ms the deadline is
  // 21000, so a poll at 20990 does nothing and the next one ends the wait.
  if (deadline_ < 0 || platform::MonotonicMs() < deadline_) return;
  // The wait is ended before the list is read, because a failed read opens a modal message box,
  // and a timer still running could call this method again meanwhile.
  deadline_ = -1;
  waitPoll_.stop();
  setEnabled(true);
  RefreshList();
}

void CWifiHotspotPage::Load() {
  // During the wait after a delete nothing is read here, as CheckWait refreshes the list when it
  // ends.
  if (!Control() || Waiting()) return;
  RefreshList();
}

bool CWifiHotspotPage::ReadLists() {
  auto list = std::make_unique<hotspot::List>();
  // The block is zeroed before the read, so bytes the device does not fill are 0 and not leftover
  // memory.
  std::memset(list.get(), 0, sizeof *list);
  hotspot::Current current{};
  bool ok = false;
  if (Control()) {
    // The two results are kept apart so that the second read is sent even when the first fails.
    // Both must work for the page to take anything over.
    const bool listed = Control()->GetParm(w::kHotspotListConfig, -1, list.get(), sizeof *list) != 0;
    const bool connected = Control()->GetParm(w::kCurrentHotspotCommand, -1, &current, sizeof current) != 0;
    ok = listed && connected;
  }
  // Returning here keeps the previous list, connection and pending edits. loaded_ is not cleared
  // either, so it tells whether a read has ever worked, not whether the last one did.
  if (!ok) return false;
  // The marking comes before Reset because edits_ works from the list it is handed there.
  hotspot::MarkConnected(*list, current);
  current_ = current;
  edits_.Reset(*list);  // marks and pending entries go together
  loaded_ = true;
  return true;
}

void CWifiHotspotPage::RefreshList() {
  if (ReadLists()) {
    FillList();
  } else {
    // The rows already shown stay after a failed read. Only the name of the current hotspot is
    // replaced by a notice.
    ui::ModalMessageBox(this, Tr("Operation failed!"), Tr("Error!"), platform::MB_OK | platform::MB_ICONINFORMATION);
    SetItemText(kCurrent, Tr("NO Connect Hot!"));
  }
  SetChanged(false);
}

void CWifiHotspotPage::FillList() {
  ui::ReportListView* list = List();
  const hotspot::List& shown = edits_.Shown();
  if (list) {
    list->DeleteAllItems();
    // Rows are added in the order of the entries, so a row number is also an index into
    // Shown().entries. SelectedRow, EditEntry and OnDelete rely on this, and sorting the view
    // alone would make them act on the wrong entry.
    for (int n = 0; n < hotspot::RowCount(shown); ++n) {
      const auto texts = hotspot::RowTexts(shown, n);
      const int row = list->InsertItem(list->GetItemCount(), texts[0]);
      for (int c = 1; c < 7; ++c) list->SetItemText(row, c, texts[static_cast<size_t>(c)]);
    }
  }
  CheckDlgButton(kEnable, shown.on != 0 ? 1 : 0);
  SetItemText(kCurrent, HotspotText(current_.ssid, sizeof current_.ssid));
  SetItemText(kAddress, HotspotText(current_.address, sizeof current_.address));
  SetItemText(kMask, HotspotText(current_.mask, sizeof current_.mask));
  SetItemText(kGateway, HotspotText(current_.gateway, sizeof current_.gateway));
}

int CWifiHotspotPage::SelectedRow() const {
  ui::ReportListView* list = List();
  if (!list) return -1;
  const std::vector<int> rows = list->GetSelectedRows();
  return rows.empty() ? -1 : rows.front();
}

bool CWifiHotspotPage::AskRewrite() {
  return ui::ModalMessageBox(this, Tr("This priority has existed! rewrite or not?"), Tr("C_Warning!"),
                             platform::MB_OKCANCEL | platform::MB_ICONINFORMATION) == platform::IDOK;
}

// The saved flag picks the dialog: 1 opens the static form, 0 the connect form, and any other
// value opens none and returns false. entry is written only after OK, while staticDialog is set as
// soon as a form is chosen.
bool CWifiHotspotPage::EditEntry(int row, hotspot::Entry& entry, bool& staticDialog) {
  const hotspot::Entry& shown = edits_.Shown().entries[row];
  if (shown.saved == 1) {
    CWifiStaticConfigDlg dialog(shown, Control(), this);
    staticDialog = true;
    if (dialog.DoModal() != QDialog::Accepted) return false;
    entry = dialog.Entry();
    return true;
  }
  if (shown.saved == 0) {
    CWifiConnectDlg dialog(shown, Control(), this);
    staticDialog = false;
    if (dialog.DoModal() != QDialog::Accepted) return false;
    entry = dialog.Entry();
    return true;
  }
  return false;
}

void CWifiHotspotPage::ApplyEdit(int row, const hotspot::Entry& edited, bool check) {
  // An OK without any difference stops here, so it neither asks about the priority nor marks the
  // page as changed.
  if (std::memcmp(&edited, &edits_.Shown().entries[row], sizeof edited) == 0) return;
  // The question comes before the edit is stored, so answering Cancel drops the edit and leaves
  // the list as it was.
  if (check && hotspot::SamePriority(edits_.Shown(), edited.priority) && !AskRewrite()) return;
  edits_.Edit(row, edited, check);
  FillList();
  SetChanged(true);
}

void CWifiHotspotPage::OnListDblClk() {
  const int row = SelectedRow();
  if (row < 0 || row >= hotspot::RowCount(edits_.Shown())) return;
  hotspot::Entry edited{};
  bool staticDialog = false;
  if (EditEntry(row, edited, staticDialog)) ApplyEdit(row, edited, true);
}

void CWifiHotspotPage::OnStaticConfig() {
  const int row = SelectedRow();
  if (row < 0 || row >= hotspot::RowCount(edits_.Shown())) {
    AddStatic();
    return;
  }
  hotspot::Entry edited{};
  bool staticDialog = false;
  // Here the priority question is asked only for the static form, whereas a double click asks for
  // both. The same flag is also passed on to Edits::Edit.
  if (EditEntry(row, edited, staticDialog)) ApplyEdit(row, edited, staticDialog);
}

void CWifiHotspotPage::AddStatic() {
  const hotspot::Entry empty{};
  CWifiStaticConfigDlg dialog(empty, Control(), this);
  if (dialog.DoModal() != QDialog::Accepted) return;
  const hotspot::Entry& entry = dialog.Entry();
  if (entry.priority == 0) return;
  const hotspot::List& shown = edits_.Shown();
  for (int n = 0; n < hotspot::RowCount(shown); ++n) {
    // Every row with the same priority asks its own question, so two such rows ask twice, and one
    // Cancel stops the add.
    if (shown.entries[n].priority == entry.priority && !AskRewrite()) return;
  }
  hotspot::Configuration configuration = hotspot::ConfigurationOf(entry, true);
  // The new configuration is sent right away and does not wait for Save. If that fails, the list
  // and the pending edits stay untouched.
  if (!Control() || Control()->SaveParm(w::kAddHotspotCommand, -1, &configuration, sizeof configuration) == 0) return;
  RefreshList();
}

bool CWifiHotspotPage::SendDelete(const hotspot::Configuration& configuration) {
  // SaveParm gets a local copy, so the caller's const configuration is never handed out for
  // writing.
  hotspot::Configuration copy = configuration;
  return Control() && Control()->SaveParm(w::kDeleteHotspotCommand, -1, &copy, sizeof copy) != 0;
}

void CWifiHotspotPage::OnDelete() {
  const int row = SelectedRow();
  if (row < 0 || row >= hotspot::RowCount(edits_.Shown())) return;
  const hotspot::Entry& entry = edits_.Shown().entries[row];
  // An entry that is only in range has no stored configuration to delete, so the user is told and
  // nothing is sent.
  if (entry.saved == 0) {
    ui::ModalMessageBox(this, Tr("Can't delete the config which hasn't saved!"), Tr("C_Warning!"),
                        platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  if (!SendDelete(hotspot::ConfigurationOf(entry, false))) return;
  // The deadline is set before the timer starts, since CheckWait ignores a negative one. Disabling
  // the page keeps the user from acting on rows that are out of date until the new read.
  deadline_ = platform::MonotonicMs() + kDeleteWaitMs;
  setEnabled(false);
  waitPoll_.start();
}

void CWifiHotspotPage::Save() {
  if (!Control()) return;
  // Without a successful read there is no list to base a save on, so the button tries to read one
  // instead.
  if (!loaded_) {
    RefreshList();
    return;
  }
  const bool on = IsDlgButtonChecked(kEnable) == 1;
  hotspot::Edits::Plan plan = edits_.MakePlan(on);
  // Without a block there is nothing to write, and the planned deletes are not sent either. The
  // page just reads the list again.
  if (!plan.block) {
    RefreshList();
    return;
  }
  // A failed delete stops neither the next deletes nor the list's save.
  for (const hotspot::Configuration& configuration : plan.deletes) SendDelete(configuration);
  // The block goes out after the deletes. If it is refused, the method returns without a new read,
  // so the pending edits are still there for another try.
  if (Control()->SaveParm(w::kHotspotListConfig, -1, plan.block.get(), sizeof *plan.block) == 0) return;
  RefreshList();
}

// A press that reaches the page itself, beside the list, clears the selected row. This gives the
// user a way back to no selection, in which OnStaticConfig adds an entry instead of editing one.
void CWifiHotspotPage::mousePressEvent(QMouseEvent* event) {
  if (ui::ReportListView* list = List()) {
    const int row = SelectedRow();
    if (row >= 0) list->SetItemSelected(row, false);
  }
  CInterPageDlg::mousePressEvent(event);
}

void CWifiHotspotPage::OnCommand(int id, int code) {
  if (code != kClicked) return;
  // The Enable box has no case here, because its state is read only when Save runs.
  switch (id) {
    case kRefreshList: RefreshList(); break;
    case kStaticConfig: OnStaticConfig(); break;
    case kDelete: OnDelete(); break;
    case kSave: Save(); break;
    default: break;
  }
}

}  // namespace tavix::extrapages
