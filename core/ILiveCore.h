#pragma once
// What the live windows (the video grid, its menus and panels, PTZ, colour, audio, extended
// screens) need of the client core. CClientCore implements it.
//
// Threads: the UI thread unless a method says otherwise.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "core/DeviceInfo.h"
#include "core/IAppLog.h"
#include "core/IDeviceDirectory.h"
#include "core/VideoWndInfo.h"
#include "core/decoders/DecoderRecords.h"
#include "sdk/playsdk/PlaySdk.h"

namespace tavix {

struct NetSdkApi;

class ILiveCore : public virtual IDeviceDirectory, public virtual IAppLog {
 public:
  ~ILiveCore() override = default;

  // ---- main and alarm-link windows ----
  // Whole copies of a main or alarm-link window. 0 / -1.
  // GetWindowInfo: any thread (the window-table lock; the PTZ calls read it on the device
  // call queue).
  virtual int GetWindowInfo(int index, VideoWndInfo& out) = 0;
  virtual int GetAlarmWindowInfo(int index, VideoWndInfo& out) = 0;
  virtual int AlarmWindowCount() const = 0;
  virtual int GetWindowVideoState(int index) = 0;
  // Table 0 main, 1 playback (another table: 0, nothing done). 0; -1 bad a; -2 bad b.
  virtual int SwapWindows(int a, int b, int table) = 0;
  virtual int SetWindowStreamCount(int index, int count) = 0;
  // 0 a picture was switched, 1 none was; -1 bad index or more than one picture.
  virtual int SetWindowSound(int index, int on) = 0;
  virtual int SetWindowDisplayRegion(int index, int region, const PlaySdkRect& rect, const PlaySdkRect& reference,
                                     intptr_t window, int enable) = 0;
  virtual int GetWindowColour(int index, int* brightness, int* contrast, int* saturation, int* hue) = 0;
  virtual int SetWindowColour(int index, int brightness, int contrast, int saturation, int hue) = 0;
  // Picture -1: every picture. 0; -1 bad index.
  virtual int CloseVideo(int window, int picture, int keepPort) = 0;
  // Drops the window's bindings (picture -1: all of its pictures) so that a later login
  // does not reopen what the operator closed there. 0; -1 bad index.
  virtual int RemoveWindowBindingsOf(int window, int picture) = 0;
  // WM_USER + 120 (key, 0) when nothing shows the picture's device and channel any more.
  virtual void AnnounceChannelClosed(const SubWndInfo& picture) = 0;

  // ---- the copied channel (copy and paste between windows) ----
  virtual CopiedVideoEntry* GetCopiedVideoInfo(CopiedVideoEntry* out) = 0;
  virtual int SetCopiedVideoInfo(const CopiedVideoInfo& info) = 0;
  virtual int CopiedVideoHasEntry(int kind) = 0;

  // ---- pictures and local recording ----
  // A main window's picture with its index row: the path, empty on any failure.
  virtual std::string CapturePicture(int window) = 0;
  // Start: 0 and the new file's path; -1 (nothing started). Stop: 0; -1 when the file's
  // row could not be added (the file is kept and the recording has ended either way).
  virtual int SetLocalRecord(int window, const std::string& recordType, int start, std::string& path) = 0;
  // File kinds: 0 recording, 1 download or conversion, 2 picture. 0 and the path of a file
  // that does not exist yet, or -1.
  virtual int BuildRecordFilePath(const DeviceInfo& device, int channel, time_t time, const std::string& recordType,
                                  std::string& path, int kind, const std::string& alarmInfo) = 0;

  // ---- PTZ of a main window's live picture ----
  // Any thread (the window-table lock); the panels call them on the device call queue.
  virtual int PtzControl(int window, int command, int param1, int param2, int param3, int stop) = 0;
  virtual int PtzControlEx(int window, int command) = 0;

  // ---- streams, plans, cards and sounds ----
  // The data of a stream the caller started on that SDK goes through the core's live
  // routing, as the core's own streams do. The SDK's result.
  virtual int32_t AttachRealDataRoute(const NetSdkApi& sdk, int32_t handle) = 0;
  // A plan of the records to a logged-in server's output: 0, -1 when the server is not
  // logged in or there is no record, else the library's (negative) code of the refusal.
  virtual int SetVornPlan(int serverId, int planWindow, std::vector<VornTaskRecord> records) = 0;
  // Record plan: 1 ends every plan recording, any other value runs one step. 0.
  virtual int RunRecordPlan(int stop) = 0;
  // The decode card's display channels (0 without a card).
  virtual int DecodeCardDisplayChannelCount() = 0;
  virtual void StopAlarmSound() = 0;
};

}  // namespace tavix
