/*
 * Lets the user draw rectangles over a channel's picture and writes them back into a block the
 * caller owns. The caller hands over one block, either a set of areas or a single rectangle, and
 * then runs the dialog; loading scales the stored picture units to grid pixels, and OK scales them
 * back into the same block. Cancel leaves the block untouched. The preview follows visibility:
 * showing the dialog starts it, and hiding, closing or destroying it stops it, with one flag
 * keeping starts and stops paired.
 */
#include "controls/paramdesk/pages/CCoverAreaDlg.h"

#include <QPalette>
#include <algorithm>

#include "controls/configkit/CRegionGridWnd.h"
#include "controls/configkit/KitColours.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/PictureScale.h"
#include "platform/MessageBox.h"
#include "platform/ObjectHandles.h"
#include "ui/kit/ModalService.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate CoverTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = c.T("Cover-Area");
  t.cx = 370;
  t.cy = 276;
  t.controls = {
      {2001, K::Static, c.T("(Or press right button of mouse)"), 6, 258, 140, 10},
      {CCoverAreaDlg::kDelete, K::PushButton, c.T("Delete"), 150, 256, 40, 14},
      {CCoverAreaDlg::kClean, K::PushButton, c.T("Clean"), 194, 256, 40, 14},
      {CCoverAreaDlg::kPreview, K::PushButton, c.T("Preview"), 238, 256, 40, 14, S::Hidden},
      {CCoverAreaDlg::kOk, K::PushButton, c.T("OK"), 282, 256, 40, 14},
      {CCoverAreaDlg::kCancel, K::PushButton, c.T("Cancel"), 326, 256, 40, 14},
  };
  return t;
}

// Widened to 64 bits before multiplying, so large stored coordinates cannot overflow the product.
int64_t Area(const configkit::RegionRect& r) { return int64_t{r.Width()} * r.Height(); }

}  // namespace

CCoverAreaDlg::CCoverAreaDlg(QWidget* parent, PageContext context)
    : ui::CTemplateDialog(CoverTemplate(context), parent), context_(std::move(context)) {
  picture_ = new QWidget(this);
  picture_->setGeometry(5, 5, kGridWidth + 2, kGridHeight + 2);
  picture_->setAutoFillBackground(true);
  QPalette palette = picture_->palette();
  palette.setColor(QPalette::Window, configkit::ToQColor(configkit::CRegionGridWnd::kBackColour));
  picture_->setPalette(palette);
  picture_->show();
  grid_ = new configkit::CRegionGridWnd(picture_);
  TagControl(grid_, kGrid);
  grid_->setGeometry(0, 0, kGridWidth + 2, kGridHeight + 2);
  grid_->SetTranslucent(true);
  grid_->SetGrid(kGridHeight, kGridWidth, kGridWidth, kGridHeight);
  grid_->ClearRects();
  grid_->SetMaxRects(1);
  grid_->show();
  // The button is hidden and disabled because showEvent and hideEvent drive the preview; its
  // command and caption are still handled.
  EnableItem(kPreview, false);
  setMinimumSize(std::max(width(), kGridWidth + 12), std::max(height(), kGridHeight + 40));
}

// Still needed beside hideEvent: once this destructor has run, the base class no longer reaches
// the overrides here. The picture widget is still alive at this point, so Surface() gives a valid
// handle.
CCoverAreaDlg::~CCoverAreaDlg() { StopPreview(); }

int32_t CCoverAreaDlg::Surface() const { return picture_ ? platform::ObjectHandle(picture_) : 0; }

// Keeps the pointer without copying, so the block must outlive the dialog run. Setting one kind of
// block drops the other, which leaves OnOk a single target; null changes nothing.
void CCoverAreaDlg::SetAreas(CoverAreaBlock* block) {
  if (!block) return;
  areas_ = block;
  rect_ = nullptr;
}

void CCoverAreaDlg::SetRect(CoverRectBlock* block) {
  if (!block) return;
  rect_ = block;
  areas_ = nullptr;
}

// The block must be set before this call, because the grid is filled here and not in the setters.
int CCoverAreaDlg::DoModal() {
  LoadRects();
  return ui::RunModalDialog(this) == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

// Stored rectangles as grid pixels: those of nine pixels and more, blended areas only.
void CCoverAreaDlg::LoadRects() {
  grid_->ClearRects();
  grid_->SetMaxRects(1);
  auto add = [this](int32_t left, int32_t top, int32_t right, int32_t bottom) {
    configkit::RegionRect r;
    r.left = ScalePicture(left, kPictureUnits, kGridWidth);
    r.right = ScalePicture(right, kPictureUnits, kGridWidth);
    r.top = ScalePicture(top, kPictureUnits, kGridHeight);
    r.bottom = ScalePicture(bottom, kPictureUnits, kGridHeight);
    if (r.Width() > 0 && r.Height() > 0 && Area(r) >= kMinPixels) grid_->AddRect(r.left, r.top, r.right, r.bottom);
  };
  if (rect_) {
    add(rect_->left, rect_->top, rect_->right, rect_->bottom);
    return;
  }
  if (!areas_) return;
  int count = 1;
  // An area count outside 1 to 16 falls back to a grid of one rectangle and looks at the first
  // slot alone.
  if (areas_->areaCount >= 1 && areas_->areaCount <= 16) {
    grid_->SetMaxRects(areas_->areaCount);
    count = std::min<int>(areas_->activeCount, 16);
  }
  for (int k = 0; k < count; ++k) {
    const CoverArea& a = areas_->areas[k];
    if (a.encodeBlend == 0 && a.previewBlend == 0) continue;
    add(a.rect[0], a.rect[1], a.rect[2], a.rect[3]);
  }
}

void CCoverAreaDlg::OnOk() {
  if (rect_) {
    configkit::RegionRect r;
    if (!grid_->GetRect(0, &r)) r = configkit::RegionRect{};
    // The width test matters because two negative sides give a positive area: -3 by -3 is 9 and
    // would pass the pixel limit. A missing or too small rectangle is stored as four zeros.
    if (Area(r) < kMinPixels || r.Width() <= 0) {
      rect_->left = rect_->top = rect_->right = rect_->bottom = 0;
    } else {
      rect_->left = ScalePicture(r.left, kGridWidth, kPictureUnits);
      rect_->right = ScalePicture(r.right, kGridWidth, kPictureUnits);
      rect_->top = ScalePicture(r.top, kGridHeight, kPictureUnits);
      rect_->bottom = ScalePicture(r.bottom, kGridHeight, kPictureUnits);
    }
  } else if (areas_) {
    const int areaSlots = std::min<int>(areas_->areaCount, 16);
    int written = 0;
    // Kept rectangles are packed to the front. If the second of three is too small, the third goes
    // into slot 1, activeCount becomes 2, and the blend flags are on for slots 0 and 1 and off for
    // the rest. LoadRects relies on this, as it reads just the first activeCount slots.
    for (int k = 0; k < std::min(grid_->GetCount(), 16) && k < areaSlots; ++k) {
      configkit::RegionRect r;
      if (!grid_->GetRect(k, &r) || r.Width() <= 0 || Area(r) < kMinPixels) continue;
      CoverArea& a = areas_->areas[written++];
      a.rect[0] = ScalePicture(r.left, kGridWidth, kPictureUnits);
      a.rect[1] = ScalePicture(r.top, kGridHeight, kPictureUnits);
      a.rect[2] = ScalePicture(r.right, kGridWidth, kPictureUnits);
      a.rect[3] = ScalePicture(r.bottom, kGridHeight, kPictureUnits);
      a.colour = 0;
    }
    areas_->activeCount = static_cast<uint8_t>(written);
    for (int k = 0; k < areaSlots; ++k) {
      areas_->areas[k].encodeBlend = areas_->areas[k].previewBlend = k < written ? 1 : 0;
    }
  }
  accept();
}

void CCoverAreaDlg::TogglePreview() {
  // Flipped before the manager is called, so the manager receives the new state.
  previewing_ = !previewing_;
  if (context_.manager) context_.manager->FirePreviewVideo(Surface(), channel_, previewing_);
  SetItemText(kPreview, context_.T(previewing_ ? "Stop" : "Preview"));
}

void CCoverAreaDlg::StopPreview() {
  if (previewing_) TogglePreview();
}

void CCoverAreaDlg::showEvent(QShowEvent* event) {
  ui::CTemplateDialog::showEvent(event);
  grid_->StartRedrawTimer();
  TogglePreview();
}

void CCoverAreaDlg::hideEvent(QHideEvent* event) {
  ui::CTemplateDialog::hideEvent(event);
  grid_->StopRedrawTimer();
  StopPreview();
}

void CCoverAreaDlg::done(int result) {
  // Stops before the base class hides the dialog; hideEvent then finds the flag clear and does not
  // toggle again.
  StopPreview();
  ui::CTemplateDialog::done(result);
}

void CCoverAreaDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  switch (id) {
    case kDelete: grid_->DeleteSelected(); break;
    case kClean: grid_->ClearRects(); break;
    case kPreview: TogglePreview(); break;
    case kOk: OnOk(); break;
    case kCancel: reject(); break;
    default: break;
  }
}

}  // namespace tavix::paramdesk
