// Feeds arbitrary bytes to the proxy's client-link side as a client would send them: the
// link's receive buffer and packet extraction, the login check, and the handling of each
// packet with a plug-in verdict taken from the same bytes (reply lengths, actions, ids).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "libs/relayhub/internal/CLinkRegistry.h"
#include "libs/relayhub/internal/CProxyLink.h"
#include "libs/relayhub/ClientLinkRules.h"
#include "platform/Log.h"

using namespace tavix::relayhub;

namespace {

// A device whose plug-in answers every packet with a verdict read from the packet.
class FuzzOwner : public ILinkOwner {
 public:
  int ParseCommand(const ProxyPacketRef* packet, ProxyCommandResult* result) override {
    std::memset(result, 0, sizeof *result);
    const size_t n = packet->length < sizeof *result ? packet->length : sizeof *result;
    std::memcpy(result, packet->packet, n);
    return 0;
  }
  int SendToDevice(const uint8_t* data, int32_t length, uint32_t, uint32_t) override {
    // What reaches the device must be one whole packet of the client.
    if (data == nullptr || length < 32) __builtin_trap();
    return 0;
  }
  int ConnectCommand() override { return 0; }
  int CloseCommand(uint32_t) override { return 0; }
  void NotifyEvent(int32_t) override {}
  void GetCredentials(std::string& user, std::string& password) override {
    user = "admin";
    password = "12345";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    tavix::platform::SetLogSink([](tavix::platform::LogLevel, const std::string&) {});
    return true;
  }();
  (void)quiet;
  FuzzOwner owner;
  CLinkRegistry registry(nullptr, &owner);
  CProxyLink* link = new CProxyLink(nullptr, CProxyLink::kClient);
  registry.AddLink(link);
  std::vector<uint8_t> scratch(51200);
  // The bytes arrive in pieces whose sizes come from the first byte.
  const size_t piece = size > 0 ? 1 + data[0] % 97 : 1;
  for (size_t offset = 0; offset < size; offset += piece) {
    const size_t n = size - offset < piece ? size - offset : piece;
    if (link->OnReceive(nullptr, -1, data + offset, n) < 0) break;
    for (;;) {
      const int length = link->ExtractPacket(scratch.data(), scratch.size());
      if (length <= 0) break;
      CheckClientLogin(scratch.data(), static_cast<size_t>(length), "admin", "12345");
      registry.HandleClientPacket(link, scratch.data(), static_cast<size_t>(length));
    }
  }
  registry.RemoveLink(link);
  registry.PurgeClosedLinks();
  return 0;
}
