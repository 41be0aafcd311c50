#pragma once
// What the record management window and its pages need of each other and of the main
// window. The container (CRecordManageDlg) owns the tab pages through IRecordPage; the
// pages reach the container through IRecordManage and the main window through
// IRecordPagesHost. Tests give recording doubles for each.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/netsdk/NetSdk.h"

namespace tavix {

namespace vistagrid {
class CVistagridctrl1;
}

// The picture preview window a page opens for a picture row (modeless, kept).
class IPreviewPicture {
 public:
  virtual ~IPreviewPicture() = default;
  virtual QWidget* Window() = 0;
  // Shows the picture and its path: 1 when it shows, 0 otherwise.
  virtual int LoadPicture(const std::string& path) = 0;
};

// The main window's services for the record pages. Windows are playback windows; -1 is
// the selected one. Play calls return 0 on success or a negative code (-101: window -1 and
// no window selected).
class IRecordPagesHost {
 public:
  virtual ~IRecordPagesHost() = default;
  virtual int PlayBackByTime(int window, int deviceId, int channel, const NetSdkTime& start,
                             const NetSdkTime& end) = 0;
  virtual int PlayRemoteFile(int window, int deviceId, const NetSdkRecordFile& record) = 0;
  virtual int PlayRemoteFiles(int window, int deviceId, const std::vector<NetSdkRecordFile>& records) = 0;
  virtual int PlayLocalFile(int window, int deviceId, int channel, const std::string& path) = 0;
  virtual int PlayLocalFiles(int window, int deviceId, int channel, const std::vector<std::string>& paths) = 0;
  // The main window's playback command for a playback window.
  virtual int PlaybackControl(int window, int command, int value) = 0;
  // The main window's next-window command for the playback view.
  virtual void SelectNextPlaybackWindow() = 0;
  // A slide-in notice: PopupNotice(title, text, kind, appearMs, stayMs, disappearMs, spare).
  virtual void PopupNotice(const std::string& title, const std::string& text, int kind, int appearMs, int stayMs,
                           int disappearMs, int spare) = 0;
  // Starts the start-up worker's copy of the core's backup list when it is not running.
  virtual void StartFileBackup() = 0;
  // A picture preview window with the given parent (null: none can be made).
  virtual std::unique_ptr<IPreviewPicture> MakePreviewPicture(QWidget* parent) = 0;
};

// The record management window as its pages see it.
class IRecordManage {
 public:
  virtual ~IRecordManage() = default;
  // Selects the tab (0 device records, 1 linkage, 2 local, 3 downloads, 4 conversions).
  virtual void SelectPage(int index) = 0;
  // The playback grid's window count for n channels (reset: back to 4).
  virtual void SetWindowLayout(int reset, int channelCount) = 0;
  // A playback window's record-day state changed (what 0x480 and 0x482 carry).
  virtual void OnDayQueryMessage(int window) = 0;
  // Repaints the day bar from the window's record-day map.
  virtual void ShowDayBar(int window) = 0;
  // The conversion page re-reads its list.
  virtual void RefreshConversionList() = 0;
  // The playback grid (null before it exists).
  virtual vistagrid::CVistagridctrl1* Grid() = 0;
};

// One tab page as the container drives it. Members a page does not have do nothing.
class IRecordPage {
 public:
  virtual ~IRecordPage() = default;
  virtual QWidget* Window() = 0;
  // Refills the device lists with free choice.
  virtual void ResetDevices() {}
  // Refills the device lists and locks them to the device (channel -1: all channels).
  virtual void LockToDevice(int deviceId, int channel) {
    static_cast<void>(deviceId);
    static_cast<void>(channel);
  }
  // The page resets itself the next time it is shown.
  virtual void SetResetOnShow() {}
  // Hides the page's picture preview when it is visible.
  virtual void ClosePreview() {}
  // Re-reads the page's list (the conversion page).
  virtual void RefreshList() {}
};

// Makers of the five tab pages, each a child of the tab control (tab). A null maker or a
// null result leaves an empty page.
struct RecordPageMakers {
  using Maker = std::function<IRecordPage*(QWidget* tab, IRecordManage& container)>;
  Maker device;      // tab 0 "DevRecord"
  Maker linkage;     // tab 1 "Linkage Record"
  Maker local;       // tab 2 "LocalRecord"
  Maker download;    // tab 3 "DownLoad"
  Maker conversion;  // tab 4 "Tvr To Avi"
};

}  // namespace tavix
