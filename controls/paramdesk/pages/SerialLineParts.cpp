/*
 * Lays out, fills, shows and reads the controls of a serial line and of an RS-485 channel.
 * AddLineRows places the rows, then FillLineLists and FillProtocols must run before ShowLine or
 * ShowChannel, since a selection needs items to point at. ReadLine and ReadChannel turn the
 * controls back into choices. Data bits, stop bits, parity and protocol travel as row indexes, the
 * baud rate as a code in the item data, and -1 stands for no choice throughout. The page's
 * controls hold all the state between calls.
 */
#include "controls/paramdesk/pages/SerialLineParts.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "controls/paramdesk/PageHelpers.h"
#include "ui/kit/CDialogControls.h"
#include "ui/kit/FieldBindings.h"

namespace tavix::paramdesk::lineparts {

namespace {

// Texts go through the translation only when a context is given; null shows them as they are.
void Fill(ui::CDialogControls& page, int id, const std::vector<std::string>& items, const PageContext* translate) {
  auto* combo = page.Item<QComboBox>(id);
  if (!combo) return;
  combo->clear();
  for (const std::string& item : items)
    combo->addItem(QString::fromStdString(translate ? translate->T(item) : item));
  // Qt selects the first item added to an empty combo box, so this clears it and an untouched list
  // reads back as -1.
  combo->setCurrentIndex(-1);
}

// A negative index means there is nothing to show and leaves the present selection alone.
void Select(ui::CDialogControls& page, int id, int index) {
  if (index >= 0) page.SetCurSel(id, index);
}

// A channel's number fields; a number that does not read keeps the choice's -1. (The lists
// keep their selection for a choice of none, which a binding would clear.)
const ui::FieldBindings<serial::ChannelChoice>& ChannelNumbers() {
  using Choice = serial::ChannelChoice;
  // Built once at the first call and then shared by ShowChannel and ReadChannel, so both pair the
  // same control with the same member.
  static const ui::FieldBindings<Choice> fields = [] {
    ui::FieldBindings<Choice> b;
    b.Int(kAddress, &Choice::address).Keep().Int(kCameraId, &Choice::cameraId).Keep().Int(kMatrixId, &Choice::matrixId).Keep();
    return b;
  }();
  return fields;
}

}  // namespace

ui::FormBuilder LineForm(const PageContext& context) {
  // The context is captured by copy because the builder is returned and translates after this call
  // has ended.
  return ui::FormBuilder([context](const std::string& text) { return context.T(text); }, ui::FormLook{2, 10, 13, 11, 120});
}

ui::DialogTemplate LineTemplate(const char* caption) {
  ui::DialogTemplate t;
  t.caption = caption;
  t.cx = 330;
  t.cy = 250;
  return t;
}

void AddListRow(std::vector<ui::ControlSpec>& controls, const ui::FormBuilder& form, int labelId, const char* text,
                int id, int y, uint32_t style) {
  controls.push_back(form.Label(labelId, text, {10, y, 70}, style));
  controls.push_back(form.List(id, {84, y, 90}, style));
}

void AddLineRows(std::vector<ui::ControlSpec>& controls, const ui::FormBuilder& form, const LineIds& ids,
                 const LineRowsAt& at) {
  struct Line {
    int labelId;
    const char* text;
    int id;
    int y;
  };
  std::vector<Line> lines = {{ids.dataLabel, "Data Bits", ids.dataBits, at.dataBits},
                             {ids.stopLabel, "Stop Bits", ids.stopBits, at.stopBits},
                             {ids.baudLabel, "Baudrate", ids.baud, at.baud},
                             {ids.parityLabel, "Parity", ids.parity, at.parity}};
  // The order follows the tops given: with data bits at 60, stop bits at 80, baud at 20 and parity
  // at 40, the rows are added as baud, parity, data bits, stop bits. Equal tops keep the order
  // listed above.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.y < b.y; });
  for (const Line& line : lines) AddListRow(controls, form, line.labelId, line.text, line.id, line.y);
}

void FillLineLists(ui::CDialogControls& page, const LineIds& ids, uint8_t deviceType, const PageContext& context) {
  Fill(page, ids.dataBits, serial::DataBitItems(), nullptr);
  Fill(page, ids.stopBits, serial::StopBitItems(), nullptr);
  Fill(page, ids.parity, serial::ParityItems(), &context);
  auto* baud = page.Item<QComboBox>(ids.baud);
  if (!baud) return;
  baud->clear();
  // The items depend on the device type, so a row number says nothing about the rate; the code is
  // stored with the item for SelectData and SelectedData.
  for (const serial::BaudItem& item : serial::BaudItems(deviceType)) helpers::AddComboItem(baud, -1, item.text, item.code);
  baud->setCurrentIndex(-1);
}

void ShowLine(ui::CDialogControls& page, const LineIds& ids, const serial::LineChoice& choice) {
  Select(page, ids.parity, choice.parity);
  // A code the device type does not offer finds no item, and the list keeps its selection.
  if (choice.baudCode >= 0) SelectData(page, ids.baud, choice.baudCode);
  Select(page, ids.stopBits, choice.stopBits);
  Select(page, ids.dataBits, choice.dataBits);
}

serial::LineChoice ReadLine(const ui::CDialogControls& page, const LineIds& ids) {
  serial::LineChoice c;
  c.dataBits = page.GetCurSel(ids.dataBits);
  c.stopBits = page.GetCurSel(ids.stopBits);
  c.parity = page.GetCurSel(ids.parity);
  c.baudCode = SelectedData(page, ids.baud);
  return c;
}

void FillProtocols(ui::CDialogControls& page, const serial::PtzPageRecord& record) {
  const int count = serial::ListCount(record.protocolCount, serial::kMaxProtocols);
  std::vector<std::string> names;
  // Row k is name k of the record, so a channel's protocol value of 2 means the third name.
  for (int k = 0; k < count; ++k) names.push_back(serial::FieldName(record.protocolNames[k]));
  Fill(page, kProtocol, names, nullptr);
  if (count == 0) page.EnableItem(kProtocol, false);
}

void ShowChannel(ui::CDialogControls& page, const LineIds& ids, const serial::ChannelChoice& choice) {
  ShowLine(page, ids, choice.line);
  Select(page, kProtocol, choice.protocol);
  ChannelNumbers().Show(page, choice);
}

serial::ChannelChoice ReadChannel(const ui::CDialogControls& page, const LineIds& ids) {
  serial::ChannelChoice c;
  c.line = ReadLine(page, ids);
  c.protocol = page.GetCurSel(kProtocol);
  // ShowChannel does not set this list; the PTZ type is only read here.
  c.ptzType = page.GetCurSel(kPtzType);
  ChannelNumbers().Read(page, c);
  return c;
}

void UpdateMatrixRow(ui::CDialogControls& page) {
  const auto* protocol = page.Item<QComboBox>(kProtocol);
  // The protocol is recognised by its shown text, which works because FillProtocols adds the names
  // untranslated.
  const bool matrix =
      protocol && protocol->currentIndex() >= 0 && serial::IsMatrixProtocol(protocol->currentText().toStdString());
  for (int id : std::initializer_list<int>{kMatrixLabel, kMatrixId, kMatrixRange}) page.ShowItem(id, matrix);
}

// With local true this shows the matrix row whatever the protocol, so UpdateMatrixRow has to run
// afterwards to hide it again for other protocols. The camera id, channel and PTZ type controls
// are not in the list and stay as they are.
void ShowLocalRows(ui::CDialogControls& page, const LineIds& ids, bool local) {
  for (int id : std::initializer_list<int>{kProtocolLabel, kProtocol, kAddressLabel, kAddress, kAddressRange, ids.baudLabel, ids.baud,
                 ids.dataLabel, ids.dataBits, ids.stopLabel, ids.stopBits, ids.parityLabel, ids.parity, kMatrixLabel,
                 kMatrixId, kMatrixRange})
    page.ShowItem(id, local);
}

int SelectedData(const ui::CDialogControls& page, int id) {
  const auto* combo = page.Item<QComboBox>(id);
  if (!combo || combo->currentIndex() < 0) return -1;
  bool ok = false;
  const int value = combo->currentData().toInt(&ok);
  // An item whose data does not convert to a number counts as no choice, just like an empty
  // selection.
  return ok ? value : -1;
}

void SelectData(ui::CDialogControls& page, int id, int value) {
  auto* combo = page.Item<QComboBox>(id);
  if (!combo) return;
  const int at = combo->findData(value);
  if (at >= 0) combo->setCurrentIndex(at);
}

}  // namespace tavix::paramdesk::lineparts
