#pragma once
// The windows of the main dialog that later work builds, each an interface under its class
// name. The main dialog reaches them only through these interfaces; MakeStandInPanels gives
// stand-ins that show their skin's background (or nothing) and do nothing else, and tests
// give recording doubles. Window() is the widget the main dialog places (null: none).
//
// A receiver (QObject*) is where the main dialog re-posts an application message; null
// means "has no window" and the re-post is skipped.
#include <QObject>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/DeviceInfo.h"
#include "core/VideoWndInfo.h"

namespace tavix {

class CClientConfig;
class CClientCore;

// The PTZ panel of the right bar.
class CPTZDlg {
 public:
  virtual ~CPTZDlg() = default;
  virtual QWidget* Window() = 0;
  // Closes its menu dialogs.
  virtual void ClosePopups() = 0;
};

// The PTZ pad: docked in the right bar or floating in its own container.
class CPTZ8OriDlg {
 public:
  virtual ~CPTZ8OriDlg() = default;
  virtual QWidget* Window() = 0;
  // Receives WM_SELECTED_WINDOW_CHANGED.
  virtual QObject* Receiver() = 0;
  // Moves the pad between the right bar and its floating container.
  virtual void OnToggleDock() = 0;
  // Moves a floating pad back into the right bar.
  virtual void Dock() = 0;
};

class CColorDlg {
 public:
  virtual ~CColorDlg() = default;
  virtual QWidget* Window() = 0;
  // Receives WM_SELECTED_WINDOW_CHANGED.
  virtual QObject* Receiver() = 0;
  // The default colour values for the selected window.
  virtual void OnDefault() = 0;
  virtual void Close() = 0;
};

class CAudioControlDlg {
 public:
  virtual ~CAudioControlDlg() = default;
  virtual QWidget* Window() = 0;
  virtual void StopAlarmSound() = 0;
  virtual void Close() = 0;
};

// The scheme panel: monitor schemes (projects and tasks) and the record plan.
class CSchemeDlg {
 public:
  virtual ~CSchemeDlg() = default;
  virtual QWidget* Window() = 0;
  // state 0 starts it, 8 (it was checked) stops it.
  virtual void StartStopProject(const std::string& name, int state) = 0;
  virtual void StartStopTask(const std::string& name, int state) = 0;
  // 0 idle, 2 paused, 3 running.
  virtual int State() = 0;
  virtual void TogglePause() = 0;
  // The running project and task ("" for none).
  virtual std::string CurrentProject() = 0;
  virtual std::string CurrentTask() = 0;
  // Stops the running project or task.
  virtual void StopScheme() = 0;
  virtual bool RecordPlanRunning() = 0;
  virtual void StartRecordPlan() = 0;
  virtual void StopRecordPlan() = 0;
  // The scheme manager dialog.
  virtual void OnSchemeManage() = 0;
  virtual void EnableManageButton(bool enable) = 0;
  virtual void ClosePopups() = 0;
};

class CMenuManageSettingDlg {
 public:
  virtual ~CMenuManageSettingDlg() = default;
  virtual QWidget* Window() = 0;
  virtual void UpdateRights() = 0;
};

// The device tree panel.
class CDeviceDlg {
 public:
  virtual ~CDeviceDlg() = default;
  virtual QWidget* Window() = 0;
  // Receives the re-posted device, decoder, decoder-server and stream messages.
  virtual QObject* Receiver() = 0;
  // The device and channel range of a dropped tree item (channels -1 for a device item);
  // false for an item it does not know.
  virtual bool GetDeviceChannelFromItem(intptr_t item, int& deviceId, int& firstChannel, int& lastChannel) = 0;
  // A channel item: 0 with device, channel and stream type; -2 a server device without a
  // channel (device set); -3 and below: nothing to open.
  virtual int ResolveChannelItem(intptr_t item, int& deviceId, int& channel, int& streamType) = 0;
  virtual void ShowDevManageDlg() = 0;
  virtual void ShowHealthReport() = 0;
  // The device selected in the tree; false when none.
  virtual bool GetSelectedDevice(DeviceInfo& out) = 0;
  // Logs the selected device out, or in when it is logged out.
  virtual void LogoffSelectedDevice() = 0;
  virtual void ClosePopups() = 0;
};

// The right bar: stacked panels.
class CRightBar {
 public:
  virtual ~CRightBar() = default;
  virtual QWidget* Window() = 0;
  virtual void Refresh() = 0;
  virtual void ExpandPanel(int panel) = 0;
  virtual CPTZDlg& Ptz() = 0;
  virtual CPTZ8OriDlg& PtzPad() = 0;
  virtual CColorDlg& Colour() = 0;
  virtual CAudioControlDlg& Audio() = 0;
  virtual CSchemeDlg& Scheme() = 0;
  virtual CMenuManageSettingDlg& MenuManage() = 0;
  virtual CDeviceDlg& Devices() = 0;
};

// The alarm video dialog (alarm-linked video in a window of its own).
class CAlarmLinkVideoDlg {
 public:
  virtual ~CAlarmLinkVideoDlg() = default;
  virtual QWidget* Window() = 0;
  // True when alarm-linked video goes to this dialog instead of the main grid.
  virtual bool InUse() = 0;
  virtual void OnAlarm(const AlarmLinkAction& action) = 0;
  // Hides and shows it again.
  virtual void ShowAgain() = 0;
  virtual void Close() = 0;
};

// The channel attribute dialog.
class CChannelAttrDlg {
 public:
  virtual ~CChannelAttrDlg() = default;
  virtual QWidget* Window() = 0;
  virtual void ShowAttr(intptr_t value1, intptr_t value2) = 0;
  virtual void Close() = 0;
};

// The progress dialog that the core's progress callback reports to.
class CProgressDlg {
 public:
  virtual ~CProgressDlg() = default;
  virtual QWidget* Window() = 0;
};

// The password change dialog, run modally by command 6201. The user store keeps only a
// hash of each password, so the dialog hands back the old password as typed, and the store
// checks it when it changes the password.
class CPasswordModifyDlg {
 public:
  virtual ~CPasswordModifyDlg() = default;
  // Runs modally; IDOK or IDCANCEL.
  virtual int Run(QWidget* owner) = 0;
  virtual std::string GetOldPassword() = 0;
  virtual std::string GetNewPassword() = 0;
};

// The bottom bar and the pages and management dialogs it creates on first use.
class CBottomBar {
 public:
  virtual ~CBottomBar() = default;
  virtual QWidget* Window() = 0;
  // Applies the operator's rights to its pages.
  virtual void ApplyRights() = 0;
  virtual void ShowNvdManageDlg() = 0;
  virtual void ShowNvdOperateDlg() = 0;
  virtual void ShowVORNManageDlg() = 0;
  virtual void ShowDecodeCardManageDlg() = 0;
  virtual void ShowAlarmPlanDlg() = 0;
  virtual void ShowAlarmConfigDlg() = 0;
  virtual void ShowRecordPlanDlg() = 0;
  virtual void ShowEmapManageDlg() = 0;
  virtual void ShowLogQueryDlg() = 0;
  virtual void ShowUserManageDlg() = 0;
  virtual void ShowExtScreenManageDlg() = 0;
  virtual void ShowSystemConfigDlg() = 0;
  // The alarm record dialog of the device information page.
  virtual void ShowAlarmRecordDlg() = 0;
  // The record management page, on its page 0, 1 or 2 (-1: as it is).
  virtual void ShowRecordManage(int page) = 0;
  // The e-map page, centred on the monitor.
  virtual void ShowEmapPage() = 0;
  // The decoder operation page shown or hidden (rights).
  virtual void ShowDecoderPage(bool show) = 0;
  // Receivers of re-posted messages (null when the page has no window).
  virtual QObject* DecoderPage() = 0;
  virtual QObject* EmapPage() = 0;
  virtual QObject* RecordManager() = 0;
  // The e-map page flashes an alarm's item.
  virtual void FlashAlarmItem(int deviceId, int index, int kind) = 0;
  virtual void ReleaseMap() = 0;
  virtual void ReloadMap() = 0;
  // A tree item dropped on a window that is not a main window: to the decoder page.
  virtual void DropOnDecoderPage(intptr_t item, intptr_t handle) = 0;
  // The decoder page shows no decoder.
  virtual void ShowNoDecoder() = 0;
  // The title of the record management page (its skin's RecordManage_Text, translated).
  virtual std::string RecordManageTitle() = 0;
  // Closes every page and management dialog it made.
  virtual void ClosePopups() = 0;
  // The help page of an active window it owns ("" when none): F1.
  virtual std::string HelpPageOf(QWidget* active) = 0;
};

// The extended screens (windows on further monitors).
class CExtScreens {
 public:
  virtual ~CExtScreens() = default;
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

// Everything above, as one set the main dialog owns.
struct ShellPanels {
  std::unique_ptr<CRightBar> rightBar;
  std::unique_ptr<CBottomBar> bottomBar;
  std::unique_ptr<CAlarmLinkVideoDlg> alarmVideo;
  std::unique_ptr<CChannelAttrDlg> channelAttr;
  std::unique_ptr<CProgressDlg> progress;
  std::unique_ptr<CPasswordModifyDlg> passwordModify;
  std::unique_ptr<CExtScreens> extScreens;
};

// The program's stand-ins, as children of parent (windows made with the main dialog as
// parent; none shown yet).
ShellPanels MakeStandInPanels(QWidget* parent, CClientCore& core, CClientConfig& config);

}  // namespace tavix
