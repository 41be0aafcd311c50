#pragma once
// The alarm video dialog: the core's alarm-link windows in one video window control. Each
// alarm video handed over gets a window for its stay (AlarmVideoWindowChoice), waits in the
// core's queue when none is free, and offers sound, snapshot, zoom, close, copying its
// video information and output to a decoder display. Created hidden by the main window and
// kept for the program's life; closing only hides it.
//
// Threads: the UI thread; decoder output runs on the dialog's device-call queue.
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

#include "View/alarms/AlarmVideoDlgHost.h"
#include "core/alarms/AlarmVideoWindowChoice.h"
#include "sdk/vistagrid/CVistagridctrl1.h"
#include "ui/CSkinDialog.h"
#include "ui/DeviceCallQueue.h"
#include "ui/IAlarmLinkVideo.h"
#include "ui/TitleDialogSkins.h"

namespace tavix {

class CClientConfig;
class IAlarmVideoCore;
namespace ui {
class MenuModel;
}

class CAlarmLinkVideoDlg : public CSkinDialog, public IAlarmLinkVideo, private IAlarmVideoWindowHost {
 public:
  static constexpr int kTemplateId = 266;
  static constexpr int kGridId = 1931;
  static constexpr int kClose = 2367;
  static constexpr int kSizeSwitch = 2368;
  static constexpr int kTimerId = 2;
  static constexpr int kTimerMs = 1000;
  static constexpr uint32_t kCmdCopyVideoInfo = 4022;

  CAlarmLinkVideoDlg(IAlarmVideoCore& core, CClientConfig& config, IAlarmVideoDlgHost& host, QWidget* parent = nullptr);
  ~CAlarmLinkVideoDlg() override;

  // Binds the skin, makes the control and starts the timer; false without the control.
  bool Create();

  // IAlarmLinkVideo.
  QWidget* Window() override { return this; }
  bool InUse() override;
  void OnAlarm(const AlarmLinkAction& action) override;
  void ShowAgain() override;
  void Close() override { hide(); }
  void OnWindowState(int window, bool closed, bool clearText) override;

  // Timer 2: captions and stay times.
  void OnTimer();
  // Control events: 3 window button, 7 rectangle drawn, 1 context menu, click, double click.
  void OnToolButton(int32_t window, int32_t button, int16_t state);
  void OnRectDrawn(int32_t window, int32_t left, int32_t top, int32_t right, int32_t bottom);
  void OnContextMenu();
  void OnClick();
  void OnDblClick();

  vistagrid::CVistagridctrl1& Grid() { return grid_; }
  AlarmVideoWindowChoice& Choice() { return choice_; }
  // Waits until the decoder output calls posted so far have run (tests).
  void FlushOutput();
  // A runner for the alarm video output that posts to this window's device-call queue
  // (false before Create and once the window goes); whoever composes the program installs it.
  std::function<bool(std::function<void()>)> OutputRunner();

 protected:
  void OnCommand(int id, int code) override;
  void OnOK() override {}
  void OnCancel() override {}
  void closeEvent(QCloseEvent* event) override;
  void LayOutInside() override;

 private:
  // IAlarmVideoWindowHost over the core, the control and the main window.
  int WindowCount() override;
  bool WindowItem(int window, AlarmVideoItem& out) override;
  bool DeviceLoggedIn(int deviceId) override;
  void QueueDeviceLogin(int deviceId) override;
  void QueuePending(const AlarmVideoItem& item, bool front) override;
  void RemovePending(const AlarmVideoItem& item) override;
  bool TakePending(AlarmVideoItem& out) override;
  void RenewWindow(int window, const AlarmVideoItem& item) override;
  bool LinkPriority(int alarmType) override;
  void SwapWindows(int a, int b) override;
  int OpenWindow(int window, const AlarmVideoItem& item) override;
  void CloseWindow(int window) override;
  void GotoPreset(int window, int preset) override;
  void AnnounceClosed(int window) override;
  void ShowDialog() override;
  int64_t NowMs() override;

  void SetUpControl();
  void UpdateCaption(int window);
  bool ShowsVideo(int window);
  void ApplySoundRule(int window);
  void ZoomOff(int window);
  void ReleaseWindow(int window);
  void AddDecoderMenus(ui::MenuModel& menu);
  void OutputTo(const AlarmVideoMenuTargets::Target& target, int window);

  IAlarmVideoCore& core_;
  CClientConfig& config_;
  IAlarmVideoDlgHost& host_;
  CAlarmLinkVideoSkin skin_;
  vistagrid::CVistagridctrl1 grid_;
  AlarmVideoWindowChoice choice_;
  AlarmVideoMenuTargets targets_;
  QTimer timer_;
  int menuWindow_ = -1;
  std::unique_ptr<DeviceCallQueue> outputQueue_;
};

}  // namespace tavix
