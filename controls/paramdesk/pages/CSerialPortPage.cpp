/*
 * Shows and edits the serial settings of up to two ports through one set of controls backed by a
 * single record. Load and refresh fetch the whole record, rebuild the lists and show the first
 * port. Changing the port first writes the controls back to the port that was shown, then displays
 * the new one. Saving stores the visible port the same way and sends the complete record, so edits
 * to both ports go out together.
 */
#include "controls/paramdesk/pages/CSerialPortPage.h"

#include <QComboBox>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate SerialTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  const ui::FormBuilder f = lineparts::LineForm(c);
  ui::DialogTemplate t = lineparts::LineTemplate("RS232");
  lineparts::AddListRow(t.controls, f, CSerialPortPage::kPortLabel, "232 COM", CSerialPortPage::kPort, 10);
  lineparts::AddListRow(t.controls, f, CSerialPortPage::kFunctionLabel, "Function", CSerialPortPage::kFunction, 28);
  lineparts::AddLineRows(t.controls, f, CSerialPortPage::kLineIds, {46, 64, 82, 100});
  t.controls.insert(t.controls.end(), {
      f.Control(K::PushButton, CSerialPortPage::kDefault, c.T("Default"), {162, 230, 50, 14}, S::Hidden),
      f.Control(K::PushButton, CSerialPortPage::kSave, c.T("Save"), {218, 230, 50, 14}),
      f.Control(K::PushButton, CSerialPortPage::kRefresh, c.T("Refresh"), {274, 230, 50, 14}),
  });
  return t;
}

}  // namespace

CSerialPortPage::CSerialPortPage(QWidget* parent, PageContext context)
    : CParamPage(SerialTemplate(context), kDialogId, parent, std::move(context)) {
  IgnoreChanges(kPort);
  // Starts with empty, disabled lists; they are filled only once a record has been read.
  FillLists(false);
}

void CSerialPortPage::Load() {
  loaded_ = RunRecordTask(CParamTaskDlg::kGet, kCommCommand, Bytes());
  FillLists(loaded_);
  if (loaded_) ShowFirstPort();
  // Comes after the controls are filled, so that filling them cannot leave the page marked as
  // changed.
  SetChanged(false);
  ShowLoaded();
}

void CSerialPortPage::FillLists(bool enable) {
  // Must be reset before the lists are cleared and refilled: with no port shown, StorePort does
  // nothing, so emptied controls cannot be written over the freshly read record.
  shown_ = -1;
  constexpr int kCombos[] = {kPort, kFunction, kDataBits, kStopBits, kBaud, kParity};
  ClearLists(kCombos, enable);
  EnableItem(kSave, enable);
  EnableItem(kRefresh, true);
  if (!enable) return;
  const PageContext& c = Context();
  // Entries are numbered from 1 while their index starts at 0, so index 1 reads as port 2. Any
  // count other than 1 or 2 leaves the port list empty.
  if (record_.portCount == 1 || record_.portCount == 2) {
    for (int i = 0; i < record_.portCount; ++i) helpers::InsertNumberedItem(Item<QComboBox>(kPort), i, "COM ", i + 1, c.lang);
  }
  const int functions = serial::ListCount(record_.functionCount, serial::kMaxFunctions);
  for (int k = 0; k < functions; ++k)
    Item<QComboBox>(kFunction)->addItem(QString::fromStdString(c.T(serial::FieldName(record_.functionNames[k]))));
  Item<QComboBox>(kFunction)->setCurrentIndex(-1);
  // The baud list is never reduced on this page.
  lineparts::FillLineLists(*this, kLineIds, 0, c);
  // On a fixed-line device the lists are still filled but everything is disabled, Save, Refresh
  // and the port list included. This has to follow the enabling above, which it overrides.
  const bool writable = record_.deviceType != serial::kFixedLineDevice;
  for (int id : kCombos) EnableItem(id, writable);
  EnableItem(kSave, writable);
  EnableItem(kRefresh, writable);
}

void CSerialPortPage::ShowFirstPort() {
  SetCurSel(kPort, 0);
  // Called explicitly so the port is shown even if setting the selection raises no command; if it
  // does raise one, the shown_ check turns the second call into a no-op.
  OnPortChange();
}

void CSerialPortPage::OnPortChange() {
  const int k = GetCurSel(kPort);
  if (k < 0 || k > 1 || k == shown_) return;
  // Runs while shown_ still names the old port. Going from port 0 to port 1, the controls are
  // stored into port 0, and only then does shown_ become 1; swapping the two steps would copy port
  // 0's settings over port 1.
  StorePort();
  shown_ = k;
  const serial::PortChoice choice = serial::ShowPort(record_, k);
  lineparts::ShowLine(*this, kLineIds, choice.line);
  if (choice.function >= 0) SetCurSel(kFunction, choice.function);
}

void CSerialPortPage::StorePort() {
  if (shown_ < 0) return;
  serial::PortChoice choice;
  choice.line = lineparts::ReadLine(*this, kLineIds);
  choice.function = GetCurSel(kFunction);
  serial::StorePort(choice, record_, shown_);
}

void CSerialPortPage::OnSave() {
  if (!loaded_) return;
  // Edits to the visible port live only in the controls until now, so they must reach the record
  // before it is sent.
  if (GetCurSel(kPort) >= 0) StorePort();
  EndSave(SaveRecordAndSignal(kCommCommand, Bytes()));
}

void CSerialPortPage::OnRefresh() {
  loaded_ = RunRecordTask(CParamTaskDlg::kRefresh, kCommCommand, Bytes());
  // After a failed refresh this clears and disables the lists but leaves Refresh enabled for
  // another try, while loaded_ being false makes OnSave return early.
  FillLists(loaded_);
  if (!loaded_) {
    ShowOperationFailed();
    return;
  }
  ShowFirstPort();
  SetChanged(false);
}

void CSerialPortPage::OnCommand(int id, int code) {
  if (code == kSelChange && id == kPort) {
    OnPortChange();
    return;
  }
  if (code != kClicked) return;
  if (id == kSave) OnSave();
  if (id == kRefresh) OnRefresh();
}

}  // namespace tavix::paramdesk
