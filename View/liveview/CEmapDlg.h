#pragma once
// The e-map page: a pop-up dialog holding the e-map viewer control. It loads the
// operator's map, marks the cameras and alarm inputs of the device table with their
// online state, flashes items on alarms, opens a camera's video in the selected main
// window on a double click, and offers a context menu (configuration, channel attribute,
// video in the e-map pop-up).
//
// Map item ids: a channel key "10010002", a network camera's or alarm device's device id
// "1003", an alarm input "1001A0". UI thread only.
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "View/liveview/CAtlasviewerctrl.h"
#include "View/liveview/EmapDialogFrame.h"
#include "platform/AppMessages.h"
#include "ui/CSkinDialog.h"
#include "ui/CWndResizeInfo.h"
#include "ui/TitleDialogSkins.h"

namespace tavix {

class CClientConfig;
class IEmapCore;
class CEmapVideoDlg;
class IEmapHost;
struct DeviceInfo;

class CEmapDlg : public CEmapFrameDialog {
 public:
  static constexpr int kTemplateId = 162;
  static constexpr int kViewerId = 1023;
  static constexpr int kClose = 2341;
  static constexpr int kSizeSwitch = 2342;
  // Context menu commands.
  static constexpr uint32_t kCmdEmapConfig = 4004;
  static constexpr uint32_t kCmdChannelAttr = 4027;
  static constexpr uint32_t kCmdPlayExclusive = 2487;
  // Viewer item types.
  static constexpr int kItemCamera = 1;
  static constexpr int kItemAlarmInput = 5;
  static constexpr int kItemAlarmDevice = 10;

  CEmapDlg(IEmapCore& core, CClientConfig& config, IEmapHost& host, QWidget* parent = nullptr);
  ~CEmapDlg() override;

  // Binds the skin and makes the viewer (or its "not installed" area); hidden.
  bool Create();

  // The channel key of an item id: a number of 1000 to 9999 is a device id (channel 0);
  // a larger number is a key whose kind digit must be 0 and whose device lies in 1000 to
  // 9999. 0 for anything else.
  static int32_t ParseItemKey(const std::string& id);
  // Device and index of any item id (channel key, device id, "device A input"); false
  // when the id names no device id from 1000 to 9999.
  static bool SplitItemId(const std::string& id, int32_t& device, int32_t& index);

  void ReloadMap();
  void RefreshNodes();
  // Lets go of the map file (before the operator's files are replaced).
  void ReleaseMap();
  // An alarm: kind 0 the camera or the alarm device (by the device's type), kind 1 the
  // alarm input.
  void FlashAlarmItem(int deviceId, int index, int kind);
  // WM_USER + 107 for one device.
  void OnDeviceLoginState(int deviceId, bool online);
  // Viewer events.
  void OnCameraDoubleClicked(int32_t value, const std::string& id);
  void OnRBtnDownOnCtrl(int32_t hit, int32_t nodeType, const std::string& id, int32_t selected);
  // The camera's video in the e-map pop-up.
  void PlayInExclusiveWindow(const std::string& id);

  // Where the main dialog re-posts WM_USER + 107.
  QObject* Receiver() const { return receiver_.get(); }
  CAtlasviewerctrl& Viewer() { return viewer_; }
  // The pop-up (null before its first use).
  CEmapVideoDlg* VideoDlg() const { return videoDlg_.get(); }

 protected:
  void OnCloseButton() override;

 private:
  void MarkDevice(const DeviceInfo& device, int state);
  void Layout();

  IEmapCore& core_;
  CClientConfig& config_;
  IEmapHost& host_;
  CEmapDlgSkin skin_;
  CAtlasviewerctrl viewer_;
  std::unique_ptr<CEmapVideoDlg> videoDlg_;
  std::unique_ptr<platform::AppMessageReceiver> receiver_;
};

}  // namespace tavix
