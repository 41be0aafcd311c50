#include "controls/extrapages/pages/CCdmaGprsPage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <vector>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPageHelper.h"
#include "controls/extrapages/pages/CInterTimeSheetDlg.h"

namespace tavix::extrapages {

namespace {

using CdmaGprsP = CCdmaGprsPage;

ui::DialogTemplate DialTemplate() {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "CDMA/GPRS";
  t.cx = 340;
  t.cy = 360;
  t.controls = {
      {CdmaGprsP::kEnable, K::CheckBox, "Enable", 14, 8, 80, 12},
      {CdmaGprsP::kActivation, K::CheckBox, "Dail/SMS Activate State", 120, 8, 140, 12},
      {CdmaGprsP::kTypeLabel, K::Static, "Wireless Type", 14, 26, 80, 10},
      {CdmaGprsP::kType, K::ComboDropList, "", 100, 24, 110, 100},
      {CdmaGprsP::kTypeText, K::Edit, "", 220, 24, 60, 12, S::Hidden | S::ReadOnly},
      {CdmaGprsP::kApnLabel, K::Static, "APN", 14, 44, 80, 10},
      {CdmaGprsP::kApn, K::Edit, "", 100, 42, 110, 12},
      {CdmaGprsP::kDialLabel, K::Static, "Dial-up Serial", 14, 60, 80, 10},
      {CdmaGprsP::kDialNumber, K::Edit, "", 100, 58, 110, 12},
      {CdmaGprsP::kUserLabel, K::Static, "Username", 14, 76, 80, 10},
      {CdmaGprsP::kUser, K::Edit, "", 100, 74, 110, 12},
      {CdmaGprsP::kPasswordLabel, K::Static, "Password", 14, 92, 80, 10},
      {CdmaGprsP::kPassword, K::Edit, "", 100, 90, 110, 12, S::Password},
      {CdmaGprsP::kKeepLabel, K::Static, "Keep Alive Period", 14, 108, 80, 10},
      {CdmaGprsP::kKeepAlive, K::Edit, "", 100, 106, 50, 12, S::Number},
      {CdmaGprsP::kSecLabel, K::Static, "sec.", 154, 108, 30, 10},
      {CdmaGprsP::kPeriodLabel, K::Static, "Dial Period", 14, 124, 80, 10},
      {CdmaGprsP::kSetPeriod, K::PushButton, "Set", 100, 122, 50, 14},
      {CdmaGprsP::kStateGroup, K::GroupBox, "Wireless State", 6, 142, 328, 84},
      {CdmaGprsP::kSimLabel, K::Static, "SIM(UIM) State", 14, 156, 80, 10},
      {CdmaGprsP::kSimState, K::Edit, "", 100, 154, 70, 12, S::ReadOnly},
      {CdmaGprsP::kLoginLabel, K::Static, "Login State", 180, 156, 60, 10},
      {CdmaGprsP::kLoginState, K::Edit, "", 250, 154, 70, 12, S::ReadOnly},
      {CdmaGprsP::kAddressLabel, K::Static, "IP Address", 14, 174, 80, 10},
      {CdmaGprsP::kAddress, K::Edit, "", 100, 172, 110, 12, S::ReadOnly},
      {CdmaGprsP::kMaskLabel, K::Static, "Subnet Mask", 14, 190, 80, 10},
      {CdmaGprsP::kMask, K::Edit, "", 100, 188, 110, 12, S::ReadOnly},
      {CdmaGprsP::kGatewayLabel, K::Static, "Gateway", 14, 206, 80, 10},
      {CdmaGprsP::kGateway, K::Edit, "", 100, 204, 110, 12, S::ReadOnly},
      {CdmaGprsP::kSignalGroup, K::GroupBox, "Wireless Signal ", 6, 232, 328, 100},
  };
  for (int r = 0; r < dial::kRows; ++r) {
    const int y = 246 + 16 * r;
    t.controls.push_back({CdmaGprsP::kFirstName + r, K::Static, "", 10, y + 1, 56, 10, S::Hidden | S::NoTranslate});
    t.controls.push_back({CdmaGprsP::kFirstSignal + r, K::Static, "Signal", 70, y + 1, 34, 10, S::Hidden});
    t.controls.push_back({CdmaGprsP::kFirstValue + r, K::Edit, "", 190, y, 30, 12, S::Hidden | S::ReadOnly});
    t.controls.push_back({CdmaGprsP::kFirstPercent + r, K::Static, "%", 224, y + 1, 10, 10, S::Hidden | S::NoTranslate});
  }
  t.controls.push_back({CdmaGprsP::kMarker, K::Static, "\xE2\x97\x80", 0, 0, 10, 10, S::Hidden | S::NoTranslate});
  t.controls.push_back({CdmaGprsP::kSave, K::DefPushButton, "Save", 226, 340, 50, 14});
  t.controls.push_back({CdmaGprsP::kRefresh, K::PushButton, "Refresh", 282, 340, 50, 14});
  return t;
}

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
  EnableItem(kSave, false);
}

std::string CCdmaGprsPage::Tr(const std::string& text) const { return Control() ? Control()->Translate(text) : text; }

void CCdmaGprsPage::Load() {
  if (!Control()) return;
  dial::Record read{};
  auto* types = Item<QComboBox>(kType);
  const bool ok = Control()->GetParm(dial::kCommand, -1, &read, sizeof read) != 0;
  dialRead_ = ok;
  if (types) types->clear();
  if (ok) {
    record_ = read;
    CPageHelper helper;
    for (int type : dial::OfferedTypes(record_.typeBits))
      helper.AddComboItem(types, types->count(), Tr(dial::TypeName(type)), type);
    ShowRecord();
  }
  std::vector<uint8_t> network(dial::kNetworkSize, 0);
  networkRead_ = Control()->GetParm(dial::kNetworkCommand, -1, network.data(), dial::kNetworkSize) != 0;
  if (networkRead_) EnableItem(kEnable, network[dial::kEnableLockAt] == 0);
  // Save sends the dial-up record: only one read whole, with the network record that
  // decides the Enable lock.
  EnableItem(kSave, networkRead_ && dialRead_);
  dial::Signals reported{};
  if (Control()->GetParm(dial::kSignalCommand, -1, &reported, sizeof reported) != 0) signals_ = reported;
  ShowSignals();
  SetChanged(false);
}

void CCdmaGprsPage::ShowRecord() {
  CheckDlgButton(kActivation, record_.activation != 0 ? 1 : 0);
  CheckDlgButton(kEnable, record_.enable != 0 ? 1 : 0);
  if (auto* types = Item<QComboBox>(kType)) {
    CPageHelper().SelectComboByData(types, record_.type);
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

void CCdmaGprsPage::ShowSignals() {
  rows_ = dial::SignalRows(record_.typeBits, signals_);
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
      group->setGeometry(g.left(), g.top(), l.right() + 21 - g.left() + 1, l.bottom() + 5 - g.top() + 1);
    }
  }
  update();
}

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
  choice.keepAlive = ok ? keep : record_.keepAlive;
  if (auto* types = Item<QComboBox>(kType); types && types->currentIndex() >= 0)
    choice.type = types->currentData().toInt();
  dial::Record record = record_;
  dial::Store(choice, record);
  if (Control()->SaveParm(dial::kCommand, -1, &record, sizeof record) == 0) return;
  record_ = record;
  SetChanged(false);
  StartSaveWait();
}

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
