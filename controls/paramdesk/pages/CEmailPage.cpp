/*
 * Shows the device's mail settings, checks them as they are typed and again on saving, and sends
 * them back in task batches. Load first settles which optional controls appear, then RunReads
 * fetches the records and Fill shows them; OnSave goes the other way, through Collect into record_
 * and health_. loaded_ gates editing and saving, and healthOffered_ decides whether the health
 * mail takes part in a batch. rewriting_ marks edits made by the page itself, so that OnCommand
 * does not treat them as typing.
 */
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
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

// The second server and port edits lie on the rectangles of the first ones, so only one of each
// pair should be visible. Optional controls also start hidden, and ReadSettings reveals those that
// the switches or the device's function list allow.
ui::DialogTemplate EmailTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "EMAIL";
  t.cx = 330;
  t.cy = 250;
  ui::FormBuilder f([&](const std::string& s) { return c.T(s); });
  constexpr uint32_t H = S::Hidden;
  t.controls = {
      f.Label(CEmailPage::kServerLabel, "Server SMTP", {10, 10, 70}),
      f.Edit(CEmailPage::kServer, {84, 10, 150}),
      f.Check(CEmailPage::kEnable, "Enable", {244, 11, 60}),
      f.Edit(CEmailPage::kServer2, {84, 10, 150}, H),
      f.Label(CEmailPage::kPortLabel, "Port", {10, 28, 70}),
      f.Edit(CEmailPage::kPort, {84, 28, 40}, S::Number),
      f.Control(K::Static, CEmailPage::kPortHint, "0~65500", {128, 30, 40, 10}, S::NoTranslate),
      f.Edit(CEmailPage::kPort2, {84, 28, 40}, S::Number | H),
      f.Check(CEmailPage::kSsl, "SSL Enable", {170, 29, 70}, H),
      f.Check(CEmailPage::kAnonymous, "Anonymous", {244, 29, 70}, H),
      f.Label(CEmailPage::kSenderLabel, "Sender", {10, 46, 70}),
      f.Edit(CEmailPage::kSender, {84, 46, 150}),
      f.Label(CEmailPage::kUserLabel, "Username", {10, 64, 70}),
      f.Edit(CEmailPage::kUser, {84, 64, 150}),
      f.Label(CEmailPage::kPasswordLabel, "Password", {10, 82, 70}),
      f.Edit(CEmailPage::kPassword, {84, 82, 150}, S::Password),
      f.Label(CEmailPage::kReceiver1Label, "Aim Address 1", {10, 100, 70}),
      f.Edit(CEmailPage::kReceiver1, {84, 100, 150}),
      f.Label(CEmailPage::kReceiver2Label, "Aim Address 2", {10, 118, 70}),
      f.Edit(CEmailPage::kReceiver2, {84, 118, 150}),
      f.Label(CEmailPage::kReceiver3Label, "Aim Address 3", {10, 136, 70}),
      f.Edit(CEmailPage::kReceiver3, {84, 136, 150}),
      f.Label(CEmailPage::kSubjectLabel, "Subject.", {10, 154, 70}),
      f.Edit(CEmailPage::kSubject, {84, 154, 150}),
      f.Check(CEmailPage::kAttachment, "Attachment", {244, 155, 70}, H),
      f.Label(CEmailPage::kIntervalLabel, "Send Interval", {10, 172, 70}, H),
      f.Edit(CEmailPage::kInterval, {84, 172, 40}, S::Number | H),
      f.Label(CEmailPage::kIntervalUnit, "Sec.", {128, 172, 30}, H),
      f.Label(CEmailPage::kHealthEnableLabel, "HealthMail Enable", {10, 190, 70}, H),
      f.Control(K::CheckBox, CEmailPage::kHealthEnable, "", {84, 191, 12, 11}, H | S::NoTranslate),
      f.Label(CEmailPage::kHealthIntervalLabel, "HealtyMail Interval", {10, 208, 70}, H),
      f.Edit(CEmailPage::kHealthInterval, {84, 208, 40}, S::Number | H),
      f.Label(CEmailPage::kHealthUnit, "Minutes", {128, 208, 40}, H),
      f.Control(K::PushButton, CEmailPage::kTest, c.T("Test"), {162, 230, 50, 14}),
      f.Control(K::PushButton, CEmailPage::kSave, c.T("Save"), {218, 230, 50, 14}),
      f.Control(K::PushButton, CEmailPage::kRefresh, c.T("Refresh"), {274, 230, 50, 14}),
  };
  return t;
}

// The mail's fields as the page shows them; the checks and limits are the model's.
const ui::FieldBindings<mailpage::MailView>& EmailFields() {
  using V = mailpage::MailView;
  using B = ui::FieldBindings<V>;
  // An array element has no member pointer, so each receiver gets a pair of accessors. They
  // capture the index by value because the static bindings outlive this call.
  auto receiver = [](int i) {
    return B::Access<std::string>{[i](const V& v) { return v.receivers[i]; },
                                  [i](V& v, const std::string& text) { v.receivers[i] = text; }};
  };
  static const B fields = B()
                              .Check(CEmailPage::kEnable, &V::enable)
                              .Text(CEmailPage::kServer, &V::server)
                              .Text(CEmailPage::kServer2, &V::server2)
                              .Text(CEmailPage::kPort, &V::port)
                              .UInt(CEmailPage::kPort2, &V::port2)
                              .Keep()
                              .Text(CEmailPage::kSender, &V::sender)
                              .Text(CEmailPage::kUser, &V::user)
                              .Text(CEmailPage::kPassword, &V::password)
                              .Text(CEmailPage::kReceiver1, receiver(0))
                              .Text(CEmailPage::kReceiver2, receiver(1))
                              .Text(CEmailPage::kReceiver3, receiver(2))
                              .Text(CEmailPage::kSubject, &V::subject)
                              .Check(CEmailPage::kSsl, &V::ssl)
                              .Text(CEmailPage::kInterval, &V::interval)
                              .Check(CEmailPage::kAnonymous, &V::anonymous)
                              .Check(CEmailPage::kAttachment, &V::attachment);
  return fields;
}

// The health mail, where the device offers it: the interval is held to its range as typed.
const ui::FieldBindings<mailpage::net::HealthMailRecord>& HealthMailFields() {
  using R = mailpage::net::HealthMailRecord;
  using B = ui::FieldBindings<R>;
  static const B fields =
      B().Text(CEmailPage::kHealthInterval,
               B::Access<std::string>{[](const R& r) { return std::to_string(r.intervalMinutes); },
                                      [](R& r, const std::string& text) {
                                        // Clamping here as well as in FireHealthTimer means a save
                                        // made before the timer expires still stores a value
                                        // within the range.
                                        r.intervalMinutes = mailpage::ClampHealthMinutes(text);
                                      }})
          .Check(CEmailPage::kHealthEnable, &R::enable);
  return fields;
}

// These edits share the text limit set in the constructor; the servers, ports and intervals have
// limits of their own.
constexpr int kTextEdits[] = {CEmailPage::kSender,    CEmailPage::kUser,      CEmailPage::kPassword,
                              CEmailPage::kReceiver1, CEmailPage::kReceiver2, CEmailPage::kReceiver3,
                              CEmailPage::kSubject};
// Controls that depend on a successful read, Save among them. Refresh is left out because Fill
// keeps it usable at all times.
constexpr int kMailControls[] = {
    CEmailPage::kServer,    CEmailPage::kEnable,  CEmailPage::kPort,     CEmailPage::kServer2,   CEmailPage::kPort2,
    CEmailPage::kSender,    CEmailPage::kUser,    CEmailPage::kPassword, CEmailPage::kReceiver1, CEmailPage::kReceiver2,
    CEmailPage::kReceiver3, CEmailPage::kSubject, CEmailPage::kSave};

}  // namespace

// The limits set here only cap what can be typed. OnCommand applies the model's own limits and
// number ranges on each change, and the page starts disabled because nothing has been read yet.
CEmailPage::CEmailPage(QWidget* parent, PageContext context)
    : CParamPage(EmailTemplate(context), kDialogId, parent, std::move(context)) {
  LimitText(kServer, static_cast<int>(mailpage::kServerBytes));
  LimitText(kServer2, static_cast<int>(mailpage::kServerBytes));
  for (int id : {kPort, kPort2}) LimitText(id, 5);
  for (int id : kTextEdits) LimitText(id, static_cast<int>(mailpage::kTextBytes));
  LimitText(kInterval, 4);
  LimitText(kHealthInterval, 4);
  // Single shot, and started again by each change of the health interval, so it expires only once
  // typing has paused for the whole delay.
  healthTimer_.setSingleShot(true);
  healthTimer_.setInterval(mailpage::kHealthDelayMs);
  QObject::connect(&healthTimer_, &QTimer::timeout, this, [this] { FireHealthTimer(); });
  Fill(false);
}

void CEmailPage::ReadSettings() {
  CCfgManager* m = Context().manager;
  // The switches are read once per page. Without a manager the flag stays unset, so a later load
  // can still read them.
  if (settingsRead_ || !m) return;
  settingsRead_ = true;
  const std::string section = "CfgFunction";
  anonymousShown_ = m->GetSwitchDefaultOff(section, "FUNC_Email_Anony_Attach_Show") != 0;
  ShowItem(kAnonymous, anonymousShown_);
  ShowItem(kAttachment, anonymousShown_);
  ShowItem(kSsl, m->GetSwitchDefaultOff(section, "FUNC_Email_SSL") != 0);
  const bool interval = m->GetSwitchDefaultOff(section, "FUNC_Email_Interval") != 0;
  for (int id : {kInterval, kIntervalLabel, kIntervalUnit}) ShowItem(id, interval);
  // Test is the one switch that counts as on when it is not configured; the others read here
  // default to off.
  ShowItem(kTest, m->GetSwitchDefaultOn(section, "FUNC_Email_Test") != 0);
  std::vector<uint8_t> functions(2048, 0);
  // When the function list cannot be read, the health mail counts as not offered: its controls are
  // hidden and the batches leave its record out. settingsRead_ is already set by then, so later
  // loads do not ask again.
  healthOffered_ = RunRecordTask(CParamTaskDlg::kGet, mailpage::kFunctionListCommand, functions) &&
                   mailpage::HealthMailOffered(functions.data(), functions.size());
  for (int id : {kHealthEnable, kHealthEnableLabel, kHealthInterval, kHealthIntervalLabel, kHealthUnit})
    ShowItem(id, healthOffered_);
}

void CEmailPage::Load() {
  // Has to come before RunReads, which looks at healthOffered_ to decide whether to request the
  // health mail.
  ReadSettings();
  RunReads(CParamTaskDlg::kGet);
  Fill(loaded_);
  // Cleared after Fill, so the page ends up unmarked whatever the filling of the controls did.
  SetChanged(false);
  ShowLoaded();
}

// The kind applies to the mail record alone: Load passes kGet and OnRefresh passes kRefresh.
void CEmailPage::RunReads(int kind) {
  const PageContext& c = Context();
  // Each task reports through its own integer, and these locals must stay alive until runTasks
  // returns. They start at 0, so a page without calls, tasks or a runner counts as not loaded.
  int32_t mail = 0, health = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(kind, mailpage::kMailCommand, &mail, BytesOf(record_), -1);
    // The health mail is read from the device on a load too.
    if (healthOffered_) batch.AddTask(CParamTaskDlg::kRefresh, mailpage::kHealthCommand, &health, BytesOf(health_), -1);
    c.runTasks(batch);
  }
  // Overwritten on each read, so a failed refresh also takes away the right to save what an
  // earlier read had brought.
  loaded_ = mail != 0;
  healthRead_ = health != 0;
}

void CEmailPage::Fill(bool enable) {
  for (int id : kMailControls) EnableItem(id, enable);
  // Stays enabled after a failed read, so the operator can try again.
  EnableItem(kRefresh, true);
  if (!enable) return;
  // Setting the edits raises change notifications; the flag makes OnCommand ignore them, so
  // filling neither rewrites a text nor starts the health timer.
  rewriting_ = true;
  EmailFields().Show(*this, mailpage::ShowMail(record_.mail));
  if (healthOffered_) HealthMailFields().Show(*this, health_);
  rewriting_ = false;
  // Must follow the enabling loop, which has just enabled the user, password and sender edits even
  // if anonymous sending is checked.
  ApplyAnonymous();
}

void CEmailPage::ApplyAnonymous() {
  const bool anonymous = IsDlgButtonChecked(kAnonymous) == 1;
  // Unchecking the box gives the account edits back only when a record is loaded.
  for (int id : {kUser, kPassword, kSender}) EnableItem(id, loaded_ && !anonymous);
}

// Moves the controls into record_ and health_, or shows one message and returns false. The health
// mail is taken only after the mail fields have passed the model's checks.
bool CEmailPage::Collect() {
  mailpage::MailView v;
  EmailFields().Read(*this, v);
  const mailpage::Result result = mailpage::StoreMail(v, record_.mail);
  const PageContext& c = Context();
  auto translate = [&c](const std::string& s) { return c.T(s); };
  if (result == mailpage::Result::ServerTooLong) {
    std::string text = c.T("Please enter no more than %1 characters.");
    // A translation without the placeholder is shown as it is, without the number.
    const size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(mailpage::kMaxServerChars));
    ShowMessage(text, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return false;
  }
  if (result != mailpage::Result::Ok) {
    ui::FieldError error;
    error.problem = ui::FieldProblem::OutOfRange;
    error.kind = ui::FieldKind::UInt;
    // The too-long server has been dealt with above, so a result that is neither Ok nor the port
    // is reported as the send interval. The same flag then picks the upper limit quoted in the
    // message.
    const bool port = result == mailpage::Result::PortOutOfRange;
    error.id = port ? kPort : kInterval;
    error.min = "0";
    error.max = std::to_string(port ? mailpage::kMaxPort : mailpage::kMaxInterval);
    ShowMessage(ui::FieldErrorText(error, translate), platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return false;
  }
  if (healthOffered_) HealthMailFields().Read(*this, health_);
  return true;
}

// Nothing is sent unless a record was loaded and the fields pass Collect; in that case EndSave is
// not called either.
void CEmailPage::OnSave() {
  if (!loaded_ || !Collect()) return;
  const PageContext& c = Context();
  int32_t mail = 0, health = 0, refreshed[2] = {};
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kSave, mailpage::kMailCommand, &mail, &record_, -1);
    // Queued behind the save, so that record_ is read back from the device and not just assumed to
    // match what was sent.
    batch.AddTask(CParamTaskDlg::kRefresh, mailpage::kMailCommand, &refreshed[0], BytesOf(record_), -1);
    // A health record that the last read did not bring is not sent, which keeps blank or outdated
    // values from reaching the device.
    if (healthOffered_ && healthRead_) {
      batch.AddTask(CParamTaskDlg::kSave, mailpage::kHealthCommand, &health, &health_, -1);
      batch.AddTask(CParamTaskDlg::kRefresh, mailpage::kHealthCommand, &refreshed[1], BytesOf(health_), -1);
    }
    // Success needs both the batch to end with IDOK and the mail task to report a nonzero result.
    EndSave(c.runTasks(batch) == platform::IDOK && mail != 0);
    return;
  }
  EndSave(false);
}

void CEmailPage::OnRefresh() {
  RunReads(CParamTaskDlg::kRefresh);
  Fill(loaded_);
  // After a failed refresh the changed mark is kept as it was, unlike in Load, which clears it
  // either way.
  if (!loaded_) return;
  SetChanged(false);
}

// Saves first, so that after a successful save the device tests the settings on the screen. The
// test request follows whatever the save's outcome, and a message box appears in either case.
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
  // If the request did not run or failed, read is still 0, and the model picks the answer knowing
  // that no result arrived.
  const mailpage::TestAnswer box = mailpage::TestAnswerOf(read != 0, answer.result);
  ui::ModalMessageBox(this, c.T(box.text), c.T(box.caption), platform::MB_OK);
}

// Stops the timer itself because it can also be called directly, while the delay is still running.
void CEmailPage::FireHealthTimer() {
  healthTimer_.stop();
  const std::string text = GetItemText(kHealthInterval);
  const std::string clamped = std::to_string(mailpage::ClampHealthMinutes(text));
  // The comparison is made on text, so leading zeros are rewritten too, even when the number
  // itself is within the range.
  if (clamped != text) Rewrite(kHealthInterval, clamped);
}

// Without the flag, the replaced text would come back through OnCommand as if typed. The flag is
// simply cleared at the end, which is enough because OnCommand does not reach this method while
// Fill has it set.
void CEmailPage::Rewrite(int id, const std::string& text) {
  auto* edit = Item<QLineEdit>(id);
  if (!edit) return;
  rewriting_ = true;
  helpers::ReplaceEditText(edit, text);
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
        // Filtering comes before limiting, so characters that are dropped do not use up the
        // permitted length.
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
      // Clamping waits here, because a number typed digit by digit can lie below the range until
      // its last digit is in, and correcting it at once would disturb the typing.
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
