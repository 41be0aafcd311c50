// Feeds arbitrary bytes to the network decoder's packet decoders as a whole packet (header
// and body), and reads every record a decoded reply carries at the size its operation
// names.
//
// Input: the packet's 32-byte header and body; the body length field is set from the
// input so that most inputs reach the decoders.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/DecoderPackets.h"

using namespace tavix::devproto;

namespace {

void Touch(const DecoderMessage& m) {
  size_t sum = m.index + m.argument + m.second;
  for (uint8_t b : m.body) sum += b;
  volatile size_t sink = sum;
  (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderSize) return 0;
  std::vector<uint8_t> bytes(data, data + size);
  bytes[0] = cmd::kDecoder;
  WriteU32(bytes.data() + 4, static_cast<uint32_t>(size - kHeaderSize));
  auto packet = Packet::Parse(bytes.data(), bytes.size());
  if (!packet) return 0;
  if (auto reply = DecodeDecoderReply(*packet)) {
    Touch(*reply);
    if (reply->result == ResultCode::Ok) {
      const int expected = DecoderReplyBody(reply->op);
      if (expected < 0 || reply->body.size() != static_cast<size_t>(expected)) std::abort();
    } else if (!reply->body.empty()) {
      std::abort();  // a refusal never carries a record
    }
  }
  if (auto request = DecodeDecoderRequest(*packet)) {
    Touch(*request);
    // What the device answers must always encode.
    if (!EncodeDecoderReply(*packet, ResultCode::Failed, {})) std::abort();
  }
  return 0;
}
