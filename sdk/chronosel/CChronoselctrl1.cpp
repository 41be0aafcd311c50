/*
 * Forwards calls through a QPointer, which turns null when the control is deleted, so each
 * forwarder tests it first.
 */
#include "sdk/chronosel/CChronoselctrl1.h"

namespace tavix::chronosel {

CChronosel* CChronoselctrl1::Create(QWidget* parent) {
  // Rebinds only; a control bound earlier is not deleted.
  control_ = new CChronosel(parent);
  return control_.data();
}

int32_t CChronoselctrl1::PaintRange(int32_t start, int32_t end, uint32_t colour) {
  return control_ ? control_->PaintRange(start, end, colour) : 0;
}

void CChronoselctrl1::Clear() {
  if (control_) control_->Clear();
}

void CChronoselctrl1::SetPosition(int32_t second) {
  if (control_) control_->SetPosition(second);
}

}  // namespace tavix::chronosel
