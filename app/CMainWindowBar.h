#pragma once
// A skinned bar of the main window (the title strip and the bottom bar): a press drags the
// main window, a double click left of the menu button maximises or restores it, and a
// resize moves the bar's buttons by their anchors.
#include "app/BarDrag.h"
#include "ui/CSkinDialog.h"
#include "ui/CWndResizeInfo.h"

namespace tavix {

class IMainWindowActions;

class CMainWindowBar : public CSkinDialog {
 public:
  CWndResizeInfo& Layout() { return layout_; }

 protected:
  // menuId: the bar's menu button, the right end of its maximising double click.
  CMainWindowBar(IMainWindowActions& main, int menuId, QWidget* parent);

  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  IMainWindowActions& main_;
  CWndResizeInfo layout_;  // skin size and the buttons' anchors

 private:
  int menuId_;
  BarDrag drag_;
};

}  // namespace tavix
