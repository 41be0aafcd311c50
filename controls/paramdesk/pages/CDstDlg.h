#pragma once
// The daylight-saving dialog (dialog 332): the start and end of daylight saving, either as
// two calendar dates or as two "n-th (or last) week day of a month" rules. It works on two
// copies of the caller's record, one per form, so values carry over when the operator
// switches the form; the caller's record changes only when the dialog is closed with OK.
#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/SystemRecords.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::paramdesk {

class CDstDlg final : public ui::CTemplateDialog {
 public:
  enum Id : int {
    kByDay = 1401, kByWeekDay = 1402, kStartDate = 887, kEndDate = 888, kStartMonth = 420, kEndMonth = 421,
    kStartWeek = 422, kEndWeek = 423, kStartMinute = 424, kEndMinute = 425, kStartHour = 426, kEndHour = 427,
    kStartWeekDay = 428, kEndWeekDay = 429, kMonthLabel = 321, kWeekLabel = 322, kWeekDayLabel = 323,
  };
  static constexpr int kDialogId = 332;
  static constexpr int kNoMode = -1;

  CDstDlg(QWidget* parent, const PageContext& context);

  // Binds the caller's record (it must outlive the dialog). False, and no mode chosen,
  // for a record whose mode is neither by date (0) nor by week day (1).
  bool SetRecord(DstRecord* record);
  int Mode() const { return mode_; }
  const DstRecord& DateCopy() const { return byDate_; }
  const DstRecord& WeekCopy() const { return byWeekDay_; }

  // Reads the controls of the current mode into its copy and derives the other form;
  // false for no mode or a picker without a valid date.
  bool ReadRules();
  // Writes the current mode's copy into the caller's record and closes; stays open when
  // the controls cannot be read.
  bool Confirm();

 protected:
  void OnCommand(int id, int code) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowModeControls();
  void ShowRules();
  void OnModeClicked(int mode);
  void DateToWeek();
  void WeekToDate();

  DstRecord* record_ = nullptr;
  int mode_ = kNoMode;
  DstRecord byDate_{};
  DstRecord byWeekDay_{};
};

}  // namespace tavix::paramdesk
