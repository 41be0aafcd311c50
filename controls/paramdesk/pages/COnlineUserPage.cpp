/*
 * Lists the users logged in to the device and sends reject or shield requests for the checked
 * ones. Refresh asks the manager for the list and rebuilds the rows from the reply. Control works
 * from those rows, not from a stored user list: it turns the checked ones into requests, sends
 * them in order and removes the users whose requests were taken. The text in the columns is
 * therefore also the data that is sent.
 */
#include "controls/paramdesk/pages/COnlineUserPage.h"

#include <QLineEdit>
#include <algorithm>

#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/OnlineUserModel.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ReportListView.h"

namespace tavix::paramdesk {

namespace {

// English keys; the page translates itself once made.
ui::DialogTemplate OnlineTemplate() {
  ui::DialogTemplate t;
  t.caption = "UserCtrl";
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      {2000, ui::CtrlKind::GroupBox, "on-line users", 4, 2, 322, 244},
      {COnlineUserPage::kList, ui::CtrlKind::ReportList, "", 12, 16, 306, 196, ui::CtrlStyle::CheckBoxes},
      {COnlineUserPage::kSeconds, ui::CtrlKind::Edit, "60", 12, 222, 40, 13, ui::CtrlStyle::Number},
      {2001, ui::CtrlKind::Static, "seconds", 56, 224, 40, 10},
      {COnlineUserPage::kShield, ui::CtrlKind::PushButton, "Shield", 100, 221, 50, 14},
      {COnlineUserPage::kReject, ui::CtrlKind::PushButton, "Reject", 156, 221, 50, 14},
      {COnlineUserPage::kRefresh, ui::CtrlKind::PushButton, "Refresh", 268, 221, 50, 14},
  };
  return t;
}

// The shield's seconds: a number held to 0..65535; what is no number sends nothing.
struct ShieldForm {
  uint32_t seconds = 0;
};

const ui::FieldBindings<ShieldForm>& ShieldFields() {
  static const ui::FieldBindings<ShieldForm> fields = [] {
    ui::FieldBindings<ShieldForm> b;
    b.UInt(COnlineUserPage::kSeconds, &ShieldForm::seconds, 0, online::kMaxShieldSeconds).Clamp();
    return b;
  }();
  return fields;
}

}  // namespace

COnlineUserPage::COnlineUserPage(QWidget* parent, PageContext context)
    : CParamPage(OnlineTemplate(), kDialogId, parent, context) {
  if (Context().lang) helpers::TranslateWindow(this, *Context().lang);
  LimitText(kSeconds, 5);
  if (auto* list = Item<ui::ReportListView>(kList)) {
    // The order matters: Refresh writes name, group and address to columns 0, 1 and 2, and Control
    // reads them back by the same numbers.
    static constexpr ui::ReportListView::Column kColumns[] = {
        {"User Name", 100, ui::ReportListView::kFormatLeft},
        {"User Group", 100, ui::ReportListView::kFormatLeft},
        {"IP Address", 100, ui::ReportListView::kFormatLeft},
    };
    const PageContext& c = Context();
    list->SetColumns(kColumns, [&c](const std::string& text) { return c.T(text); });
  }
}

void COnlineUserPage::showEvent(QShowEvent* event) {
  CParamPage::showEvent(event);
  Refresh();
}

void COnlineUserPage::hideEvent(QHideEvent* event) {
  CParamPage::hideEvent(event);
  Refresh();
}

void COnlineUserPage::Refresh() {
  CCfgManager* m = Context().manager;
  std::vector<uint8_t> record(online::kListBytes, 0);
  // A return of 0 means failure, handled like a missing manager. The rows already listed then
  // stay, and the prompt appears only while the page is visible, so a failed read on hiding is
  // silent.
  if (!m || m->GetParamDirect(online::kListCommand, -1, record.data(), online::kListBytes) == 0) {
    if (isVisible()) ShowOperationFailed();
    return;
  }
  auto* list = Item<ui::ReportListView>(kList);
  if (!list) return;
  list->DeleteAllItems();
  for (const online::User& user : online::ParseList(record)) {
    const int row = list->InsertItem(list->GetItemCount(), user.name);
    list->SetItemText(row, 1, user.group);
    list->SetItemText(row, 2, user.ip);
    // New rows start unchecked, so a refresh drops whatever the user had checked.
    list->SetCheck(row, false);
  }
}

void COnlineUserPage::Control(bool shield) {
  auto* list = Item<ui::ReportListView>(kList);
  CCfgManager* m = Context().manager;
  if (!list) return;
  uint32_t seconds = 0;
  if (shield) {
    ShieldForm form;
    // Read returns an error when the text is no number, and the method leaves before anything is
    // sent. Rejecting needs no seconds and skips this block.
    if (ShieldFields().Read(*this, form)) return;
    seconds = form.seconds;
    // Writes the accepted number back, so the edit shows the value that is sent even if it was
    // clamped.
    ShieldFields().Show(*this, form);
  }
  std::vector<online::User> users;
  std::vector<int> rows;
  for (int row = 0; row < list->GetItemCount(); ++row) {
    if (!list->GetCheck(row)) continue;
    users.push_back(online::User{list->GetItemText(row, 0), list->GetItemText(row, 1), list->GetItemText(row, 2)});
    // Runs parallel to users: rows[i] is the list row of users[i], which lets the count of sent
    // users pick the rows to delete.
    rows.push_back(row);
  }
  if (users.empty()) return;
  const int32_t channel = shield ? online::kShieldChannel : online::kRejectChannel;
  const int32_t size = shield ? online::kShieldBytes : online::kRejectBytes;
  size_t sent = 0;
  for (std::vector<uint8_t>& request : online::ControlRequests(users, shield, seconds)) {
    // Stops at the first failure, so the requests taken always cover an unbroken run from the
    // start of users.
    if (!m || m->GetParamDirect(online::kControlCommand, channel, request.data(), size) == 0) break;
    ++sent;
  }
  // The users of the requests the device took leave the list, bottom to top.
  const size_t done = std::min(rows.size(), sent * online::kUsersPerRequest);
  // Deleting from the bottom keeps the remaining row numbers valid. With rows 1, 3 and 4, removing
  // row 1 first would move row 3 to 2. The test comes before the decrement, so the unsigned index
  // ends correctly at zero.
  for (size_t i = done; i-- > 0;) list->DeleteItem(rows[i]);
  // Users not sent keep their rows and checks, so pressing the button again retries just those.
  if (done < rows.size()) ShowOperationFailed();
}

void COnlineUserPage::OnCommand(int id, int code) {
  if (code == kEditChange && id == kSeconds) {
    helpers::ClampEditNumber(Item<QLineEdit>(kSeconds), 0, online::kMaxShieldSeconds);
    return;
  }
  if (code != kClicked) return;
  if (id == kReject) OnReject();
  if (id == kShield) OnShield();
  if (id == kRefresh) Refresh();
}

}  // namespace tavix::paramdesk
