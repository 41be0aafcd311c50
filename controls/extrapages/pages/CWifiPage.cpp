#include "controls/extrapages/pages/CWifiPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CRowListCtrl.h"
#include "platform/Clock.h"
#include "ui/kit/ReportListView.h"

namespace tavix::extrapages {

namespace {

using WifiP = CWifiPage;
constexpr int kWifiWaitPollMs = 50;

ui::DialogTemplate WifiTemplate() {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "Wireless";
  t.cx = 340;
  t.cy = 356;
  t.controls = {
      {WifiP::kSearch, K::PushButton, "SSID Search", 10, 6, 64, 14},
      {WifiP::kSearching, K::Static, "Searching......", 82, 9, 100, 10, S::Hidden},
      {WifiP::kList, K::ReportList, "", 10, 24, 320, 96},
      {WifiP::kFrame, K::GroupBox, "", 6, 124, 328, 206},
      {WifiP::kEnable, K::CheckBox, "Enable", 14, 134, 80, 12},
      {WifiP::kSsidLabel, K::Static, "SSID", 14, 152, 50, 10},
      {WifiP::kSsid, K::Edit, "", 70, 150, 140, 12},
      {WifiP::kModeLabel, K::Static, "Mode", 14, 168, 50, 10},
      {WifiP::kModeAuto, K::RadioButton, "Auto", 70, 167, 44, 11, S::GroupStart},
      {WifiP::kModeAdhoc, K::RadioButton, "Adhoc", 118, 167, 48, 11},
      {WifiP::kModeInfra, K::RadioButton, "Infrastructure", 170, 167, 80, 11},
      {WifiP::kEncryptLabel, K::Static, "Encrption", 14, 184, 50, 10},
      {WifiP::kEncryptOff, K::RadioButton, "Off", 70, 183, 44, 11, S::GroupStart},
      {WifiP::kEncryptOn, K::RadioButton, "On", 118, 183, 44, 11},
      {WifiP::kTypeLabel, K::Static, "WEP", 14, 200, 50, 10},
      {WifiP::kWep64, K::RadioButton, "WEP64bit", 70, 199, 60, 11, S::GroupStart},
      {WifiP::kWep128, K::RadioButton, "WEP128bit", 132, 199, 60, 11},
      {WifiP::kWpaTkip, K::RadioButton, "WPA-PSK-TKIP", 194, 199, 66, 11},
      {WifiP::kWpaAes, K::RadioButton, "WPA-PSK-AES", 262, 199, 66, 11},
      {WifiP::kKeyTypeLabel, K::Static, "Key type", 14, 216, 50, 10},
      {WifiP::kAscii, K::RadioButton, "ASCII", 70, 215, 44, 11, S::GroupStart},
      {WifiP::kHex, K::RadioButton, "Hex", 118, 215, 44, 11},
      {WifiP::kKeyLabel, K::Static, "WEP Key", 100, 232, 100, 10},
      {WifiP::kCheckLabel, K::Static, "WEP Key Check", 214, 232, 110, 10},
      {WifiP::kIndexLabel, K::Static, "ID", 14, 232, 50, 10},
  };
  for (int k = 0; k < 4; ++k) {
    const int y = 246 + 16 * k;
    t.controls.push_back({WifiP::kFirstIndex + k, K::RadioButton, std::to_string(k + 1), 70, y + 1, 26, 11,
                          S::NoTranslate | (k == 0 ? S::GroupStart : 0u)});
    t.controls.push_back({WifiP::kFirstKey + k, K::Edit, "", 100, y, 108, 12, S::Password});
    t.controls.push_back({WifiP::kFirstCheck + k, K::Edit, "", 214, y, 108, 12, S::Password});
  }
  t.controls.push_back({WifiP::kPrompt, K::Static, "", 14, 314, 300, 10});
  t.controls.push_back({WifiP::kSave, K::DefPushButton, "Save", 226, 336, 50, 14});
  t.controls.push_back({WifiP::kRefresh, K::PushButton, "Refresh", 282, 336, 50, 14});
  return t;
}

constexpr int kModeIds[] = {WifiP::kModeAuto, WifiP::kModeAdhoc, WifiP::kModeInfra};
constexpr int kTypeIds[] = {WifiP::kWep64, WifiP::kWep128, WifiP::kWpaTkip, WifiP::kWpaAes};

}  // namespace

CWifiPage::CWifiPage(CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(WifiTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CWifiPage"));
  SetSaveButtons(kSave, kRefresh);
  LimitText(kSsid, wifi::kSsidChars);
  for (int k = 0; k < 4; ++k) {
    LimitText(kFirstKey + k, wifi::kKeyEditChars);
    LimitText(kFirstCheck + k, wifi::kKeyEditChars);
  }
  if (ui::ReportListView* list = List()) {
    static constexpr ui::ReportListView::Column kColumns[] = {
        {"SSID", 140, ui::ReportListView::kFormatLeft},
        {"LinkMode", 140, ui::ReportListView::kFormatLeft},
        {"Encryptione", 180, ui::ReportListView::kFormatLeft},
    };
    list->SetColumns(kColumns, [this](const std::string& text) { return Tr(text); });
    new CRowListCtrl(list);
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { OnListDblClk(); });
  }
  IgnoreChanges(kList);
  EnableItem(kSave, false);
  waitPoll_.setInterval(kWifiWaitPollMs);
  QObject::connect(&waitPoll_, &QTimer::timeout, this, [this] { CheckWait(); });
}

ui::ReportListView* CWifiPage::List() const { return Item<ui::ReportListView>(kList); }

std::string CWifiPage::Tr(const std::string& text) const { return Control() ? Control()->Translate(text) : text; }

void CWifiPage::StartWait(int ms, std::function<void()> then) {
  deadline_ = platform::MonotonicMs() + ms;
  afterWait_ = std::move(then);
  setEnabled(false);
  waitPoll_.start();
}

void CWifiPage::CheckWait() {
  if (deadline_ < 0 || platform::MonotonicMs() < deadline_) return;
  deadline_ = -1;
  waitPoll_.stop();
  setEnabled(true);
  if (auto then = std::move(afterWait_)) then();
}

void CWifiPage::Load() {
  if (!Control() || Waiting()) return;
  reads_ = 0;
  TryRead();
}

void CWifiPage::TryRead() {
  wifi::Record read{};
  ++reads_;
  if (Control()->GetParm(wifi::kCommand, -1, &read, sizeof read) == 0) {
    if (reads_ < kReadTries) {
      StartWait(kRetryWaitMs, [this] { TryRead(); });
      return;
    }
    loaded_ = false;
    EnableItem(kSave, false);
    return;
  }
  record_ = read;
  loaded_ = true;
  EnableItem(kSave, true);
  ShowRecord();
  SetChanged(false);
}

void CWifiPage::ShowRecord() {
  SetItemText(kPrompt, "");
  CheckDlgButton(kEnable, record_.disabled == 0 ? 1 : 0);
  if (loaded_) EnableItem(kSave, record_.disabled == 0);
  SetItemText(kSsid, wifi::TextOf(record_.ssid, sizeof record_.ssid));
  const int mode = record_.linkMode >= 0 && record_.linkMode <= 2 ? record_.linkMode : 0;
  CheckDlgButton(kModeIds[mode], 1);
  const int index = record_.keyIndex >= 0 && record_.keyIndex <= 3 ? record_.keyIndex : 0;
  CheckDlgButton(kFirstIndex + index, 1);
  const bool on = record_.encryption != devproto::wireless::kEncryptOff;
  CheckDlgButton(on ? kEncryptOn : kEncryptOff, 1);
  ShowKeyArea(on);
}

void CWifiPage::ShowKeyArea(bool on) {
  // Keys read from the device are shown whole; the limit of the type shown before does
  // not cut them.
  filling_ = true;
  SetItemText(kPrompt, "");
  CheckDlgButton(kTypeIds[wifi::TypeItemOf(record_.encryption)], 1);
  CheckDlgButton(record_.keyFormat == 1 ? kAscii : kHex, 1);
  for (int k = 0; k < 4; ++k) SetItemText(kFirstCheck + k, "");
  for (int k = 1; k < 4; ++k) {
    ShowItem(kFirstKey + k, on);
    ShowItem(kFirstCheck + k, on);
    ShowItem(kFirstIndex + k, on);
  }
  if (on) {
    const auto keys = wifi::KeysOf(record_);
    const int32_t e = record_.encryption;
    if (e >= devproto::wireless::kEncryptOn && e <= devproto::wireless::kEncryptWep128) {
      for (int k = 0; k < 4; ++k) SetItemText(kFirstKey + k, keys[k]);
      SetKeyLabels(false);
    } else if (e == devproto::wireless::kEncryptWpaTkip || e == devproto::wireless::kEncryptWpaAes) {
      for (int k = 0; k < 4; ++k) SetItemText(kFirstKey + k, keys[k]);
      SetKeyLabels(true);
    }
  } else {
    for (int k = 0; k < 4; ++k) SetItemText(kFirstKey + k, "");
  }
  filling_ = false;
  SetKeyLimit(on);
  for (int id : {int(kTypeLabel), int(kWep64), int(kWep128), int(kWpaTkip), int(kWpaAes), int(kKeyTypeLabel),
                 int(kAscii), int(kHex), int(kIndexLabel), int(kKeyLabel), int(kCheckLabel), int(kFirstIndex),
                 int(kFirstKey), int(kFirstCheck)}) {
    ShowItem(id, on);
  }
}

void CWifiPage::SetKeyLabels(bool wpa) {
  SetItemText(kKeyLabel, Tr(wpa ? "WPA Key" : "WEP Key"));
  SetItemText(kCheckLabel, Tr(wpa ? "WPA Key Check" : "WEP Key Check"));
  for (int k = 1; k < 4; ++k) {
    ShowItem(kFirstIndex + k, !wpa);
    ShowItem(kFirstKey + k, !wpa);
    ShowItem(kFirstCheck + k, !wpa);
  }
}

int CWifiPage::CheckedOf(std::initializer_list<int> ids) const {
  int n = 0;
  for (int id : ids) {
    if (IsDlgButtonChecked(id) == 1) return n;
    ++n;
  }
  return -1;
}

void CWifiPage::SetKeyLimit(bool on) {
  SetItemText(kPrompt, "");
  keyLimit_ = wifi::kDefaultKeyLimit;
  if (!on) return;
  const int type = std::max(0, CheckedOf({kWep64, kWep128, kWpaTkip, kWpaAes}));
  const wifi::KeyRule rule = wifi::KeyRuleOf(type, IsDlgButtonChecked(kAscii) == 1);
  keyLimit_ = rule.limit;
  SetItemText(kPrompt, Tr(rule.prompt));
}

void CWifiPage::OnKeyEdit(int id) {
  auto* edit = Item<QLineEdit>(id);
  if (!edit || filling_) return;
  const std::string text = edit->text().toStdString();
  if (text.size() <= static_cast<size_t>(keyLimit_)) return;
  edit->setText(QString::fromStdString(wifi::CutKey(text, keyLimit_)));
  edit->setCursorPosition(edit->text().size());
  edit->setFocus();
}

wifi::Choice CWifiPage::ReadChoice() const {
  wifi::Choice c;
  c.enable = IsDlgButtonChecked(kEnable) == 1;
  c.ssid = GetItemText(kSsid);
  c.linkMode = std::max(0, CheckedOf({kModeAuto, kModeAdhoc, kModeInfra}));
  c.encryptionOn = IsDlgButtonChecked(kEncryptOn) == 1;
  c.typeItem = std::max(0, CheckedOf({kWep64, kWep128, kWpaTkip, kWpaAes}));
  c.ascii = IsDlgButtonChecked(kAscii) == 1;
  c.keyIndex = std::max(0, CheckedOf({kFirstIndex, kFirstIndex + 1, kFirstIndex + 2, kFirstIndex + 3}));
  for (int k = 0; k < 4; ++k) {
    c.keys[k] = GetItemText(kFirstKey + k);
    c.checks[k] = GetItemText(kFirstCheck + k);
  }
  return c;
}

void CWifiPage::OnSave() {
  if (!Control()) return;
  SetItemText(kPrompt, "");
  wifi::Choice choice = ReadChoice();
  if (!choice.encryptionOn) {
    for (int k = 0; k < 4; ++k) SetItemText(kFirstKey + k, "");
    choice.keys = {};
    choice.checks = {};
  }
  const wifi::Verdict verdict = wifi::Check(choice);
  if (verdict.refusal == wifi::Refusal::Mismatch) {
    SetItemText(kPrompt, Tr(wifi::MismatchText(verdict.key)));
    SetItemText(kFirstCheck + verdict.key - 1, "");
    return;
  }
  if (verdict.refusal == wifi::Refusal::BadKey) {
    SetItemText(kPrompt, Tr(wifi::KeyRuleOf(choice.typeItem, choice.ascii).prompt));
    if (QWidget* key = GetDlgItem(kFirstKey + verdict.key - 1)) key->setFocus();
    return;
  }
  wifi::Record record = record_;
  wifi::Store(choice, record);
  if (Control()->SaveParm(wifi::kCommand, -1, &record, sizeof record) == 0) return;
  record_ = record;
  SetChanged(false);
  StartWait(kSavedWaitMs, [this] {
    reads_ = 0;
    TryRead();
  });
}

void CWifiPage::OnSearch() {
  ShowItem(kSearching, true);
  ui::ReportListView* list = List();
  if (list) list->DeleteAllItems();
  if (!Control() || !list) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  wifi::SearchRecord read{};
  const bool ok = Control()->GetParm(wifi::kSearchCommand, 0, &read, sizeof read) != 0;
  QApplication::restoreOverrideCursor();
  if (!ok) return;
  search_ = read;
  ShowItem(kSearching, false);
  for (const wifi::SearchRow& row : wifi::SearchRows(search_)) {
    const int n = list->InsertItem(list->GetItemCount(), row.ssid);
    list->SetItemText(n, 1, Tr(row.mode));
    list->SetItemText(n, 2, Tr(row.encryption));
  }
}

void CWifiPage::OnListDblClk() {
  if (!loaded_ || record_.disabled != 0) return;
  ui::ReportListView* list = List();
  const int row = list ? list->GetSelectionMark() : -1;
  if (row < 0) return;
  const wifi::Picked picked = wifi::PickRow(list->GetItemText(row, 0), list->GetItemText(row, 1),
                                            list->GetItemText(row, 2), [this](const std::string& t) { return Tr(t); });
  wifi::ApplyPicked(picked, record_);
  ShowRecord();
}

void CWifiPage::OnCommand(int id, int code) {
  if (code == kEditChange && id >= kFirstKey && id < kFirstCheck + 4) {
    OnKeyEdit(id);
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kRefresh: Load(); break;
    case kSave: OnSave(); break;
    case kSearch: OnSearch(); break;
    case kEncryptOff:
    case kEncryptOn:
      ShowKeyArea(id == kEncryptOn);
      CheckDlgButton(id, 1);
      break;
    case kWep64:
    case kWep128:
      SetKeyLabels(false);
      SetKeyLimit(true);
      break;
    case kWpaTkip:
    case kWpaAes:
      SetKeyLabels(true);
      SetKeyLimit(true);
      break;
    case kAscii:
    case kHex: SetKeyLimit(true); break;
    case kEnable:
      if (loaded_) EnableItem(kSave, true);
      break;
    default: break;
  }
}

}  // namespace tavix::extrapages
