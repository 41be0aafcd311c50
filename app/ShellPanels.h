#pragma once
// The windows the main dialog owns besides its grid and its top and left bars, each as the
// interface the main dialog reaches it through. The program's windows come from
// MakeProgramPanels (app/ProgramPanels.h); tests give recording doubles. Window() is the
// widget the main dialog places (null: none).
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
#include "View/liveview/RightBarPanels.h"
#include "ui/IAlarmLinkVideo.h"

namespace tavix {

namespace vistagrid {
class CVistagridctrl1;
}
class CEmapVideoDlg;

// The channel attribute dialog.
class IChannelAttr {
 public:
  virtual ~IChannelAttr() = default;
  virtual QWidget* Window() = 0;
  virtual void ShowAttr(intptr_t value1, intptr_t value2) = 0;
  virtual void Close() = 0;
};

// The progress dialog that the core's progress callback reports to.
class IProgress {
 public:
  virtual ~IProgress() = default;
  virtual QWidget* Window() = 0;
  // value 0 (empty) to 200 (full): WM_DECODE_CARD_PROGRESS through the main window.
  virtual void SetProgress(int value) = 0;
  // Shown while the decode card starts, hidden after.
  virtual void Begin() {}
  virtual void End() {}
};

// The password change dialog, run modally by command 6201. The user store keeps only a
// hash of each password, so the dialog hands back the old password as typed, and the store
// checks it when it changes the password.
class IPasswordModify {
 public:
  virtual ~IPasswordModify() = default;
  // Runs modally; IDOK or IDCANCEL.
  virtual int Run(QWidget* owner) = 0;
  virtual std::string GetOldPassword() = 0;
  virtual std::string GetNewPassword() = 0;
  // A line the dialog shows above its buttons saying why it is open (empty: none).
  virtual void SetNotice(const std::string& text) { (void)text; }
};

// The bottom bar and the pages and management dialogs it creates on first use.
class IBottomBar {
 public:
  virtual ~IBottomBar() = default;
  virtual QWidget* Window() = 0;
  // Applies the operator's rights to its pages.
  virtual void ApplyRights() = 0;
  virtual void ShowNvdManageDlg() = 0;
  virtual void ShowNvdOperateDlg() = 0;
  virtual void ShowVORNManageDlg() = 0;
  virtual void ShowDecodeCardManageDlg() = 0;
  virtual void ShowAlarmPlanDlg() = 0;
  virtual void ShowAlarmConfigDlg() = 0;
  // The alarm configuration on its linkage page, the channel chosen as the alarm source.
  virtual void ShowAlarmLinkPage(int deviceId, int channel) {
    (void)deviceId;
    (void)channel;
    ShowAlarmConfigDlg();
  }
  virtual void ShowRecordPlanDlg() = 0;
  virtual void ShowEmapManageDlg() = 0;
  virtual void ShowLogQueryDlg() = 0;
  virtual void ShowUserManageDlg() = 0;
  virtual void ShowExtScreenManageDlg() = 0;
  virtual void ShowSystemConfigDlg() = 0;
  // The alarm record dialog of the device information page.
  virtual void ShowAlarmRecordDlg() = 0;
  // The same, except that a visible dialog is not hidden first.
  virtual void ShowAlarmRecordDlgIfHidden() { ShowAlarmRecordDlg(); }
  // The record management page, on its page 0, 1 or 2 (-1: as it is).
  virtual void ShowRecordManage(int page) = 0;
  // The record management page on its first page with the device's channel in its query
  // pages.
  virtual void ShowRecordManageDlgAt(int deviceId, int channel) { (void)deviceId, (void)channel; }
  // The record plan dialog with the plan row of the device's channel selected (added when
  // absent).
  virtual void ShowRecordPlanDlgAt(int deviceId, int channel) { (void)deviceId, (void)channel; }
  // The e-map page, centred on the monitor.
  virtual void ShowEmapPage() = 0;
  // The decoder operation page shown or hidden (rights).
  virtual void ShowDecoderPage(bool show) = 0;
  // The decoder operation page shows the decoder (nothing without the page).
  virtual void SelectDecoder(int decoderId) = 0;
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
  // The record management window's playback grid (null without that window), its next
  // window selected, its playback stopped.
  virtual vistagrid::CVistagridctrl1* PlaybackGrid() { return nullptr; }
  virtual void SelectNextPlaybackWindow() {}
  virtual void ResetPlayback() {}
  // The e-map page's video popup (null while it has none).
  virtual CEmapVideoDlg* EmapVideoPopup() { return nullptr; }
  // What a window of the bar reloads after the device list changed.
  enum class DeviceListReload { kAlarmPlanDevices, kRecordPlanDevices, kAlarmConfigPages, kDecoderOperation, kEmapControl };
  virtual void ReloadAfterDeviceChange(DeviceListReload what) { (void)what; }
};

// Everything above, as one set the main dialog owns.
struct ShellPanels {
  std::unique_ptr<IRightBar> rightBar;
  std::unique_ptr<IBottomBar> bottomBar;
  std::unique_ptr<IAlarmLinkVideo> alarmVideo;
  std::unique_ptr<IChannelAttr> channelAttr;
  std::unique_ptr<IProgress> progress;
  std::unique_ptr<IPasswordModify> passwordModify;
  std::unique_ptr<IExtScreens> extScreens;
};

}  // namespace tavix
