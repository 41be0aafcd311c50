#pragma once
// Cuts whole frames of the device stream out of live data chunks (0xBC bodies). A chunk
// that does not follow its predecessor's sequence number drops the partial frame; bytes
// that are no frame are skipped up to the next sync word (logged once per run of them).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "sdk/devproto/StreamFrame.h"

namespace tavix::netsdk {

class StreamAssembler {
 public:
  // header, whole frame (header and payload), its size
  using FrameFn = std::function<void(const devproto::FrameHeader&, const uint8_t*, size_t)>;

  void Feed(uint32_t sequence, const uint8_t* data, size_t size, const FrameFn& frame);
  uint64_t skippedBytes() const { return skipped_; }
  uint64_t gaps() const { return gaps_; }

 private:
  // Hands out the whole frames in data; the bytes used (frames and skipped bytes).
  size_t Cut(const uint8_t* data, size_t size, const FrameFn& frame);

  std::vector<uint8_t> buffer_;
  bool haveSequence_ = false;
  uint32_t next_ = 0;
  uint64_t skipped_ = 0;
  uint64_t gaps_ = 0;
  bool skipping_ = false;
};

}  // namespace tavix::netsdk
