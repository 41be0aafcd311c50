/*
 * Runs a modal calendar over a caller's block of month masks, editing a copy so that Cancel leaves
 * the block as it was. SetData loads the copy into the view, then DoModal runs the dialog. On OK
 * the masks travel back from the view through the copy to the block, whose address must therefore
 * stay valid until then.
 */
#include "controls/configkit/CCalendarDlg.h"

#include "controls/configkit/CCalendarView.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::configkit {

namespace {

// The calendar is laid out in pixels: the view at (45, 20), the buttons under it.
constexpr int kDialogWidth = 264;
constexpr int kDialogHeight = 238;
constexpr int kButtonTop = 202;

}  // namespace

ui::DialogTemplate CCalendarDlg::Template() {
  ui::DialogTemplate t;
  t.caption = "Calendar";
  t.controls.push_back({platform::IDOK, ui::CtrlKind::DefPushButton, "OK", 0, 0, 0, 0});
  t.controls.push_back({platform::IDCANCEL, ui::CtrlKind::PushButton, "Cancel", 0, 0, 0, 0});
  return t;
}

CCalendarDlg::CCalendarDlg(QWidget* parent, const QDate& today) : ui::CTemplateDialog(Template(), parent) {
  setFixedSize(kDialogWidth, kDialogHeight);
  if (QWidget* ok = GetDlgItem(platform::IDOK)) ok->setGeometry(52, kButtonTop, 75, 24);
  if (QWidget* cancel = GetDlgItem(platform::IDCANCEL)) cancel->setGeometry(137, kButtonTop, 75, 24);
  view_ = new CCalendarView(this, today);
  view_->move(45, 20);
  TagControl(view_, kViewId);
}

CCalendarDlg::~CCalendarDlg() = default;

void CCalendarDlg::SetData(Block* block) {
  block_ = block;
  // With null the view keeps its masks, and OK still closes the dialog but writes nowhere.
  if (!block_) return;
  working_ = *block_;
  view_->SetMonthMasks(working_);
}

int CCalendarDlg::DoModal() {
  const int result = ui::RunModalDialog(this);
  return result == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CCalendarDlg::OnCommand(int id, int code) {
  if (code == kClicked && id == platform::IDOK) {
    // Reading the view also collects the month on display, so it comes before the copy to the
    // block.
    view_->GetMonthMasks(&working_);
    if (block_) *block_ = working_;
    accept();
    return;
  }
  ui::CTemplateDialog::OnCommand(id, code);
}

}  // namespace tavix::configkit
