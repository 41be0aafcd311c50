/*
 * Rebuilds media frames from numbered chunks and hands each complete frame to a callback. Feed
 * checks the chunk order and keeps an unfinished tail in buffer_ for the next chunk; Cut finds the
 * frames and reports how many bytes are used up.
 */
#include "sdk/netsdk/internal/StreamAssembler.h"

#include <string>

#include "platform/Log.h"

namespace tavix::netsdk {

void StreamAssembler::Feed(uint32_t sequence, const uint8_t* data, size_t size, const FrameFn& frame) {
  // After chunk 5, chunk 7 arrives where 6 was due: one gap is counted, the partial frame goes,
  // and 8 is due next.
  if (haveSequence_ && sequence != next_) {
    ++gaps_;
    TAVIX_LOG_WARN("live data: chunk " + std::to_string(sequence) + " where " + std::to_string(next_) +
                   " was due; partial frame dropped");
    skipped_ += buffer_.size();
    buffer_.clear();
  }
  haveSequence_ = true;
  next_ = sequence + 1;
  if (data == nullptr || size == 0) return;
  if (buffer_.empty()) {
    // Whole frames are handed out straight from the chunk; only a partial tail is kept.
    const size_t used = Cut(data, size, frame);
    buffer_.assign(data + used, data + size);
    return;
  }
  buffer_.insert(buffer_.end(), data, data + size);
  // Frames point into buffer_ here, so the callback must not keep the pointer or call Feed on this
  // object.
  const size_t used = Cut(buffer_.data(), buffer_.size(), frame);
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(used));
}

// With 100 bytes holding a 60-byte frame and 40 bytes of a 90-byte one, this returns 60 and Feed
// keeps the 40 until 50 more arrive.
size_t StreamAssembler::Cut(const uint8_t* data, size_t size, const FrameFn& frame) {
  size_t at = 0;
  while (at < size) {
    const size_t start = devproto::FindFrameStart(data, size, at);
    if (start != at) {
      // One warning covers a run of stray bytes; the flag is cleared by the next complete frame.
      if (!skipping_) TAVIX_LOG_WARN("live data: bytes outside a frame skipped");
      skipping_ = true;
      skipped_ += start - at;
      at = start;
      continue;
    }
    auto header = devproto::DecodeFrameHeader(data + at, size - at);
    if (!header) break;  // a partial header: wait for more
    const size_t total = devproto::kFrameHeaderSize + header->payloadLength;
    if (size - at < total) break;
    skipping_ = false;
    frame(*header, data + at, total);
    at += total;
  }
  return at;
}

}  // namespace tavix::netsdk
