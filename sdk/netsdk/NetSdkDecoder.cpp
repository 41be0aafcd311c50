// Network decoder operations: each is one 0xD4 request answered by one reply of the same
// operation and index (docs/device-protocol.md, "Network decoders").
#include <cstring>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/DecoderPackets.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/netsdk/internal/DeviceSession.h"
#include "sdk/netsdk/internal/LastError.h"

using namespace tavix::netsdk;
namespace devproto = tavix::devproto;
using devproto::DecoderOp;

namespace {

// The entry points take untyped pointers, so these sizes are the contract: a caller's record must
// be at least this long.
constexpr size_t kEntrySize = sizeof(devproto::nvd::DecodeChannelEntry);
constexpr size_t kTourSize = sizeof(devproto::nvd::TourRecord);

// Sends one operation; on success `out` holds the reply body, whose size the decoder has
// checked against the operation. 0 or a NETSDK_ERR_ code.
int32_t Call(int32_t login, DecoderOp op, int32_t index, int32_t argument, int32_t second,
             std::vector<uint8_t> body, int32_t waitMs, std::vector<uint8_t>& out) {
  // The index travels as an unsigned 32-bit value. Without this check -1 would be sent as
  // 4294967295.
  if (index < 0) return NETSDK_ERR_BAD_ARGUMENT;
  auto session = FindSession(login);
  // The failed lookup has left its reason as the last error. It is returned as a code so that Read
  // and Write can treat it like the other failures.
  if (!session) return NetSdk_GetLastError();
  devproto::DecoderMessage message;
  message.op = op;
  message.index = static_cast<uint32_t>(index);
  message.argument = static_cast<uint32_t>(argument);
  message.second = static_cast<uint32_t>(second);
  message.body = std::move(body);
  auto request = devproto::EncodeDecoderRequest(message);
  if (!request) return NETSDK_ERR_BAD_ARGUMENT;
  devproto::Packet reply;
  const int32_t code = session->Request(*request, devproto::cmd::kDecoder, DeadlineAfter(waitMs), reply);
  if (code != NETSDK_NOERROR) return code;
  auto answer = devproto::DecodeDecoderReply(reply);
  if (!answer) {
    TAVIX_LOG_WARN("decoder reply from " + session->address() + " refused: " + answer.what());
    return NETSDK_ERR_MALFORMED;
  }
  // A refusal by the device is reported before the operation is compared, so the caller gets the
  // device's own reason.
  if (answer->result != devproto::ResultCode::Ok) return ErrorFromResult(answer->result);
  // A well-formed reply to a different operation would have a body of another meaning, so it is
  // not handed out.
  if (answer->op != op) {
    TAVIX_LOG_WARN("decoder reply from " + session->address() + " refused: another operation");
    return NETSDK_ERR_MALFORMED;
  }
  // Out is assigned only here. On every failure it keeps what the caller had in it.
  out = std::move(answer->body);
  return NETSDK_NOERROR;
}

// An operation whose reply fills the caller's record of `size` bytes.
int32_t Read(int32_t login, DecoderOp op, int32_t index, int32_t argument, void* record, size_t size,
             std::vector<uint8_t> body, int32_t waitMs) {
  // Checked before the request is sent, so a call that could not deliver its result does not reach
  // the decoder.
  if (!record) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  std::vector<uint8_t> out;
  const int32_t code = Call(login, op, index, argument, 0, std::move(body), waitMs, out);
  if (code != NETSDK_NOERROR) return FailWith(code);
  if (out.size() != size) return FailWith(NETSDK_ERR_MALFORMED);  // the decoder checked it
  std::memcpy(record, out.data(), size);
  return Succeed();
}

// For operations where only success matters: the reply body is received and dropped. Unlike Call,
// it records the outcome as the last error.
int32_t Write(int32_t login, DecoderOp op, int32_t index, int32_t argument, int32_t second, std::vector<uint8_t> body,
              int32_t waitMs) {
  std::vector<uint8_t> out;
  const int32_t code = Call(login, op, index, argument, second, std::move(body), waitMs, out);
  return code == NETSDK_NOERROR ? Succeed() : FailWith(code);
}

// Copies the caller's memory into a request body. It reads size bytes without a check, so each
// caller has to rule out a null pointer first.
std::vector<uint8_t> Bytes(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(p, p + size);
}

}  // namespace

int32_t NetSdk_QueryDecoderInfo(int32_t login, void* info, int32_t waitMs) {
  return Read(login, DecoderOp::QueryInfo, 0, 0, info, sizeof(devproto::nvd::DecoderInfo), {}, waitMs);
}

// The entry is both input and output: its bytes are sent with ApplyEntry, then overwritten by the
// entry in the reply. It must be filled in before the call, and on failure it keeps the caller's
// content.
int32_t NetSdk_QueryDecodeChannel(int32_t login, int32_t decodeChannel, void* entry, int32_t waitMs) {
  // Read has the same check, but Bytes would already have read from the pointer while the
  // arguments were being built.
  if (!entry) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  return Read(login, DecoderOp::ApplyEntry, decodeChannel, 0, entry, kEntrySize, Bytes(entry, kEntrySize), waitMs);
}

// Sends no body, so unlike NetSdk_QueryDecodeChannel the entry is output only and need not be
// initialised.
int32_t NetSdk_Ordinal147(int32_t login, int32_t decodeChannel, void* entry, int32_t waitMs) {
  return Read(login, DecoderOp::ReadEntry, decodeChannel, 0, entry, kEntrySize, {}, waitMs);
}

int32_t NetSdk_Ordinal136(int32_t login, int32_t output, void* state, int32_t waitMs) {
  return Read(login, DecoderOp::ReadOutput, output, 0, state, sizeof(devproto::nvd::OutputState), {}, waitMs);
}

// The mode goes out as the argument and the number of panes as the second value; the body has one
// byte per channel, 1 to 16 of them. Only the limits of the list are checked here.
int32_t NetSdk_Ordinal138(int32_t login, int32_t output, int32_t mode, int32_t panes, const uint8_t* channels,
                          int32_t count, int32_t /*reserved*/) {
  if (!channels || count < 1 || count > 16) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  return Write(login, DecoderOp::SetLayout, output, mode, panes, Bytes(channels, static_cast<size_t>(count)), 0);
}

int32_t NetSdk_GetDecoderTour(int32_t login, int32_t output, void* tour, int32_t waitMs) {
  return Read(login, DecoderOp::GetTour, output, 0, tour, kTourSize, {}, waitMs);
}

int32_t NetSdk_GetDecoderTourItem(int32_t login, int32_t output, int32_t slot, void* item, int32_t waitMs) {
  // The slot becomes the unsigned argument of the request, so a negative one has to be stopped
  // here; Call checks only the index.
  if (slot < 0) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  return Read(login, DecoderOp::GetTourItem, output, slot, item, sizeof(devproto::nvd::TourItem), {}, waitMs);
}

int32_t NetSdk_SetDecoderTour(int32_t login, int32_t output, const void* tour, int32_t waitMs) {
  // Must come before Bytes, which copies kTourSize bytes from the pointer.
  if (!tour) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  return Write(login, DecoderOp::SetTour, output, 0, 0, Bytes(tour, kTourSize), waitMs);
}

// Returns the slot the decoder gave the new item. Slot 0 is valid, so failure is -1 here and the
// return value of FailWith is not passed on.
int32_t NetSdk_AddDecoderTourItem(int32_t login, int32_t output, int32_t split, const uint8_t* channels,
                                  int32_t count, int32_t waitMs) {
  if (!channels || count < 1 || count > 36) {
    FailWith(NETSDK_ERR_BAD_ARGUMENT);
    return -1;
  }
  std::vector<uint8_t> out;
  const int32_t code =
      Call(login, DecoderOp::AddTourItem, output, split, 0, Bytes(channels, static_cast<size_t>(count)), waitMs, out);
  if (code != NETSDK_NOERROR) {
    FailWith(code);
    return -1;
  }
  // The body begins with the slot as 32 bits; Call has let through only a reply that was decoded
  // for this operation.
  const int32_t slot = static_cast<int32_t>(devproto::ReadU32(out.data()));
  // The signed cast turns a reply of 0xFFFFFFFF into -1, so this one range check covers both ends
  // and no slot outside the tour reaches the caller.
  if (slot < 0 || slot >= devproto::nvd::kTourItemSlots) {
    TAVIX_LOG_WARN("decoder reply refused: tour item slot " + std::to_string(slot));
    FailWith(NETSDK_ERR_MALFORMED);
    return -1;
  }
  Succeed();
  return slot;
}

int32_t NetSdk_Ordinal141(int32_t login, int32_t output, int32_t slot, int32_t waitMs) {
  if (slot < 0) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  return Write(login, DecoderOp::DeleteTourItem, output, slot, 0, {}, waitMs);
}

// Success is 0 and failure -1, unlike the other tour calls that go through Write. Write has
// already recorded the last error, so its result of 1 only needs translating.
int32_t NetSdk_ControlDecoderTour(int32_t login, int32_t decodeChannel, int32_t action, int32_t waitMs) {
  if (action < 0 || action > 3) {
    FailWith(NETSDK_ERR_BAD_ARGUMENT);
    return -1;
  }
  return Write(login, DecoderOp::ControlTour, decodeChannel, action, 0, {}, waitMs) == 1 ? 0 : -1;
}
