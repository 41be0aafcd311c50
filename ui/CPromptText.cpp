/*
 * Looks up a stored hint by control id and writes it into the dialog's prompt control. ShowFor
 * filters the control under the pointer and passes its id to Show, which finds the prompt control
 * anew each time.
 */
#include "ui/CPromptText.h"

#include <QLineEdit>
#include <QWidget>

#include "ui/CCtrlColorChange.h"
#include "ui/kit/CDialogControls.h"
#include "ui/kit/QtTextWindow.h"

namespace tavix {

CPromptText::CPromptText() = default;

CPromptText::~CPromptText() = default;

int CPromptText::Init(QWidget* dialog, uint32_t promptId) {
  dialog_ = dialog;
  promptId_ = promptId;
  return 0;
}

int CPromptText::SetText(int key, const std::string& text) {
  texts_[key] = text;
  return 0;
}

int CPromptText::Show(int key) {
  // The guarded pointer turns null when the dialog is destroyed, so a late call ends here.
  if (!dialog_) return -1;
  QWidget* prompt = ui::CDialogControls::FindControl(dialog_.data(), static_cast<int>(promptId_));
  if (!prompt) return -1;
  const std::string& text = texts_[key];
  // A line edit shows its own text, not its window title, so it needs setText.
  if (auto* edit = qobject_cast<QLineEdit*>(prompt)) {
    edit->setText(QString::fromStdString(text));
  } else {
    ui::QtTextWindow(prompt).SetWindowText(text);
  }
  return 0;
}

int CPromptText::ShowFor(QWidget* control) {
  if (!control || !control->isEnabled() || !control->isVisible() || CCtrlColorChange::IsReadOnlyEdit(control)) {
    return -1;
  }
  return Show(ui::CDialogControls::ControlId(control));
}

}  // namespace tavix
