#pragma once
// The period dialog: the six periods of one day of a week schedule (their times and the
// boxes each period checks) and the other days the day is copied to. It edits a copy of the
// caller's block and writes it back only on OK, when every period it stores begins before
// it ends. Each configuration control opens it in its own layout and with its own coding
// of a section.
#include <array>
#include <functional>
#include <string>

#include "controls/configkit/PeriodRows.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::configkit {

struct PeriodOptions {
  // TypeColumns: a box per record (and snapshot) type and period, eight day boxes with the
  // holidays, "Default Time" and "Current Time" below. EnableBox: one enable box a period,
  // the two time buttons above, seven day boxes in a group.
  enum class Layout { TypeColumns, EnableBox };
  Layout layout = Layout::TypeColumns;
  // The language lookup of the title and the message (null: English).
  std::function<std::string(const char*)> translate;
  bool translateTemplate = false;  // the template's texts go through translate too
  // When set, translates the built window.
  std::function<void(QWidget*, const ui::DialogTemplate&)> translateWindow;
  std::string objectName;
  int lastDay = 7;                  // SetDay takes 0..lastDay
  bool unsetDayEditsFirst = true;   // without a day the first row is edited (else nothing is)
  bool skipSpontaneousShow = false; // a show the window system sends shows nothing again
  // Host switches of the type columns.
  bool showMotion = true;           // the MD column enabled
  bool motionAlarmSwitch = false;   // the MD&Alarm column offered
  bool timerSnap = false;           // the snapshot columns hidden
  bool hideCurrentTime = false;
  // The control's coding of a stored section: the period it shows, what OK stores.
  std::function<period::Row(const period::Section&, int mode)> show;
  std::function<void(period::Section&, const period::Row&, int mode)> store;
  // The message of a period k (1..6) that does not begin before it ends.
  std::function<std::string(int k)> periodError;
  // The overlap rules of the MD&Alarm column: period k's MD&Alarm box clicked (motionAlarm),
  // its MD or Alarm box clicked, or (k -1) the sweep over every period.
  std::function<void(period::Rows&, int k, bool motionAlarm)> overlap;
};

class CPeriodDlg : public ui::CTemplateDialog {
 public:
  // Both layouts: period k (1..6) has its begin picker at 287 + 2(k-1), its end one above.
  static constexpr int BeginId(int k) { return 287 + 2 * (k - 1); }
  static constexpr int EndId(int k) { return 288 + 2 * (k - 1); }
  static constexpr int kLabelBase = 1660;  // + k
  static constexpr int kAllWeek = 470, kFirstDay = 626;
  // TypeColumns.
  enum TypeId : int {
    kSeparatorBase = 734,  // + k
    kRegularBase = 8063, kMotionBase = 470, kAlarmBase = 3159, kMotionAlarmBase = 8354,  // + k
    kSnapRegularBase = 1800, kSnapMotionBase = 1810, kSnapAlarmBase = 1820,              // + k
    kRegularLabel = 341, kMotionLabel = 342, kAlarmLabel = 343, kMotionAlarmLabel = 344,
    kRecordGroup = 874, kSnapGroup = 875, kSnapSeparator = 1799,
    kHolidayDay = 633, kDefaultTime = 269, kCurrentTime = 270,
  };
  // EnableBox.
  enum EnableId : int { kEnableBase = 470, kDashBase = 1670, kEnableDefaultTime = 302, kEnableCurrentTime = 304 };

  CPeriodDlg(QWidget* parent, PeriodOptions options);

  // 0..lastDay; false (nothing changes) for other values.
  bool SetDay(int day);
  // Binds rows x 6 sections (rows 7, or 8 with the holidays of the type columns) and copies
  // them; a null block binds nothing.
  void SetSections(void* block, int rows);
  void SetMode(int mode, bool snapshotColumns);
  // Through the modal seam: true when it ended with OK.
  bool DoModal();

  const std::array<period::Section, period::kMaxRows * period::kPeriods>& Working() const { return working_; }
  // Reads the controls into the copy and writes the block; false (and the period's message)
  // when a period does not begin before it ends.
  bool Confirm();

 protected:
  void OnCommand(int id, int code) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool TypeColumns() const { return options_.layout == PeriodOptions::Layout::TypeColumns; }
  bool MotionAlarmColumn() const { return mode_ == period::kNewTypes && options_.motionAlarmSwitch; }
  int DayBoxes() const { return TypeColumns() ? 8 : 7; }
  int EditedDay() const;
  void ArrangeColumns();
  void ApplyMode();
  void ShowPeriods(bool times, bool checks);
  period::Rows ReadRows() const;
  void ShowBoxes(const period::Rows& rows);
  void RunSweep();
  std::string T(const char* english) const;

  PeriodOptions options_;
  int day_ = -1;
  int mode_ = period::kOldTypes;
  bool snapshotColumns_ = false;
  void* block_ = nullptr;
  int rows_ = 7;
  std::array<period::Section, period::kMaxRows * period::kPeriods> working_{};
};

}  // namespace tavix::configkit
