#include "controls/paramdesk/pages/CSyslogPage.h"

#include <QLineEdit>

#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/DdnsPageModel.h"
#include "ui/kit/IpAddressEdit.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate SyslogTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "SYS_LOG";
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      {CSyslogPage::kEnable, K::CheckBox, c.T("Enable"), 20, 14, 80, 11},
      {2000, K::Static, c.T("Host IP"), 20, 36, 80, 10},
      {CSyslogPage::kAddress, K::IpAddress, "", 104, 34, 100, 13},
      {2001, K::Static, c.T("Host Port"), 20, 56, 80, 10},
      {CSyslogPage::kPort, K::Edit, "", 104, 54, 50, 13, S::Number},
      {2002, K::Static, "0~65535", 160, 56, 60, 10, S::NoTranslate},
      {CSyslogPage::kSave, K::PushButton, c.T("Save"), 218, 230, 50, 14},
      {CSyslogPage::kRefresh, K::PushButton, c.T("Refresh"), 274, 230, 50, 14},
  };
  return t;
}

}  // namespace

CSyslogPage::CSyslogPage(QWidget* parent, PageContext context)
    : CServerRecordPage(SyslogTemplate(context), {kDialogId, kPageCommand, kSave, kRefresh, {kEnable, kAddress, kPort}},
                        parent, context) {
  LimitText(kPort, 5);
}

void CSyslogPage::Fill() {
  CheckDlgButton(kEnable, record_.enable ? 1 : 0);
  helpers::SetIpText(Item<ui::IpAddressEdit>(kAddress), ddns::FieldText(record_.serverAddress));
  SetDlgItemInt(kPort, record_.port);
}

bool CSyslogPage::Collect() {
  record_.enable = IsDlgButtonChecked(kEnable) == 1 ? 1 : 0;
  ddns::PutText(record_.serverAddress, helpers::GetIpText(Item<ui::IpAddressEdit>(kAddress)));
  bool ok = false;
  const int port = GetDlgItemInt(kPort, &ok);
  if (ok && port >= 0 && port <= timeserver::kMaxPort) record_.port = port;
  return true;
}

void CSyslogPage::OnPageCommand(int id, int code) {
  if (code == kEditChange && id == kPort) helpers::ClampEditNumber(Item<QLineEdit>(kPort), 0, 65535);
}

}  // namespace tavix::paramdesk
