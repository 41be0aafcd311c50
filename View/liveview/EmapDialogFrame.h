#pragma once
// What the three e-map dialogs share about their frame: the hosted control placed at
// x 16, y 40 with the width less 32 and the height less 60, growing with the dialog; the
// title buttons kept at the top-right corner; rounded corners of 35 x 35; the title strip
// whose double click maximises or restores.
#include <QPoint>
#include <initializer_list>

#include "ui/CSkinDialog.h"
#include "ui/CWndResizeInfo.h"

class QMouseEvent;
class QResizeEvent;
class QWidget;

namespace tavix {

// Centres the dialog on its screen, places the control and records the control and the
// title buttons (ids) in the layout list for the dialog's present size.
void SetUpEmapFrame(QWidget* dialog, QWidget* control, std::initializer_list<int> titleButtons,
                    CWndResizeInfo& layout);
// Moves the recorded windows for the dialog's size and rounds its corners.
void ApplyEmapFrame(QWidget* dialog, const CWndResizeInfo& layout);
// True for a point of the title strip that maximises or restores on a double click.
bool InEmapTitleStrip(QPoint point, int dialogWidth);

// An e-map dialog: its close and size buttons, its layout on resizing, and the title
// strip's double click.
class CEmapFrameDialog : public CSkinDialog {
 public:
  CWndResizeInfo& ResizeInfo() { return resize_; }
  // The size button and the title strip's double click: maximises or restores; no
  // dragging while maximised.
  void ToggleSize();

 protected:
  CEmapFrameDialog(int closeId, int sizeSwitchId, QWidget* parent);
  // The close button; hides the dialog.
  virtual void OnCloseButton() { hide(); }
  void OnCommand(int id, int code) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

  CWndResizeInfo resize_;

 private:
  int closeId_;
  int sizeSwitchId_;
};

}  // namespace tavix
