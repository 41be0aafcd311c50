#pragma once
// What the alarm video dialog needs of the client core: the alarm-link window table and
// its video, the pending alarm-video queue, the link priority of the alarm types and the
// alarm-linked video output. CClientCore implements it.
//
// Threads: the UI thread unless a method says otherwise.
#include <string>

#include "core/IAppLog.h"
#include "core/IDeviceDirectory.h"
#include "core/CoreResults.h"
#include "core/VideoWndInfo.h"
#include "sdk/playsdk/PlaySdk.h"

namespace tavix {

class CAlarmLinkVideoOutput;

class IAlarmVideoCore : public virtual IDeviceDirectory, public virtual IAppLog {
 public:
  ~IAlarmVideoCore() override = default;

  // The alarm-link windows: their number (at most 36) and 1 when alarm video goes to the
  // dialog rather than the main grid.
  virtual int AlarmWindowCount() const = 0;
  virtual int ExclusiveAlarmWindow() const = 0;
  virtual int GetAlarmWindowInfo(int index, VideoWndInfo& out) = 0;
  virtual OpenResult OpenAlarmWindowVideo(int index, intptr_t window, const AlarmLinkAction& action) = 0;
  virtual int CloseAlarmWindow(int index, int unused) = 0;
  virtual int SwapAlarmWindows(int a, int b) = 0;
  // The window showing the same alarm and camera takes the action and restarts; its index.
  virtual int RefreshAlarmWindow(const AlarmLinkAction* action) = 0;
  virtual int AlarmWindowPtzControl(int window, int command, int param1, int param2, int param3, int stop) = 0;
  virtual int SetAlarmWindowSound(int index, int on) = 0;
  virtual int SetAlarmWindowDisplayRegion(int index, int region, const PlaySdkRect& rect, const PlaySdkRect& reference,
                                          intptr_t window, int enable) = 0;
  // The saved picture's path, empty when the capture failed.
  virtual std::string CaptureAlarmWindowPicture(int window) = 0;
  virtual int SetCopiedVideoHead(int32_t deviceId, int32_t channel) = 0;

  // The pending queue (any thread; its own lock).
  virtual int QueueAlarmVideo(const ActiveAlarmAction& entry, int front) = 0;
  virtual int SetAlarmVideoState(int kind, const AlarmLinkAction& action) = 0;
  virtual int RemoveAlarmVideo(int kind, const AlarmLinkAction& action) = 0;
  virtual int TakeAlarmVideo(int window, ActiveAlarmAction& out) = 0;

  // 1 when the alarm type's alarms may take over a busy window.
  virtual int GetAlarmLinkPriority(int alarmType) = 0;
  // The output of the alarm windows to a decoder display (any thread; its own lock).
  virtual CAlarmLinkVideoOutput& AlarmLinkVideoOutput() = 0;
};

}  // namespace tavix
