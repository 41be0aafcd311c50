/*
 * Passes calls on to the bound control after testing that it still exists. Create or Attach sets
 * the QPointer, which clears itself when the control is destroyed, so a wrapper may outlive its
 * control and its calls then fall back to their neutral value. The test and the call are two steps
 * without a lock, so calls belong on the thread that owns the widget.
 */
#include "sdk/vistagrid/CVistagridctrl1.h"

namespace tavix::vistagrid {

// A second call rebinds the wrapper to the new control. The earlier one is not deleted here and
// lives on as a child of its own parent.
CVistagrid* CVistagridctrl1::Create(QWidget* parent) {
  control_ = new CVistagrid(parent);
  return control_.data();
}

int32_t CVistagridctrl1::SetSplitCount(int32_t count) { return control_ ? control_->SetSplitCount(count) : 0; }
void CVistagridctrl1::SetWindowTitle(int32_t window, const std::string& text) {
  if (control_) control_->SetWindowTitle(window, text);
}
int32_t CVistagridctrl1::SetWindowOption(int32_t window, int32_t code, int32_t on) {
  return control_ ? control_->SetWindowOption(window, code, on) : 0;
}
void CVistagridctrl1::SetWindowState(int32_t window, int32_t button, int16_t pressed) {
  if (control_) control_->SetWindowState(window, button, pressed);
}
int16_t CVistagridctrl1::GetWindowState(int32_t window, int32_t button) const {
  return control_ ? control_->GetWindowState(window, button) : int16_t{0};
}
void CVistagridctrl1::SetFullScreen(int32_t on) {
  if (control_) control_->SetFullScreen(on);
}
void CVistagridctrl1::GetScreenInfo(int32_t* fullScreen, int16_t* windowsShown) const {
  if (control_) {
    control_->GetScreenInfo(fullScreen, windowsShown);
    return;
  }
  // Without a control both outputs are still written, so the caller never reads values left from
  // before. Either pointer may be null on this path.
  if (fullScreen) *fullScreen = 0;
  if (windowsShown) *windowsShown = 0;
}
int32_t CVistagridctrl1::GetSelectedWindow() const { return control_ ? control_->GetSelectedWindow() : -1; }
int32_t CVistagridctrl1::SelectWindow(int32_t window) { return control_ ? control_->SelectWindow(window) : 0; }
// 0 is also what CVistagridWindow::Handle gives after a failed registration, so a caller can treat
// it as "no surface to draw into".
intptr_t CVistagridctrl1::GetWindowHandle(int32_t window) const { return control_ ? control_->GetWindowHandle(window) : 0; }
int32_t CVistagridctrl1::SetBackColor(uint32_t colour) { return control_ ? control_->SetBackColor(colour) : 0; }
int16_t CVistagridctrl1::GetRectSelect(int32_t window) const {
  return control_ ? control_->GetRectSelect(window) : int16_t{0};
}
int32_t CVistagridctrl1::SetSkinPath(const std::string& folder) { return control_ ? control_->SetSkinPath(folder) : 0; }
void CVistagridctrl1::EnableRectSelect(int32_t window, int16_t on) {
  if (control_) control_->EnableRectSelect(window, on);
}
void CVistagridctrl1::ResetWindow(int32_t window) {
  if (control_) control_->ResetWindow(window);
}
void CVistagridctrl1::SetMaxWindowCount(int16_t count) {
  if (control_) control_->SetMaxWindowCount(count);
}
void CVistagridctrl1::SetWindowInfoText(int32_t window, const std::string& text) {
  if (control_) control_->SetWindowInfoText(window, text);
}
int32_t CVistagridctrl1::SetWindowMode(int32_t window, int32_t mode) {
  return control_ ? control_->SetWindowMode(window, mode) : 0;
}
int32_t CVistagridctrl1::SetBackImage(const std::string& path, int32_t width, int32_t height) {
  return control_ ? control_->SetBackImage(path, width, height) : 0;
}
int32_t CVistagridctrl1::MoveWindowInfo(int32_t from, int32_t to) {
  return control_ ? control_->MoveWindowInfo(from, to) : 0;
}

}  // namespace tavix::vistagrid
