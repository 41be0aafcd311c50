#pragma once
// The right bar and its panels, and the extended screens, as the main dialog reaches them.
// The program's windows implement these; tests give recording doubles.
#include <string>
#include <vector>

#include "ui/IDeviceDlg.h"
#include "ui/ISchemeDlg.h"

class QObject;
class QWidget;

namespace tavix {

// The PTZ panel of the right bar.
class IPTZDlg {
 public:
  virtual ~IPTZDlg() = default;
  virtual QWidget* Window() = 0;
  // Closes its menu dialogs.
  virtual void ClosePopups() = 0;
};

// The PTZ pad: docked in the right bar or floating in its own container.
class IPTZ8OriDlg {
 public:
  virtual ~IPTZ8OriDlg() = default;
  virtual QWidget* Window() = 0;
  // Receives WM_SELECTED_WINDOW_CHANGED.
  virtual QObject* Receiver() = 0;
  // Moves the pad between the right bar and its floating container.
  virtual void OnToggleDock() = 0;
  // Moves a floating pad back into the right bar.
  virtual void Dock() = 0;
  // True while the pad sits in the right bar.
  virtual bool IsDocked() { return true; }
  // The pop-up that holds the pad while it floats (null: none).
  virtual QWidget* FloatingContainer() { return nullptr; }
};

class IColorDlg {
 public:
  virtual ~IColorDlg() = default;
  virtual QWidget* Window() = 0;
  // Receives WM_SELECTED_WINDOW_CHANGED.
  virtual QObject* Receiver() = 0;
  // The default colour values for the selected window.
  virtual void OnDefault() = 0;
  virtual void Close() = 0;
};

class IAudioControlDlg {
 public:
  virtual ~IAudioControlDlg() = default;
  virtual QWidget* Window() = 0;
  virtual void StopAlarmSound() = 0;
  virtual void Close() = 0;
};

class IMenuManageSettingDlg {
 public:
  virtual ~IMenuManageSettingDlg() = default;
  virtual QWidget* Window() = 0;
  virtual void UpdateRights() = 0;
};

// The right bar: stacked panels.
class IRightBar {
 public:
  virtual ~IRightBar() = default;
  virtual QWidget* Window() = 0;
  virtual void Refresh() = 0;
  // Expands (1) or collapses (0) a stacked panel (0: the default panel).
  virtual void ExpandPanel(int panel, int expand) = 0;
  virtual IPTZDlg& Ptz() = 0;
  virtual IPTZ8OriDlg& PtzPad() = 0;
  virtual IColorDlg& Colour() = 0;
  virtual IAudioControlDlg& Audio() = 0;
  virtual ISchemeDlg& Scheme() = 0;
  virtual IMenuManageSettingDlg& MenuManage() = 0;
  virtual IDeviceDlg& Devices() = 0;
};

// The extended screens (windows on further monitors).
class IExtScreens {
 public:
  virtual ~IExtScreens() = default;
  virtual void CreateExtScreens() = 0;
  virtual void DestroyExtScreens() = 0;
  virtual void StopAllExtScreens() = 0;
  virtual void RefreshExtScreens() = 0;
  // Begins or ends the modal state of every screen window.
  virtual void SetExtScreensModal(bool modal) = 0;
  // The names of the screen windows, in order.
  virtual std::vector<std::string> ScreenNames() = 0;
  // Screen k outputs the window (-1: all windows) of the source (0 main, 2 alarm-link).
  virtual void OutputViewWindows(int screen, int window, int source) = 0;
};

}  // namespace tavix
