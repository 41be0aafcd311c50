// Feeds arbitrary DSP messages to the board layer's receive path: the payload length check
// and the handlers of the packet service (slot reports, endpoint names, remote ids), the
// decode reports and the relay, as the message thread hands them on.
//
// Input: a sequence of chunks, each [payload length low][high][24 bytes of message words]
// [payload bytes...]; the payload is read from a 4096-byte area.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "libs/qbx/QbxCore.h"

using namespace tavix::qbx;

namespace {

struct Handlers {
  Handlers() : decode(0, 4, 16, 16), relay(0) {
    epd_init(0);
    rpc_register_dispatcher2(0, kDecd, CDecodeService::Reports, &decode);
    EpdSendConfig send;
    send.name = "playback-channel-1";
    stream = std::make_unique<EpdSendEndpoint>(0, send);
    region.assign(8192, 0);
    EpdReceiveConfig receive;
    receive.firstName = "playback-ps-1";
    receive.slotCount = 2;
    receive.slotSize = 4096;
    receive.region = DmaPiece{region.data(), 0x80000000u, static_cast<uint32_t>(region.size())};
    preview = std::make_unique<EpdReceiveEndpoint>(0, receive);
  }
  CDecodeService decode;
  CRemoteVideo relay;
  std::unique_ptr<EpdSendEndpoint> stream;
  std::vector<uint8_t> region;
  std::unique_ptr<EpdReceiveEndpoint> preview;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Handlers handlers;
  std::vector<uint8_t> area(4096, 0);
  size_t at = 0;
  while (at + 26 <= size) {
    size_t length = data[at] | static_cast<size_t>(data[at + 1]) << 8;
    at += 2;
    uint32_t message[6];
    std::memcpy(message, data + at, sizeof message);
    at += sizeof message;
    std::fill(area.begin(), area.end(), 0);
    size_t take = std::min<size_t>({length, size - at, area.size()});
    std::memcpy(area.data(), data + at, take);
    at += take;
    rpc_dispatch_for_test(0, message, area.data(), static_cast<uint32_t>(area.size()));
  }
  return 0;
}
