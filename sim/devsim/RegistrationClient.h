#pragma once
// A simulated device's side of auto-registration: it connects to the registration
// listener, names itself on its main link, answers the login, opens and binds its media
// links 1..n+1, answers heartbeats, and starts again after any link drops.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sdk/devproto/Packet.h"
#include "sim/devsim/DeviceProfile.h"
#include "sim/devsim/WakeEvent.h"

namespace tavix::devsim {

class RegistrationClient {
 public:
  struct Settings {
    std::string serverAddress = "127.0.0.1";
    uint16_t serverPort = 0;
    int connectTimeoutMs = 3000;
    int reconnectDelayMs = 5000;
    int mediaHeartbeatMs = 5000;  // 0xB1 at this period on every bound media link
  };

  enum class State { Stopped, Connecting, AwaitingLogin, LoggedIn, Online };

  // Answers a request the proxy forwarded on the main link; the packets returned are sent
  // back on the main link. The default answers "not supported" (see docs/device-protocol.md).
  using RequestHandler = std::function<std::vector<devproto::Packet>(const devproto::Packet&)>;

  RegistrationClient(Settings settings, DeviceProfile device);
  ~RegistrationClient();
  RegistrationClient(const RegistrationClient&) = delete;
  RegistrationClient& operator=(const RegistrationClient&) = delete;

  // Session events, on the client's thread: `linkReady` when the login was answered (link
  // index 0) and when each media link 1..n+1 is bound; `ended` once the links of a session
  // that logged in have closed.
  struct SessionHandler {
    std::function<void(uint32_t loginId, int linkIndex)> linkReady;
    std::function<void(uint32_t loginId)> ended;
  };

  // Call before Start().
  void SetRequestHandler(RequestHandler handler);
  void SetSessionHandler(SessionHandler handler);
  bool Start();
  // Closes every link and joins the thread; safe to call twice.
  void Stop();

  State state() const;
  // Waits until the state is `state` (or the time-out passes); true when reached.
  bool WaitForState(State state, int timeoutMs) const;
  // Waits until `count` logins have completed (each new main link logs in again).
  bool WaitForSessions(uint64_t count, int timeoutMs) const;
  uint32_t loginId() const { return loginId_.load(); }
  uint64_t sessions() const;

  // Sends on the main link (index 0) or a bound media link; false when there is none or
  // the link is being closed. Each link has its own writer lock, so a media link whose
  // peer stopped reading holds up neither the main link nor a Stop().
  bool Send(int linkIndex, const devproto::Packet& packet);
  bool SendBytes(int linkIndex, const std::vector<uint8_t>& bytes);
  // Cuts every link of the session from outside (a fault, a reboot); the client starts
  // again after its pause, as after any lost link.
  void DropLinks();

  static std::vector<devproto::Packet> NotSupported(const devproto::Packet& request);

 private:
  struct Link;
  // A connection's writing side, shared with the threads that send on it.
  struct Outlet {
    explicit Outlet(int socket) : fd(socket) {}
    const int fd;
    std::mutex writeMutex;        // one writer at a time; fd closed under it
    std::atomic<bool> cut{false};  // writers give up; set before the fd is shut down
    bool closed = false;           // guarded by writeMutex
  };
  void Run();
  // One connection cycle; returns when a link drops, a login fails or Stop() is called.
  void Session();
  void SetState(State state);
  bool OpenMediaLink(std::vector<Link>& links, int index);
  void CloseLinks();

  Settings settings_;
  DeviceProfile device_;
  RequestHandler handler_;
  SessionHandler sessionHandler_;
  WakeEvent stop_;
  std::thread thread_;
  std::atomic<uint32_t> loginId_{0};

  mutable std::mutex stateMutex_;
  mutable std::condition_variable stateChanged_;
  State state_ = State::Stopped;  // guarded by stateMutex_
  uint64_t sessions_ = 0;         // guarded by stateMutex_

  std::mutex sendMutex_;
  std::vector<std::shared_ptr<Outlet>> outlets_;  // index -> link, null when absent; guarded by sendMutex_
};

}  // namespace tavix::devsim
