/*
 * Keeps the state and handlers of a page that edits one block of a larger record at a time. The
 * pair group_ and shown_ says which block is on screen, and both start at values that stand for no
 * block. Loading, checking and storing a block are separate steps, so edits can be checked and
 * written back before another block takes over the same controls. The mode, the device facts and
 * the marks per group sit beside the record and live as long as the page.
 */
#pragma once
// The alarm event page (dialog 213): for every alarm source, when the event is watched and
// what it triggers. One page serves three nodes by mode: 0 "ALARM." (local, network and
// wireless inputs), 1 "DETECT" (motion, loss, blind, static detection, audio alarm), 2
// "ABNORMITY" (disk and network abnormities). Every source is one block of the page's
// AlarmPageRecord, edited in place and sent back by Save. On per-channel devices channel
// 0 is read at reload, any other channel when first chosen, and a save sends only the
// channels read or copied to.
#include <array>
#include <memory>
#include <vector>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/AlarmPageModel.h"
#include "controls/paramdesk/model/AlarmRecords.h"
#include "controls/paramdesk/pages/AlarmLinkage.h"

namespace tavix::paramdesk {

class CAlarmPage final : public CParamPage {
 public:
  static constexpr int kDialogId = 213;
  // Ids written as CLinkageControls names are aliases of that class's own ids, so a change there
  // carries over to this page. The plain numbers belong to this page alone and must stay clear of
  // the aliased ones.
  enum Id : int {
    kEventType = 378, kEventTypeLabel = 375, kSource = 379, kSourceLabel = 373, kSensor = 380, kSensorLabel = 374,
    kEnable = 465, kPeriodLabel = 691, kPeriod = 442, kEventLatchLabel = 826, kEventLatch = 444,
    kEventLatchSec = 540, kEventLatchRange = 344, kLowerLimitLabel = 823, kLowerLimit = 441,
    kLowerLimitRange = 202, kVolumeLabel = 828, kVolumeLow = 829, kVolumeTilde = 832, kVolumeHigh = 830,
    kRegionLabel = 417, kRegion = 274, kWirelessLabel = 418, kWireless = 275, kStaticLatchLabel = 8362,
    kStaticLatch = 8361, kAlarmOutMaster = CLinkageControls::kAlarmOutMaster, kAlarmOutLabel = CLinkageControls::kAlarmOutLabel, kWirelessOutMaster = CLinkageControls::kWirelessOutMaster,
    kWirelessOutLabel = CLinkageControls::kWirelessOutLabel, kRecordMaster = CLinkageControls::kRecordMaster, kTourMaster = CLinkageControls::kTourMaster, kCaptureMaster = CLinkageControls::kCaptureMaster, kMatrixMaster = CLinkageControls::kMatrixMaster,
    // These are the first ids of runs of check boxes, one run for each row. The bases lie 32
    // apart, so entry 5 of the record row is 8064 + 5 = 8069, and an entry 32 would already be
    // 8096, the first box of the tour row.
    kFirstAlarmOut = 8000, kFirstWirelessOut = 8032, kFirstRecord = 8064, kFirstTour = 8096, kFirstCapture = 8128,
    // The back and forward buttons have one id per box row: 8340 to 8345 go back and 8346 to 8351
    // go forward. The gap of 6 equals kBoxRows, so adding a row means moving the forward ids too.
    kFirstMatrix = 8160, kFirstBack = 8340, kFirstForward = 8346, kAlarmLatchLabel = CLinkageControls::kAlarmLatchLabel, kAlarmLatch = CLinkageControls::kAlarmLatch,
    kAlarmLatchSec = CLinkageControls::kAlarmLatchSec, kAlarmLatchRange = CLinkageControls::kAlarmLatchRange, kRecordLatchLabel = CLinkageControls::kRecordLatchLabel, kRecordLatch = CLinkageControls::kRecordLatch,
    kRecordLatchSec = CLinkageControls::kRecordLatchSec, kRecordLatchRange = CLinkageControls::kRecordLatchRange, kLocalTip = CLinkageControls::kLocalTip, kMail = CLinkageControls::kMail, kUploadCenter = CLinkageControls::kUploadCenter,
    kAlarmUpload = CLinkageControls::kAlarmUpload, kSms = CLinkageControls::kSms, kBuzzer = CLinkageControls::kBuzzer, kPtz = CLinkageControls::kPtz, kPtzSet = CLinkageControls::kPtzSet, kSnapTimesLabel = 890,
    kSnapTimes = CLinkageControls::kSnapTimes, kCaption = 878, kDefault = 269, kCopy = 555, kSave = 270, kRefresh = 678,
  };
  // Page commands.
  enum Command : int32_t {
    kAlarmCommand = 42, kWirelessCommand = 43, kAudioCommand = 44, kIpConflictCommand = 68,
    kMacConflictCommand = 69, kMatrixCommand = 58, kStaticCommand = 85, kFunctionsCommand = 4,
    kIdentityCommand = 6, kFirstChannelSave = 79,
  };
  static constexpr size_t kMatrixBytes = 1256;
  static constexpr int kBoxRows = 6;

  CAlarmPage(QWidget* parent, PageContext context);
  ~CAlarmPage() override;

  // Any value outside 0 to 2 falls back to 0, so both -1 and 3 give mode 0. Only the number is
  // stored here; nothing on screen is refilled by the call.
  void SetMode(int mode) { mode_ = mode < 0 || mode > 2 ? 0 : mode; }
  int Mode() const { return mode_; }

  void OnEventTypeChanged();
  void OnChannelChanged();
  void OnSave();
  void OnRefresh();
  void OnCopy();
  void OnPeriod();
  void OnPtzSet();
  void OnRegionSelect();
  void OnWirelessSet();
  void OnEnableClicked();
  void OnPage(int row, bool forward);

  // Hands out the page's own record, not a copy, so a change made through the reference changes
  // what the page holds. The reference is good only while the page exists.
  AlarmPageRecord& Record() { return *record_; }
  alarm::Group CurrentGroup() const { return group_; }
  int ShownBlock() const { return shown_; }
  bool PerChannel() const { return perChannel_; }
  const std::array<uint32_t, 32>& Marks(alarm::Group group) const;
  alarm::Rows ShownRows() const { return rows_; }

 protected:
  void Load() override;

 private:
  void OnCommand(int id, int code) override;
  void ReadFacts();
  alarm::Facts MakeFacts() const;
  void FillEventTypes(bool enable);
  void HideLinkage();
  void ShowLinkage();
  void LoadBlock(int index);
  bool ValidateEdits();
  void StoreBlock(int index);
  CLinkageControls::Counts LinkCounts() const;
  void LoadChannel(int channel);
  void RebuildPaging();
  AlarmEventBlock* Block(alarm::Group group, int index);
  AlarmEventBlock* Shown();
  std::array<uint32_t, 32>* MarksOf(alarm::Group group);
  const char* FamilyText() const;
  int OtherItem() const;
  int EventPosition() const;
  int RowFirst(int row) const;
  int RowCount(int row) const;
  // The work to run is passed in as a callback that gets the task dialog. The outcome pointer is
  // optional and is null when the caller leaves it out.
  void RunBatch(const std::function<void(class CParamTaskDlg&)>& fill, int* outcome = nullptr);

  std::unique_ptr<AlarmPageRecord> record_;
  std::vector<uint8_t> matrix_;
  std::vector<uint8_t> functions_;
  std::vector<uint8_t> identity_;
  alarm::Switches switches_;
  bool factsRead_ = false;
  int mode_ = 0;
  bool perChannel_ = false;
  bool noPtz_ = false;
  int deviceType_ = 0;
  bool nve_ = false;
  // Five sets of 32 marks, all zero at the start. One set has the type that Marks() and MarksOf()
  // give out for a group.
  std::array<std::array<uint32_t, 32>, 5> marks_{};
  alarm::Group group_ = alarm::kGroups;
  // -1 means that no block is shown, as does -1 in eventType_ for the event type. Block indexes
  // count from 0, so test for a negative value before using either as an index.
  int shown_ = -1;
  int eventType_ = -1;
  alarm::Rows rows_;
  bool mainRead_ = false;
  bool staticRead_ = false;
  bool matrixAvailable_ = false;
  bool ipConflict_ = false;
  bool macConflict_ = false;
  // One flag for each box row, all false at first, so the rows turn their pages independently of
  // each other.
  std::array<bool, kBoxRows> secondPage_{};
};

}  // namespace tavix::paramdesk
