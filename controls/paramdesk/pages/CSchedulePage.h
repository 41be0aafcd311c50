/*
 * Declares a page that works on in-memory copies of device data: one plan block for all channels,
 * a disk page and a holiday record, each a byte vector allocated zero-filled at full size. Editing
 * moves between these buffers and the controls one channel at a time, with current_ naming the
 * channel concerned. Rows are addressed by index across the bars, the controls and the sections,
 * and the holiday row is present only when holidaySupported_ is set.
 */
#pragma once
// The schedule page (dialog 316): per channel, the week's record plan (six sections a day
// and a holiday row where the device has holidays), pre-record, redundancy, the stream
// recorded, the storage choice and the holiday calendar. The whole plan of every channel
// is held between a load and a save; only Save sends it.
#include <QTimer>
#include <array>
#include <vector>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/ScheduleRecords.h"

namespace tavix::configkit {
class CScheduleBarWnd;
}

namespace tavix::paramdesk {

class CSchedulePage final : public CParamPage {
 public:
  static constexpr int kDialogId = 316;
  // Row controls are numbered consecutively from their first id: with row 7 as the holiday row,
  // 3501 + 7 gives kHolidaySet 3508 and 866 + 7 gives kHolidayLabel 873. Renumbering one end
  // breaks that match.
  enum Id : int {
    kChannel = 501, kStream = 418, kPreRecordCheck = 465, kPreRecordSeconds = 1584, kSecondsLabel = 351,
    kPreRecordLabel = 889, kRedundancy = 1585, kFirstSet = 3501, kHolidaySet = 3508, kFirstDayLabel = 866,
    kHolidayLabel = 873, kHolidayEnable = 464, kHolidayCalendar = 443, kStorage = 442, kCopy = 555, kSave = 270,
    kRefresh = 678, kLegendRegular = 725, kLegendMotion = 726, kLegendAlarm = 727, kLegendMotionAlarm = 1003,
    kRegularText = 728, kMotionText = 342, kAlarmText = 343, kMotionAlarmText = 344,
    kFirstRecordBar = 5424, kFirstSnapBar = 5324,
  };
  static constexpr int kRows = 8;
  static constexpr int kDiskPage = 7;
  static constexpr size_t kDiskPageBytes = 8212;

  CSchedulePage(QWidget* parent, PageContext context);
  ~CSchedulePage() override;

  void OnChannelChange();
  void OnSet(int day);
  void OnCopy();
  void OnStorage();
  void OnHolidayCalendar();
  void OnSave();
  void OnRefresh();

  int CurrentChannel() const { return current_; }
  // Gives 8 rows with holidays and 7 without, so the last index is 7 or 6; loops over rows should
  // use this rather than kRows.
  int RowCount() const { return holidaySupported_ ? kRows : kRows - 1; }
  // The row is not range-checked, and a negative one turns into a huge index through the cast. The
  // entry is null until a bar has been stored there.
  configkit::CScheduleBarWnd* RecordBar(int row) const { return recordBars_[static_cast<size_t>(row)]; }
  configkit::CScheduleBarWnd* SnapBar(int row) const { return snapBars_[static_cast<size_t>(row)]; }
  const std::vector<uint8_t>& Plan() const { return plan_; }
  HolidayEntry Holiday(int channel) const;
  const std::array<uint32_t, 32>& Marks() const { return marks_; }

 protected:
  void Load() override;
  void OnFitted() override;

 private:
  void OnCommand(int id, int code) override;
  void ReadFacts();
  void Fill(bool enable);
  void PlaceBars();
  void ShowPreRecord(bool visible);
  void ShowRedundancy(bool visible);
  void StoreControls(int channel);
  void ShowControls(int channel);
  void DrawChannel(int channel);
  void ComputeDisks(bool read);
  uint32_t FunctionWord(size_t at) const;
  int ProtocolLevel() const;
  bool SnapSupported() const;
  // Reads a single byte of the plan, so it is 0 while the plan is still zero-filled and can never
  // exceed 255.
  int VideoInCount() const { return plan_[plan::kVideoInCount]; }
  TimeSection Section(int channel, int row, int section) const;
  void PutSection(int channel, int row, int section, const TimeSection& s);
  // Steps by whole HolidayEntry records, not bytes, and does no bounds check. The pointer aims
  // into holidays_, so resizing that vector invalidates it.
  HolidayEntry* Entry(int channel) { return reinterpret_cast<HolidayEntry*>(holidays_.data()) + channel; }

  std::vector<uint8_t> plan_ = std::vector<uint8_t>(plan::kBytes, 0);
  std::vector<uint8_t> disks_ = std::vector<uint8_t>(kDiskPageBytes, 0);
  std::vector<uint8_t> holidays_ = std::vector<uint8_t>(kHolidayRecordBytes, 0);
  std::array<uint32_t, 32> marks_{};
  std::array<configkit::CScheduleBarWnd*, kRows> recordBars_{};
  std::array<configkit::CScheduleBarWnd*, kRows> snapBars_{};
  QTimer refreshTimer_;
  // The initial -1 is not a usable channel index; test for it before indexing with
  // CurrentChannel().
  int current_ = -1;
  int diskCount_ = 0;
  int rawChannelCount_ = 0;
  bool factsRead_ = false;
  bool holidaySupported_ = false;
  bool perChannelLoad_ = false;
  bool redundancySwitch_ = true;
  bool streamSwitch_ = false;
  int refreshDelayMs_ = 0;
  bool timerSnap_ = false;
  bool showMotion_ = true;
  bool motionAlarmRow_ = false;
  bool fixedPreRecord_ = false;
};

}  // namespace tavix::paramdesk
