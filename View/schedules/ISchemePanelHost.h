#pragma once
// What the scheme run panel needs of the main window: opening a scheme entry's channel in a
// main video window, the video grid (window states, split, selection, window count), the
// main window's record-plan button and the right bar's layout. The main dialog implements it.
// Threads: the UI thread only.
#include <string>

namespace tavix {

class ISchemePanelHost {
 public:
  virtual ~ISchemePanelHost() = default;
  // Opens the channel in main window `window` for the running scheme, replacing what a
  // window of the scheme shows; 0 when it opened.
  virtual int OpenSchemeChannel(int window, int deviceId, int channel, int streamType) = 0;
  // Grid window state `kind` (1, 3 or 5) of a window.
  virtual void SetWindowState(int window, int kind, int value) = 0;
  virtual void SetSplitMode(int windows) = 0;
  // The selected grid window, -1 when none.
  virtual int SelectedWindow() = 0;
  virtual void SelectWindow(int window) = 0;
  // The grid's current number of windows.
  virtual int WindowCount() = 0;
  // Caption and tooltip of the main window's record-plan button, when it has one.
  virtual void SetRecordPlanButtonText(const std::string& text) = 0;
  // The right bar lays its panels out again for the panel.
  virtual void ExpandPanel(int panel, int expand) = 0;
};

}  // namespace tavix
