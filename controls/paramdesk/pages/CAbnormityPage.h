#pragma once
// The abnormity page of devices of types 28 and 31 (dialog 336, "ABNORMITY"): what the
// device does on no disk, disk error, low disk space, network error and IP conflict. The
// disk and network records (page commands 75, 76) are read whole and sent back raw; the IP
// conflict is block 4 of the alarm page record (page command 68). Each record has its own
// result: an event whose record was not read is neither offered nor saved.
#include <memory>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/AlarmPageModel.h"
#include "controls/paramdesk/model/AlarmRecords.h"
#include "controls/paramdesk/pages/AlarmLinkage.h"

namespace tavix::paramdesk {

class CAbnormityPage final : public CParamPage {
 public:
  static constexpr int kDialogId = 336;
  enum Id : int {
    kGroup = 378, kGroupLabel = 375, kEvent = 379, kEventLabel = 373, kEnable = 465, kLowerLimitLabel = 823,
    kLowerLimit = 441, kLowerLimitRange = 202, kFirstAlarmOut = 964, kAlarmLatchLabel = CLinkageControls::kAlarmLatchLabel, kAlarmLatch = CLinkageControls::kAlarmLatch,
    kAlarmLatchSec = CLinkageControls::kAlarmLatchSec, kAlarmLatchRange = CLinkageControls::kAlarmLatchRange, kFirstRecord = 3931, kRecordLatchLabel = CLinkageControls::kRecordLatchLabel,
    kRecordLatch = CLinkageControls::kRecordLatch, kRecordLatchSec = CLinkageControls::kRecordLatchSec, kRecordLatchRange = CLinkageControls::kRecordLatchRange, kCaption = 878, kCopy = 555,
    kDefault = 269, kSave = 270, kRefresh = 678,
  };
  enum Command : int32_t { kDiskCommand = 75, kNetCommand = 76, kIpConflictCommand = 68 };
  static constexpr int kRecordLatchLow = 10, kRecordLatchHigh = 300;

  CAbnormityPage(QWidget* parent, PageContext context);
  ~CAbnormityPage() override;

  void OnEventChange();
  void OnSave();
  void OnRefresh();

  const DiskAbnormityRecord& Disk() const { return disk_; }
  const NetAbnormityRecord& Net() const { return net_; }
  AlarmPageRecord& Record() { return *record_; }
  // The event shown (alarm::AbnormityEvent), -1 for none.
  int ShownEvent() const { return shown_; }
  alarm::Rows ShownRows() const { return rows_.rows; }

 protected:
  void Load() override;

 private:
  struct EventRef {
    uint8_t* enable = nullptr;
    uint8_t* lowerLimit = nullptr;
    EventLinkage* linkage = nullptr;
  };
  void OnCommand(int id, int code) override;
  void ReadFacts();
  alarm::Facts MakeFacts() const;
  CLinkageControls::Counts Counts() const;
  bool Read(int kind);
  void FillLists(bool enable);
  void HideRows();
  void ShowEvent(int event);
  void StoreEvent(int event);
  EventRef Ref(int event);
  bool Available(int event) const;

  std::unique_ptr<AlarmPageRecord> record_;
  DiskAbnormityRecord disk_{};
  NetAbnormityRecord net_{};
  bool diskRead_ = false, netRead_ = false, ipRead_ = false;
  alarm::Switches switches_;
  bool alarmUpload_ = true;
  bool factsRead_ = false;
  int protocolLevel_ = 5, deviceType_ = 0, alarmOuts_ = 0, channels_ = 0;
  int32_t functionWord1_ = 0;
  int shown_ = -1;
  int remembered_ = 0;
  alarm::AbnormityRows rows_;
};

}  // namespace tavix::paramdesk
