#pragma once
// The playback bar for playback by time, under the record management window's playback
// grid: the day bar (control 2020), on which the window paints the selected window's
// record day and this bar marks the second being played, and pause, play, stop, faster
// and slower. A time picked on the day bar seeks the selected window (or its associated
// windows) to that second of the day.
#include <QTimer>

#include "sdk/chronosel/CChronoselctrl1.h"
#include "ui/CSkinDialog.h"
#include "ui/CWndResizeInfo.h"
#include "ui/PlayControlByTimeSkin.h"

namespace tavix {

class IRecordManage;
class IRecordPlayback;
namespace vistagrid {
class CVistagridctrl1;
}

class CPlayControlByTimeDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 284;
  static constexpr int kDayBar = 2020;
  static constexpr int kTimerMs = 1000;

  CPlayControlByTimeDlg(IRecordPlayback& playback, IRecordManage& container, vistagrid::CVistagridctrl1& grid,
                        QWidget* parent);
  ~CPlayControlByTimeDlg() override;

  chronosel::CChronoselctrl1& DayBar() { return dayBar_; }
  PlayControlByTimeSkin& SkinSet() { return skin_; }

  // Timer 1: the day bar's mark and the pause/play buttons follow the selected window.
  void OnTimer();
  // The day bar's event 1.
  void OnTimePicked(int hour, int minute, int second);

  void OnPause() { SendCommand(3); }
  void OnPlay() { SendCommand(4); }
  void OnFaster() { SendCommand(5); }
  void OnSlower() { SendCommand(6); }
  void OnStop();

 protected:
  void OnCommand(int id, int code) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The command with value 0 to the selected window, or every associated window; the last
  // negative result (0 when none).
  int SendCommand(int command, int value = 0);

  IRecordPlayback& playback_;
  IRecordManage& container_;
  vistagrid::CVistagridctrl1& grid_;
  PlayControlByTimeSkin skin_;
  chronosel::CChronoselctrl1 dayBar_;
  CWndResizeInfo layout_;
  QTimer timer_;
};

}  // namespace tavix
