#pragma once
// Drives the plug-in as the proxy does (records, callbacks, requests, parse, heartbeat,
// close) against simulated devices that register on 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "libs/enrollee/Enrollee.h"
#include "platform/Events.h"
#include "platform/Log.h"
#include "sdk/devproto/Packet.h"
#include "sim/devsim/RegistrationClient.h"

#include "tests/BuildPaths.h"

namespace tavix::enrollee::test {

// Waits end when the awaited state comes; the bound leaves room for a reconnect (5 s) on a
// loaded machine under a sanitizer.
inline constexpr int kWaitMs = 20000;
using devproto::Packet;
using Bytes = std::vector<uint8_t>;

// A loopback port nobody listens on right now.
inline uint16_t FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof sa;
  uint16_t port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0) {
    port = ntohs(sa.sin_port);
  }
  close(fd);
  return port;
}

// Reads golden/<name>: hex byte pairs separated by blanks; '#' starts a comment.
inline Bytes LoadGolden(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(TAVIX_SOURCE_DIR) / "tests" / "libs" / "enrollee" / "golden" / name;
  std::ifstream in(path);
  Bytes bytes;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string word;
    while (words >> word) bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
  }
  EXPECT_FALSE(bytes.empty()) << "golden file " << name << " missing or empty";
  return bytes;
}

inline Bytes Header(uint8_t command) {
  Bytes p(32, 0);
  p[0] = command;
  return p;
}

inline void PutU32(Bytes& p, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint32_t GetU32(const Bytes& p, size_t at) {
  return static_cast<uint32_t>(p[at]) | (static_cast<uint32_t>(p[at + 1]) << 8) |
         (static_cast<uint32_t>(p[at + 2]) << 16) | (static_cast<uint32_t>(p[at + 3]) << 24);
}

inline Bytes WithBody(Bytes header, const std::string& body) {
  header.insert(header.end(), body.begin(), body.end());
  PutU32(header, 4, static_cast<uint32_t>(body.size()));
  return header;
}

struct MemberSpec {
  std::string id;
  int channels = 4;
  std::string user = "admin";
  std::string password = "secret";
  int streamOption = 0;
};

inline PluginDeviceRecord MakeRecord(const MemberSpec& m, uint16_t port, int combined) {
  PluginDeviceRecord r;
  std::memset(&r, 0, sizeof r);
  std::strncpy(r.registrationIp, "127.0.0.1", sizeof r.registrationIp - 1);
  r.registrationPort = port;
  std::strncpy(r.userName, m.user.c_str(), sizeof r.userName - 1);
  std::strncpy(r.password, m.password.c_str(), sizeof r.password - 1);
  std::strncpy(r.deviceId, m.id.c_str(), sizeof r.deviceId - 1);
  r.streamOption = m.streamOption;
  r.memberChannels = m.channels;
  r.combinedChannels = combined;
  return r;
}

// Collects the log lines of the plug-in while it lives.
class LogCapture {
 public:
  LogCapture() {
    previous_ = platform::SetLogSink([this](platform::LogLevel, const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(line);
      cv_.notify_all();
    });
  }
  ~LogCapture() { platform::SetLogSink(previous_); }
  // Waits for a line holding every one of the texts.
  bool WaitFor(const std::vector<std::string>& texts, int timeoutMs = kWaitMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      for (const std::string& line : lines_) {
        bool all = true;
        for (const std::string& t : texts) all = all && line.find(t) != std::string::npos;
        if (all) return true;
      }
      return false;
    });
  }

 private:
  platform::LogSink previous_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> lines_;  // guarded by mutex_
};

// A simulated device that registers itself and records every request it is sent.
class SimDevice {
 public:
  using Responder = std::function<std::vector<Packet>(const Packet&)>;

  SimDevice(const std::string& id, int channels, uint16_t port, const std::string& user = "admin",
            const std::string& password = "secret", int reconnectMs = 60000) {
    devsim::RegistrationClient::Settings settings;
    settings.serverAddress = "127.0.0.1";
    settings.serverPort = port;
    settings.reconnectDelayMs = reconnectMs;
    devsim::DeviceProfile profile;
    profile.deviceId = id;
    profile.channels = static_cast<uint8_t>(channels);
    profile.user = user;
    profile.password = password;
    client_ = std::make_unique<devsim::RegistrationClient>(settings, profile);
    client_->SetRequestHandler([this](const Packet& request) {
      Responder responder;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        responder = responder_;
      }
      cv_.notify_all();
      return responder ? responder(request) : std::vector<Packet>{};
    });
  }
  ~SimDevice() { client_->Stop(); }

  void SetResponder(Responder responder) {
    std::lock_guard<std::mutex> lock(mutex_);
    responder_ = std::move(responder);
  }
  bool Start() { return client_->Start(); }
  void Stop() { client_->Stop(); }
  bool WaitOnline(uint64_t sessions = 1) { return client_->WaitForSessions(sessions, kWaitMs); }
  bool Send(int link, const Packet& packet) { return client_->Send(link, packet); }
  devsim::RegistrationClient& client() { return *client_; }

  // Waits for a request that satisfies `match`; it is copied to `out`.
  bool WaitRequest(const std::function<bool(const Packet&)>& match, Packet* out = nullptr) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] {
      for (const Packet& p : requests_) {
        if (match(p)) {
          if (out) *out = p;
          return true;
        }
      }
      return false;
    });
  }
  std::vector<Packet> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  void ClearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
  }

 private:
  std::unique_ptr<devsim::RegistrationClient> client_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Packet> requests_;  // guarded by mutex_
  Responder responder_;           // guarded by mutex_
};

struct Delivery {
  std::vector<ProxyTarget> targets;
  Bytes packet;
};

// The proxy's side: starts the plug-in, opens one device, keeps its callbacks and calls
// the heartbeat entry regularly, as the proxy's heartbeat thread does.
class PluginRig {
 public:
  explicit PluginRig(const std::vector<MemberSpec>& members, int combined = 0) {
    EXPECT_EQ(DVR_AUTO_Init(), 0);
    int sum = 0;
    for (const MemberSpec& m : members) sum += m.channels;
    // Another test process may take the port between the choice and the listen: the
    // listener is made by the first open, so a failed open can try another port.
    for (int attempt = 0; attempt < 20 && device_ == nullptr; ++attempt) {
      port_ = FreePort();
      std::vector<PluginDeviceRecord> records;
      for (const MemberSpec& m : members) records.push_back(MakeRecord(m, port_, combined > 0 ? combined : sum));
      device_ = DVR_AUTO_OpenDeviceEx(records.data(), static_cast<int32_t>(records.size()));
    }
    EXPECT_NE(device_, nullptr);
    EXPECT_EQ(DVR_AUTO_SetCallBack(device_, &PluginRig::OnState, &PluginRig::OnData, nullptr, this), 0);
    heartbeat_ = std::thread([this] {
      while (!stop_.Wait(20)) DVR_AUTO_Heartbeat(device_);
    });
  }
  ~PluginRig() {
    stop_.Set();
    heartbeat_.join();
    if (device_) {
      EXPECT_EQ(DVR_AUTO_CloseDevice(device_), 0);
    }
    EXPECT_EQ(DVR_AUTO_Cleanup(), 1);
  }

  void* device() const { return device_; }
  uint16_t port() const { return port_; }

  int Send(const Bytes& packet, uint32_t linkId, uint32_t subId = 0) {
    return DVR_AUTO_SendData(device_, packet.data(), static_cast<int32_t>(packet.size()), linkId, subId);
  }
  ProxyCommandResult Parse(const Bytes& packet, uint32_t linkId) {
    ProxyCommandResult result;
    std::memset(&result, 0xCD, sizeof result);  // the plug-in must fill every field
    ProxyPacketRef ref{packet.data(), static_cast<uint32_t>(packet.size()), linkId};
    EXPECT_EQ(DVR_AUTO_ParseCommand(device_, &ref, &result), 0);
    return result;
  }

  // Waits until the state callback has reported `states` (in order) from the start.
  bool WaitStates(const std::vector<int>& states) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return states_ == states; });
  }
  // Waits until the states reported from the start satisfy `done`.
  bool WaitStates(const std::function<bool(const std::vector<int>&)>& done) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return done(states_); });
  }
  std::vector<int> States() {
    std::lock_guard<std::mutex> lock(mutex_);
    return states_;
  }
  bool WaitDelivery(const std::function<bool(const Delivery&)>& match, Delivery* out = nullptr) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] {
      for (const Delivery& d : deliveries_) {
        if (match(d)) {
          if (out) *out = d;
          return true;
        }
      }
      return false;
    });
  }
  std::vector<Delivery> Deliveries() {
    std::lock_guard<std::mutex> lock(mutex_);
    return deliveries_;
  }
  void ClearDeliveries() {
    std::lock_guard<std::mutex> lock(mutex_);
    deliveries_.clear();
  }

 private:
  static int OnState(int32_t first, int32_t state, void* user) {
    auto* self = static_cast<PluginRig*>(user);
    EXPECT_EQ(first, 0);
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->states_.push_back(state);
    }
    self->cv_.notify_all();
    return 0;
  }
  static int OnData(const ProxyTarget* targets, int32_t count, uint8_t* data, int32_t length, int32_t copy,
                    void* user) {
    auto* self = static_cast<PluginRig*>(user);
    EXPECT_EQ(copy, 1);
    Delivery d;
    d.targets.assign(targets, targets + count);
    d.packet.assign(data, data + length);
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->deliveries_.push_back(std::move(d));
    }
    self->cv_.notify_all();
    return 0;
  }

  uint16_t port_ = 0;
  void* device_ = nullptr;
  platform::CEvent stop_{true, false};
  std::thread heartbeat_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<int> states_;             // guarded by mutex_
  std::vector<Delivery> deliveries_;    // guarded by mutex_
};

// A request the device must see; everything sent before it on the same member has
// reached the device when it arrives (one main link, in order). 0x12 is routed by its
// channel byte and passed on unchanged.
inline void Fence(PluginRig& rig, SimDevice& device, int combinedChannel, uint32_t marker) {
  Bytes ptz = Header(0x12);
  ptz[8] = 0xEE;
  ptz[9] = static_cast<uint8_t>(combinedChannel);
  PutU32(ptz, 12, marker);
  ASSERT_EQ(rig.Send(ptz, 999), 0);
  ASSERT_TRUE(device.WaitRequest([&](const Packet& p) { return p.command() == 0x12 && p.U32(12) == marker; }));
}

}  // namespace tavix::enrollee::test
