#pragma once
// The "Device Attribute" panel: the identity fields of a device, a network decoder ("NVD")
// or a decoder server ("VORN"), and for a device its run state (login, recording per
// channel, disks, capacity, the four alarm kinds) as the client core's device record holds
// it. A 1,000 ms timer re-reads the record and wakes a health worker that asks the core to
// collect the shown device's health again; wakes collapse into one pending collection.
// Modeless and kept: OK, Enter and the close box hide it; the worker ends with the panel.
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/CCtrlColorChange.h"
#include "ui/CWndResizeInfo.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix {

class CClientConfig;
class IDevicesCore;
class CDeviceHealthWorker;
struct DeviceInfo;

// What the panel needs outside itself. The program's implementation may keep every default.
class IDeviceStatusHost {
 public:
  virtual ~IDeviceStatusHost() = default;
  // Runs on the panel's health worker thread: re-collects the device's health block into
  // the core's device record. The default asks the core (CheckDeviceHealth).
  virtual int CollectHealth(IDevicesCore& core, int deviceId);
  // The panel was hidden by OK, Enter or its close box (the main window's close-all too).
  virtual void OnPanelHidden() {}
};

class CDeviceInfoSimpleDlg : public ui::CTemplateDialog {
 public:
  static constexpr int kTemplateId = 256;
  static constexpr int kTitle = 1884;
  static constexpr int kDesc = 1885;
  static constexpr int kType = 1887;
  static constexpr int kAddress = 1891;
  static constexpr int kLoginType = 1888;
  static constexpr int kCardSn = 1889;
  static constexpr int kShowRunState = 1913;
  static constexpr int kLoginState = 1890;
  static constexpr int kRecordState = 1892;
  static constexpr int kDisk = 1893;
  static constexpr int kCapacity = 1894;
  static constexpr int kOuterAlarm = 1895;
  static constexpr int kMotion = 1896;
  static constexpr int kVideoCover = 1897;
  static constexpr int kVideoLost = 1898;
  static constexpr int kLoginStateLabel = 1904;
  static constexpr int kRecordStateLabel = 1905;
  static constexpr int kDiskLabel = 1906;
  static constexpr int kCapacityLabel = 1907;
  static constexpr int kOuterAlarmLabel = 1908;
  static constexpr int kMotionLabel = 1909;
  static constexpr int kVideoCoverLabel = 1910;
  static constexpr int kVideoLostLabel = 1911;
  static constexpr int kLegend = 1912;
  static constexpr int kOk = 1;
  static constexpr int kTimerId = 4660;
  static constexpr int kTimerMs = 1000;

  // The window sizes of both layouts, in pixels of the classic dialog font (6 x 13); the
  // panel scales them to its own font.
  static constexpr int kSmallWidth = 373;
  static constexpr int kSmallHeight = 295;
  static constexpr int kLargeWidth = 733;
  static constexpr int kLargeHeight = 550;

  CDeviceInfoSimpleDlg(IDevicesCore& core, CClientConfig& config, IDeviceStatusHost& host, QWidget* parent = nullptr);
  ~CDeviceInfoSimpleDlg() override;

  // Fills the panel for a device (kind ""), a decoder ("NVD") or a decoder server ("VORN").
  void ShowDevice(int id, const std::string& kind);
  // Shows the stored device again when the panel is visible.
  void Refresh();
  // Hides the panel.
  void OnOK();
  // The 1,000 ms tick.
  void OnTimer();
  // Shows (1) or hides (0) the run-state rows, resizing the window; the first show starts
  // the health worker.
  void SetRunStateVisible(int flag);
  // Fills the run-state edits from the stored device's record: 0, or -1 when the device is
  // not in the table.
  int RefreshRunState();

  static std::string FormatRecordState(const DeviceInfo& device);
  static std::string FormatDiskState(const DeviceInfo& device);
  static std::string FormatCapacity(int32_t firstTotalMb, int32_t secondTotalMb);
  static std::string FormatAlarmState(int count, const int32_t* flags, const int64_t* times);
  static std::string LoginTypeText(int loginType);

  int DeviceId() const { return deviceId_; }
  const std::string& Kind() const { return kind_; }
  int RunStateFlag() const { return runState_; }
  bool TimerActive() const { return timer_.isActive(); }
  // Null until the run state was first shown (or when the worker could not start).
  CDeviceHealthWorker* Worker() const { return worker_.get(); }
  // The window size of a layout (1 large, 0 small) for the panel's font.
  QSize LayoutSize(int large) const;

 protected:
  void OnCommand(int id, int code) override;
  void reject() override {}  // Escape does nothing
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SetText(int id, const std::string& text);
  void StopTimer();

  IDevicesCore& core_;
  CClientConfig& config_;
  IDeviceStatusHost& host_;
  int deviceId_ = 0;
  std::string kind_;
  int runState_ = 0;
  QTimer timer_;
  CCtrlColorChange colours_;
  CWndResizeInfo layout_;
  std::unique_ptr<CDeviceHealthWorker> worker_;
};

}  // namespace tavix
