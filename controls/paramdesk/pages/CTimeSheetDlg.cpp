/*
 * Changes a week on a private copy: SetSections fills working_, a day's button opens the period
 * dialog on that copy, and OK writes it back through week_. The bars are created in showEvent and
 * painted from working_ by Draw, so SetSections has to run before the dialog is shown. The caller
 * owns the week and must keep it alive until the dialog closes.
 */
#include "controls/paramdesk/pages/CTimeSheetDlg.h"

#include <cstring>

#include "controls/configkit/CDayBarWnd.h"
#include "controls/configkit/WeekSheet.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/ScheduleModel.h"
#include "controls/paramdesk/pages/CPeriodDlg.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate SheetTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  ui::DialogTemplate t;
  t.caption = c.T("Time Sheet");
  t.cx = 330;
  t.cy = 166;
  t.controls = {{CTimeSheetDlg::kGroup, K::GroupBox, "", 4, 2, 270, 140}};
  // The ids run on from kFirstSet, which lets OnCommand turn one back into a day: 695 - 693 is day
  // 2.
  for (int d = 0; d < kDays; ++d)
    t.controls.push_back({CTimeSheetDlg::kFirstSet + d, K::PushButton, c.T("Set"), 280, 12 + 18 * d, 40, 14});
  t.controls.push_back({platform::IDOK, K::DefPushButton, c.T("OK"), 214, 146, 50, 14});
  t.controls.push_back({platform::IDCANCEL, K::PushButton, c.T("Cancel"), 270, 146, 50, 14});
  return t;
}

}  // namespace

CTimeSheetDlg::CTimeSheetDlg(QWidget* parent, const PageContext& context)
    : CTemplateDialog(SheetTemplate(context), parent), context_(context) {
  if (context_.lang) helpers::TranslateWindow(this, *context_.lang);
}

CTimeSheetDlg::~CTimeSheetDlg() = default;

void CTimeSheetDlg::SetSections(WeekSchedule* week) {
  if (!week) return;
  week_ = week;
  working_ = *week;
}

int CTimeSheetDlg::DoModal() {
  const int result = ui::RunModalDialog(this);
  // Closing in some other way than by accepting counts as Cancel.
  return result == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CTimeSheetDlg::showEvent(QShowEvent* event) {
  EnableItem(platform::IDOK, true);
  // Draw paints into bars_, so they are created before it runs.
  configkit::CreateDayBars(*this, this, kGroup, kFirstSet, kFirstBar,
                           [this](const std::string& text) { return context_.T(text.c_str()); }, bars_);
  CTemplateDialog::showEvent(event);
  Draw();
}

void CTimeSheetDlg::Draw() { configkit::PaintWeek(bars_, &working_, schedule::kRegularColour); }

void CTimeSheetDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id >= kFirstSet && id < kFirstSet + kDays) {
    CPeriodDlg period(this, context_);
    period.SetMode(mode_, false);
    if (!period.SetDay(id - kFirstSet)) return;
    // The address of the first day's first period hands over the whole week, not just the chosen
    // day.
    period.SetSections(&working_.days[0][0], kDays);
    if (period.DoModal() == platform::IDOK) Draw();
    return;
  }
  if (id == platform::IDOK) {
    // Without a bound week OK still closes, and the edits stay in working_.
    if (week_) *week_ = working_;
    accept();
  } else if (id == platform::IDCANCEL) {
    reject();
  }
}

}  // namespace tavix::paramdesk
