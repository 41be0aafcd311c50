#pragma once
// The period dialog (dialog 279): the six sections of one day of a week schedule, and the
// other days they are copied to. It edits a copy of the caller's schedule and writes it
// back only on OK, when every section begins before it ends.
#include "sdk/devproto/EventLinkRecords.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::extrapages {

class CExtrapagesCtrl;

class CInterPeriodDlg final : public ui::CTemplateDialog {
 public:
  static constexpr int kDialogId = 279;
  enum Id : int { kLabelBase = 1660, kEnableBase = 470, kAllWeek = 470, kFirstDay = 626, kDefaultTime = 302,
                  kCurrentTime = 304, kDashBase = 1670 };
  static constexpr int BeginId(int k) { return 285 + 2 * k; }
  static constexpr int EndId(int k) { return 286 + 2 * k; }

  CInterPeriodDlg(CExtrapagesCtrl* control, QWidget* owner);

  // 0..6, Sunday first; false (nothing changes) otherwise.
  bool SetDay(int day);
  void SetSections(devproto::eventlink::WeekSchedule* schedule);
  void SetMode(int first, int second) {
    modes_[0] = first;
    modes_[1] = second;
  }
  // Through the modal seam: true when it ended with OK.
  bool DoModal();
  const devproto::eventlink::WeekSchedule& Working() const { return working_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void OnCommand(int id, int code) override;

 private:
  std::string T(const char* english) const;
  void LoadSection(int k, bool check);
  void Confirm();

  CExtrapagesCtrl* control_;
  ui::DialogTemplate template_;
  int day_ = -1;
  int modes_[2] = {0, 0};
  devproto::eventlink::WeekSchedule* target_ = nullptr;
  devproto::eventlink::WeekSchedule working_{};
};

}  // namespace tavix::extrapages
