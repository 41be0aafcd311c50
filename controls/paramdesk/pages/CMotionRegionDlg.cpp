/*
 * Edits a detection region by copying the caller's bytes into a cell grid laid over a live picture
 * and copying the marks back when the user accepts. SetRegion binds the caller's buffer and has to
 * come before DoModal, which loads the grid and runs the dialog. The show, hide, done and
 * destructor paths share one flag, so a running preview is stopped once however the dialog ends.
 * Cancelling leaves the buffer untouched.
 */
#include "controls/paramdesk/pages/CMotionRegionDlg.h"

#include <QPalette>
#include <algorithm>
#include <array>
#include <cstring>

#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/pages/CCellGridWnd.h"
#include "platform/MessageBox.h"
#include "platform/ObjectHandles.h"
#include "ui/kit/ModalService.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate RegionTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = c.T("Motion Detect");
  t.cx = 340;
  t.cy = 268;
  t.controls = {
      {CMotionRegionDlg::kView, K::PushButton, c.T("View"), 6, 250, 50, 14, S::Hidden | S::Disabled},
      {CMotionRegionDlg::kOk, K::PushButton, c.T("OK"), 228, 250, 50, 14},
      {CMotionRegionDlg::kCancel, K::PushButton, c.T("Cancel"), 284, 250, 50, 14},
  };
  return t;
}

constexpr int kMargin = 6;

}  // namespace

CMotionRegionDlg::CMotionRegionDlg(QWidget* parent, PageContext context)
    : ui::CTemplateDialog(RegionTemplate(context), parent), context_(std::move(context)) {
  picture_ = new QWidget(this);
  TagControl(picture_, kPicture);
  picture_->setAutoFillBackground(true);
  QPalette palette = picture_->palette();
  palette.setColor(QPalette::Window, Qt::black);
  picture_->setPalette(palette);
  grid_ = new CCellGridWnd(picture_);
  TagControl(grid_, kGrid);
  grid_->SetTranslucent(true);
  picture_->show();
  grid_->show();
  Layout();
}

CMotionRegionDlg::~CMotionRegionDlg() { StopPreview(); }

int32_t CMotionRegionDlg::Surface() const { return picture_ ? platform::ObjectHandle(picture_) : 0; }

void CMotionRegionDlg::SetRegion(uint8_t* region, int32_t rows, int32_t columns, const std::string& title) {
  if (!region) return;
  // The pointer is kept, not the bytes, so the buffer must stay alive until the dialog is finished
  // with. Sizes use their low 16 bits: 0x10010 gives 16.
  region_ = region;
  rows_ = static_cast<int16_t>(rows & 0xFFFF);
  columns_ = static_cast<int16_t>(columns & 0xFFFF);
  if (!title.empty()) setWindowTitle(QString::fromStdString(title));
}

void CMotionRegionDlg::LoadGrid() {
  grid_->SetOffColour(kOffRed, kOffGreen, kOffBlue);
  grid_->SetGridSize(rows_, columns_);  // refused outside 1..36: the grid keeps 12 x 16
  if (!region_) return;
  // Rows lie 32 bytes apart whatever the grid's width, so row 2, column 5 is byte 69.
  for (int i = 0; i < 32; ++i)
    for (int j = 0; j < 32; ++j) grid_->SetCell(i, j, region_[i * 32 + j]);
}

// The picture area at the top, centred, as wide as a multiple of 16 pixels allows above the
// buttons, in the grid's 16 : 12 shape; the grid fills it.
void CMotionRegionDlg::Layout() {
  if (!picture_ || !grid_ || grid_->FullScreen()) return;
  const QWidget* ok = GetDlgItem(kOk);
  const int room = (ok ? ok->y() : height()) - 2 * kMargin;
  // With a width of 512 and OK at y 400, room is 388 and the widest fit is min(500, 517) = 500.
  // That rounds down to 496, giving a height of 372.
  const int widest = std::min(width() - 2 * kMargin, room * 16 / 12);
  const int w = std::max(16, widest / 16 * 16);
  const int h = w / 16 * 12;
  picture_->setGeometry((width() - w) / 2, kMargin, w, h);
  grid_->setGeometry(picture_->rect());
}

int CMotionRegionDlg::DoModal() {
  LoadGrid();
  return ui::RunModalDialog(this) == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CMotionRegionDlg::OnOk() {
  if (region_) {
    std::array<uint8_t, kRegionBytes> copy{};
    std::memcpy(copy.data(), region_, copy.size());
    // Cells beyond the grid's size keep the caller's bytes; those inside it become 0 or 1.
    for (int i = 0; i < 32; ++i)
      for (int j = 0; j < 32; ++j)
        if (i < CCellGridWnd::kMaxCells && j < CCellGridWnd::kMaxCells && i < grid_->Rows() && j < grid_->Columns())
          copy[static_cast<size_t>(i * 32 + j)] = grid_->GetCell(i, j) != 0 ? 1 : 0;
    std::memcpy(region_, copy.data(), copy.size());
  }
  accept();
}

void CMotionRegionDlg::StartPreview() {
  if (previewing_) return;
  previewing_ = true;
  if (context_.manager) context_.manager->FirePreviewVideo(Surface(), channel_, true);
}

void CMotionRegionDlg::StopPreview() {
  if (!previewing_) return;
  previewing_ = false;
  // The host is given the same handle and channel as at the start, so the channel must not change
  // while a preview runs.
  if (context_.manager) context_.manager->FirePreviewVideo(Surface(), channel_, false);
}

void CMotionRegionDlg::showEvent(QShowEvent* event) {
  ui::CTemplateDialog::showEvent(event);
  // The picture gets its place before the host is handed its handle.
  Layout();
  StartPreview();
}

void CMotionRegionDlg::hideEvent(QHideEvent* event) {
  ui::CTemplateDialog::hideEvent(event);
  StopPreview();
}

void CMotionRegionDlg::resizeEvent(QResizeEvent* event) {
  ui::CTemplateDialog::resizeEvent(event);
  Layout();
}

void CMotionRegionDlg::done(int result) {
  // Accepting and rejecting both pass through here; the hide that follows finds the flag already
  // cleared.
  StopPreview();
  ui::CTemplateDialog::done(result);
}

void CMotionRegionDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kOk) OnOk();
  if (id == kCancel) reject();
}

}  // namespace tavix::paramdesk
