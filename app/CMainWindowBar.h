#pragma once
// A skinned bar of the main window (the title strip and the bottom bar): a press drags the
// main window, a double click left of the menu button maximises or restores it, and a
// resize moves the bar's buttons by their anchors.
#include <functional>
#include <string>

#include "ui/BarDrag.h"
#include "ui/CSkinDialog.h"
#include "ui/CWndResizeInfo.h"

namespace tavix {

class IMainWindowActions;

class CMainWindowBar : public CSkinDialog {
 public:
  // Runs the exit dialog captioned with the title; true when it ended with OK.
  using ExitPrompt = std::function<bool(const std::string& title)>;

  CWndResizeInfo& Layout() { return layout_; }
  // The exit button: pop-ups off and closed, the exit dialog, pop-ups on; exits on OK.
  // Without an exit prompt the program keeps running.
  void OnExit();
  // The window buttons both bars carry (close, maximise, minimise, main menu): runs the
  // one with the id; false for any other id.
  bool RunWindowButton(int id);

 protected:
  // menuId: the bar's menu button, the right end of its maximising double click.
  CMainWindowBar(IMainWindowActions& main, int menuId, QWidget* parent, ExitPrompt exitPrompt = {});

  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  IMainWindowActions& main_;
  CWndResizeInfo layout_;  // skin size and the buttons' anchors
  ExitPrompt exitPrompt_;

 private:
  int menuId_;
  BarDrag drag_;
};

}  // namespace tavix
