#pragma once
// Live-stream sharing: one network real-play connection per device login and channel,
// counted by its users, and the local recording files written from each connection.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "core/CLocalRecordFile.h"
#include "core/NetSdkApi.h"
#include "ui/base/CSectionLock.h"

namespace tavix {

// One shared connection.
struct RealPlayEntry {
  int32_t login = 0;
  int32_t channel = 0;     // 1000 or more: pictures x 1000 + first channel
  int32_t streamType = 0;  // as asked by the user that started it
  int32_t handle = 0;
  int32_t users = 0;
};

class CRealPlayShare {
 public:
  explicit CRealPlayShare(const NetSdkApi* api = nullptr);
  CRealPlayShare(const CRealPlayShare&) = delete;
  CRealPlayShare& operator=(const CRealPlayShare&) = delete;

  // Set before the first start (not thread-safe against running operations).
  void SetNetSdkApi(const NetSdkApi* api) { sdk_ = api ? api : &RealNetSdkApi(); }
  // Where every connection's data goes.
  void SetDataCallback(NetSdkRealDataCallback callback, intptr_t user) {
    callback_ = callback;
    user_ = user;
  }

  // The SDK stream type for a stream type (channel below 1000) or a multi-picture view
  // (channel 1000 or more); -1 for a picture count the device cannot show.
  static int32_t SdkStreamType(int32_t channel, int32_t streamType);

  // The handle of a shared or new connection, or 0. `streamType` becomes the type of a
  // connection that was joined. With exactStream only a connection of that very stream
  // type is joined (a recording of the main stream never joins a sub-stream one).
  int32_t StartRealPlay(int32_t login, int32_t channel, int32_t& streamType, bool exactStream = false);
  // 1 still used by others; 0 last user gone (stopped); -1 not in the table (still stopped
  // at the SDK).
  int32_t StopRealPlay(int32_t handle);
  // As StopRealPlay without telling the SDK.
  int32_t Release(int32_t handle);
  // A matching connection's handle with its count raised; -1 none; -2 another
  // multi-picture view of the login runs. exactStream: as for StartRealPlay.
  int32_t FindShared(int32_t login, int32_t channel, int32_t& streamType, bool exactStream = false);
  // 0 and the connection's channel, or -1.
  int32_t GetChannel(int32_t handle, int32_t& channel);
  // Users of a connection (0 when not in the table) and the number of connections.
  int32_t Users(int32_t handle);
  size_t ConnectionCount();

  // ---- recordings of the connections ----
  int32_t SetRecordFile(int32_t handle, const std::string& path, int32_t start) {
    return recordings_.SetRecordFile(handle, path, start);
  }
  int32_t SwitchRecordFile(int32_t handle, const std::string& currentPath, const std::string& newPath,
                           int32_t* sizeKb) {
    return recordings_.SwitchRecordFile(handle, currentPath, newPath, sizeKb);
  }
  int32_t GetRecordFileSize(int32_t handle, const std::string& path) {
    return recordings_.GetRecordFileSize(handle, path);
  }
  int32_t WriteRecordData(int32_t handle, const uint8_t* data, int32_t length) {
    return recordings_.WriteRecordData(handle, data, length);
  }
  bool HasRecordings(int32_t handle) { return recordings_.HasRecordings(handle); }
  void NoteLostBlock(int32_t handle) { recordings_.NoteLostBlock(handle); }
  int64_t ReportLostBlocks() { return recordings_.ReportLostBlocks(); }

 private:
  const NetSdkApi* sdk_;
  NetSdkRealDataCallback callback_ = nullptr;
  intptr_t user_ = 0;
  CSectionLock lock_;
  std::map<int32_t, RealPlayEntry> connections_;  // guarded by lock_
  CRealPlayRecordings recordings_;
};

}  // namespace tavix
