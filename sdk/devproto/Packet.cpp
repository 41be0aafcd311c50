/*
 * Holds one protocol packet as a fixed header plus a body, with checked access to header fields,
 * and converts it to and from the bytes on the wire. Bytes 4..7 carry the body length: SetBody and
 * Serialize write it, Parse checks it against the bytes given. The helpers at the end pair
 * requests with replies, by the code a reply should carry and by the header fields it repeats.
 */
#include "sdk/devproto/Packet.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/Log.h"
#include "sdk/devproto/ByteOrder.h"

namespace tavix::devproto {

Packet::Packet(uint8_t command) {
  header_[0] = command;
  header_[1] = kVersion;
}

uint8_t Packet::U8(size_t offset) const {
  if (!TAVIX_CHECK(offset < kHeaderSize)) return 0;
  return header_[offset];
}

uint16_t Packet::U16(size_t offset) const {
  // The whole field must fit: with a 32-byte header the last offset accepted is 30 here and 28 for
  // U32.
  if (!TAVIX_CHECK(offset + 2 <= kHeaderSize)) return 0;
  return ReadU16(header_.data() + offset);
}

uint32_t Packet::U32(size_t offset) const {
  if (!TAVIX_CHECK(offset + 4 <= kHeaderSize)) return 0;
  return ReadU32(header_.data() + offset);
}

void Packet::SetU8(size_t offset, uint8_t value) {
  if (TAVIX_CHECK(offset < kHeaderSize)) header_[offset] = value;
}

void Packet::SetU16(size_t offset, uint16_t value) {
  if (TAVIX_CHECK(offset + 2 <= kHeaderSize)) WriteU16(header_.data() + offset, value);
}

void Packet::SetU32(size_t offset, uint32_t value) {
  if (TAVIX_CHECK(offset + 4 <= kHeaderSize)) WriteU32(header_.data() + offset, value);
}

void Packet::SetBody(std::vector<uint8_t> body) {
  body_ = std::move(body);
  WriteU32(header_.data() + 4, static_cast<uint32_t>(body_.size()));
}

void Packet::SetBody(const uint8_t* data, size_t size) {
  SetBody(size == 0 ? std::vector<uint8_t>() : std::vector<uint8_t>(data, data + size));
}

std::vector<uint8_t> Packet::Serialize() const {
  std::vector<uint8_t> out(kHeaderSize + body_.size());
  std::copy(header_.begin(), header_.end(), out.begin());
  // The length is written again because the non-const header() lets callers change bytes 4..7
  // after SetBody.
  WriteU32(out.data() + 4, static_cast<uint32_t>(body_.size()));
  std::copy(body_.begin(), body_.end(), out.begin() + kHeaderSize);
  return out;
}

Result<Packet> Packet::Parse(const uint8_t* data, size_t size, size_t maxSize) {
  // This has to come first, since the length field read next lies inside the header.
  if (size < kHeaderSize || data == nullptr) {
    return {DecodeError::Truncated, "packet shorter than its 32-byte header"};
  }
  // Kept in 64 bits so that the sums below cannot wrap: in 32 bits, 32 + 0xFFFFFFFF would become
  // 31 and pass the size limit.
  const uint64_t declared = ReadU32(data + 4);
  if (kHeaderSize + declared > maxSize) {
    return {DecodeError::Oversized, "packet declares a body of " + std::to_string(declared) + " bytes"};
  }
  // A declared body of 10 bytes needs 42 in total: 40 bytes given is Truncated, 50 is
  // LengthMismatch, because trailing bytes are not accepted.
  if (kHeaderSize + declared != size) {
    return {declared + kHeaderSize > size ? DecodeError::Truncated : DecodeError::LengthMismatch,
            "packet of " + std::to_string(size) + " bytes declares a body of " + std::to_string(declared)};
  }
  Packet packet;
  std::copy(data, data + kHeaderSize, packet.header_.begin());
  packet.body_.assign(data + kHeaderSize, data + size);
  return packet;
}

uint8_t PacketView::U8(size_t offset) const {
  if (!TAVIX_CHECK(offset < kHeaderSize)) return 0;
  return header[offset];
}

uint32_t PacketView::U32(size_t offset) const {
  if (!TAVIX_CHECK(offset + 4 <= kHeaderSize)) return 0;
  return ReadU32(header + offset);
}

Packet PacketView::ToPacket() const {
  Packet packet;
  std::copy(header, header + kHeaderSize, packet.header().begin());
  // SetBody comes after the header copy, so the length field ends up matching the bytes copied.
  // The body is duplicated, and the packet no longer depends on the receive buffer.
  packet.SetBody(body, bodySize);
  return packet;
}

Packet MakeBareReply(uint8_t command, ResultCode result) {
  Packet packet(command);
  packet.SetResult(result);
  return packet;
}

// The reply's code alone picks the fields to compare; the request's code is not looked at. Ranges
// are half-open, so same(16, 18) covers bytes 16 and 17, and bytes 18 and 19 of a configuration
// reply may differ from the request.
bool ReplyNamesRequest(const Packet& request, const Packet& reply) {
  auto same = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      if (request.U8(i) != reply.U8(i)) return false;
    }
    return true;
  };
  switch (reply.command()) {
    case cmd::kGetConfigReply:
    case cmd::kSetConfig:
      return same(16, 18) && same(20, 26);
    case cmd::kStateReply:
    case cmd::kControlReply:
      return same(12, 16);
    case cmd::kNamesReply:
      return same(8, 9);
    // Bytes 8..23 must match, except in a refusal: a result other than Ok with byte 8 at 0 is
    // accepted for whichever decoder request is waiting.
    case cmd::kDecoder:
      // A device without decoder operations refuses with a bare packet.
      return same(8, 24) || (reply.result() != ResultCode::Ok && reply.U8(8) == 0);
    default:
      return true;
  }
}

const char* DecodeErrorName(DecodeError error) {
  switch (error) {
    case DecodeError::None: return "none";
    case DecodeError::Truncated: return "truncated";
    case DecodeError::WrongCommand: return "wrong command";
    case DecodeError::LengthMismatch: return "length mismatch";
    case DecodeError::Oversized: return "oversized";
    case DecodeError::BadField: return "bad field";
    case DecodeError::BadText: return "bad text";
  }
  // Reached only by a value outside the enumerators above. With no default label, compilers can
  // warn when a new enumerator lacks a name.
  return "unknown";
}

// Returns 0 when no reply is to be expected, so callers must test for 0 before waiting for one.
// Several requests, such as kMediaBind and kSetConfig, are answered under their own code.
uint8_t ReplyCodeFor(uint8_t request) {
  switch (request) {
    case cmd::kLogin: return cmd::kLoginReply;
    case cmd::kHeartbeat: return cmd::kHeartbeatReply;
    case cmd::kMediaBind: return cmd::kMediaBind;
    case cmd::kDeviceLogQuery: return cmd::kDeviceLogReply;
    case cmd::kGetConfig: return cmd::kGetConfigReply;
    case cmd::kSetConfig: return cmd::kSetConfig;
    case cmd::kSummaryQuery: return cmd::kSummaryReply;
    case cmd::kRecordQuery: return cmd::kRecordReply;
    case cmd::kStateQuery: return cmd::kStateReply;
    case cmd::kNamesQuery: return cmd::kNamesReply;
    case cmd::kSetChannelNames: return cmd::kSetChannelNames;
    case cmd::kControl: return cmd::kControlReply;
    case cmd::kTalk: return cmd::kTalkReply;
    case cmd::kAlarmSubscribe: return cmd::kAlarmAnswer;
    case cmd::kLiveStart:
    case cmd::kPtz:
    case cmd::kSubscribe:
    case cmd::kPlayByTime:
    case cmd::kPlayByFile:
    case cmd::kPlayStop:
    case cmd::kPlaySeek:
    case cmd::kPlayPace:
    case cmd::kTalkAudio:
    case cmd::kAlarmAnswer:  // reserved as a request: devices ignore it
    case 0x0A:
      return 0;
    default:
      return request;  // unknown requests are answered under their own code
  }
}

}  // namespace tavix::devproto
