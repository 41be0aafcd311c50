/*
 * Turns decoder messages into packets and back, for requests and replies that share one command
 * code. Two tables give the body length of each operation per direction, and one shared check
 * compares the actual body with them, so encoder and decoder accept the same sizes. Failures come
 * back as an error with a text. A reply is built from its request packet, whose echoed fields let
 * the receiver match the answer to the operation.
 */
#include "sdk/devproto/DecoderPackets.h"

#include <string>

namespace tavix::devproto {

namespace {
// Marks a variable-length body. It is negative so that it cannot collide with a real size, and
// must be tested before any conversion to size_t.
constexpr int kChannelList = -1;
constexpr size_t kMaxLayoutChannels = 16;
constexpr size_t kMaxItemChannels = 36;

size_t MaxChannelList(DecoderOp op) { return op == DecoderOp::SetLayout ? kMaxLayoutChannels : kMaxItemChannels; }
}  // namespace

// The range test relies on the enumerators running without gaps from QueryInfo to ControlTour; a
// new operation at the end must move the upper bound.
bool IsDecoderOp(uint8_t op) {
  return op >= static_cast<uint8_t>(DecoderOp::QueryInfo) && op <= static_cast<uint8_t>(DecoderOp::ControlTour);
}

int DecoderRequestBody(DecoderOp op) {
  switch (op) {
    case DecoderOp::ApplyEntry: return static_cast<int>(sizeof(nvd::DecodeChannelEntry));
    case DecoderOp::SetTour: return static_cast<int>(sizeof(nvd::TourRecord));
    case DecoderOp::SetLayout:
    case DecoderOp::AddTourItem: return kChannelList;
    // Zero means that the body must be empty, not that its length is unchecked.
    default: return 0;
  }
}

int DecoderReplyBody(DecoderOp op) {
  switch (op) {
    case DecoderOp::QueryInfo: return static_cast<int>(sizeof(nvd::DecoderInfo));
    case DecoderOp::ApplyEntry:
    case DecoderOp::ReadEntry: return static_cast<int>(sizeof(nvd::DecodeChannelEntry));
    case DecoderOp::ReadOutput: return static_cast<int>(sizeof(nvd::OutputState));
    case DecoderOp::GetTour: return static_cast<int>(sizeof(nvd::TourRecord));
    case DecoderOp::GetTourItem: return static_cast<int>(sizeof(nvd::TourItem));
    case DecoderOp::AddTourItem: return 4;
    default: return 0;
  }
}

// A SetLayout list of 16 bytes passes and one of 17 fails, while AddTourItem takes up to 36. An
// empty list is refused for both.
static Result<bool> CheckBody(DecoderOp op, int expected, size_t size) {
  if (expected == kChannelList) {
    if (size == 0 || size > MaxChannelList(op)) {
      return {DecodeError::LengthMismatch, "channel list of " + std::to_string(size) + " bytes"};
    }
  } else if (size != static_cast<size_t>(expected)) {
    return {DecodeError::LengthMismatch, "body of " + std::to_string(size) + " bytes instead of " +
                                             std::to_string(expected)};
  }
  return true;
}

Result<Packet> EncodeDecoderRequest(const DecoderMessage& m) {
  auto ok = CheckBody(m.op, DecoderRequestBody(m.op), m.body.size());
  if (!ok) return {ok.error(), ok.what()};
  Packet p(cmd::kDecoder);
  p.SetU8(3, kRequestMarker);
  p.SetU8(8, static_cast<uint8_t>(m.op));
  p.SetU32(12, m.index);
  p.SetU32(16, m.argument);
  p.SetU32(20, m.second);
  p.SetBody(m.body);
  return p;
}

Result<DecoderMessage> DecodeDecoderRequest(const Packet& p) {
  if (p.command() != cmd::kDecoder) return {DecodeError::WrongCommand, "not a decoder request"};
  // Tested before the cast, because the size table would treat an unknown code as an operation
  // without a body.
  if (!IsDecoderOp(p.U8(8))) return {DecodeError::BadField, "unknown decoder operation"};
  DecoderMessage m;
  m.op = static_cast<DecoderOp>(p.U8(8));
  m.index = p.U32(12);
  m.argument = p.U32(16);
  m.second = p.U32(20);
  auto ok = CheckBody(m.op, DecoderRequestBody(m.op), p.body().size());
  if (!ok) return {ok.error(), ok.what()};
  m.body = p.body();
  return m;
}

Result<Packet> EncodeDecoderReply(const Packet& request, ResultCode result, const std::vector<uint8_t>& body) {
  Packet p(cmd::kDecoder);
  for (size_t i = 8; i < 24; ++i) p.SetU8(i, request.U8(i));
  p.SetResult(result);
  // A body passed along with a failure is dropped without an error, since DecodeDecoderReply
  // rejects a refusal that carries one.
  if (result == ResultCode::Ok && IsDecoderOp(request.U8(8))) {
    auto ok = CheckBody(static_cast<DecoderOp>(request.U8(8)), DecoderReplyBody(static_cast<DecoderOp>(request.U8(8))),
                        body.size());
    if (!ok) return {ok.error(), ok.what()};
    p.SetBody(body);
  }
  return p;
}

Result<DecoderMessage> DecodeDecoderReply(const Packet& p) {
  if (p.command() != cmd::kDecoder) return {DecodeError::WrongCommand, "not a decoder reply"};
  DecoderMessage m;
  m.result = p.result();
  if (m.result != ResultCode::Ok) {
    // A refusal names its operation when the device knows it; a device that does not know
    // the code at all answers a bare packet.
    if (!p.body().empty()) return {DecodeError::LengthMismatch, "a refusal with a body"};
    // The code is not range-checked on this path, so op may hold a value outside the enumerators;
    // look at result first.
    m.op = static_cast<DecoderOp>(p.U8(8));
    m.index = p.U32(12);
    m.argument = p.U32(16);
    m.second = p.U32(20);
    return m;
  }
  if (!IsDecoderOp(p.U8(8))) return {DecodeError::BadField, "unknown decoder operation"};
  m.op = static_cast<DecoderOp>(p.U8(8));
  m.index = p.U32(12);
  m.argument = p.U32(16);
  m.second = p.U32(20);
  auto ok = CheckBody(m.op, DecoderReplyBody(m.op), p.body().size());
  if (!ok) return {ok.error(), ok.what()};
  m.body = p.body();
  return m;
}

}  // namespace tavix::devproto
