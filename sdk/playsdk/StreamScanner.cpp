/*
 * Cuts a byte stream fed in blocks into frames, skipping bytes that belong to none. Append adds to
 * a buffer, and Next is called until it returns false, which means more bytes are needed. start_
 * marks the unread part; consumed_ advances with it as the stream offset, and checked_ counts from
 * it.
 */
#include "sdk/playsdk/internal/StreamScanner.h"

#include <algorithm>
#include <cstring>

namespace tavix::playsdk {

using devproto::DecodeFrameHeader;
using devproto::FindFrameStart;
using devproto::kFrameHeaderSize;

void StreamScanner::Append(const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0) return;
  Compact();
  buffer_.insert(buffer_.end(), data, data + size);
}

void StreamScanner::Reset(uint64_t offset) {
  buffer_.clear();
  start_ = 0;
  checked_ = 0;
  consumed_ = offset;
}

void StreamScanner::Compact() {
  if (start_ == 0) return;
  // Erasing moves the unread bytes down, so it waits until the read part reaches 64 KiB or half
  // the buffer: 1000 read of 5000 stays, 1000 of 1500 goes.
  if (start_ < 65536 && start_ * 2 < buffer_.size()) return;
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
  start_ = 0;
}

bool StreamScanner::Next(ScannedFrame& frame) {
  for (;;) {
    const uint8_t* data = buffer_.data();
    const size_t size = buffer_.size();
    const size_t at = FindFrameStart(data, size, start_);
    if (at != start_) checked_ = 0;
    skipped_ += at - start_;
    consumed_ += at - start_;
    start_ = at;
    if (size - start_ < kFrameHeaderSize) return false;
    auto header = DecodeFrameHeader(data + start_, size - start_);
    if (!header.ok()) {  // FindFrameStart only stops at a full header that decodes
      checked_ = 0;
      ++start_;
      ++consumed_;
      ++skipped_;
      continue;
    }
    const size_t length = header->payloadLength;
    const size_t payloadAt = start_ + kFrameHeaderSize;
    // A header inside the payload means this frame was cut: drop it and resume there.
    // The part already searched is remembered, so a long payload fed in small blocks is
    // searched once.
    const size_t available = std::min(size - payloadAt, length);
    const size_t from = std::max(payloadAt, start_ + checked_);
    const size_t inner = FindFrameStart(data, payloadAt + available, from);
    // Counts only when the whole inner header lies in the payload bytes received so far.
    if (inner < payloadAt + available && payloadAt + available - inner >= kFrameHeaderSize) {
      skipped_ += inner - start_;
      consumed_ += inner - start_;
      start_ = inner;
      checked_ = 0;
      continue;
    }
    if (available < length) {
      // The last kFrameHeaderSize - 1 bytes may begin a header still incomplete, so the next call
      // searches them again.
      const size_t safe = available >= kFrameHeaderSize ? payloadAt + available - (kFrameHeaderSize - 1) : payloadAt;
      checked_ = std::max(checked_, safe - start_);
      return false;
    }
    checked_ = 0;
    frame.header = *header;
    frame.offset = consumed_;
    // The vector is kPayloadPadding longer than the data; header.payloadLength holds the real
    // length.
    frame.payload.resize(length + kPayloadPadding);
    if (length > 0) std::memcpy(frame.payload.data(), data + payloadAt, length);
    std::memset(frame.payload.data() + length, 0, kPayloadPadding);
    const size_t total = kFrameHeaderSize + length;
    start_ += total;
    consumed_ += total;
    if (start_ == buffer_.size()) {
      buffer_.clear();
      start_ = 0;
    }
    return true;
  }
}

}  // namespace tavix::playsdk
