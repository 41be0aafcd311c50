#pragma once
// One TCP packet of the device protocol: the 32-byte header and its body.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sdk/devproto/Protocol.h"
#include "sdk/devproto/Result.h"

namespace tavix::devproto {

class Packet {
 public:
  Packet() = default;
  explicit Packet(uint8_t command);

  uint8_t command() const { return header_[0]; }

  // Header fields by offset. Reads and writes outside the header are refused (0 / no-op).
  uint8_t U8(size_t offset) const;
  uint16_t U16(size_t offset) const;
  uint32_t U32(size_t offset) const;
  void SetU8(size_t offset, uint8_t value);
  void SetU16(size_t offset, uint16_t value);
  void SetU32(size_t offset, uint32_t value);

  ResultCode result() const { return static_cast<ResultCode>(header_[2]); }
  void SetResult(ResultCode code) { header_[2] = static_cast<uint8_t>(code); }

  const std::array<uint8_t, kHeaderSize>& header() const { return header_; }
  std::array<uint8_t, kHeaderSize>& header() { return header_; }
  const std::vector<uint8_t>& body() const { return body_; }
  // Replaces the body and keeps the body length field (bytes 4..7) in step.
  void SetBody(std::vector<uint8_t> body);
  void SetBody(const uint8_t* data, size_t size);

  size_t size() const { return kHeaderSize + body_.size(); }

  // Header and body as sent; bytes 4..7 always hold the body length.
  std::vector<uint8_t> Serialize() const;

  // Exactly one packet: the declared body length must match the bytes given and the whole
  // packet must not exceed maxSize.
  static Result<Packet> Parse(const uint8_t* data, size_t size, size_t maxSize = kMaxPacketSize);

  bool operator==(const Packet& other) const = default;

 private:
  std::array<uint8_t, kHeaderSize> header_{};
  std::vector<uint8_t> body_;
};

// A whole packet inside a receive buffer, read in place: valid while the buffer holds it.
struct PacketView {
  const uint8_t* header = nullptr;  // kHeaderSize bytes
  const uint8_t* body = nullptr;
  size_t bodySize = 0;

  uint8_t command() const { return header[0]; }
  // Header fields by offset; outside the header 0.
  uint8_t U8(size_t offset) const;
  uint32_t U32(size_t offset) const;
  size_t size() const { return kHeaderSize + bodySize; }
  // The packet copied out of the buffer.
  Packet ToPacket() const;
};

// A 32-byte reply with the given code and result, every other byte 0.
Packet MakeBareReply(uint8_t command, ResultCode result);

// Whether a reply names the request it answers: the header fields that every reply of its
// code copies from the request (configuration: command number, fragment offset and channel
// field; state and control: the type; names: the kind) are equal. Replies of other codes
// carry nothing that tells them apart and always match.
bool ReplyNamesRequest(const Packet& request, const Packet& reply);

}  // namespace tavix::devproto
