#pragma once
// What the extended screens' model asks of their windows: the UI registers these.
#include "core/liveview/ExtScreenMonitor.h"

namespace tavix {

// Shows a monitor's number on its screen for a few seconds.
class IExtScreenOverlay {
 public:
  virtual ~IExtScreenOverlay() = default;
  virtual void ShowMonitorNumber(const ExtScreenRect& rect, int index) = 0;
};

// The video windows of the screens (screen: the position in the window list).
class IExtScreenWindows {
 public:
  virtual ~IExtScreenWindows() = default;
  // False when the screen has no window.
  virtual bool HasScreen(int screen) = 0;
  virtual void ClearWindowTitle(int screen, int window) = 0;
  virtual void ResetWindow(int screen, int window) = 0;
  virtual void UpdateToolButtons(int screen, int window) = 0;
};

}  // namespace tavix
