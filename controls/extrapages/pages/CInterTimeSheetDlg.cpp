/*
 * Shows a week schedule as seven bars and lets each day be edited in the period dialog.
 * SetSections takes a working copy that the bars are painted from, so it must come before DoModal.
 * The period dialog is given that same copy, and the bars are repainted when it ends with OK. The
 * caller's schedule is written when this sheet itself is confirmed, so Cancel here also drops days
 * already confirmed in the period dialog.
 */
#include "controls/extrapages/pages/CInterTimeSheetDlg.h"

#include <QShowEvent>
#include <cstring>
#include <string>

#include "controls/configkit/CDayBarWnd.h"
#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/PageTranslate.h"
#include "controls/extrapages/pages/CInterPeriodDlg.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::extrapages {

namespace {

using InterTimeSheetD = CInterTimeSheetDlg;

ui::DialogTemplate SheetTemplate() {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "Time Sheet";
  t.cx = 330;
  t.cy = 172;
  const int left = 6, width = 266;
  const char* hours[] = {"0", "4", "8", "12", "16", "20", "24"};
  for (int h = 0; h < 7; ++h)
    t.controls.push_back({0xFFFF, K::Static, hours[h], left + 2 + (width - 4) * h / 6 - 4, 4, 12, 9, S::NoTranslate});
  t.controls.push_back({InterTimeSheetD::kGroup, K::GroupBox, "", left, 12, width, 136});
  for (int d = 0; d < 7; ++d) t.controls.push_back({InterTimeSheetD::kFirstSet + d, K::PushButton, "Set", 278, 20 + 18 * d, 44, 14});
  t.controls.push_back({platform::IDOK, K::DefPushButton, "OK", 214, 152, 50, 14});
  t.controls.push_back({platform::IDCANCEL, K::PushButton, "Cancel", 272, 152, 50, 14});
  return t;
}

}  // namespace

CInterTimeSheetDlg::CInterTimeSheetDlg(CExtrapagesCtrl* control, QWidget* owner)
    : CTemplateDialog(SheetTemplate(), owner), control_(control), template_(SheetTemplate()) {
  setObjectName(QStringLiteral("CInterTimeSheetDlg"));
  // The source template goes along with the translation call, so it is kept as a member rather
  // than a temporary.
  if (control_) TranslatePageWindow(this, control_->Lang(), &template_);
}

CInterTimeSheetDlg::~CInterTimeSheetDlg() = default;

void CInterTimeSheetDlg::SetSections(devproto::eventlink::WeekSchedule* schedule) {
  if (!schedule) return;
  target_ = schedule;
  // The pointer is kept for the write on OK, so the schedule must outlive the dialog.
  std::memcpy(&working_, schedule, sizeof working_);
}

bool CInterTimeSheetDlg::DoModal() { return ui::RunModalDialog(this) == QDialog::Accepted; }

void CInterTimeSheetDlg::showEvent(QShowEvent* event) {
  CTemplateDialog::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimized window is
  // restored. The bars are already there then and must not be set up again.
  if (event->spontaneous()) return;
  EnableItem(platform::IDOK, true);
  configkit::CreateDayBars(
      *this, this, kGroup, kFirstSet, kFirstBar,
      [this](const std::string& text) { return control_ ? control_->Translate(text) : text; }, bars_);
  if (target_) Paint();
}

void CInterTimeSheetDlg::Paint() { configkit::PaintWeek(bars_, &working_); }

void CInterTimeSheetDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id >= kFirstSet && id < kFirstSet + 7) {
    CInterPeriodDlg period(control_, this);
    period.SetMode(mode_, 0);
    // Buttons run from Monday-neutral index 0 to 6: id 695 is day 2. A day the period dialog
    // refuses ends the command before anything opens.
    if (!period.SetDay(id - kFirstSet)) return;
    // Passing working_ rather than target_ keeps the caller's schedule out of reach of the period
    // dialog.
    period.SetSections(&working_);
    if (period.DoModal()) Paint();
  } else if (id == platform::IDOK) {
    // Without a schedule from SetSections there is nothing to write back, and OK just closes the
    // sheet.
    if (target_) std::memcpy(target_, &working_, sizeof working_);
    accept();
  } else if (id == platform::IDCANCEL) {
    reject();
  }
}

}  // namespace tavix::extrapages
