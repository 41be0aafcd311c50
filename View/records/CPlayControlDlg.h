#pragma once
// The playback bar for record files, under the record management window's playback grid:
// pause, play, stop, faster, slower, the position slider, the selected window's file list
// and opening local record files. Every action works on the grid's selected window.
//
// Slider releases do not seek one by one: a release stores its position and the seek runs
// once the queued releases are handled, with the latest position.
#include <QTimer>
#include <string>

#include "core/VideoWndInfo.h"
#include "platform/AppMessages.h"
#include "ui/CPlayControlDlgSkin.h"
#include "ui/CSkinDialog.h"

namespace tavix {

class IRecordPagesHost;
class IRecordPlayback;
namespace vistagrid {
class CVistagridctrl1;
}

class CPlayControlDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 179;
  static constexpr int kTimerMs = 1000;
  static constexpr int kFileMenuBase = 1024;

  CPlayControlDlg(IRecordPlayback& playback, IRecordPagesHost& host, vistagrid::CVistagridctrl1& grid,
                  QWidget* parent);
  ~CPlayControlDlg() override;

  // Timer 1: the slider and the pause/play buttons follow the selected window.
  void OnTimer();
  // A slider release (WM_SLIDER_POSITION's value): 0..100 is kept for the seek; others
  // are ignored.
  void OnSliderPosition(intptr_t position);
  // The seek of the latest kept position, when one waits.
  void ApplyPendingSeek();

  void OnPause() { SendCommand(3); }
  void OnPlay() { SendCommand(4); }
  void OnFaster() { SendCommand(5); }
  void OnSlower() { SendCommand(6); }
  void OnStop();
  void OnFileList();
  void OnOpenFiles();

  // The position in percent the bar shows for a window record (file or time span).
  static int PercentOf(const VideoWndInfo& info);

  CPlayControlDlgSkin& SkinSet() { return skin_; }

 protected:
  void OnCommand(int id, int code) override;
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The command to the selected window, or to every associated window when it is one.
  void SendCommand(int command);
  void ShowPlayButton(bool play);

  IRecordPlayback& playback_;
  IRecordPagesHost& host_;
  vistagrid::CVistagridctrl1& grid_;
  CPlayControlDlgSkin skin_;
  QTimer timer_;
  platform::AppMessageRouter router_;
  int pendingSeek_ = -1;  // the latest kept slider position; -1 none
  bool seekQueued_ = false;
};

}  // namespace tavix
