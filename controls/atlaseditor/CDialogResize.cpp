/*
 * Keeps child controls in place when their panel is resized. SetControl registers the children by
 * id, InitResize then records their rectangles and the panel's size, and each resize event makes
 * UpdateLayout compute new rectangles from that record. Call InitResize again after moving a
 * mapped control, or the next resize brings back its old place.
 */
#include "controls/atlaseditor/CDialogResize.h"

#include <QKeyEvent>
#include <QResizeEvent>

namespace tavix::atlaseditor {

namespace {
const CDialogResize::ResizeMapEntry kEndOnly[] = {{-1, 0}};
}  // namespace

CDialogResize::CDialogResize(QWidget* parent) : QWidget(parent) {}

void CDialogResize::SetControl(int id, QWidget* control) {
  controls_[id] = control;
  if (control) control->setProperty("controlId", id);
}

QWidget* CDialogResize::GetDlgItem(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

const CDialogResize::ResizeMapEntry* CDialogResize::GetResizeMap() const { return kEndOnly; }

void CDialogResize::InitResize() {
  layout_.clear();
  recordedW_ = width();
  recordedH_ = height();
  // A mapped id without a control is skipped, so register the controls before calling this.
  for (const ResizeMapEntry* entry = GetResizeMap(); entry && entry->id != -1; ++entry) {
    QWidget* control = GetDlgItem(entry->id);
    if (!control) continue;
    layout_.push_back({entry->id, entry->flags, control->geometry()});
  }
}

// Offsets are measured from the recorded size, not the last one, so repeated resizing doesn't add
// up errors. Example: a control with AR_MOVE_X recorded at x 498, width 76, has right edge 573; a
// panel 100 wider gives right 673 and left 673 - 76 + 1 = 598.
void CDialogResize::UpdateLayout(int cx, int cy) {
  const int dx = cx - recordedW_;
  const int dy = cy - recordedH_;
  for (const AfxResizeData& entry : layout_) {
    QWidget* control = GetDlgItem(entry.id);
    if (!control) continue;
    QRect n = control->geometry();
    const QRect& r = entry.rect;
    if (entry.flags & (AR_SIZE_X | AR_MOVE_X)) {
      const int right = r.right() + dx;
      const int left = entry.flags & AR_MOVE_X ? right - r.width() + 1 : n.left();
      n.setLeft(left);
      n.setRight(right);
    }
    if (entry.flags & (AR_SIZE_Y | AR_MOVE_Y)) {
      const int bottom = r.bottom() + dy;
      const int top = entry.flags & AR_MOVE_Y ? bottom - r.height() + 1 : n.top();
      n.setTop(top);
      n.setBottom(bottom);
    }
    if (entry.flags & AR_REPAINT) control->update();
    if (entry.flags != 0) control->setGeometry(n.normalized());
  }
  update();
}

void CDialogResize::Command(int id, int code) {
  OnCommand(id, code);
  if (onCommand) onCommand(id, code);
}

void CDialogResize::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (window()->isMinimized()) return;
  UpdateLayout(event->size().width(), event->size().height());
}

void CDialogResize::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape do not close the panel.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tavix::atlaseditor
