#pragma once
// The period dialog of the week schedule pages (dialog 279): the shared period dialog with
// one enable box a period and seven days.
#include "controls/configkit/CPeriodDlg.h"
#include "sdk/devproto/EventLinkRecords.h"

namespace tavix::extrapages {

class CExtrapagesCtrl;

// The shared dialog's options as this control opens it.
configkit::PeriodOptions PeriodOptions(CExtrapagesCtrl* control);

class CInterPeriodDlg final : public configkit::CPeriodDlg {
 public:
  static constexpr int kDialogId = 279;
  static constexpr int kDefaultTime = kEnableDefaultTime, kCurrentTime = kEnableCurrentTime;

  CInterPeriodDlg(CExtrapagesCtrl* control, QWidget* owner) : configkit::CPeriodDlg(owner, PeriodOptions(control)) {}

  void SetSections(devproto::eventlink::WeekSchedule* schedule) { configkit::CPeriodDlg::SetSections(schedule, 7); }
  // Kept; nothing depends on them.
  void SetMode(int first, int second) {
    modes_[0] = first;
    modes_[1] = second;
  }

 private:
  int modes_[2] = {0, 0};
};

}  // namespace tavix::extrapages
