#pragma once
// What the conversion queue needs of its owner: the device table, the channel busy test,
// file-mode play ports and the replay manager's sources. The client core implements it;
// tests give a fake. The queue never holds its lock while it calls any of these.
#include <cstdint>
#include <string>

#include "sdk/netsdk/NetSdk.h"

namespace tavix {

class DownloadQueueHost {
 public:
  virtual ~DownloadQueueHost() = default;

  // The device's login handle; 0 when the device is unknown or not logged in.
  virtual int32_t DeviceLogin(int32_t deviceId) = 0;
  // 1 when a playback window plays the record's channel over the network, 2 when the
  // download list downloads it; anything else: free (of others).
  virtual int32_t ChannelBusy(int32_t deviceId, const NetSdkRecordFile& record) = 0;

  // A play port in file mode without a window (102,400-byte buffer), or -1.
  virtual int32_t OpenFilePort() = 0;
  // Writes the port's video into an AVI file (created now); false when it cannot.
  virtual bool StartFileWrite(int32_t port, const std::string& path) = 0;
  // True when the port took the block, false when its buffer is full.
  virtual bool InputData(int32_t port, const uint8_t* data, uint32_t length) = 0;
  // Bytes the port took in and has not decoded yet.
  virtual uint32_t PendingData(int32_t port) = 0;
  // Completes the AVI file.
  virtual void StopFileWrite(int32_t port) = 0;
  virtual void ClosePort(int32_t port) = 0;

  // A local file pushed into the data path: its handle and size in bytes, or -1.
  virtual int32_t OpenLocalFile(const std::string& path, int64_t* sizeBytes) = 0;
  // A device span (record type 255) or file streamed into the data path: the handle, or
  // -1 / 0 on failure.
  virtual int32_t StreamByTime(int32_t login, const NetSdkRecordFile& record) = 0;
  virtual int32_t StreamByFile(int32_t login, const NetSdkRecordFile& record) = 0;
  // Stops a source; no data or position call for it runs once this returns (unless it is
  // called from one).
  virtual void CloseSource(int32_t handle, bool local) = 0;
};

}  // namespace tavix
