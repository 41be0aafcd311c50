#pragma once
// What the three e-map dialogs share about their frame: the hosted control placed at
// x 16, y 40 with the width less 32 and the height less 60, growing with the dialog; the
// title buttons kept at the top-right corner; rounded corners of 35 x 35; the title strip
// whose double click maximises or restores.
#include <initializer_list>

#include "ui/CSkinDialog.h"
#include "ui/CWndResizeInfo.h"

class QWidget;

namespace tavix {

// Centres the dialog on its screen, places the control and records the control and the
// title buttons (ids) in the layout list for the dialog's present size.
void SetUpEmapFrame(QWidget* dialog, QWidget* control, std::initializer_list<int> titleButtons,
                    CWndResizeInfo& layout);
// An e-map dialog: its close and size buttons, on the resizable title strip.
class CEmapFrameDialog : public CSkinDialog {
 protected:
  CEmapFrameDialog(int closeId, int sizeSwitchId, QWidget* parent);
  // The close button; hides the dialog.
  virtual void OnCloseButton() { hide(); }
  void OnCommand(int id, int code) override;

 private:
  int closeId_;
  int sizeSwitchId_;
};

}  // namespace tavix
