#pragma once
// The device configuration window: a skinned, captionless pop-up that hosts the
// configuration host control and hands it the client's login of one device, the device's
// address and the main settings file's path; the control builds the pages and does the
// device traffic over that login. Made once by the device tree panel, kept hidden between
// uses. Without the control (its class not registered) the window shows "not installed"
// in the control's place, makes no call and still closes. UI thread only.
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/com/OptionHostContract.h"
#include "ui/CSkinDialog.h"
#include "ui/TitleDialogSkins.h"
#include "ui/kit/ControlHost.h"
#include "View/devices/CPreviewSurface.h"

class QTimer;

namespace tavix {

class CClientConfig;
class IDevicesCore;

// The host's typed wrapper of the configuration host control over the generic handle.
// Without the control no call is dispatched: ShowCfgUI gives 0 and SetLoginHandleIni FALSE.
class COptionHost : public ui::ControlHost {
 public:
  static constexpr const char* kClassId = optionhost::kClassId;
  static constexpr int kShowCfgUI = optionhost::kShowCfgUI;
  static constexpr int kSetLoginHandleIni = optionhost::kSetLoginHandleIni;

  COptionHost();
  ~COptionHost() override;

  // Makes the control as a child of parent; false (and nothing made) when the class has
  // no creator.
  bool Create(QWidget* parent, int controlId) { return CreateControl(parent, controlId, false) != nullptr; }

  // Dispatch 4: show flag (BOOL), parameter (long) -> long.
  int32_t ShowCfgUI(int32_t show, int32_t parameter);
  // Dispatch 8: login handle, user name, language file path, parameter text -> BOOL.
  int32_t SetLoginHandleIni(int32_t login, const std::string& user, const std::string& languageFile,
                            const std::string& parameters);

  // The control's PreviewVideo event: window handle, channel, start (non-zero) or stop.
  using PreviewHandler = std::function<void(intptr_t window, int channel, bool start)>;
  void SetPreviewHandler(PreviewHandler handler) { preview_ = std::move(handler); }
  // The control's HostNotice event: kind (1 address changed, 2 relogin needed, 3 PPPoE
  // stopped) and the new address.
  using NoticeHandler = std::function<void(int kind, const std::string& address)>;
  void SetNoticeHandler(NoticeHandler handler) { notice_ = std::move(handler); }

 protected:
  void OnEvent(int dispatchId, const ui::ControlArgs& args) override;

 private:
  PreviewHandler preview_;
  NoticeHandler notice_;
};



class CDevConfigDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 167;
  static constexpr int kControlId = 1025;
  static constexpr int kClose = 2331;
  static constexpr int kNotInstalledId = 1026;
  // The control's place in dialog units.
  static constexpr int kControlX = 16, kControlY = 28, kControlCx = 502, kControlCy = 325;
  // The operation-log record of a device opened.
  static constexpr int kLogType = 1;
  static constexpr int kLogCode = 1007;

  CDevConfigDlg(IDevicesCore& core, CClientConfig& config, QWidget* parent = nullptr);
  ~CDevConfigDlg() override;

  // Binds the skin, makes the control (or the "not installed" area) and centres the
  // window on the desktop; stays hidden. True once made.
  bool Create();
  // The caller has centred and shown the window: shows "Loading..." in the caption and
  // loads the device from a one-shot timer (its id the device id) so that the caption
  // paints first. 1.
  int OpenDevice(int deviceId, int unused = 0);
  // The timer of a device: loads it and restores the caption.
  void OnTimer(int deviceId);
  // Hands the device's login to the control and shows its pages: 1, or 0 when the device
  // is unknown or logged out, or the control refused the login (or is missing).
  int LoadDevice(int deviceId);
  // The close button (and the main window's close-all): preview stopped, pages torn down,
  // window hidden.
  void Close();
  // A page's preview request: plays (or stops) the channel of the device shown in the
  // given window through the core.
  void OnPreviewVideo(intptr_t window, int channel, bool start);
  // A page's save cut the link to the device, as a browser window hosting the control would
  // be told: after kNoticeCloseMs the window closes; for a new address the device list
  // takes it (the device logs in again there) and the window opens again on the device
  // once it is logged in at that address (for at most kReopenWaitMs). A new login needed
  // (DHCP on) or a stopped PPPoE link only closes it.
  void OnHostNotice(int kind, const std::string& address);
  static constexpr int kNoticeCloseMs = 3000;
  static constexpr int kReopenWaitMs = 30000;
  // The device whose pages are shown (0: none).
  int DeviceShown() const { return deviceShown_; }

  // The parameter text handed to the control.
  static std::string BuildParameters(const std::string& address, const std::string& iniPath);

  COptionHost& Control() { return control_; }
  // The caption text shown now, and the devices whose timer is pending.
  std::string CaptionText() const;
  bool TimerPending(int deviceId) const;

 protected:
  void OnCommand(int id, int code) override;

 private:
  std::string TitleText() const;
  QRect ControlArea() const;

  IDevicesCore& core_;
  CClientConfig& config_;
  CDevConfigSkin skin_;
  COptionHost control_;
  QPointer<QWidget> notInstalled_;
  QPointer<CPreviewSurface> surface_;  // in the page's picture area while a preview plays
  bool created_ = false;
  int deviceShown_ = 0;
  // One timer per device opened so far; pending until it fired or was handled.
  struct PendingLoad {
    std::unique_ptr<QTimer> timer;
    bool pending = false;
  };
  std::map<int, PendingLoad> loads_;
  // The device waited for at its new address, and the timer that looks.
  int reopenDevice_ = 0;
  std::string reopenAddress_;
  int64_t reopenUntilMs_ = 0;
  std::unique_ptr<QTimer> reopenTimer_;
  void CheckReopen();
};

}  // namespace tavix
