#pragma once
// The period dialog (dialog 311): the six periods of one day of a schedule, the record
// (and snapshot) types each triggers, and the other days the day is copied to. It edits a
// copy of the caller's block and writes it back only on OK.
#include <array>

#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/ScheduleModel.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::paramdesk {

class CPeriodDlg final : public ui::CTemplateDialog {
 public:
  static constexpr int kDialogId = 311;
  enum Id : int {
    kStartBase = 287,      // + 2(k-1): start of period k; + 1 its end
    kLabelBase = 1660,     // + k
    kSeparatorBase = 734,  // + k
    kRegularBase = 8063, kMotionBase = 470, kAlarmBase = 3159, kMotionAlarmBase = 8354,  // + k
    kSnapRegularBase = 1800, kSnapMotionBase = 1810, kSnapAlarmBase = 1820,              // + k
    kRegularLabel = 341, kMotionLabel = 342, kAlarmLabel = 343, kMotionAlarmLabel = 344,
    kRecordGroup = 874, kSnapGroup = 875, kSnapSeparator = 1799,
    kAllWeek = 470, kFirstDay = 626, kHolidayDay = 633,
    kDefaultTime = 269, kCurrentTime = 270,
  };
  static constexpr int StartId(int k) { return kStartBase + 2 * (k - 1); }
  static constexpr int EndId(int k) { return kStartBase + 2 * (k - 1) + 1; }

  CPeriodDlg(QWidget* parent, const PageContext& context);

  // 0..6 Sunday..Saturday, 7 holidays; 0 (nothing changes) for other values.
  int SetDay(int day);
  // Binds rows x 6 sections (rows 7 or 8) and copies them; a null block binds nothing.
  void SetSections(TimeSection* block, int rows);
  void SetMode(int mode, bool snapshotColumns);
  // Through the modal seam; IDOK or IDCANCEL.
  int DoModal();

  const std::array<TimeSection, 8 * kSectionsPerDay>& Working() const { return working_; }
  // Reads the controls into the working copy and writes the block; false (and the
  // period message) when a period does not begin before it ends.
  bool Confirm();

 protected:
  void OnCommand(int id, int code) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool MotionAlarmColumn() const { return mode_ == schedule::kNewTypes && motionAlarmSwitch_; }
  void ApplyMode();
  void ShowPeriods(bool times, bool checks);
  schedule::Periods ReadPeriods() const;
  void ShowChecks(const schedule::Periods& periods);
  void RunSweep();
  int Seconds(int id) const;
  void SetSeconds(int id, int seconds);

  PageContext context_;
  int day_ = -1;
  int mode_ = schedule::kOldTypes;
  bool snapshotColumns_ = false;
  TimeSection* block_ = nullptr;
  int rows_ = 7;
  std::array<TimeSection, 8 * kSectionsPerDay> working_{};
  bool showMotion_ = true;
  bool motionAlarmSwitch_ = false;
  bool timerSnap_ = false;
};

}  // namespace tavix::paramdesk
