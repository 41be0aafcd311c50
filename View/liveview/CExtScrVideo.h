#pragma once
// One extended screen: a frameless window covering an extra monitor with the video grid,
// playing a task or a project of the monitor schemes. A one-second tick walks the project's
// tasks by time and the channel lists of each window.
//
// UI thread only.
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "core/liveview/CExtScreenWndTable.h"
#include "sdk/vistagrid/CVistagridctrl1.h"

namespace tavix {

class CClientConfig;
class IVideoDisplayHost;

class CExtScrVideo : public QWidget {
 public:
  static constexpr int kTemplateId = 282;
  static constexpr int kGridControlId = 1003;
  static constexpr int kTimerId = 7;
  static constexpr uint32_t kCmdPause = 4019;
  static constexpr uint32_t kCmdStop = 2461;
  static constexpr uint32_t kCmdTaskFirst = 5000;
  static constexpr uint32_t kCmdProjectFirst = 5200;

  // notices: where snapshot notices go (null: none).
  CExtScrVideo(CExtScreenWndTable& table, CClientConfig& config, int screen, const ExtScreenMonitor& monitor,
               IVideoDisplayHost* notices);
  ~CExtScrVideo() override;

  // Makes the control, places the window on its monitor, shows it and plays the last
  // output; false when the control cannot be made.
  bool Create();

  int ScreenIndex() const { return screen_; }
  const std::string& ScreenName() const { return name_; }
  const std::string& MonitorId() const { return monitorId_; }
  const ExtScreenRect& MonitorRect() const { return rect_; }
  int SplitCount() const { return splitCount_; }
  vistagrid::CVistagridctrl1& Grid() { return grid_; }
  intptr_t WindowHandle(int window) const;

  int GetOutputState();
  void TogglePause();
  void OutputTask(const MonitorTask& task);
  void OutputProject(const MonitorProject& project);
  void StopOutput();
  void OutputViewWindows(int window, int source);
  int SaveLastState();
  int RestoreLastOutput();
  // Accepts no input while the main window is modal.
  void SetModal(bool modal);

  // Timer 7, the control's events and the display change (tests call them).
  void OnTimer();
  void OnRightClick();
  void OnToolButton(int32_t window, int32_t button, int16_t state);
  void OnDisplayChange();

  void UpdateToolButtons(int window);
  void ClearWindowTitle(int window);
  void ResetWindow(int window);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct WindowStep {
    int window = 0;
    int span = 0;   // seconds
    int start = 0;  // second of the day
    int index = -1;
  };
  struct ProjectStep {
    int mode = 0;
    int runTime = 0;  // seconds
    int start = 0;
    int index = -1;
  };

  ExtScreenRecord& Record();
  void Initialise();
  void Place();
  void OutputTaskFrom(const MonitorTask& task, bool timerDriven);
  void StartTimer();
  void CloseAndReset(int window);
  void SetSplit(int count);
  void RunProjectStep(ProjectStep& step, int now);
  void RunWindowStep(WindowStep& step, int now);

  CExtScreenWndTable& table_;
  CClientConfig& config_;
  IVideoDisplayHost* notices_;
  ExtScreenRect rect_;
  int screen_;
  int maxWindows_;
  int splitCount_ = 4;
  std::string name_;
  std::string monitorId_;
  std::vector<WindowStep> windowSteps_;
  std::vector<ProjectStep> projectSteps_;
  vistagrid::CVistagridctrl1 grid_;
  QTimer timer_;
};

// Seconds of the local day of a time value.
int ExtScreenSecondOfDay(time_t t);
// Seconds from start to now, across midnight.
int ExtScreenElapsed(int start, int now);

}  // namespace tavix
