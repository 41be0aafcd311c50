/*
 * Edits the settings of a device's serial ports, one port on screen at a time. Load reads one
 * record for all ports and shows the first; choosing another port stores the lists into the record
 * before the new port is shown. Edits therefore collect in record_, and OnSave adds those of the
 * shown port and sends everything together. shownPort_ and shown_ remember what the lists were
 * filled from and must change along with them.
 */
#include "controls/extrapages/pages/CInterComDlg.h"

#include <QComboBox>
#include <cstring>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPageHelper.h"

namespace tavix::extrapages {

namespace {

using InterComD = CInterComDlg;
// The order has to match the labels in ComTemplate, which pairs the two by index.
constexpr int kComLists[] = {InterComD::kPort, InterComD::kFunction, InterComD::kDataBits, InterComD::kStopBits, InterComD::kBaud, InterComD::kParity};
constexpr int kSerialPortsCapability = 7;

ui::DialogTemplate ComTemplate() {
  using K = ui::CtrlKind;
  ui::DialogTemplate t;
  t.caption = "Set Com";
  t.cx = 200;
  t.cy = 146;
  const std::pair<int, const char*> rows[] = {{InterComD::kPortLabel, "232 COM"},   {InterComD::kFunctionLabel, "Function"},
                                              {InterComD::kDataLabel, "Data Bits"}, {InterComD::kStopLabel, "Stop Bits"},
                                              {InterComD::kBaudLabel, "Baudrate"},  {InterComD::kParityLabel, "Parity"}};
  for (size_t i = 0; i < std::size(rows); ++i) {
    // Rows are 18 apart: the third, i = 2, gets its list at 10 + 36 = 46 and its label 2 lower, at
    // 48.
    const int y = 10 + 18 * static_cast<int>(i);
    t.controls.push_back({rows[i].first, K::Static, rows[i].second, 12, y + 2, 62, 10});
    t.controls.push_back({kComLists[i], K::ComboDropList, "", 80, y, 106, 120});
  }
  t.controls.push_back({InterComD::kSave, K::DefPushButton, "Save", 80, 124, 50, 14});
  t.controls.push_back({InterComD::kRefresh, K::PushButton, "Refresh", 136, 124, 50, 14});
  return t;
}

void Fill(QComboBox* combo, const std::vector<std::string>& items) {
  if (!combo) return;
  for (const std::string& item : items) combo->addItem(QString::fromStdString(item));
}

}  // namespace

CInterComDlg::CInterComDlg(CExtrapagesCtrl* control, QWidget* parent)
    : CInterModalDlg(ComTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CInterComDlg"));
  // Choosing a port only changes the view, so it does not count as an edit.
  IgnoreChanges(kPort);
}

void CInterComDlg::Load() {
  if (!Control()) return;
  // Reading into a local keeps record_ intact when the call fails.
  comdlg::Record read{};
  if (Control()->GetParm(comdlg::kCommand, -1, &read, comdlg::kSize) == 0) {
    ShowOperationFailed();
    EnableItem(kSave, false);
    return;
  }
  record_ = read;
  EnableItem(kSave, true);
  for (int id : kComLists) {
    // Fill only appends, so without clearing, each refresh would add the entries once more.
    if (auto* combo = Item<QComboBox>(id)) combo->clear();
    EnableItem(id, true);
  }
  EnableItem(kRefresh, true);
  const auto T = [this](const std::string& text) { return Control()->Translate(text); };
  const int ports = comdlg::PortCount(record_, Control()->Store().GetCapability(kSerialPortsCapability));
  if (ports > 0) {
    const CPageHelper helper;
    for (int p = 0; p < ports; ++p) helper.InsertNumberedItem(Item<QComboBox>(kPort), p, "COM ", p + 1, &Control()->Lang());
    std::vector<std::string> functions;
    for (const std::string& name : comdlg::FunctionNames(record_)) functions.push_back(T(name));
    Fill(Item<QComboBox>(kFunction), functions);
  }
  Fill(Item<QComboBox>(kDataBits), comdlg::DataBitItems());
  Fill(Item<QComboBox>(kStopBits), comdlg::StopBitItems());
  Fill(Item<QComboBox>(kBaud), comdlg::BaudItems());
  std::vector<std::string> parity;
  for (const std::string& item : comdlg::ParityItems()) parity.push_back(T(item));
  Fill(Item<QComboBox>(kParity), parity);
  // A Qt combo box selects its first entry by itself when filled from empty; this takes that back
  // before a port is shown.
  for (int id : kComLists) SetCurSel(id, -1);
  // With -1, OnPortChange neither takes port 0 for already shown nor stores the blank lists into
  // the record just read.
  shownPort_ = -1;
  SetCurSel(kPort, 0);
  OnPortChange();
  SetChanged(false);
}

void CInterComDlg::OnCommand(int id, int code) {
  if (id == kPort && code == kSelChange) OnPortChange();
  if (code != kClicked) return;
  if (id == kSave) OnSave();
  if (id == kRefresh) Load();
}

void CInterComDlg::OnPortChange() {
  const int port = GetCurSel(kPort);
  if (port < 0 || port == shownPort_) return;
  // Must run before shown_ is replaced, because StorePort passes on the choices shown for the old
  // port. Going from port 0 to 2 stores port 0, then shows port 2.
  if (shownPort_ >= 0) StorePort(shownPort_);
  shownPort_ = port;
  shown_ = comdlg::ShowPort(record_, port);
  SetCurSel(kFunction, shown_.function);
  SetCurSel(kStopBits, shown_.stopBits);
  SetCurSel(kParity, shown_.parity);
  SetCurSel(kDataBits, shown_.dataBits);
  SetCurSel(kBaud, shown_.baud);
}

void CInterComDlg::StorePort(int port) {
  comdlg::PortChoice chosen;
  chosen.function = GetCurSel(kFunction);
  chosen.dataBits = GetCurSel(kDataBits);
  chosen.stopBits = GetCurSel(kStopBits);
  chosen.parity = GetCurSel(kParity);
  chosen.baud = GetCurSel(kBaud);
  comdlg::StorePort(chosen, shown_, record_, port);
  // The lists now show what the record holds, so a later store keeps the same codes.
  if (port == shownPort_) shown_ = comdlg::ShowPort(record_, port);
}

void CInterComDlg::OnSave() {
  if (!Control() || GetCurSel(kPort) < 0 || shownPort_ < 0) return;
  StorePort(shownPort_);
  // A result of 0 leaves the dialog open with the edits still in record_.
  if (Control()->SaveParm(comdlg::kCommand, -1, &record_, comdlg::kSize) != 0) EndOk();
}

}  // namespace tavix::extrapages
