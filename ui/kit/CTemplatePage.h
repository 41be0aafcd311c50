#pragma once
// The base of the pages a dialog shows inside itself: a template dialog living as a plain
// child. Enter and Escape end nothing; messages go through the modal seam under the
// translated product name; FitTo scales the page to the area its dialog gives it.
//
// The page keeps a "changed" flag: set when the operator changes a control (types into an
// edit, clicks a check box or radio, picks a combo or list entry), never by what the
// program fills in itself. The owner clears it after a load or a save.
#include <cstdint>
#include <set>
#include <string>

#include "ui/kit/CTemplateDialog.h"

class QKeyEvent;
class QSize;

namespace tavix::ui {

class CTemplatePage : public CTemplateDialog {
 public:
  explicit CTemplatePage(const DialogTemplate& dialogTemplate, QWidget* parent);
  ~CTemplatePage() override;

  // A message box captioned with the translated product name; the button pressed.
  int ShowMessage(const std::string& text, uint32_t type) const;
  // Fits the page to the area its dialog gives it: positions and widths of the controls
  // scale with the width, positions and tall controls with the height; single-line
  // controls keep their height.
  void FitTo(const QSize& size);

  bool Changed() const { return changed_; }
  void SetChanged(bool changed) { changed_ = changed; }
  // The operator's changes of this control leave the flag alone (a control that only
  // chooses what the page shows).
  void IgnoreChanges(int id) { ignored_.insert(id); }

 protected:
  // After FitTo has moved the controls.
  virtual void OnFitted() {}

  void keyPressEvent(QKeyEvent* event) override;
  void reject() override {}
  void accept() override {}

 private:
  bool changed_ = false;
  std::set<int> ignored_;
};

}  // namespace tavix::ui
