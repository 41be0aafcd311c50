#include "controls/paramdesk/pages/CEmailPage.h"

#include <QLineEdit>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "platform/MessageBox.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ModalService.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate EmailTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "EMAIL";
  t.cx = 330;
  t.cy = 250;
  auto label = [&](int id, const char* text, int x, int y, int cx = 70, uint32_t style = 0) {
    return ui::ControlSpec{id, K::Static, c.T(text), x, y + 2, cx, 10, style};
  };
  auto edit = [](int id, int x, int y, int cx, uint32_t style = 0) { return ui::ControlSpec{id, K::Edit, "", x, y, cx, 13, style}; };
  constexpr uint32_t H = S::Hidden;
  t.controls = {
      label(CEmailPage::kServerLabel, "Server SMTP", 10, 10),
      edit(CEmailPage::kServer, 84, 10, 150),
      {CEmailPage::kEnable, K::CheckBox, c.T("Enable"), 244, 11, 60, 11},
      edit(CEmailPage::kServer2, 84, 10, 150, H),
      label(CEmailPage::kPortLabel, "Port", 10, 28),
      edit(CEmailPage::kPort, 84, 28, 40, S::Number),
      {CEmailPage::kPortHint, K::Static, "0~65500", 128, 30, 40, 10, S::NoTranslate},
      edit(CEmailPage::kPort2, 84, 28, 40, S::Number | H),
      {CEmailPage::kSsl, K::CheckBox, c.T("SSL Enable"), 170, 29, 70, 11, H},
      {CEmailPage::kAnonymous, K::CheckBox, c.T("Anonymous"), 244, 29, 70, 11, H},
      label(CEmailPage::kSenderLabel, "Sender", 10, 46),
      edit(CEmailPage::kSender, 84, 46, 150),
      label(CEmailPage::kUserLabel, "Username", 10, 64),
      edit(CEmailPage::kUser, 84, 64, 150),
      label(CEmailPage::kPasswordLabel, "Password", 10, 82),
      edit(CEmailPage::kPassword, 84, 82, 150, S::Password),
      label(CEmailPage::kReceiver1Label, "Aim Address 1", 10, 100),
      edit(CEmailPage::kReceiver1, 84, 100, 150),
      label(CEmailPage::kReceiver2Label, "Aim Address 2", 10, 118),
      edit(CEmailPage::kReceiver2, 84, 118, 150),
      label(CEmailPage::kReceiver3Label, "Aim Address 3", 10, 136),
      edit(CEmailPage::kReceiver3, 84, 136, 150),
      label(CEmailPage::kSubjectLabel, "Subject.", 10, 154),
      edit(CEmailPage::kSubject, 84, 154, 150),
      {CEmailPage::kAttachment, K::CheckBox, c.T("Attachment"), 244, 155, 70, 11, H},
      label(CEmailPage::kIntervalLabel, "Send Interval", 10, 172, 70, H),
      edit(CEmailPage::kInterval, 84, 172, 40, S::Number | H),
      label(CEmailPage::kIntervalUnit, "Sec.", 128, 172, 30, H),
      label(CEmailPage::kHealthEnableLabel, "HealthMail Enable", 10, 190, 70, H),
      {CEmailPage::kHealthEnable, K::CheckBox, "", 84, 191, 12, 11, H | S::NoTranslate},
      label(CEmailPage::kHealthIntervalLabel, "HealtyMail Interval", 10, 208, 70, H),
      edit(CEmailPage::kHealthInterval, 84, 208, 40, S::Number | H),
      label(CEmailPage::kHealthUnit, "Minutes", 128, 208, 40, H),
      {CEmailPage::kTest, K::PushButton, c.T("Test"), 162, 230, 50, 14},
      {CEmailPage::kSave, K::PushButton, c.T("Save"), 218, 230, 50, 14},
      {CEmailPage::kRefresh, K::PushButton, c.T("Refresh"), 274, 230, 50, 14},
  };
  return t;
}

constexpr int kTextEdits[] = {CEmailPage::kSender,    CEmailPage::kUser,      CEmailPage::kPassword,
                              CEmailPage::kReceiver1, CEmailPage::kReceiver2, CEmailPage::kReceiver3,
                              CEmailPage::kSubject};
constexpr int kMailControls[] = {
    CEmailPage::kServer,    CEmailPage::kEnable,  CEmailPage::kPort,     CEmailPage::kServer2,   CEmailPage::kPort2,
    CEmailPage::kSender,    CEmailPage::kUser,    CEmailPage::kPassword, CEmailPage::kReceiver1, CEmailPage::kReceiver2,
    CEmailPage::kReceiver3, CEmailPage::kSubject, CEmailPage::kSave};

}  // namespace

CEmailPage::CEmailPage(QWidget* parent, PageContext context)
    : CParamPage(EmailTemplate(context), kDialogId, parent, std::move(context)) {
  LimitText(kServer, static_cast<int>(mailpage::kServerBytes));
  LimitText(kServer2, static_cast<int>(mailpage::kServerBytes));
  for (int id : {kPort, kPort2}) LimitText(id, 5);
  for (int id : kTextEdits) LimitText(id, static_cast<int>(mailpage::kTextBytes));
  LimitText(kInterval, 4);
  LimitText(kHealthInterval, 4);
  healthTimer_.setSingleShot(true);
  healthTimer_.setInterval(mailpage::kHealthDelayMs);
  QObject::connect(&healthTimer_, &QTimer::timeout, this, [this] { FireHealthTimer(); });
  Fill(false);
}

void CEmailPage::ReadSettings() {
  CCfgManager* m = Context().manager;
  if (settingsRead_ || !m) return;
  settingsRead_ = true;
  const std::string section = "CfgFunction";
  anonymousShown_ = m->GetSwitchDefaultOff(section, "FUNC_Email_Anony_Attach_Show") != 0;
  ShowItem(kAnonymous, anonymousShown_);
  ShowItem(kAttachment, anonymousShown_);
  ShowItem(kSsl, m->GetSwitchDefaultOff(section, "FUNC_Email_SSL") != 0);
  const bool interval = m->GetSwitchDefaultOff(section, "FUNC_Email_Interval") != 0;
  for (int id : {kInterval, kIntervalLabel, kIntervalUnit}) ShowItem(id, interval);
  ShowItem(kTest, m->GetSwitchDefaultOn(section, "FUNC_Email_Test") != 0);
  std::vector<uint8_t> functions(2048, 0);
  healthOffered_ = RunRecordTask(CParamTaskDlg::kGet, mailpage::kFunctionListCommand, functions) &&
                   mailpage::HealthMailOffered(functions.data(), functions.size());
  for (int id : {kHealthEnable, kHealthEnableLabel, kHealthInterval, kHealthIntervalLabel, kHealthUnit})
    ShowItem(id, healthOffered_);
}

void CEmailPage::Load() {
  ReadSettings();
  RunReads(CParamTaskDlg::kGet);
  Fill(loaded_);
  SetChanged(false);
  ShowLoaded();
}

void CEmailPage::RunReads(int kind) {
  const PageContext& c = Context();
  int32_t mail = 0, health = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(kind, mailpage::kMailCommand, &mail, BytesOf(record_), -1);
    // The health mail is read from the device on a load too.
    if (healthOffered_) batch.AddTask(CParamTaskDlg::kRefresh, mailpage::kHealthCommand, &health, BytesOf(health_), -1);
    c.runTasks(batch);
  }
  loaded_ = mail != 0;
  healthRead_ = health != 0;
}

void CEmailPage::Fill(bool enable) {
  for (int id : kMailControls) EnableItem(id, enable);
  EnableItem(kRefresh, true);
  if (!enable) return;
  const mailpage::MailView v = mailpage::ShowMail(record_.mail);
  rewriting_ = true;
  CheckDlgButton(kEnable, v.enable ? 1 : 0);
  SetItemText(kServer, v.server);
  SetItemText(kServer2, std::string(record_.mail.server2, strnlen(record_.mail.server2, sizeof record_.mail.server2)));
  SetItemText(kPort, v.port);
  SetDlgItemInt(kPort2, record_.mail.port2, false);
  SetItemText(kSender, v.sender);
  SetItemText(kUser, v.user);
  SetItemText(kPassword, v.password);
  SetItemText(kReceiver1, v.receivers[0]);
  SetItemText(kReceiver2, v.receivers[1]);
  SetItemText(kReceiver3, v.receivers[2]);
  SetItemText(kSubject, v.subject);
  CheckDlgButton(kSsl, v.ssl ? 1 : 0);
  SetItemText(kInterval, v.interval);
  CheckDlgButton(kAnonymous, v.anonymous ? 1 : 0);
  CheckDlgButton(kAttachment, v.attachment ? 1 : 0);
  if (healthOffered_) {
    SetDlgItemInt(kHealthInterval, health_.intervalMinutes);
    CheckDlgButton(kHealthEnable, health_.enable != 0 ? 1 : 0);
  }
  rewriting_ = false;
  ApplyAnonymous();
}

void CEmailPage::ApplyAnonymous() {
  const bool anonymous = IsDlgButtonChecked(kAnonymous) == 1;
  for (int id : {kUser, kPassword, kSender}) EnableItem(id, loaded_ && !anonymous);
}

bool CEmailPage::Collect() {
  mailpage::MailView v;
  v.server = GetItemText(kServer);
  v.sender = GetItemText(kSender);
  v.user = GetItemText(kUser);
  v.password = GetItemText(kPassword);
  v.receivers[0] = GetItemText(kReceiver1);
  v.receivers[1] = GetItemText(kReceiver2);
  v.receivers[2] = GetItemText(kReceiver3);
  v.subject = GetItemText(kSubject);
  v.port = GetItemText(kPort);
  v.interval = GetItemText(kInterval);
  v.enable = IsDlgButtonChecked(kEnable) == 1;
  v.ssl = IsDlgButtonChecked(kSsl) == 1;
  v.anonymous = IsDlgButtonChecked(kAnonymous) == 1;
  v.attachment = IsDlgButtonChecked(kAttachment) == 1;
  const mailpage::Result result = mailpage::StoreMail(v, record_.mail);
  const PageContext& c = Context();
  auto translate = [&c](const std::string& s) { return c.T(s); };
  if (result == mailpage::Result::ServerTooLong) {
    std::string text = c.T("Please enter no more than %1 characters.");
    const size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(mailpage::kMaxServerChars));
    ShowMessage(text, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return false;
  }
  if (result != mailpage::Result::Ok) {
    ui::FieldError error;
    error.problem = ui::FieldProblem::OutOfRange;
    error.kind = ui::FieldKind::UInt;
    const bool port = result == mailpage::Result::PortOutOfRange;
    error.id = port ? kPort : kInterval;
    error.min = "0";
    error.max = std::to_string(port ? mailpage::kMaxPort : mailpage::kMaxInterval);
    ShowMessage(ui::FieldErrorText(error, translate), platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return false;
  }
  if (healthOffered_) {
    health_.intervalMinutes = mailpage::ClampHealthMinutes(GetItemText(kHealthInterval));
    health_.enable = IsDlgButtonChecked(kHealthEnable) == 1 ? 1 : 0;
  }
  return true;
}

void CEmailPage::OnSave() {
  if (!loaded_ || !Collect()) return;
  const PageContext& c = Context();
  int32_t mail = 0, health = 0, refreshed[2] = {};
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kSave, mailpage::kMailCommand, &mail, &record_, -1);
    batch.AddTask(CParamTaskDlg::kRefresh, mailpage::kMailCommand, &refreshed[0], BytesOf(record_), -1);
    if (healthOffered_ && healthRead_) {
      batch.AddTask(CParamTaskDlg::kSave, mailpage::kHealthCommand, &health, &health_, -1);
      batch.AddTask(CParamTaskDlg::kRefresh, mailpage::kHealthCommand, &refreshed[1], BytesOf(health_), -1);
    }
    EndSave(c.runTasks(batch) == platform::IDOK && mail != 0);
    return;
  }
  EndSave(false);
}

void CEmailPage::OnRefresh() {
  RunReads(CParamTaskDlg::kRefresh);
  Fill(loaded_);
  if (!loaded_) return;
  SetChanged(false);
}

void CEmailPage::OnTest() {
  OnSave();
  const PageContext& c = Context();
  devproto::net::MailTestRecord answer{};
  int32_t read = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kGetDirect, devproto::net::kMailTest, &read, BytesOf(answer), -1);
    c.runTasks(batch);
  }
  const mailpage::TestAnswer box = mailpage::TestAnswerOf(read != 0, answer.result);
  ui::ModalMessageBox(this, c.T(box.text), c.T(box.caption), platform::MB_OK);
}

void CEmailPage::FireHealthTimer() {
  healthTimer_.stop();
  const std::string text = GetItemText(kHealthInterval);
  const std::string clamped = std::to_string(mailpage::ClampHealthMinutes(text));
  if (clamped != text) Rewrite(kHealthInterval, clamped);
}

void CEmailPage::Rewrite(int id, const std::string& text) {
  auto* edit = Item<QLineEdit>(id);
  if (!edit) return;
  const int caret = edit->cursorPosition();
  rewriting_ = true;
  edit->setText(QString::fromStdString(text));
  edit->setCursorPosition(std::min(caret, static_cast<int>(edit->text().size())));
  rewriting_ = false;
}

void CEmailPage::OnCommand(int id, int code) {
  if (code == kEditChange) {
    if (rewriting_) return;
    const std::string text = GetItemText(id);
    switch (id) {
      case kServer:
        if (mailpage::LimitServer(text) != text) Rewrite(id, mailpage::LimitServer(text));
        break;
      case kSubject:
        if (mailpage::LimitText(mailpage::FilterSubject(text)) != text)
          Rewrite(id, mailpage::LimitText(mailpage::FilterSubject(text)));
        break;
      case kSender: case kUser: case kPassword: case kReceiver1: case kReceiver2: case kReceiver3:
        if (mailpage::LimitText(text) != text) Rewrite(id, mailpage::LimitText(text));
        break;
      case kPort:
      case kPort2:
        helpers::ClampEditNumber(Item<QLineEdit>(id), 0, mailpage::kMaxPort);
        break;
      case kInterval:
        helpers::ClampEditNumber(Item<QLineEdit>(id), 0, mailpage::kMaxInterval);
        break;
      case kHealthInterval: healthTimer_.start(); break;
      default: break;
    }
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kSave: OnSave(); break;
    case kRefresh: OnRefresh(); break;
    case kTest: OnTest(); break;
    case kAnonymous: ApplyAnonymous(); break;
    default: break;
  }
}

}  // namespace tavix::paramdesk
