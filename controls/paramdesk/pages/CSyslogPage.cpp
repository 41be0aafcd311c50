/*
 * Edits one log server record in place: the device's bytes go into record_, a shared binding table
 * copies them to the controls, and a save copies the controls back and sends the same bytes. Read
 * sets loaded_ from the task's result, and both the enabling of the fields and OnSave follow that
 * flag. Load and OnRefresh share Read; they differ in the task kind and in how they treat a
 * failure.
 */
#include "controls/paramdesk/pages/CSyslogPage.h"

#include <QLineEdit>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/DdnsPageModel.h"
#include "controls/paramdesk/model/PageText.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

using SyslogRecord = timeserver::SyslogPageRecord;

ui::DialogTemplate SyslogTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  const ui::FormBuilder f([&](const std::string& s) { return c.T(s); });
  ui::DialogTemplate t;
  t.caption = "SYS_LOG";
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      f.Check(CSyslogPage::kEnable, "Enable", {20, 14, 80}),
      f.Label(2000, "Host IP", {20, 34, 80}),
      f.Ip(CSyslogPage::kAddress, {104, 34, 100}),
      f.Label(2001, "Host Port", {20, 54, 80}),
      f.Edit(CSyslogPage::kPort, {104, 54, 50}, S::Number),
      f.Control(K::Static, 2002, "0~65535", {160, 56, 60, 10}, S::NoTranslate),
      f.Control(K::PushButton, CSyslogPage::kSave, c.T("Save"), {218, 230, 50, 14}),
      f.Control(K::PushButton, CSyslogPage::kRefresh, c.T("Refresh"), {274, 230, 50, 14}),
  };
  return t;
}

// The address box shows the stored text when it reads as an address (blank otherwise) and
// stores a whole address, or nothing for a blank or partial one.
ui::FieldAccess<SyslogRecord, std::string> AddressText() {
  return {[](const SyslogRecord& r) {
            const auto fields = pagetext::ParseIp(ddns::FieldText(r.serverAddress));
            if (!fields) return std::string();
            const auto& f = *fields;
            return ui::field_detail::FormatDotted(uint32_t{f[0]} << 24 | uint32_t{f[1]} << 16 | uint32_t{f[2]} << 8 | f[3]);
          },
          [](SyslogRecord& r, const std::string& text) {
            const size_t first = text.find_first_not_of(" \t\n\v\f\r");
            const size_t last = text.find_last_not_of(" \t\n\v\f\r");
            // Blank text has no first character, and npos must not reach substr, which throws for
            // a start past the end.
            const std::string trimmed = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
            const auto address = static_cast<uint32_t>(ui::field_detail::ParseDotted(trimmed));
            ddns::PutText(r.serverAddress, pagetext::FormatIp({static_cast<int>(address >> 24),
                                                                static_cast<int>((address >> 16) & 0xFF),
                                                                static_cast<int>((address >> 8) & 0xFF),
                                                                static_cast<int>(address & 0xFF)}));
          }};
}

// The page never refuses: a port that is no number in range keeps the stored one.
const ui::FieldBindings<SyslogRecord>& SyslogFields() {
  // Built on the first call and then shared by the pages of this class, so the accessors must hold
  // no page state; the page and its record come in with Show and Read.
  static const ui::FieldBindings<SyslogRecord> fields = [] {
    ui::FieldBindings<SyslogRecord> b;
    b.Check(CSyslogPage::kEnable, &SyslogRecord::enable)
        .Text(CSyslogPage::kAddress, AddressText())
        .Int(CSyslogPage::kPort, &SyslogRecord::port, 0, timeserver::kMaxPort)
        .Keep();
    return b;
  }();
  return fields;
}

// The fields and "Save" only while the record holds what the device sent; "Refresh" always.
void EnableSyslogFields(CSyslogPage& page, bool enable) {
  using P = CSyslogPage;
  for (int id : {P::kEnable, P::kAddress, P::kPort, P::kSave}) page.EnableItem(id, enable);
  page.EnableItem(P::kRefresh, true);
}

// A view and not a copy: the record has to outlive the task working on it, and its memory layout
// is exactly what is exchanged.
std::span<uint8_t> SyslogBytes(timeserver::SyslogPageRecord& record) {
  return {reinterpret_cast<uint8_t*>(&record), sizeof record};
}

}  // namespace

CSyslogPage::CSyslogPage(QWidget* parent, PageContext context)
    : CParamPage(SyslogTemplate(context), kDialogId, parent, context) {
  EnableSyslogFields(*this, false);
  // Five characters fit 65535 but also 99999, so the length limit alone is not enough and
  // OnCommand clamps the number too.
  LimitText(kPort, 5);
}

// Reads the record: the fields show it, or stay disabled when it was not read.
bool CSyslogPage::Read(int kind) {
  // A failed refresh turns loaded_ false even after an earlier good read, so saving stays blocked
  // until a read succeeds again.
  loaded_ = RunRecordTask(kind, kPageCommand, SyslogBytes(record_));
  EnableSyslogFields(*this, loaded_);
  if (loaded_) SyslogFields().Show(*this, record_);
  return loaded_;
}

void CSyslogPage::Load() {
  Read(CParamTaskDlg::kGet);
  SetChanged(false);
  ShowLoaded();
}

void CSyslogPage::OnRefresh() {
  if (!Read(CParamTaskDlg::kRefresh)) {
    // Read has already disabled the fields; leaving here keeps the change mark as it was.
    ShowOperationFailed();
    return;
  }
  SetChanged(false);
}

void CSyslogPage::OnSave() {
  // The order matters: without a loaded record the controls are not read into record_ at all, and
  // a problem reported by the bindings ends the save before anything is sent.
  if (!loaded_ || SyslogFields().Read(*this, record_)) return;
  EndSave(SaveRecordAndSignal(kPageCommand, SyslogBytes(record_)));
}

void CSyslogPage::OnCommand(int id, int code) {
  if (code == kClicked && id == kSave) OnSave();
  if (code == kClicked && id == kRefresh) OnRefresh();
  if (code == kEditChange && id == kPort) helpers::ClampEditNumber(Item<QLineEdit>(kPort), 0, 65535);
}

}  // namespace tavix::paramdesk
