#pragma once
// What the extended-screen table needs of the client core. The core's side implements it
// (a window layer adapter); tests give a fake.
#include <cstdint>
#include <ctime>
#include <string>

#include "config/RecordFileRow.h"

namespace tavix {

class CMonitorSchemeStore;

// The device as a screen opens it.
struct ExtScreenDevice {
  int32_t id = 0;  // 0: not in the device table
  std::string title;
  int32_t channelCount = 0;
  int32_t login = 0;  // 0: not logged in
};

// Picture 0 of a window (extended screens use one picture per window).
struct ExtScreenPicture {
  int32_t deviceId = 0;
  int32_t channel = 0;
  int32_t streamType = 0;
  int32_t port = -1;
  int32_t realPlayHandle = 0;
  int32_t login = 0;
  int32_t state = 0;  // 1 a channel below 1000, 2 a channel of 1000 and above
  bool HasStream() const { return realPlayHandle != 0; }
  bool operator==(const ExtScreenPicture&) const = default;
};

struct ExtScreenWndInfo {
  int32_t decodeCard = 0;
  int32_t pictureCount = 0;
  ExtScreenPicture picture;
  bool operator==(const ExtScreenWndInfo&) const = default;
};

class IExtScreenHost {
 public:
  virtual ~IExtScreenHost() = default;
  // A copy of the device's record (id 0 when there is none).
  virtual ExtScreenDevice GetDevice(int deviceId) = 0;
  // Play ports: a port for a window's native handle, or -1.
  virtual int32_t OpenStreamPort(intptr_t window) = 0;
  virtual void ClosePort(int32_t port) = 0;
  // Called on network data threads.
  virtual void InputData(int32_t port, const uint8_t* data, int32_t length) = 0;
  // A connection of the screen's own (never shared with other windows); its data reaches
  // CExtScreenWndTable::InputStreamData. The handle, or 0.
  virtual int32_t StartRealPlay(int32_t login, int32_t channel, int32_t streamType) = 0;
  virtual void StopRealPlay(int32_t handle) = 0;
  virtual void GotoPreset(int32_t login, int32_t channel, int32_t preset) = 0;
  // The closed-stream message when no window anywhere shows the channel any more.
  virtual void NotifyChannelClosed(int32_t deviceId, int32_t channel) = 0;
  // Pictures: a free file path under the picture folder (made), or empty.
  virtual std::string MakePictureFile(const ExtScreenDevice& device, int32_t channel, time_t when) = 0;
  virtual bool SnapshotPort(int32_t port, const std::string& path) = 0;
  // 0 when the recording index took the row.
  virtual int InsertRecordRow(const RecordFileRow& row) = 0;
  // Source 0: the main grid's split count; 2: the alarm-link window count.
  virtual int ViewWindowCount(int source) = 0;
  // Picture 0 of a window of the source; false when the core has no such record.
  virtual bool GetViewPicture(int source, int window, ExtScreenPicture& out) = 0;
  virtual CMonitorSchemeStore* Schemes() = 0;
  // Tavix_ExtSrcVideoWndMax.
  virtual int MaxWindowSetting() = 0;
  virtual time_t Now() = 0;
};

}  // namespace tavix
