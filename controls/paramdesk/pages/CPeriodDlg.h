#pragma once
// The period dialog of the schedule pages (dialog 311): the shared period dialog in its type
// columns, with this control's coding of a section's flags and its host switches.
#include "controls/configkit/CPeriodDlg.h"
#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/ScheduleModel.h"

namespace tavix::paramdesk {

// The shared dialog's options as this control opens it.
configkit::PeriodOptions PeriodOptions(const PageContext& context);

class CPeriodDlg final : public configkit::CPeriodDlg {
 public:
  static constexpr int kDialogId = 311;
  static constexpr int StartId(int k) { return BeginId(k); }

  CPeriodDlg(QWidget* parent, const PageContext& context) : configkit::CPeriodDlg(parent, PeriodOptions(context)) {}

  // 0..6 Sunday..Saturday, 7 holidays; 0 (nothing changes) for other values.
  int SetDay(int day) { return configkit::CPeriodDlg::SetDay(day) ? 1 : 0; }
  // Binds rows x 6 sections (rows 7 or 8) and copies them; a null block binds nothing.
  void SetSections(TimeSection* block, int rows) { configkit::CPeriodDlg::SetSections(block, rows); }
  // Through the modal seam; IDOK or IDCANCEL.
  int DoModal();
};

}  // namespace tavix::paramdesk
