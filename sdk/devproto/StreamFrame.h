#pragma once
// The self-synchronising device stream: frames of a 32-byte header and a payload.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sdk/devproto/Result.h"

namespace tavix::devproto {

inline constexpr size_t kFrameHeaderSize = 32;
inline constexpr size_t kMaxFramePayload = 4194304;
inline constexpr uint8_t kFrameSync[4] = {'T', 'V', 'X', 'F'};

enum class FrameType : uint8_t { VideoKey = 1, VideoDelta = 2, Audio = 3 };
enum class FrameCodec : uint8_t { H264 = 1, G711Mu = 2, G711A = 3, Pcm16 = 4 };

struct FrameHeader {
  uint32_t payloadLength = 0;
  uint8_t type = 0;
  uint8_t codec = 0;
  uint8_t streamType = 0;
  uint8_t channel = 0;
  uint16_t width = 0;   // audio: sample rate
  uint16_t height = 0;  // audio: channel count
  int64_t timestampMs = 0;
  uint32_t frameNumber = 0;
  uint8_t fps = 0;
  bool operator==(const FrameHeader&) const = default;
};

// Header (length taken from the payload) and payload.
Result<std::vector<uint8_t>> EncodeFrame(const FrameHeader& header, const uint8_t* payload, size_t size);
void EncodeFrameHeader(const FrameHeader& header, uint8_t* out);
// Checks the sync word, the check byte and the payload limit of 32 bytes at `data`.
Result<FrameHeader> DecodeFrameHeader(const uint8_t* data, size_t size);
// Offset of the first valid frame header at or after `from`, or `size` when there is none
// yet (a partial header at the end is reported as its start so the caller keeps it).
size_t FindFrameStart(const uint8_t* data, size_t size, size_t from);

}  // namespace tavix::devproto
