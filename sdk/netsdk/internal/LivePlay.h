#pragma once
// The library's live real-plays: one media link per login and channel, one 0x11 start per
// channel and stream type however many real-plays share it, and the delivery of whole
// frames to each real-play's callback on the link's thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "sdk/netsdk/internal/MediaLink.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/netsdk/internal/StreamAssembler.h"

namespace tavix::netsdk {

class LivePlay {
 public:
  static LivePlay& Instance();

  // The handle (> 0), or 0 with *error set to a NETSDK_ERR_ code.
  int32_t Start(int32_t login, int32_t channel, int32_t sdkStreamType, int32_t* error);
  // 0 or a NETSDK_ERR_ code.
  int32_t Stop(int32_t handle);
  int32_t SetCallback(int32_t handle, NetSdkRealDataCallback callback, intptr_t user);
  // kbit/s since the previous call; -1 for an unknown handle.
  int32_t Rate(int32_t login, int32_t handle);
  // Stops every real-play of a login (logout) or of every login (clean-up) without
  // telling the device: its links close.
  void EndLogin(int32_t login);
  void EndAll();

 private:
  struct Play;
  struct Feed;
  using FeedKey = std::pair<int32_t, int32_t>;  // login, channel

  LivePlay() = default;
  void OnPacket(const std::shared_ptr<Feed>& feed, const devproto::PacketView& packet);
  void OnLost(const std::shared_ptr<Feed>& feed);
  static void Deliver(Play& play, int32_t type, const uint8_t* data, size_t size);
  // Marks the play stopped and waits for its running callback unless on that thread.
  static void Quiesce(Play& play);
  void EndWhere(bool all, int32_t login);

  std::mutex mutex_;
  // One start at a time per login and channel; links are opened outside mutex_, so a
  // device that is slow to bind holds up only its own channel.
  std::map<FeedKey, std::shared_ptr<std::mutex>> starting_;  // guarded by mutex_
  std::map<int32_t, std::shared_ptr<Play>> plays_;  // guarded by mutex_
  std::map<FeedKey, std::shared_ptr<Feed>> feeds_;  // guarded by mutex_
  int32_t nextHandle_ = 1;                          // guarded by mutex_
  // Raised under mutex_ by every change of plays_: a link reuses the real-plays it found
  // for its packets until it changes.
  std::atomic<uint64_t> playsVersion_{0};
};

}  // namespace tavix::netsdk
