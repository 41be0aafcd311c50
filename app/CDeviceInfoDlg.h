#pragma once
// The device information page of the bottom bar ("DevInfo_config.ini"): one logged-in
// device at a time, its title with its channel count, its address, three device lamps and
// three rows of sixteen channel lamps. Each refresh moves on to the next logged-in device
// of the core's rotation; timer 3 refreshes every interval while the page is visible.
#include <QBasicTimer>
#include <QPointer>
#include <array>
#include <memory>
#include <string>
#include <type_traits>

#include "core/DeviceInfo.h"
#include "ui/CSkinDialog.h"

namespace tavix {

class CClientConfig;
class IAlarmPopupCore;
class ISettingsCore;
class CDeviceInfoSkin;

class CDeviceInfoDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 158;
  static constexpr int kRefreshTimer = 3;

  // Lit lamps: the three device lamps and the three rows of sixteen.
  struct Lamps {
    bool diskError = false;
    bool diskFull = false;
    bool encoderError = false;
    std::array<std::array<bool, 16>, 3> rows{};
    friend bool operator==(const Lamps&, const Lamps&) = default;
  };
  // The lamps of a device for the alarm kinds of rows 2 and 3 (8449 external alarm, 8450
  // motion, 8451 video loss, 8452 shelter, 8453 sound; any other: dark).
  static Lamps LampsOf(const DeviceInfo& device, int row2Kind, int row3Kind);

  // The alarm pop-up reads the recent alarms through the core's pop-up view (null: no
  // pop-up); a core that serves both views can stand for both.
  CDeviceInfoDlg(ISettingsCore& core, IAlarmPopupCore* alarms, CClientConfig& config, QWidget* parent);
  template <class Core>
    requires std::is_base_of_v<ISettingsCore, Core> && std::is_base_of_v<IAlarmPopupCore, Core>
  CDeviceInfoDlg(Core& core, CClientConfig& config, QWidget* parent)
      : CDeviceInfoDlg(core, static_cast<IAlarmPopupCore*>(&core), config, parent) {}
  ~CDeviceInfoDlg() override;

  bool Create();
  // Copies the alarm kinds and the interval; restarts timer 3.
  void ReloadSettings();
  // With next set, the next logged-in device; without, no device.
  void Refresh(bool next);
  // Timer 3: the next device when visible.
  void OnTimer(int id);
  // The alarm pop-up (made on first use, owned by the page), hidden and shown again
  // so that it comes to the front; IfHidden leaves a visible one where it is.
  void ShowAlarmRecords();
  void ShowAlarmRecordsIfHidden();
  QWidget* AlarmRecordDialog() const { return alarmRecords_.data(); }

  int IntervalSeconds() const { return intervalSeconds_; }
  const Lamps& Shown() const { return lamps_; }
  int ShownDeviceId() const { return shownDevice_; }
  std::string TitleText() const;
  std::string AddressText() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  // A double click on the page or any of its controls opens the alarm records; the click
  // then goes its normal way.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void ApplyLamps();
  void RestartTimer();

  ISettingsCore& core_;
  IAlarmPopupCore* alarms_;
  CClientConfig& config_;
  std::unique_ptr<CDeviceInfoSkin> skin_;
  int row2Kind_ = 8451;
  int row3Kind_ = 8452;
  int intervalSeconds_ = 0;
  int shownDevice_ = 0;
  Lamps lamps_;
  QBasicTimer timer_;
  QPointer<QWidget> alarmRecords_;
};

}  // namespace tavix
