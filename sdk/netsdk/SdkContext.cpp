/*
 * Keeps the logged-in device sessions under integer handles and passes what they report to the
 * application's callbacks on a dispatcher thread. Init starts that thread; Login connects a
 * session, registers it and gives it sinks that turn messages, GPS status and lost connections
 * into queued events; DispatchLoop takes the events off in order and calls out with mutex_
 * released. The mutex guards the settings, session map, callbacks, queue and counters. Logout and
 * Cleanup take sessions out of the map first, then wait for a running callback, end the live,
 * playback and talk streams, and close the sessions last.
 */
#include "sdk/netsdk/internal/SdkContext.h"

#include <algorithm>
#include <cstring>

#include "platform/Log.h"
#include "sdk/devproto/WireText.h"
#include "sdk/netsdk/internal/LivePlay.h"
#include "sdk/netsdk/internal/PlaybackManager.h"
#include "sdk/netsdk/internal/TalkManager.h"

namespace tavix::netsdk {

namespace {
constexpr size_t kMaxLogins = 4096;
}

SdkContext& SdkContext::Instance() {
  static SdkContext* context = new SdkContext();  // never destroyed: callbacks may outlive statics
  return *context;
}

// Calling this again while initialised just replaces the disconnect callback and its user value;
// the thread and the sessions stay as they are.
int32_t SdkContext::Init(NetSdkDisconnectCallback callback, intptr_t user) {
  std::lock_guard<std::mutex> lock(mutex_);
  disconnect_ = callback;
  disconnectUser_ = user;
  if (initialised_) return NETSDK_NOERROR;
  if (dispatcher_.joinable()) dispatcher_.join();  // a dispatcher that stopped itself
  stop_ = false;
  initialised_ = true;
  // A dispatcher detached by Cleanup may still be inside its callback when stop_ is cleared here.
  // The new generation number makes it end once that callback returns, instead of serving the
  // queue beside the new thread.
  ++generation_;
  dispatcher_ = std::thread([this, generation = generation_] { DispatchLoop(generation); });
  dispatcherId_ = dispatcher_.get_id();
  return NETSDK_NOERROR;
}

bool SdkContext::initialised() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return initialised_;
}

// The flags, queue and callbacks are cleared in one locked step, so from then on Post refuses
// events and Login registers nothing. Streams and sessions are ended after the lock is released,
// because the session sinks call Post, which takes the same mutex.
void SdkContext::Cleanup() {
  std::map<int32_t, std::shared_ptr<DeviceSession>> sessions;
  bool self = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!initialised_) return;
    initialised_ = false;
    stop_ = true;
    queue_.clear();
    queuedMessages_ = 0;
    burstDrops_ = 0;
    sessions.swap(sessions_);
    for (const auto& entry : sessions) handles_.Remove(entry.first);
    disconnect_ = nullptr;
    message_ = nullptr;
    streamEvent_ = nullptr;
    queued_.notify_all();
    AwaitDelivery(lock, 0);
    self = OnDispatcher();
  }
  LivePlay::Instance().EndAll();
  PlaybackManager::Instance().EndAll();
  TalkManager::Instance().EndAll();
  for (auto& entry : sessions) entry.second->Close();
  if (self) {
    dispatcher_.detach();  // called from a callback: the loop ends when the callback returns
  } else if (dispatcher_.joinable()) {
    dispatcher_.join();
  }
}

bool SdkContext::OnDispatcher() const { return std::this_thread::get_id() == dispatcherId_; }

// Waits until the dispatcher has left the callback that matters: login 0 means any callback,
// another value just the one for that login. With delivering_ at 7, Logout(9) goes straight on,
// while Logout(7) and Cleanup wait until the loop sets it back to 0. On the dispatcher thread it
// returns at once, since waiting there for its own callback would never end.
void SdkContext::AwaitDelivery(std::unique_lock<std::mutex>& lock, int32_t login) {
  if (OnDispatcher()) return;
  delivered_.wait(lock, [&] { return delivering_ == 0 || (login != 0 && delivering_ != login); });
}

int32_t SdkContext::SetMessageCallback(NetSdkMessageCallback callback, intptr_t user) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!initialised_) return NETSDK_ERR_NOT_INIT;
  message_ = callback;
  messageUser_ = user;
  // Clearing the callback from another thread waits, so no call is still using the old user value
  // on return. Replacing it with another callback does not wait, and the old one may still be
  // running.
  if (!callback) AwaitDelivery(lock, 0);
  return NETSDK_NOERROR;
}

int32_t SdkContext::SetStreamEventCallback(NetSdkStreamEventCallback callback, intptr_t user) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!initialised_) return NETSDK_ERR_NOT_INIT;
  streamEvent_ = callback;
  streamEventUser_ = user;
  if (!callback) AwaitDelivery(lock, 0);
  return NETSDK_NOERROR;
}

int32_t SdkContext::SetNetworkParam(const NetSdkNetworkParam& param) {
  std::lock_guard<std::mutex> lock(mutex_);
  param_ = param;
  // Zero or negative words keep the current setting: words starting 0, 5000, 0 change just the
  // connect time.
  if (param.words[0] > 0) defaultWaitMs_ = param.words[0];
  if (param.words[1] > 0) connectMs_ = param.words[1];
  if (param.words[2] > 0) connectTries_ = param.words[2];
  return NETSDK_NOERROR;
}

int32_t SdkContext::GetConnectTime(int32_t* waitMs, int32_t* tries) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (waitMs) *waitMs = connectMs_;
  if (tries) *tries = connectTries_;
  return NETSDK_NOERROR;
}

int32_t SdkContext::SetConnectTime(int32_t waitMs, int32_t tries) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (waitMs > 0) connectMs_ = waitMs;
  if (tries > 0) connectTries_ = tries;
  return NETSDK_NOERROR;
}

// Takes mutex_ when no positive wait is requested, so it must not be called with the lock held.
int SdkContext::WaitMs(int32_t requested) const {
  if (requested > 0) return requested;
  std::lock_guard<std::mutex> lock(mutex_);
  return defaultWaitMs_;
}

int32_t SdkContext::SetMediaSilenceMs(int32_t ms) {
  if (ms < kMinMediaSilenceMs || ms > kMaxMediaSilenceMs) return NETSDK_ERR_BAD_ARGUMENT;
  std::lock_guard<std::mutex> lock(mutex_);
  mediaSilenceMs_ = ms;
  return NETSDK_NOERROR;
}

int SdkContext::MediaSilenceMs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return mediaSilenceMs_;
}

void SdkContext::MessageQueueStats(uint32_t* queued, uint32_t* peak, uint64_t* drops) const {
  std::lock_guard<std::mutex> lock(mutex_);
  *queued = static_cast<uint32_t>(queuedMessages_);
  *peak = static_cast<uint32_t>(peakMessages_);
  *drops = droppedMessages_;
}

int32_t SdkContext::Login(const std::string& address, uint16_t port, const std::string& user,
                          const std::string& password, int32_t mode, NetSdkDeviceInfo* info, int32_t* loginError,
                          int32_t* errorCode) {
  int connectMs = 0;
  int tries = 0;
  DeviceSession::Timing timing;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_) {
      *errorCode = NETSDK_ERR_NOT_INIT;
      return 0;
    }
    if (sessions_.size() >= kMaxLogins) {
      *errorCode = NETSDK_ERR_TOO_MANY;
      return 0;
    }
    // The settings are copied out so that the lock is free during the slow connect and login
    // below.
    connectMs = connectMs_;
    tries = connectTries_;
    timing.sendMs = defaultWaitMs_;
  }
  auto session = std::make_shared<DeviceSession>(address, port);
  int32_t reason = NETSDK_LOGIN_OTHER;
  *errorCode = session->Login(user, password, mode, connectMs, tries, reason);
  if (loginError) *loginError = reason;
  if (*errorCode != NETSDK_NOERROR) return 0;

  int32_t handle = 0;
  bool running = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleanup may have run while the lock was free, so the state is tested again before a handle
    // is given out.
    running = initialised_;
    if (running) handle = handles_.Add(session.get());
    // The session must be in the map before Start: DispatchLoop discards events whose login it
    // cannot find there, so an early event would be lost.
    if (handle > 0) sessions_[handle] = session;
  }
  if (handle <= 0) {  // cleaned up meanwhile, or no handle left
    session->Close();
    *errorCode = running ? NETSDK_ERR_TOO_MANY : NETSDK_ERR_NOT_INIT;
    return 0;
  }
  DeviceSession::Sink sink;
  // The sinks capture the handle and not the session pointer, so the session does not keep itself
  // alive through them.
  sink.message = [this, handle, address, port](uint32_t command, std::vector<uint8_t> buffer) {
    Event e;
    e.login = handle;
    e.command = command;
    e.buffer = std::move(buffer);
    e.address = address;
    e.port = port;
    Post(std::move(e));
  };
  // Talk audio goes to TalkManager, which has its own queue and thread, so it takes no room among
  // the messages here.
  sink.talkAudio = [handle](std::vector<uint8_t> audio) { TalkManager::Instance().OnDeviceAudio(handle, std::move(audio)); };
  sink.gps = [this, handle](std::vector<uint8_t> status) {
    Event e;
    e.gps = true;
    e.login = handle;
    e.buffer = std::move(status);
    Post(std::move(e));
  };
  sink.lost = [this, handle, address, port] {
    Event e;
    e.disconnect = true;
    e.login = handle;
    e.address = address;
    e.port = port;
    Post(std::move(e));
  };
  session->Start(std::move(sink), timing);

  if (info) {
    const devproto::LoginReply& reply = session->loginReply();
    std::memset(info, 0, sizeof *info);
    devproto::WriteFixedText(info->serialNumber, sizeof info->serialNumber, reply.summary.serial);
    info->alarmInputs = reply.summary.alarmInputs;
    info->alarmOutputs = reply.summary.alarmOutputs;
    info->disks = reply.summary.disks;
    info->deviceType = reply.summary.deviceType;
    // The reply's own channel count wins unless it is 0: 0 with a summary count of 4 gives 4.
    info->channels = reply.channels != 0 ? reply.channels : reply.summary.channels;
    info->talkChannels = reply.summary.talkChannels;
  }
  *errorCode = NETSDK_NOERROR;
  return handle;
}

// The session leaves the map before the wait, so events still queued for it are discarded and no
// new callback for this login can begin. A second call with the same handle gets
// NETSDK_ERR_BAD_HANDLE.
int32_t SdkContext::Logout(int32_t login) {
  std::shared_ptr<DeviceSession> session;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = sessions_.find(login);
    if (it == sessions_.end()) return NETSDK_ERR_BAD_HANDLE;
    session = std::move(it->second);
    sessions_.erase(it);
    handles_.Remove(login);
    AwaitDelivery(lock, login);
  }
  LivePlay::Instance().EndLogin(login);
  PlaybackManager::Instance().EndLogin(login);
  TalkManager::Instance().EndLogin(login);
  session->Close();
  return NETSDK_NOERROR;
}

// The shared pointer keeps the session object alive after a Logout, but the session may be closed
// by the time the caller uses it.
std::shared_ptr<DeviceSession> SdkContext::Find(int32_t login) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = sessions_.find(login);
  return it == sessions_.end() ? nullptr : it->second;
}

// The kind must not be 0, because DispatchLoop recognises a stream event by its non-zero
// streamKind.
void SdkContext::PostStreamEvent(int32_t kind, int32_t handle, int32_t login) {
  Event e;
  e.login = login;
  e.streamKind = kind;
  e.streamHandle = handle;
  Post(std::move(e));
}

void SdkContext::Post(Event event) {
  bool burstStarts = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_ || stop_) return;
    if (IsMessage(event)) {
      // At the limit one message goes out and one comes in, so the count drops by one and rises
      // again, and the peak cannot pass kMaxQueuedMessages. The search is needed because the front
      // of the queue may hold events that must stay.
      if (queuedMessages_ >= kMaxQueuedMessages) {
        // Disconnect reports and stream events are never dropped; the oldest message is.
        for (auto it = queue_.begin(); it != queue_.end(); ++it) {
          if (!IsMessage(*it)) continue;
          queue_.erase(it);
          --queuedMessages_;
          ++droppedMessages_;
          // True just for the first drop of a burst. Three drops in a row give one warning here,
          // and DispatchLoop reports the total of 3 once no message is left in the queue.
          burstStarts = burstDrops_++ == 0;
          break;
        }
      }
      ++queuedMessages_;
      peakMessages_ = std::max(peakMessages_, queuedMessages_);
    }
    queue_.push_back(std::move(event));
    queued_.notify_one();
  }
  if (burstStarts) {
    TAVIX_LOG_WARN("device messages dropped: the message callback is behind by " +
                   std::to_string(kMaxQueuedMessages) + " messages; the oldest go first");
  }
}

void SdkContext::DispatchLoop(uint64_t generation) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    // The lock is held here and at each continue below; it is let go while waiting, logging and
    // calling out.
    queued_.wait(lock, [&] { return stop_ || generation != generation_ || !queue_.empty(); });
    if (stop_ || generation != generation_) break;
    Event event = std::move(queue_.front());
    queue_.pop_front();
    if (IsMessage(event)) --queuedMessages_;
    if (queuedMessages_ == 0 && burstDrops_ != 0) {
      const uint64_t dropped = burstDrops_;
      burstDrops_ = 0;
      lock.unlock();
      TAVIX_LOG_WARN("device messages dropped: " + std::to_string(dropped) + " in all before the queue drained");
      lock.lock();
      // Cleanup may have run while the lock was free for logging, so the end conditions are tested
      // again before the event is delivered.
      if (stop_ || generation != generation_) break;
    }
    if (sessions_.count(event.login) == 0) continue;  // logged out meanwhile
    if (event.streamKind != 0) {
      NetSdkStreamEventCallback callback = streamEvent_;
      const intptr_t user = streamEventUser_;
      if (!callback) continue;
      // Set before the lock is released, so that Logout or Cleanup, once it gets the lock, sees
      // the delivery and waits for it.
      delivering_ = event.login;
      lock.unlock();
      callback(event.streamKind, 0, event.streamHandle, event.login, user);
    } else if (event.gps) {
      delivering_ = event.login;
      lock.unlock();
      DeliverGpsStatus(event.login, event.buffer);
    } else if (event.disconnect) {
      NetSdkDisconnectCallback callback = disconnect_;
      const intptr_t user = disconnectUser_;
      if (!callback) continue;
      delivering_ = event.login;
      lock.unlock();
      callback(event.login, event.address.c_str(), event.port, user);
    } else {
      NetSdkMessageCallback callback = message_;
      const intptr_t user = messageUser_;
      if (!callback) continue;
      delivering_ = event.login;
      lock.unlock();
      // The buffer and address belong to the local event, so the pointers are valid only until the
      // callback returns.
      callback(static_cast<int32_t>(event.command), event.login, event.buffer.data(),
               static_cast<uint32_t>(event.buffer.size()), event.address.c_str(), event.port, user);
    }
    lock.lock();
    delivering_ = 0;
    delivered_.notify_all();
  }
}

}  // namespace tavix::netsdk
