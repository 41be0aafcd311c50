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
  ui::DialogTemplate t;
  t.caption = "RS232";
  t.cx = 330;
  t.cy = 250;
  auto label = [&](int id, const char* text, int y) { return ui::ControlSpec{id, K::Static, c.T(text), 10, y + 2, 70, 10}; };
  auto combo = [](int id, int y) { return ui::ControlSpec{id, K::ComboDropList, "", 84, y, 90, 120}; };
  t.controls = {
      label(CSerialPortPage::kPortLabel, "232 COM", 10),
      combo(CSerialPortPage::kPort, 10),
      label(CSerialPortPage::kFunctionLabel, "Function", 28),
      combo(CSerialPortPage::kFunction, 28),
      label(CSerialPortPage::kDataLabel, "Data Bits", 46),
      combo(CSerialPortPage::kDataBits, 46),
      label(CSerialPortPage::kStopLabel, "Stop Bits", 64),
      combo(CSerialPortPage::kStopBits, 64),
      label(CSerialPortPage::kBaudLabel, "Baudrate", 82),
      combo(CSerialPortPage::kBaud, 82),
      label(CSerialPortPage::kParityLabel, "Parity", 100),
      combo(CSerialPortPage::kParity, 100),
      {CSerialPortPage::kDefault, K::PushButton, c.T("Default"), 162, 230, 50, 14, S::Hidden},
      {CSerialPortPage::kSave, K::PushButton, c.T("Save"), 218, 230, 50, 14},
      {CSerialPortPage::kRefresh, K::PushButton, c.T("Refresh"), 274, 230, 50, 14},
  };
  return t;
}

}  // namespace

CSerialPortPage::CSerialPortPage(QWidget* parent, PageContext context)
    : CParamPage(SerialTemplate(context), kDialogId, parent, std::move(context)) {
  IgnoreChanges(kPort);
  FillLists(false);
}

void CSerialPortPage::Load() {
  loaded_ = RunRecordTask(CParamTaskDlg::kGet, kCommCommand, Bytes());
  FillLists(loaded_);
  if (loaded_) ShowFirstPort();
  SetChanged(false);
  ShowLoaded();
}

void CSerialPortPage::FillLists(bool enable) {
  shown_ = -1;
  constexpr int kCombos[] = {kPort, kFunction, kDataBits, kStopBits, kBaud, kParity};
  ClearLists(kCombos, enable);
  EnableItem(kSave, enable);
  EnableItem(kRefresh, true);
  if (!enable) return;
  const PageContext& c = Context();
  if (record_.portCount == 1 || record_.portCount == 2) {
    for (int i = 0; i < record_.portCount; ++i) helpers::InsertNumberedItem(Item<QComboBox>(kPort), i, "COM ", i + 1, c.lang);
  }
  const int functions = serial::ListCount(record_.functionCount, serial::kMaxFunctions);
  for (int k = 0; k < functions; ++k)
    Item<QComboBox>(kFunction)->addItem(QString::fromStdString(c.T(serial::FieldName(record_.functionNames[k]))));
  Item<QComboBox>(kFunction)->setCurrentIndex(-1);
  // The baud list is never reduced on this page.
  lineparts::FillLineLists(*this, kLineIds, 0, c);
  const bool writable = record_.deviceType != serial::kFixedLineDevice;
  for (int id : kCombos) EnableItem(id, writable);
  EnableItem(kSave, writable);
  EnableItem(kRefresh, writable);
}

void CSerialPortPage::ShowFirstPort() {
  SetCurSel(kPort, 0);
  OnPortChange();
}

void CSerialPortPage::OnPortChange() {
  const int k = GetCurSel(kPort);
  if (k < 0 || k > 1 || k == shown_) return;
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
  if (GetCurSel(kPort) >= 0) StorePort();
  EndSave(SaveRecordAndSignal(kCommCommand, Bytes()));
}

void CSerialPortPage::OnRefresh() {
  loaded_ = RunRecordTask(CParamTaskDlg::kRefresh, kCommCommand, Bytes());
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
