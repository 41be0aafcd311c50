#pragma once
// Helpers of the proxy's tests: a raw client of the proxy's client links, plug-in folders
// made of copies of built modules, device records and the hooks of the test plug-in.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "libs/relayhub/PluginAbi.h"
#include "libs/relayhub/RelayHub.h"
#include "sdk/devproto/Packet.h"
#include "sdk/devproto/PacketSplitter.h"

namespace tavix::relayhub::test {

// Bounded polling for a condition that has no event of its own; true once it holds.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// One TCP connection to 127.0.0.1.
class RawClient {
 public:
  RawClient() = default;
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool Connect(uint16_t port);
  bool Send(const std::vector<uint8_t>& bytes);
  bool Send(const devproto::Packet& packet) { return Send(packet.Serialize()); }
  // The next whole packet, or nothing when none came in time or the link closed.
  std::optional<devproto::Packet> Read(int timeoutMs = 10000);
  // True when the peer closed the connection within the time (packets before are skipped).
  bool WaitClosed(int timeoutMs = 10000);
  void Close();
  bool closed() const { return closed_; }

 private:
  int fd_ = -1;
  bool closed_ = false;
  devproto::PacketSplitter splitter_;
};

// Copies a built module into a folder under the given file name.
bool CopyModule(const std::string& from, const std::filesystem::path& folder, const std::string& name);

ProxyDeviceRecord MakeRecord(uint16_t registrationPort, const std::string& user, const std::string& password,
                             const std::string& name, uint16_t clientPort, int32_t combinedChannels);

// Reads a hand-written hex file: byte pairs separated by blanks, '#' starts a comment.
std::vector<uint8_t> LoadHex(const std::filesystem::path& path);
std::filesystem::path GoldenPath(const std::string& name);

// The hooks of a loaded copy of the test plug-in.
// Holds a reference on the module, so hooks stay callable while the proxy unloads it.
struct FixtureHooks {
  FixtureHooks() = default;
  ~FixtureHooks();
  FixtureHooks(const FixtureHooks&) = delete;
  FixtureHooks& operator=(const FixtureHooks&) = delete;
  bool Bind(const std::filesystem::path& module);  // the module must be loaded already
  void* module = nullptr;
  int (*reportState)(int32_t) = nullptr;
  int (*deliver)(uint32_t, uint32_t, const uint8_t*, int32_t, int32_t) = nullptr;
  void (*holdParse)(int32_t) = nullptr;
  int (*waitHeld)(int32_t) = nullptr;
  int (*counter)(int32_t) = nullptr;
  int (*record)(int32_t, PluginDeviceRecord*) = nullptr;
  int sendDataCalls() const { return counter(0); }
  int closeCommands() const { return counter(1); }
  uint32_t lastClosedLink() const { return static_cast<uint32_t>(counter(2)); }
};

// The login request a client sends.
devproto::Packet LoginPacket(const std::string& user, const std::string& password);

}  // namespace tavix::relayhub::test
