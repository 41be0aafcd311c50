/*
 * Shows a dial-up record with a signal row for each offered network type, and sends the operator's
 * edits back. Load makes three separate reads; dialRead_ and networkRead_ keep the outcome of the
 * latest two that Save depends on. ShowSignals builds rows_, which both places the child controls
 * and gives paintEvent its bars, so the two share one order. record_ is the base of each save and
 * also takes a new week schedule from OnSetPeriod before anything is sent.
 */
#include "controls/extrapages/pages/CCdmaGprsPage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <vector>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPageHelper.h"
#include "controls/extrapages/pages/CInterTimeSheetDlg.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::extrapages {

namespace {

using CdmaGprsP = CCdmaGprsPage;

ui::DialogTemplate DialTemplate() {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  using P = CdmaGprsP;
  ui::FormBuilder f(340, 360, {2, 10, 12, 12, 100, 16});
  f.Add(f.Check(P::kEnable, "Enable", {14, 8, 80}))
      .Add(f.Check(P::kActivation, "Dail/SMS Activate State", {120, 8, 140}))
      .Column(14, 24, 86, 110, 6)
      .Field({"Wireless Type", P::kType, K::ComboDropList, 0, P::kTypeLabel})
      .Add(f.Edit(P::kTypeText, {220, 24, 60}, S::Hidden | S::ReadOnly))
      .Gap(2)
      .Fields({{"APN", P::kApn, K::Edit, 0, P::kApnLabel},
               {"Dial-up Serial", P::kDialNumber, K::Edit, 0, P::kDialLabel},
               {"Username", P::kUser, K::Edit, 0, P::kUserLabel},
               {"Password", P::kPassword, K::Edit, S::Password, P::kPasswordLabel},
               {"Keep Alive Period", P::kKeepAlive, K::Edit, S::Number, P::kKeepLabel, {}, 50}})
      .Unit(P::kSecLabel, "sec.", 30, 4)
      .Add(f.Label(P::kPeriodLabel, "Dial Period", {14, 122, 80}))
      .Add(f.Control(K::PushButton, P::kSetPeriod, "Set", {100, 122, 50, 14}))
      .Group(P::kStateGroup, "Wireless State", 6, 142, 328, 84)
      .Add(f.Label(P::kSimLabel, "SIM(UIM) State", {14, 154, 80}))
      .Add(f.Edit(P::kSimState, {100, 154, 70}, S::ReadOnly))
      .Add(f.Label(P::kLoginLabel, "Login State", {180, 154, 60}))
      .Add(f.Edit(P::kLoginState, {250, 154, 70}, S::ReadOnly))
      .Column(14, 172, 86, 110, 6)
      .Fields({{"IP Address", P::kAddress, K::Edit, S::ReadOnly, P::kAddressLabel},
               {"Subnet Mask", P::kMask, K::Edit, S::ReadOnly, P::kMaskLabel},
               {"Gateway", P::kGateway, K::Edit, S::ReadOnly, P::kGatewayLabel}})
      .Group(P::kSignalGroup, "Wireless Signal ", 6, 232, 328, 100);
  ui::DialogTemplate t = f.Take();
  t.caption = "CDMA/GPRS";
  // The controls of row r take the base ids plus r and start hidden until ShowSignals knows how
  // many rows are used. Row 2 has its value box at y = 246 + 32 = 278 and its labels one unit
  // lower.
  for (int r = 0; r < dial::kRows; ++r) {
    const int y = 246 + 16 * r;
    t.controls.push_back({CdmaGprsP::kFirstName + r, K::Static, "", 10, y + 1, 56, 10, S::Hidden | S::NoTranslate});
    t.controls.push_back({CdmaGprsP::kFirstSignal + r, K::Static, "Signal", 70, y + 1, 34, 10, S::Hidden});
    t.controls.push_back({CdmaGprsP::kFirstValue + r, K::Edit, "", 190, y, 30, 12, S::Hidden | S::ReadOnly});
    t.controls.push_back({CdmaGprsP::kFirstPercent + r, K::Static, "%", 224, y + 1, 10, 10, S::Hidden | S::NoTranslate});
  }
  // One marker serves all the rows; ShowSignals moves it beside the row in use.
  t.controls.push_back({CdmaGprsP::kMarker, K::Static, "\xE2\x97\x80", 0, 0, 10, 10, S::Hidden | S::NoTranslate});
  t.controls.push_back({CdmaGprsP::kSave, K::DefPushButton, "Save", 226, 340, 50, 14});
  t.controls.push_back({CdmaGprsP::kRefresh, K::PushButton, "Refresh", 282, 340, 50, 14});
  return t;
}

// Splits a 0xRRGGBB number: 0xFF8000 gives red 255, green 128, blue 0.
QColor Rgb(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

CCdmaGprsPage::CCdmaGprsPage(CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(DialTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CCdmaGprsPage"));
  SetSaveButtons(kSave, kRefresh);
  for (int id : {int(kApn), int(kDialNumber), int(kUser), int(kPassword)}) LimitText(id, static_cast<int>(dial::kTextField) - 1);
  for (int r = 0; r < dial::kRows; ++r) {
    if (auto* label = Item<QLabel>(kFirstName + r)) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  // Stays off until Load has read both records that a save relies on.
  EnableItem(kSave, false);
}

std::string CCdmaGprsPage::Tr(const std::string& text) const { return Control() ? Control()->Translate(text) : text; }

void CCdmaGprsPage::Load() {
  if (!Control()) return;
  dial::Record read{};
  auto* types = Item<QComboBox>(kType);
  const bool ok = Control()->GetParm(dial::kCommand, -1, &read, sizeof read) != 0;
  // Set anew on each load, so a failed Refresh blocks saving even when an earlier load worked.
  dialRead_ = ok;
  // Cleared even when the read fails; the type list is then empty while record_ and the other
  // fields keep their earlier contents.
  if (types) types->clear();
  if (ok) {
    record_ = read;
    CPageHelper helper;
    // Each item carries its type number as data, since its place in the list depends on which
    // types are offered. ShowRecord selects by that number and OnSave reads it back.
    for (int type : dial::OfferedTypes(record_.typeBits))
      helper.AddComboItem(types, types->count(), Tr(dial::TypeName(type)), type);
    ShowRecord();
  }
  std::vector<uint8_t> network(dial::kNetworkSize, 0);
  networkRead_ = Control()->GetParm(dial::kNetworkCommand, -1, network.data(), dial::kNetworkSize) != 0;
  // A zero byte leaves Enable open to the operator and any other value locks it; after a failed
  // read the check box keeps its present state.
  if (networkRead_) EnableItem(kEnable, network[dial::kEnableLockAt] == 0);
  // Save sends the dial-up record: only one read whole, with the network record that
  // decides the Enable lock.
  EnableItem(kSave, networkRead_ && dialRead_);
  dial::Signals reported{};
  // A failed signal read keeps the previous signals. The rows are still rebuilt below, because the
  // offered types may have changed with the record.
  if (Control()->GetParm(dial::kSignalCommand, -1, &reported, sizeof reported) != 0) signals_ = reported;
  ShowSignals();
  SetChanged(false);
}

// Expects the type list to be filled already, as the stored type is looked up in it.
void CCdmaGprsPage::ShowRecord() {
  CheckDlgButton(kActivation, record_.activation != 0 ? 1 : 0);
  CheckDlgButton(kEnable, record_.enable != 0 ? 1 : 0);
  if (auto* types = Item<QComboBox>(kType)) {
    CPageHelper().SelectComboByData(types, record_.type);
    // Mirrors the selected type in the read-only text box; OnCommand does the same when the
    // operator picks another.
    SetItemText(kTypeText, types->currentText().toStdString());
  }
  SetItemText(kApn, dial::FieldText(record_.apn, sizeof record_.apn));
  SetItemText(kDialNumber, dial::FieldText(record_.dialNumber, sizeof record_.dialNumber));
  SetItemText(kUser, dial::FieldText(record_.user, sizeof record_.user));
  SetItemText(kPassword, dial::FieldText(record_.password, sizeof record_.password));
  SetDlgItemInt(kKeepAlive, record_.keepAlive);
  SetItemText(kSimState, Tr(record_.simPresent != 0 ? "Exist" : "Inexist"));
  SetItemText(kLoginState, Tr(record_.loggedIn != 0 ? "Yes" : "No"));
  SetItemText(kAddress, dial::FieldText(record_.address, sizeof record_.address));
  SetItemText(kMask, dial::FieldText(record_.mask, sizeof record_.mask));
  SetItemText(kGateway, dial::FieldText(record_.gateway, sizeof record_.gateway));
}

// Rebuilds rows_ and fits the controls to it: the first rows_.size() control rows are shown and
// filled, the rest hidden.
void CCdmaGprsPage::ShowSignals() {
  rows_ = dial::SignalRows(record_.typeBits, signals_);
  // Hidden first, so that the marker does not linger when no row is in use.
  ShowItem(kMarker, false);
  for (int r = 0; r < dial::kRows; ++r) {
    const bool used = r < static_cast<int>(rows_.size());
    for (int id : {kFirstName + r, kFirstSignal + r, kFirstValue + r, kFirstPercent + r}) ShowItem(id, used);
    if (!used) continue;
    const dial::SignalRow& row = rows_[static_cast<size_t>(r)];
    SetDlgItemInt(kFirstValue + r, row.value);
    SetItemText(kFirstName + r, Tr(dial::TypeName(row.type)));
    if (row.inUse) {
      QWidget* percent = GetDlgItem(kFirstPercent + r);
      QWidget* marker = GetDlgItem(kMarker);
      if (percent && marker) {
        // right() is the last pixel inside the label, so + 1 puts the marker directly beside it: a
        // label at x = 224 with width 10 ends at 233 and the marker starts at 234.
        marker->setGeometry(percent->geometry().right() + 1, percent->y() - 1, 16, 16);
        ShowItem(kMarker, true);
      }
    }
  }
  if (!rows_.empty()) {
    QWidget* group = GetDlgItem(kSignalGroup);
    QWidget* last = GetDlgItem(kFirstPercent + static_cast<int>(rows_.size()) - 1);
    if (group && last) {
      const QRect g = group->geometry();
      const QRect l = last->geometry();
      // Fits the group box to the last row shown, with its right edge 21 pixels past the percent
      // label, which leaves room for the 16 pixel marker. With g.left() = 6 and l.right() = 233
      // the edge falls on 254 and the width is 254 - 6 + 1 = 249. With no rows the box keeps its
      // size.
      group->setGeometry(g.left(), g.top(), l.right() + 21 - g.left() + 1, l.bottom() + 5 - g.top() + 1);
    }
  }
  // The bars are painted on the page and are not child controls, so new rows need a repaint to
  // show.
  update();
}

// The bar is placed from the left edge of the value box and sized by the row's drawn figure, not
// the value shown in the box. A row out of range gives a default Bar.
dial::Bar CCdmaGprsPage::BarOfRow(int r) const {
  const QWidget* value = GetDlgItem(kFirstValue + r);
  if (!value || r < 0 || r >= static_cast<int>(rows_.size())) return {};
  return dial::BarOf(value->x(), rows_[static_cast<size_t>(r)].drawn);
}

void CCdmaGprsPage::paintEvent(QPaintEvent* event) {
  CInterPageDlg::paintEvent(event);
  if (!Control()) return;
  QPainter painter(this);
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
    const QWidget* value = GetDlgItem(kFirstValue + r);
    if (!value) continue;
    const dial::Bar bar = BarOfRow(r);
    const int y = value->y();
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(palette().brush(QPalette::Base));
    painter.drawRect(QRect(QPoint(bar.frameLeft, y + 2), QPoint(bar.frameRight - 1, y + 12)));
    // QRect includes both corner points, hence the - 1: fillLeft 102 and fillRight 110 paint
    // pixels 102 to 109. Equal ends would leave no width, so they are skipped. The fill begins one
    // pixel below the top of the frame.
    if (bar.filled && bar.fillRight > bar.fillLeft)
      painter.fillRect(QRect(QPoint(bar.fillLeft, y + 3), QPoint(bar.fillRight - 1, y + 11)), Rgb(bar.rgb));
  }
}

void CCdmaGprsPage::OnSave() {
  if (!Control() || !dialRead_ || !networkRead_) return;
  dial::Choice choice;
  choice.activation = IsDlgButtonChecked(kActivation) == 1;
  choice.enable = IsDlgButtonChecked(kEnable) == 1;
  choice.apn = GetItemText(kApn);
  choice.dialNumber = GetItemText(kDialNumber);
  choice.user = GetItemText(kUser);
  choice.password = GetItemText(kPassword);
  bool ok = false;
  const int keep = GetDlgItemInt(kKeepAlive, &ok);
  // Text that does not parse as a number keeps the stored period instead of sending zero.
  choice.keepAlive = ok ? keep : record_.keepAlive;
  // With no type selected, choice.type keeps its initial value.
  if (auto* types = Item<QComboBox>(kType); types && types->currentIndex() >= 0)
    choice.type = types->currentData().toInt();
  // The copy starts with the state and schedule held in record_, including one just set in
  // OnSetPeriod. It replaces record_ only when the save succeeds.
  dial::Record record = record_;
  dial::Store(choice, record);
  if (Control()->SaveParm(dial::kCommand, -1, &record, sizeof record) == 0) return;
  record_ = record;
  SetChanged(false);
  StartSaveWait();
}

// Edits a copy of the week schedule, declared before the sheet so that the pointer given to it
// stays valid for the whole run. Cancel leaves record_ as it was. OK changes record_ in memory
// only: the device gets the periods with the next Save, and a Refresh that reads well before then
// drops them.
void CCdmaGprsPage::OnSetPeriod() {
  devproto::eventlink::WeekSchedule schedule = dial::ScheduleOf(record_);
  CInterTimeSheetDlg sheet(Control(), this);
  sheet.SetMode(1);
  sheet.SetSections(&schedule);
  if (!sheet.DoModal()) return;
  dial::StoreSchedule(schedule, record_);
  SetChanged(true);
}

void CCdmaGprsPage::OnCommand(int id, int code) {
  // Picking a type changes only the mirrored text; the type itself is taken from the list when
  // saving.
  if (id == kType && code == kSelChange) {
    if (auto* types = Item<QComboBox>(kType)) SetItemText(kTypeText, types->currentText().toStdString());
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kSave: OnSave(); break;
    case kRefresh: Load(); break;
    case kSetPeriod: OnSetPeriod(); break;
    default: break;
  }
}

}  // namespace tavix::extrapages
