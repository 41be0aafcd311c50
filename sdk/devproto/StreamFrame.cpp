/*
 * Packs stream frame headers into 32 bytes and finds them again in a byte stream that may start or
 * break off anywhere. EncodeFrame takes the length from the payload and has EncodeFrameHeader lay
 * out the fields; DecodeFrameHeader reads the same offsets back once sync word, check byte and
 * length pass. FindFrameStart runs that decoder on each candidate, so sync bytes inside a payload
 * are not enough to pass for a frame.
 */
#include "sdk/devproto/StreamFrame.h"

#include <cstring>
#include <string>

#include "sdk/devproto/ByteOrder.h"

namespace tavix::devproto {

static_assert(kFrameHeaderSize == 32, "frame header layout");

namespace {
// Adds up the bytes before the last one and keeps the low 8 bits: a sum of 300 gives 44. The last
// byte is left out because it holds the result.
uint8_t HeaderCheck(const uint8_t* h) {
  unsigned sum = 0;
  for (size_t i = 0; i + 1 < kFrameHeaderSize; ++i) sum += h[i];
  return static_cast<uint8_t>(sum);
}
}  // namespace

void EncodeFrameHeader(const FrameHeader& f, uint8_t* out) {
  std::memset(out, 0, kFrameHeaderSize);
  std::memcpy(out, kFrameSync, 4);
  WriteU32(out + 4, f.payloadLength);
  out[8] = f.type;
  out[9] = f.codec;
  out[10] = f.streamType;
  out[11] = f.channel;
  WriteU16(out + 12, f.width);
  WriteU16(out + 14, f.height);
  WriteU64(out + 16, static_cast<uint64_t>(f.timestampMs));
  WriteU32(out + 24, f.frameNumber);
  out[28] = f.fps;
  // Goes last, as the sum covers each byte before it, the zeroed 29 and 30 included.
  out[31] = HeaderCheck(out);
}

Result<std::vector<uint8_t>> EncodeFrame(const FrameHeader& header, const uint8_t* payload, size_t size) {
  if (size > kMaxFramePayload) return {DecodeError::Oversized, "frame payload above 4 MiB"};
  if (size > 0 && payload == nullptr) return {DecodeError::BadField, "frame payload missing"};
  std::vector<uint8_t> out(kFrameHeaderSize + size);
  FrameHeader h = header;
  h.payloadLength = static_cast<uint32_t>(size);
  EncodeFrameHeader(h, out.data());
  if (size > 0) std::memcpy(out.data() + kFrameHeaderSize, payload, size);
  return out;
}

Result<FrameHeader> DecodeFrameHeader(const uint8_t* data, size_t size) {
  if (data == nullptr || size < kFrameHeaderSize) return {DecodeError::Truncated, "frame header shorter than 32 bytes"};
  if (std::memcmp(data, kFrameSync, 4) != 0) return {DecodeError::BadField, "no frame sync word"};
  if (HeaderCheck(data) != data[31]) return {DecodeError::BadField, "frame header check failed"};
  FrameHeader f;
  f.payloadLength = ReadU32(data + 4);
  if (f.payloadLength > kMaxFramePayload) {
    return {DecodeError::Oversized, "frame payload of " + std::to_string(f.payloadLength) + " bytes"};
  }
  f.type = data[8];
  f.codec = data[9];
  f.streamType = data[10];
  f.channel = data[11];
  f.width = ReadU16(data + 12);
  f.height = ReadU16(data + 14);
  f.timestampMs = static_cast<int64_t>(ReadU64(data + 16));
  f.frameNumber = ReadU32(data + 24);
  f.fps = data[28];
  return f;
}

size_t FindFrameStart(const uint8_t* data, size_t size, size_t from) {
  if (data == nullptr) return size;
  for (size_t i = from; i < size; ++i) {
    // memchr skips payload bytes a block at a time.
    const void* sync = std::memchr(data + i, kFrameSync[0], size - i);
    if (sync == nullptr) break;
    i = static_cast<size_t>(static_cast<const uint8_t*>(sync) - data);
    const size_t left = size - i;
    // With 100 bytes and "TV" at 98, left is 2, two bytes match and 98 is returned.
    if (left < kFrameHeaderSize) {
      // A partial header: keep it if what is there could still be one.
      if (std::memcmp(data + i, kFrameSync, left < 4 ? left : 4) == 0) return i;
      continue;
    }
    // After a failed check the loop moves on by one byte, so a real header overlapping the false
    // one is still found.
    if (DecodeFrameHeader(data + i, left).ok()) return i;
  }
  return size;
}

}  // namespace tavix::devproto
