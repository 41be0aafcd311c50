#pragma once
// The library's playbacks and downloads: their handles, the extra link of each login
// (opened on first use: 0xF1 kind 2, index = channel count + 1) whose thread hands the
// 0xBB packets to the stream of their channel, and the requests on the main link (0xC2,
// 0xCB, 0xC9, 0xCA, 0xCC). No lock of its own is held while a stream's callback runs.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/HandleTable.h"
#include "sdk/devproto/MediaPackets.h"
#include "sdk/netsdk/internal/DeviceSession.h"
#include "sdk/netsdk/internal/MediaLink.h"
#include "sdk/netsdk/internal/PlaybackStream.h"

namespace tavix::netsdk {

class PlaybackManager {
 public:
  static PlaybackManager& Instance();

  // Sends the start and waits (until the deadline) for the device's "started". The handle
  // (> 0), or 0 with *error set (NETSDK_ERR_BUSY when the channel already plays).
  int32_t Start(int32_t login, const std::shared_ptr<DeviceSession>& session, const devproto::PlayStart& start,
                const std::shared_ptr<PlaybackStream>& stream, int64_t deadlineMs, int32_t* error);
  // 0 or a NETSDK_ERR_ code. `download` must match the kind of the handle.
  int32_t Stop(int32_t handle, bool download);
  int32_t Seek(int32_t handle, int32_t timeOffset, int32_t positionKb);
  int32_t Pace(int32_t handle, int32_t command, int32_t value);
  // Ends every stream of a login (logout) or of the library (clean-up) without callbacks.
  void EndLogin(int32_t login);
  void EndAll();

 private:
  struct LoginLinks {
    std::shared_ptr<MediaLink> link;
    std::map<int, std::shared_ptr<PlaybackStream>> channels;
  };

  PlaybackManager() = default;
  int32_t EnsureLink(int32_t login, DeviceSession& session, int64_t deadlineMs);
  void OnPacket(int32_t login, const devproto::Packet& packet);
  void OnLost(int32_t login);
  // Takes a handle's stream out of the tables; null when the handle is unknown.
  std::shared_ptr<PlaybackStream> Take(int32_t handle);

  std::mutex openMutex_;  // one extra link opening at a time; taken before mutex_
  std::mutex mutex_;
  platform::HandleTable handles_;                               // changed under mutex_
  std::map<int32_t, std::shared_ptr<PlaybackStream>> streams_;  // guarded by mutex_: by handle
  std::map<int32_t, LoginLinks> logins_;                        // guarded by mutex_
};

}  // namespace tavix::netsdk
