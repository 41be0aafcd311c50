#include "controls/paramdesk/pages/CNtpPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <utility>

#include "controls/configkit/CFilterEdit.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/pages/ServicePageParts.h"
#include "platform/MessageBox.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate NtpTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "NTP";
  t.cx = 330;
  t.cy = 250;
  auto label = [&](int id, const char* text, int y) { return ui::ControlSpec{id, K::Static, c.T(text), 20, y + 2, 80, 10}; };
  t.controls = {
      {CNtpPage::kEnable, K::CheckBox, c.T("Enable"), 20, 14, 80, 11},
      label(2000, "Host IP", 34),
      {CNtpPage::kHost, K::Edit, "", 104, 34, 150, 13},
      label(2001, "Host Port", 54),
      {CNtpPage::kPort, K::Edit, "", 104, 54, 50, 13, S::Number},
      {2002, K::Static, "0~65535", 160, 56, 60, 10, S::NoTranslate},
      label(2003, "Time Zone", 74),
      {CNtpPage::kZone, K::ComboDropList, "", 104, 74, 100, 150},
      label(2004, "Update Interval", 94),
      {CNtpPage::kInterval, K::Edit, "", 104, 94, 50, 13, S::Number},
      {2005, K::Static, c.T("Minute"), 160, 96, 50, 10},
      {CNtpPage::kDefault, K::PushButton, c.T("Default"), 162, 230, 50, 14, S::Hidden},
      {CNtpPage::kSave, K::PushButton, c.T("Save"), 218, 230, 50, 14},
      {CNtpPage::kRefresh, K::PushButton, c.T("Refresh"), 274, 230, 50, 14},
  };
  return t;
}

}  // namespace

CNtpPage::CNtpPage(QWidget* parent, PageContext context)
    : CServerRecordPage(NtpTemplate(context), {kDialogId, kPageCommand, kSave, kRefresh, {kEnable, kHost, kPort, kZone, kInterval}},
                        parent, context) {
  host_ = serviceparts::ReplaceWithFilterEdit(*this, kHost, [this] { SetChanged(true); });
  if (host_) {
    host_->ResetLists();
    host_->AddAllowedChars(kHostChars);
    host_->SetAllowPaste(false);
  }
  LimitText(kHost, 32);
  LimitText(kPort, 5);
  LimitText(kInterval, 5);
  // A sorted list: the English zones sort into the order of their indices.
  std::vector<std::pair<std::string, int>> zones;
  for (int i = 0; i < timeserver::kZoneCount; ++i) zones.emplace_back(Context().T(timeserver::ZoneText(i)), i);
  std::stable_sort(zones.begin(), zones.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  auto* list = Item<QComboBox>(kZone);
  for (const auto& [text, index] : zones) helpers::AddComboItem(list, -1, text, index);
}

void CNtpPage::Fill() {
  const auto& r = record_.ntp;
  CheckDlgButton(kEnable, r.enable ? 1 : 0);
  if (const auto shown = timeserver::ShowHost(r)) {
    LimitText(kHost, shown->limit);
    SetItemText(kHost, shown->text);
  }
  SetDlgItemInt(kPort, r.port);
  auto* list = Item<QComboBox>(kZone);
  const int at = list ? list->findData(r.timeZone) : -1;
  SetCurSel(kZone, at);
  SetDlgItemInt(kInterval, r.intervalMinutes);
}

bool CNtpPage::Collect() {
  timeserver::NtpForm form;
  form.enable = IsDlgButtonChecked(kEnable) == 1;
  form.host = helpers::GetEditTextLimited(Item<QLineEdit>(kHost));
  form.port = GetItemText(kPort);
  auto* list = Item<QComboBox>(kZone);
  form.zone = list && list->currentIndex() >= 0 ? list->currentData().toInt() : -1;
  form.interval = GetItemText(kInterval);
  const timeserver::Result result = timeserver::Apply(form, record_.ntp);
  if (result == timeserver::Result::Ok) return true;
  ShowMessage(Context().T(timeserver::Message(result)), platform::MB_OK | platform::MB_ICONEXCLAMATION);
  return false;
}

void CNtpPage::OnPageCommand(int id, int code) {
  if (code != kEditChange) return;
  if (id == kPort) helpers::ClampEditNumber(Item<QLineEdit>(kPort), 0, 65535);
  if (id == kInterval) helpers::ClampEditNumber(Item<QLineEdit>(kInterval), 0, 65535);
}

}  // namespace tavix::paramdesk
