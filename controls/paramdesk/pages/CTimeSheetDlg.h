#pragma once
// "Time Sheet" (dialog 314): a week of one schedule as seven day bars, with a "Set" button
// a day that opens the period dialog on it. It edits a copy of the caller's week and
// writes it back only on OK.
#include <array>

#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/ScheduleRecords.h"
#include "ui/kit/CTemplateDialog.h"

#include "controls/configkit/WeekSheet.h"

namespace tavix::paramdesk {

class CTimeSheetDlg final : public ui::CTemplateDialog {
 public:
  static constexpr int kDialogId = 314;
  enum Id : int { kGroup = 497, kFirstSet = 693, kFirstBar = 7624 };

  CTimeSheetDlg(QWidget* parent, const PageContext& context);
  ~CTimeSheetDlg() override;

  // Binds the caller's week and copies it; a null week binds nothing.
  void SetSections(WeekSchedule* week);
  // The period dialog's mode for every day.
  void SetMode(int mode) { mode_ = mode; }
  int DoModal();
  const WeekSchedule& Working() const { return working_; }
  configkit::CDayBarWnd* Bar(int day) const { return bars_[static_cast<size_t>(day)]; }

 protected:
  void OnCommand(int id, int code) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Draw();

  PageContext context_;
  WeekSchedule* week_ = nullptr;
  WeekSchedule working_{};
  int mode_ = 0;
  configkit::DayBars bars_{};
};

}  // namespace tavix::paramdesk
