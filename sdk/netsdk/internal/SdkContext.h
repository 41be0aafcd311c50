#pragma once
// The library's process-wide state: callbacks, the live logins and the one thread that
// hands device messages and disconnect reports to the callbacks.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/HandleTable.h"
#include "sdk/netsdk/internal/DeviceSession.h"
#include "sdk/netsdk/NetSdk.h"

namespace tavix::netsdk {

class SdkContext {
 public:
  static SdkContext& Instance();

  int32_t Init(NetSdkDisconnectCallback callback, intptr_t user);
  void Cleanup();
  bool initialised() const;

  // Return 0 or a NETSDK_ERR_ code.
  int32_t SetMessageCallback(NetSdkMessageCallback callback, intptr_t user);
  int32_t SetStreamEventCallback(NetSdkStreamEventCallback callback, intptr_t user);
  int32_t SetNetworkParam(const NetSdkNetworkParam& param);
  int32_t SetConnectTime(int32_t waitMs, int32_t tries);
  int32_t GetConnectTime(int32_t* waitMs, int32_t* tries);
  // The wait of an operation: its own when above 0, else the default.
  int WaitMs(int32_t requested) const;
  // A live media link silent this long (no data, no heartbeat) counts as lost.
  static constexpr int kDefaultMediaSilenceMs = 30000;
  static constexpr int kMinMediaSilenceMs = 100;
  static constexpr int kMaxMediaSilenceMs = 600000;
  int32_t SetMediaSilenceMs(int32_t ms);
  int MediaSilenceMs() const;
  // Device messages waiting for the message callback: at most this many; the oldest
  // goes first when a new one finds the queue full.
  static constexpr size_t kMaxQueuedMessages = 1024;
  void MessageQueueStats(uint32_t* queued, uint32_t* peak, uint64_t* drops) const;

  // The login handle (> 0) or 0 with *errorCode set to a NETSDK_ERR_ code.
  int32_t Login(const std::string& address, uint16_t port, const std::string& user, const std::string& password,
                int32_t mode, NetSdkDeviceInfo* info, int32_t* loginError, int32_t* errorCode);
  int32_t Logout(int32_t login);
  // The live session of a handle, or null.
  std::shared_ptr<DeviceSession> Find(int32_t login) const;
  // Queues a stream event (kind 1..4) for the stream-event callback on the message thread.
  void PostStreamEvent(int32_t kind, int32_t handle, int32_t login);

 private:
  struct Event {
    bool disconnect = false;
    int32_t login = 0;
    uint32_t command = 0;
    std::vector<uint8_t> buffer;
    std::string address;
    uint16_t port = 0;
    int32_t streamKind = 0;  // a stream event when not 0
    int32_t streamHandle = 0;
    bool gps = false;  // a GPS status for the callback of NetSdk_Ordinal114
  };

  SdkContext() = default;
  void Post(Event event);
  static bool IsMessage(const Event& event) { return !event.disconnect && event.streamKind == 0; }
  // Runs until Cleanup or until a later Init started another loop.
  void DispatchLoop(uint64_t generation);
  bool OnDispatcher() const;
  // Waits (mutex_ held through `lock`) until no callback for `login` (0: any) runs on the
  // dispatcher; returns at once on the dispatcher itself.
  void AwaitDelivery(std::unique_lock<std::mutex>& lock, int32_t login);

  mutable std::mutex mutex_;
  std::condition_variable queued_;     // events queued or stop asked
  std::condition_variable delivered_;  // a callback ended
  bool initialised_ = false;           // guarded by mutex_
  bool stop_ = false;                  // guarded by mutex_
  uint64_t generation_ = 0;            // guarded by mutex_: counts Init calls that started a loop
  NetSdkDisconnectCallback disconnect_ = nullptr;  // guarded by mutex_
  intptr_t disconnectUser_ = 0;                    // guarded by mutex_
  NetSdkMessageCallback message_ = nullptr;        // guarded by mutex_
  intptr_t messageUser_ = 0;                       // guarded by mutex_
  NetSdkStreamEventCallback streamEvent_ = nullptr;  // guarded by mutex_
  intptr_t streamEventUser_ = 0;                     // guarded by mutex_
  NetSdkNetworkParam param_{};                       // guarded by mutex_
  int connectMs_ = 3000;                             // guarded by mutex_
  int connectTries_ = 1;                             // guarded by mutex_
  int defaultWaitMs_ = 3000;                         // guarded by mutex_
  std::map<int32_t, std::shared_ptr<DeviceSession>> sessions_;  // guarded by mutex_
  platform::HandleTable handles_;                    // thread-safe itself; changed under mutex_
  std::deque<Event> queue_;                          // guarded by mutex_
  // Device messages in queue_, the most there ever were, those dropped in all and in
  // the burst under way (dropping until the queue drains).
  size_t queuedMessages_ = 0;   // guarded by mutex_
  size_t peakMessages_ = 0;     // guarded by mutex_
  uint64_t droppedMessages_ = 0;  // guarded by mutex_
  uint64_t burstDrops_ = 0;       // guarded by mutex_
  int mediaSilenceMs_ = kDefaultMediaSilenceMs;  // guarded by mutex_
  int32_t delivering_ = 0;  // guarded by mutex_: login whose callback runs now (0: none)
  std::thread dispatcher_;  // started by Init, joined by Cleanup
  std::thread::id dispatcherId_;  // guarded by mutex_
};

// Hands a GPS status to the callback NetSdk_Ordinal114 registered, with the login, on
// the message thread; under the registration's lock, so that once a new registration
// (none, say) returns, the old callback is no longer running nor called again.
void DeliverGpsStatus(int32_t login, const std::vector<uint8_t>& status);

}  // namespace tavix::netsdk
