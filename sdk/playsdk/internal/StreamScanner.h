#pragma once
// Cuts the self-synchronising device stream into frames. Bytes arrive in blocks of any
// size, split anywhere; the scanner starts at any byte and skips what is not a frame.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sdk/devproto/StreamFrame.h"
#include "sdk/playsdk/PlaySdkExport.h"

namespace tavix::playsdk {

struct ScannedFrame {
  devproto::FrameHeader header;
  std::vector<uint8_t> payload;  // padded for the decoder; payload.size() may exceed the length
  uint64_t offset = 0;           // stream offset of the frame header since the last Reset
};

class PLAYSDK_API StreamScanner {
 public:
  // Appends bytes; nothing is parsed until Next is called.
  void Append(const uint8_t* data, size_t size);
  // Takes the next complete frame, false when more bytes are needed.
  bool Next(ScannedFrame& frame);
  // Drops every buffered byte and starts counting offsets at `offset`.
  void Reset(uint64_t offset = 0);

  // Bytes held that are not yet returned as frames.
  size_t Buffered() const { return buffer_.size() - start_; }
  // Stream offset of the next byte to be appended.
  uint64_t EndOffset() const { return consumed_ + Buffered(); }
  // Bytes skipped while looking for a frame (garbage, cut frames).
  uint64_t Skipped() const { return skipped_; }

 private:
  void Compact();

  std::vector<uint8_t> buffer_;
  size_t start_ = 0;        // first byte of buffer_ not yet consumed
  size_t checked_ = 0;      // bytes after start_ already searched for a cutting header
  uint64_t consumed_ = 0;   // stream offset of buffer_[start_]
  uint64_t skipped_ = 0;
};

// Extra bytes the decoder may read past a payload.
inline constexpr size_t kPayloadPadding = 64;

}  // namespace tavix::playsdk
