#pragma once
// The general page (dialog 208): the device clock, date and time formats, menu language,
// what full disks do, the recording file length, device number, video standard, the
// device ID text and whether daylight saving is on. Reads page commands 15 to 18 (and 27
// on the types that keep an ID record) through the manager, saves 15, 17 and 27 with its
// Save button and the clock (16) with its own two buttons.
#include <QDateTime>
#include <QTimer>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/SystemRecords.h"

namespace tavix::paramdesk {

class CGeneralPage final : public CParamPage {
 public:
  enum Id : int {
    kTimePicker = 592, kDatePicker = 593, kSaveTime = 442, kSyncPc = 443, kDateFormat = 1015,
    kDateSeparator = 1026, kTimeFormat = 1017, kLanguage = 1019, kLanguageLabel = 285, kHddFull = 1050,
    kPackDuration = 1037, kDeviceNumber = 1018, kVideoStandard = 1016, kDvrId = 1014, kDvrIdLabel = 516,
    kDst = 464, kDstSet = 467, kSave = 270, kRefresh = 678,
  };
  static constexpr int kDialogId = 208;

  CGeneralPage(QWidget* parent, PageContext context);
  ~CGeneralPage() override;

  bool Loaded() const { return loaded_; }
  const GeneralPageRecord& Record() const { return page_; }
  // The clock a Sync PC sends (tests put theirs in).
  void SetClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

  void OnSave();
  void OnRefresh();
  void OnSaveTime(bool fromPc);
  // One tick of the page's clock: bounds the number edits, shows the device time and
  // moves it one second on. The page's timer calls it every second while it runs.
  void OnClockTimer();
  bool ClockRunning() const { return clock1s_.isActive(); }
  // Edits the daylight-saving rule in its dialog; it reaches the device with Save.
  void OnDst();

 protected:
  void Load() override;

 private:
  void ResetControls(bool enable);
  void ToControls();
  void FromControls();
  void ShowTime();
  void ReadTime();
  int DeviceType() const;
  void OnCommand(int id, int code) override;
  void FilterEdit(int id);
  void StartClock();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

  GeneralPageRecord page_{};
  LanguageListRecord languages_{};
  DvrIdRecord dvrId_{};
  bool dstSupported_ = false;
  bool loaded_ = false;
  int maxPackMinutes_ = 120;
  bool longDvrId_ = false;
  std::function<QDateTime()> clock_;
  QTimer clock1s_;
  bool filtering_ = false;
};

}  // namespace tavix::paramdesk
