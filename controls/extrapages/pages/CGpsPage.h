#pragma once
// The GPS page (type 513, dialog 261, "GPS"): the live position a device reports, shown,
// not edited: the fix time, latitude and longitude in degrees, minutes and seconds, the
// speed. The page hands the host a report callback (command 501) whose user value is the
// page's object handle; reports arrive on the host's delivery thread and land in the
// page's mailbox, which a 100 ms timer shows. Shown, the page subscribes (502 on channel
// 1, keep time and interval); hidden, it stops (502 on channel 0). Destroyed, it takes
// the callback back (501 with none); a report for its handle is then dropped.
#include <QTimer>
#include <cstdint>

#include "controls/extrapages/CInterPageDlg.h"
#include "controls/extrapages/model/GpsModel.h"

namespace tavix::extrapages {

class CGpsPage final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 261;
  static constexpr int kTickMs = 100;
  enum Id : int {
    kTime = 365, kLongitude = 362, kLatitude = 363, kSpeed = 366, kKeepTime = 361, kInterval = 360,
    kSet = 359, kStop = 364, kSpare = 319,
    kTimeLabel = 2001, kGmtLabel, kLongitudeLabel, kLatitudeLabel, kSpeedLabel, kKeepLabel, kIntervalLabel,
  };
  // The status as the host passes it, by value.
  struct Status {
    uint8_t bytes[gps::kStatusSize];
  };
  using ReportCallback = void (*)(int32_t login, Status status, intptr_t user);
  // Command 501's record: the callback and its user value (none: take it back).
  struct CallbackRecord {
    ReportCallback callback = nullptr;
    intptr_t user = 0;
  };
  // Command 502's record: how long and how often the device reports, in seconds.
  struct ReportRecord {
    int32_t keepSeconds = 0;
    int32_t intervalSeconds = 0;
  };

  CGpsPage(CExtrapagesCtrl* control, QWidget* parent);
  ~CGpsPage() override;

  // The report callback the page registers.
  static void OnGpsData(int32_t login, Status status, intptr_t user);
  int32_t Handle() const { return handle_; }
  bool Subscribed() const { return subscribed_; }
  // The timer's step: shows the mailbox's values.
  void OnTimer();

 protected:
  void Load() override {}
  void OnCommand(int id, int code) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Subscribe();
  void Unsubscribe();

  int32_t handle_ = 0;
  bool subscribed_ = false;
  QTimer timer_;
};

}  // namespace tavix::extrapages
