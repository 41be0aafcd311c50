#pragma once
// Network decoder operations (0xD4, request and reply under one code): the operation in
// byte 8, its index (decode channel or TV output) in bytes 12..15, its argument (slot,
// action, split or mode) in bytes 16..19, a second argument (pane count) in bytes 20..23;
// the body carries the record. A reply copies bytes 8..23 and carries its result in byte
// 2; docs/device-protocol.md gives the body of each operation.
#include <cstdint>
#include <vector>

#include "sdk/devproto/DecoderRecords.h"
#include "sdk/devproto/Packet.h"

namespace tavix::devproto {

enum class DecoderOp : uint8_t {
  QueryInfo = 1,       // reply: 168-byte description
  ApplyEntry = 2,      // request and reply: 248-byte entry
  ReadEntry = 3,       // reply: 248-byte entry
  ReadOutput = 4,      // reply: 3,996-byte output state
  SetLayout = 5,       // argument: mode; second: panes; request: channel bytes (1..16)
  GetTour = 6,         // reply: 136-byte tour
  GetTourItem = 7,     // argument: slot; reply: 40-byte item
  SetTour = 8,         // request: 136-byte tour
  AddTourItem = 9,     // argument: split; request: channel bytes (1..36); reply: 4-byte slot
  DeleteTourItem = 10, // argument: slot
  ControlTour = 11,    // argument: action 0 stop, 1 start, 2 pause, 3 resume
};

struct DecoderMessage {
  DecoderOp op = DecoderOp::QueryInfo;
  uint32_t index = 0;
  uint32_t argument = 0;
  uint32_t second = 0;
  ResultCode result = ResultCode::Ok;  // replies
  std::vector<uint8_t> body;
  bool operator==(const DecoderMessage&) const = default;
};

// Body sizes: of the request, and of a reply that succeeded (failures carry none).
// -1: a channel list (1..16 bytes for a layout, 1..36 for a tour item).
int DecoderRequestBody(DecoderOp op);
int DecoderReplyBody(DecoderOp op);
bool IsDecoderOp(uint8_t op);

Result<Packet> EncodeDecoderRequest(const DecoderMessage& message);
Result<DecoderMessage> DecodeDecoderRequest(const Packet& packet);
// The reply to `request`: its bytes 8..23 copied, the result and the body.
Result<Packet> EncodeDecoderReply(const Packet& request, ResultCode result, const std::vector<uint8_t>& body);
// Checks the operation and the body length the operation and result allow.
Result<DecoderMessage> DecodeDecoderReply(const Packet& packet);

}  // namespace tavix::devproto
