#pragma once
// The health report: a modeless window with one row per device of the device table (its
// login, the recording state of every channel, disks, storage and the four alarm kinds),
// rebuilt from the core's records on demand or on a timer, and appended to a text file on
// Export. Rows are keyed by device id. Exit, Escape and the close button hide the window;
// the rows, the auto-refresh setting and a running timer stay.
#include <QTimer>
#include <string>

#include "ui/CSkinDialog.h"
#include "ui/CWndResizeInfo.h"
#include "ui/TitleDialogSkins.h"

namespace tavix {

class IDevicesCore;
class CClientConfig;

namespace ui {
class ReportListView;
}

// What the health report asks of the program's other windows.
class IDevHealthHost {
 public:
  virtual ~IDevHealthHost() = default;
  // The report was hidden (Exit, Escape, Enter or its close button).
  virtual void HealthReportHidden() {}
};

class CDevHealthDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 202;
  static constexpr int kGroup = 1054, kList = 1098, kAutoRefresh = 1094, kIntervalLabel = 1102, kInterval = 1097,
                       kSpin = 1096, kSecond = 1103, kRefresh = 1011, kExport = 1081, kExit = 2, kLegend = 1099,
                       kClose = 2364, kSizeSwitch = 2365, kMinimize = 2366;
  static constexpr int kTimerId = 10;
  static constexpr int kMinInterval = 15, kMaxInterval = 120;

  // The host may be null. The window is made at once and stays hidden until shown.
  CDevHealthDlg(IDevicesCore& core, CClientConfig& config, IDevHealthHost* host = nullptr, QWidget* parent = nullptr);
  ~CDevHealthDlg() override;

  // Rebuilds the list from the device table. 0.
  int RefreshReport();
  // Export: asks, lets the operator choose a text file and appends the report to it.
  // 0 written; 1 cancelled (question or chooser); -1 the file could not be opened.
  int ExportReport();

  // Exit (command 2), as the main window's close-all runs it: hides the report.
  void Exit() { OnCancel(); }

  // Check box 1094 as the operator leaves it: starts or stops timer 10.
  void OnAutoRefresh();
  // One step of the spin: +1 up, -1 down. The interval stays within 15 .. 120 s.
  void OnSpinStep(int step);
  // Timer 10.
  void OnTimer();

  int Interval() const { return interval_; }
  bool AutoRefresh() const { return autoRefresh_ != 0; }
  bool TimerRunning() const { return timer_.isActive(); }
  int TimerIntervalMs() const { return timer_.interval(); }
  ui::ReportListView* List() const;
  const std::string& LegendText() const { return legend_; }

 protected:
  void OnCommand(int id, int code) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void Hide();
  // Records the anchored controls for the present size.
  void RecordLayout(CWndResizeInfo& layout);
  void ReadControls();
  void PushControls();

  IDevicesCore& core_;
  CClientConfig& config_;
  IDevHealthHost* host_;
  CDevHealthDlgSkin skin_;
  int autoRefresh_ = 0;
  int interval_ = kMinInterval;
  std::string legend_;
  QTimer timer_;
};

}  // namespace tavix
