#pragma once
// "Time Sheet" (dialog 277): a week schedule as seven day bars, each with a "Set" button
// that opens the period dialog on that day. It edits a copy of the caller's schedule and
// writes it back only on OK.
#include "controls/configkit/WeekSheet.h"
#include "sdk/devproto/EventLinkRecords.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::extrapages {

class CExtrapagesCtrl;

class CInterTimeSheetDlg final : public ui::CTemplateDialog {
 public:
  static constexpr int kDialogId = 277;
  enum Id : int { kGroup = 497, kFirstSet = 693, kFirstBar = 7624 };

  CInterTimeSheetDlg(CExtrapagesCtrl* control, QWidget* owner);
  ~CInterTimeSheetDlg() override;

  void SetSections(devproto::eventlink::WeekSchedule* schedule);
  void SetMode(int mode) { mode_ = mode; }
  // Through the modal seam: true when it ended with OK.
  bool DoModal();
  const devproto::eventlink::WeekSchedule& Working() const { return working_; }
  configkit::CDayBarWnd* Bar(int day) const { return bars_[static_cast<size_t>(day)]; }

 protected:
  void showEvent(QShowEvent* event) override;
  void OnCommand(int id, int code) override;

 private:
  void Paint();

  CExtrapagesCtrl* control_;
  ui::DialogTemplate template_;
  devproto::eventlink::WeekSchedule* target_ = nullptr;
  devproto::eventlink::WeekSchedule working_{};
  int mode_ = 0;
  configkit::DayBars bars_{};
};

}  // namespace tavix::extrapages
