/*
 * Lets the user place a title by dragging its label over live video and set its transparency.
 * SetOsd comes first: it copies the caller's block and places the label. DoModal then starts the
 * video, runs the dialog and stops the video again. Edits go into the copy, and OnOk alone writes
 * it to the caller's block, so cancelling leaves that block unchanged.
 */
#include "controls/paramdesk/pages/COsdPositionDlg.h"

#include <QLineEdit>

#include "controls/configkit/CDragLabelWnd.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/PictureScale.h"
#include "platform/MessageBox.h"
#include "platform/ObjectHandles.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate OsdTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "Dialog";
  t.cx = 370;
  t.cy = 276;
  const ui::FormBuilder f([&](const std::string& s) { return c.T(s); });
  t.controls = {
      f.Label(COsdPositionDlg::kTransparencyLabel, "Osd Transparence", {6, 256, 70}),
      f.Edit(COsdPositionDlg::kTransparency, {80, 256, 30}, S::Number),
      f.Control(K::PushButton, COsdPositionDlg::kOk, c.T("OK"), {282, 256, 40, 14}),
      f.Control(K::PushButton, COsdPositionDlg::kCancel, c.T("Cancel"), {326, 256, 40, 14}),
  };
  return t;
}

// The transparency is the top byte of the second colour; a number above 255 is 255, a
// text that is no number keeps the stored byte.
const ui::FieldBindings<OsdBlock>& OsdPositionFields() {
  static const ui::FieldBindings<OsdBlock> fields = [] {
    ui::FieldBindings<OsdBlock> f;
    f.UInt(COsdPositionDlg::kTransparency,
           ui::FieldAccess<OsdBlock, uint64_t>{
               [](const OsdBlock& b) { return uint64_t{b.colour2 >> 24}; },
               [](OsdBlock& b, const uint64_t& v) {
                 // Replaces the top byte and keeps the lower three: with 0x80112233 stored, the
                 // edit shows 128, and entering 255 gives 0xFF112233.
                 b.colour2 = (static_cast<uint32_t>(v) << 24) | (b.colour2 & 0xFFFFFFu);
               }},
           0, 255)
        .Clamp();
    return f;
  }();
  return fields;
}

}  // namespace

COsdPositionDlg::COsdPositionDlg(QWidget* parent, PageContext context)
    : ui::CTemplateDialog(OsdTemplate(context), parent), context_(std::move(context)) {
  preview_ = new configkit::CDragLabelWnd(this);
  TagControl(preview_, kPreview);
  // The drag ranges follow from this size: 530 - 200 - 2 = 328 across and 434 - 30 - 2 = 402 down,
  // for a label of 200 by 30 pixels. Change them together.
  preview_->setGeometry(5, 5, 530, 434);
  preview_->show();
  LimitText(kTransparency, 3);
  if (context_.manager && context_.manager->GetSwitchDefaultOn("CfgFunction", "FUNC_Show_OSD_Degree") == 0) {
    // The hidden edit is still filled in DoModal and read in OnOk, so the stored transparency
    // comes through unchanged.
    ShowItem(kTransparency, false);
    ShowItem(kTransparencyLabel, false);
  }
}

// The preview is a child widget and still exists here, because Qt deletes children later, in the
// base destructor.
COsdPositionDlg::~COsdPositionDlg() { StopVideo(); }

void COsdPositionDlg::SetOsd(OsdBlock* block, int channel, const std::string& title) {
  if (!block) return;
  // The pointer is kept until OnOk writes through it, so the block must outlive the dialog's run.
  target_ = block;
  copy_ = *block;
  channel_ = channel;
  setWindowTitle(QString::fromStdString(title));
  const int left = ScalePicture(copy_.rect[0], kPictureUnits, kRangeX);
  const int top = ScalePicture(copy_.rect[1], kPictureUnits, kRangeY);
  // Kept in pixels so that OnOk can tell whether the label was moved.
  placed_ = QRect(left, top, 200, 30);
  preview_->SetLabel(placed_, title);
}

int COsdPositionDlg::DoModal() {
  OsdPositionFields().Show(*this, copy_);
  if (target_ && context_.manager) {
    playing_ = true;
    context_.manager->FirePreviewVideo(platform::ObjectHandle(preview_), channel_, true);
  }
  const int result = ui::RunModalDialog(this);
  StopVideo();
  return result == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void COsdPositionDlg::StopVideo() {
  if (!playing_) return;
  // Cleared before the call, so that OnOk, done, DoModal and the destructor together send a single
  // stop for each start.
  playing_ = false;
  if (context_.manager) context_.manager->FirePreviewVideo(platform::ObjectHandle(preview_), channel_, false);
}

void COsdPositionDlg::OnOk() {
  QRect label;
  preview_->GetLabelRect(&label);
  // Scaling to pixels and back may round, so the stored corner is recomputed only after a move.
  // Moving along one axis recomputes both coordinates.
  if (label.left() != placed_.left() || label.top() != placed_.top()) {
    copy_.rect[0] = ScalePicture(label.left(), kRangeX, kPictureUnits);
    copy_.rect[1] = ScalePicture(label.top(), kRangeY, kPictureUnits);
  }
  OsdPositionFields().Read(*this, copy_);
  if (target_) *target_ = copy_;
  accept();
}

void COsdPositionDlg::done(int result) {
  // Accepting and rejecting both end here in Qt, including the Escape key, so the video stops
  // before the dialog closes.
  StopVideo();
  ui::CTemplateDialog::done(result);
}

void COsdPositionDlg::OnCommand(int id, int code) {
  if (code == kEditChange && id == kTransparency) {
    helpers::ClampEditNumber(Item<QLineEdit>(kTransparency), 0, 255);
    return;
  }
  if (code != kClicked) return;
  if (id == kOk) OnOk();
  if (id == kCancel) reject();
}

}  // namespace tavix::paramdesk
