#pragma once
// The alarm pop-up: the recent device alarms the core keeps, filtered by kind (six push
// buttons) and by logged-in device, newest at the top, the alarms of one day in one colour
// band and those of the next in the other. It refills whenever it is shown and, while
// visible, on timer 9 every AlarmRecRefashInterval seconds.
//
// Made hidden by its owner page; the owner hides and shows it again to bring it up.
#include <QBasicTimer>
#include <string>
#include <vector>

#include "core/AlarmPopupRows.h"
#include "ui/CSkinDialog.h"
#include "ui/ControlIds.h"
#include "ui/TitleDialogSkins.h"

namespace tavix {

class CClientConfig;
class IAlarmPopupCore;
namespace ui {
class ReportListView;
}

class CDeviceAlarmPopupDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 161;
  static constexpr int kClose = ids::alarmpopup::kClose;
  static constexpr int kSizeSwitch = ids::alarmpopup::kSizeSwitch;
  static constexpr int kList = 3134;
  static constexpr int kDevices = 3135;
  static constexpr int kFirstKind = 3141;  // .. 3146
  static constexpr int kRefreshTimer = 9;

  CDeviceAlarmPopupDlg(IAlarmPopupCore& core, CClientConfig& config, QWidget* parent = nullptr);
  ~CDeviceAlarmPopupDlg() override;

  // Brings the device list in step with the logins, presses the kind button of the index
  // and refills the list from the core's recent alarms.
  void Refresh(int filterIndex);
  // Timer 9: a refresh with the current filter.
  void OnTimer(int id);

  int FilterIndex() const { return filter_; }
  int SelectedDeviceId() const;
  ui::ReportListView* List() const;
  // The day band of each row, top first.
  std::vector<int> DayGroups() const;
  // The refresh period now running (0 while hidden), in milliseconds.
  int TimerPeriodMs() const { return timer_.isActive() ? periodMs_ : 0; }

 protected:
  void OnCommand(int id, int code) override;
  void LayOutInside() override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  void ResetDevices();
  void SyncDevices();
  void FillRows(const std::vector<AlarmPopupRows::Row>& rows);
  void RecordLayout(CWndResizeInfo& layout);

  IAlarmPopupCore& core_;
  CClientConfig& config_;
  CDeviceAlarmPopupSkin skin_;
  int filter_ = 0;
  int periodMs_ = 0;
  QBasicTimer timer_;
  int filling_ = 0;  // > 0 while the dialog itself changes its controls
};

}  // namespace tavix
