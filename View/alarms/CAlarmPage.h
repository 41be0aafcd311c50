#pragma once
// The base of the alarm configuration pages: a template dialog living as a plain child
// of the configuration dialog. Enter and Escape end nothing; messages go through the
// modal seam under the translated product name.
#include <cstdint>
#include <string>

#include "ui/kit/CTemplateDialog.h"

class QKeyEvent;
class QSize;

namespace tavix {

class CAlarmPage : public ui::CTemplateDialog {
 public:
  explicit CAlarmPage(const ui::DialogTemplate& dialogTemplate, QWidget* parent);

  // A message box captioned with the translated product name; the button pressed.
  int ShowMessage(const std::string& text, uint32_t type) const;
  // Fits the page to the area its dialog gives it: positions and widths of the controls
  // scale with the width, positions and tall controls with the height; single-line
  // controls keep their height.
  void FitTo(const QSize& size);

 protected:
  // After FitTo has moved the controls.
  virtual void OnFitted() {}

  void keyPressEvent(QKeyEvent* event) override;
  void reject() override {}
  void accept() override {}
};

}  // namespace tavix
