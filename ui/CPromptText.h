#pragma once
// A one-line hint for the control under the pointer, shown in the dialog's prompt line.
// The dialog binds the helper to its prompt control, stores a hint per control id and, on
// mouse moves, shows the hint of the control under the pointer (ShowFor).
#include <QPointer>
#include <cstdint>
#include <map>
#include <string>

class QWidget;

namespace tavix {

class CPromptText {
 public:
  CPromptText();
  ~CPromptText();

  // Binds the helper to the dialog's control with the id. 0.
  int Init(QWidget* dialog, uint32_t promptId);
  // Stores the text under the key, replacing an earlier one. 0.
  int SetText(int key, const std::string& text);
  // Shows the text stored under the key (a key without one is entered with the empty text).
  // 0; -1 when no dialog is bound or the dialog has no prompt control (nothing changes).
  int Show(int key);
  // The dialogs' rule for the control under the pointer: an enabled, visible control that
  // is not a read-only edit shows its hint (its control id as key). 0 when it showed; -1
  // otherwise.
  int ShowFor(QWidget* control);

  const std::map<int, std::string>& Texts() const { return texts_; }

 private:
  std::map<int, std::string> texts_;
  uint32_t promptId_ = 0;
  QPointer<QWidget> dialog_;
};

}  // namespace tavix
