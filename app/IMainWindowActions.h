#pragma once
// What the title and bottom bars do to the main window: the actions of their buttons.
#include <cstdint>

class QWidget;

namespace tavix {

class IMainWindowActions {
 public:
  virtual ~IMainWindowActions() = default;
  // Posts WM_TOGGLE_MAXIMISE to the main window.
  virtual void PostToggleMaximise() = 0;
  virtual void Minimise() = 0;
  // The main menu at a screen point, owned by the window.
  virtual void ShowMainMenu(int x, int y, QWidget* owner) = 0;
  virtual void LockScreen() = 0;
  virtual void CloseAllPopups() = 0;
  virtual void ExitProgram() = 0;
  // The split buttons: the grid shows that many windows.
  virtual void SetSplitMode(int mode) = 0;
  virtual void ToggleFullScreen() = 0;
  // The view quality and real-time/smooth menus at a screen point.
  virtual void ShowViewQualityMenu(int x, int y, QWidget* owner) = 0;
  virtual void ShowSmoothMenu(int x, int y, QWidget* owner) = 0;
  // The scheme panel's run menu (projects and tasks: start, stop, pause, resume).
  virtual void RunSchemeMenu() {}
  // The main window as the drag target of the bars (a press on a bar moves it).
  virtual QWidget* MainWindow() = 0;
};

}  // namespace tavix
