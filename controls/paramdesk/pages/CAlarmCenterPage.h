#pragma once
// The alarm centre page (dialog 331, "ALARM CENTER"): whether the device reports to an
// alarm centre, its address and port, and the report day and hour when the device has them
// (page command 34). A record that was not read is neither shown nor saved.
#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/AlarmRecords.h"
#include "ui/kit/FieldBindings.h"

namespace tavix::paramdesk {

class CAlarmCenterPage final : public CParamPage {
 public:
  static constexpr int kDialogId = 331;
  enum Id : int {
    kEnable = 465, kHostIpLabel = 884, kHostIp = 885, kHostPortLabel = 1555, kHostPort = 1556,
    kHostPortRange = 1557, kDayLabel = 419, kDay = 418, kHourLabel = 428, kHour = 427, kDefault = 269,
    kSave = 270, kRefresh = 678,
  };
  static constexpr int32_t kCenterCommand = 34;

  CAlarmCenterPage(QWidget* parent, PageContext context);
  ~CAlarmCenterPage() override;

  void OnSave();
  void OnRefresh();

  const AlarmCenterPageRecord& Record() const { return record_; }
  bool Loaded() const { return loaded_; }

 protected:
  void Load() override;

 private:
  void OnCommand(int id, int code) override;
  bool Read(int kind);
  void FillLists(bool enable);
  static const ui::FieldBindings<AlarmCenterPageRecord>& Fields();
  void ShowValues();
  void StoreValues();

  AlarmCenterPageRecord record_{};
  bool loaded_ = false;
};

}  // namespace tavix::paramdesk
