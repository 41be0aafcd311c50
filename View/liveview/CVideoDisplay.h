#pragma once
// The video grid host: the child dialog of the main dialog that fills the video area with
// the video window control and turns its events into actions on the core's main windows:
// selection, sound that follows the selection, the windows' tool buttons (sound, snapshot,
// local recording, digital zoom, close), zoom and PTZ positioning by a drawn rectangle,
// exchanging windows by dragging, full screen and the right-click menu.
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "sdk/vistagrid/CVistagridctrl1.h"

namespace tavix::ui {
class MenuModel;
}

namespace tavix {

class CClientConfig;
class CClientCore;
class IVideoDisplayHost;

class CVideoDisplay : public QWidget {
 public:
  static constexpr int kTemplateId = 142;
  static constexpr int kGridControlId = 1003;

  CVideoDisplay(CClientCore& core, CClientConfig& config, IVideoDisplayHost& host, QWidget* parent = nullptr);
  ~CVideoDisplay() override;

  // Makes the control and runs the dialog's initialisation; false when the control
  // cannot be made.
  bool Create();

  // The control's wrapper; the main dialog and the panels call its methods directly.
  vistagrid::CVistagridctrl1& Grid() { return grid_; }

  // Sets the number of windows shown (1, 4, 6, 7, 8, 9, 13, 16, 20, 25, 36, 49, 64, 81,
  // 100, 121, 144; anything else gives 4).
  void SetSplitMode(int mode);
  int SplitMode() const { return splitMode_; }
  // Selects the window whose native handle is key; its index, or -1.
  int SelectWindowByKey(intptr_t key);
  void SelectNextWindow();
  void GetViewState(int& splitMode, int& fullScreen, int& windowShown);
  // Adds the two extended-screen submenus for the window; source 0 main windows, 2
  // alarm-link windows.
  void AppendExtScreenMenu(ui::MenuModel& menu, int window, ui::MenuModel& currentMenu, ui::MenuModel& allMenu,
                           int source);

 private:
  CClientCore& core_;
  CClientConfig& config_;
  IVideoDisplayHost& host_;
  vistagrid::CVistagridctrl1 grid_;
  int splitMode_ = 0;
};

}  // namespace tavix
