#pragma once
// The event pages of devices of types 28 and 31, over the device's own per-entry records
// sent back raw: the alarm input page (local and network inputs) and the detection page
// (motion, loss, blind). One entry a source, each with its enable, sensor or sensitivity,
// schedule and a 956-byte linkage area whose first 548 bytes are an EventLinkage. The
// linkage rows and their show and store are the alarm event page's.
#include <array>
#include <vector>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/AlarmPageModel.h"
#include "controls/paramdesk/pages/AlarmLinkage.h"

namespace tavix::paramdesk {

class CEntryEventPage : public CParamPage {
 public:
  enum Id : int {
    kEventType = 378, kEventTypeLabel = 375, kSource = 379, kSourceLabel = 373, kSensor = 380, kSensorLabel = 374,
    kEnable = 465, kPeriodLabel = 691, kPeriod = 442, kEventLatchLabel = 826, kEventLatch = 444,
    kEventLatchSec = 540, kEventLatchRange = 344, kRegionLabel = 417, kRegion = 274, kAlarmLatchLabel = CLinkageControls::kAlarmLatchLabel,
    kAlarmLatch = CLinkageControls::kAlarmLatch, kAlarmLatchSec = CLinkageControls::kAlarmLatchSec, kAlarmLatchRange = CLinkageControls::kAlarmLatchRange, kRecordLatchLabel = CLinkageControls::kRecordLatchLabel, kRecordLatch = CLinkageControls::kRecordLatch,
    kRecordLatchSec = CLinkageControls::kRecordLatchSec, kRecordLatchRange = CLinkageControls::kRecordLatchRange, kSnapTimesLabel = 890, kCaption = 878, kDefault = 269,
    kCopy = 555, kSave = 270, kRefresh = 678,
  };
  static constexpr size_t kEntryLinkageBytes = 956;
  static constexpr size_t kMatrixBytes = 1256;

  // One record the page edits: its page command, entry size and field offsets.
  struct Buffer {
    int32_t pageCommand;
    alarm::Group group;
    size_t entry;
    size_t enable, sensor, sensorWidth, schedule, linkage;  // sensorWidth 0: none
  };
  // What tells the two pages apart.
  struct Kind {
    int dialogId;
    const char* caption;
    std::vector<Buffer> buffers;  // in event type order; saved last to first
    CLinkageControls::Boxes boxes;
    bool detection;
  };

  CEntryEventPage(QWidget* parent, PageContext context, Kind kind);
  ~CEntryEventPage() override;

  void OnEventTypeChanged();
  void OnSourceChanged();
  void OnSave();
  void OnRefresh();
  void OnCopy();
  void OnPeriod();
  void OnPtzSet();
  void OnRegionSelect();

  // The record of a buffer (by position in the kind's list).
  std::vector<uint8_t>& Record(size_t buffer) { return records_[buffer]; }
  int CurrentBuffer() const { return current_; }
  int ShownEntry() const { return shown_; }
  alarm::Rows ShownRows() const { return rows_; }

 protected:
  void Load() override;

 private:
  void OnCommand(int id, int code) override;
  void ReadFacts();
  bool Read(bool refresh);
  void FillEventTypes(bool enable);
  void HideControls();
  void ShowEntry(int index);
  void StoreEntry(int index);
  uint8_t* Entry(int buffer, int index);
  EventLinkage& LinkageOf(uint8_t* entry) const;
  alarm::Facts MakeFacts() const;
  CLinkageControls::Counts Counts() const;
  bool LocalSource() const;

  Kind kind_;
  std::vector<std::vector<uint8_t>> records_;
  std::vector<bool> read_;
  std::vector<uint8_t> matrix_;
  alarm::Switches switches_;
  bool factsRead_ = false;
  int protocolLevel_ = 5, deviceType_ = 0, alarmIns_ = 0, alarmOuts_ = 0, videoChannels_ = 0, localChannels_ = 0;
  int rawChannels_ = 0;
  bool snapshots_ = false, nve_ = false, matrixAvailable_ = false;
  int32_t functionWord1_ = 0, functionWord24_ = 0;
  int current_ = -1, shown_ = -1, eventType_ = -1;
  alarm::Rows rows_;
};

}  // namespace tavix::paramdesk
