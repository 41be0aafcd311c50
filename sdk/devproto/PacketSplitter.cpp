/*
 * Collects stream bytes in one buffer and hands out complete packets from it, as views or as
 * copies. Feed appends at the end, while NextView reads the length at readPos_ and moves past a
 * packet once all of it has arrived. Taken bytes are dropped later, by whichever call comes next,
 * so a view must be used before then.
 */
#include "sdk/devproto/PacketSplitter.h"

#include "platform/Log.h"
#include "sdk/devproto/ByteOrder.h"

namespace tavix::devproto {

PacketSplitter::PacketSplitter(size_t maxPacketSize)
    : maxPacketSize_(maxPacketSize < kHeaderSize ? kHeaderSize : maxPacketSize) {}

bool PacketSplitter::Feed(const uint8_t* data, size_t size) {
  if (failed_) return false;
  if (size == 0 || data == nullptr) return true;
  // Tested before appending, so a single feed may still carry the buffer past the limit.
  if (buffered() >= maxPacketSize_) {
    // The owner did not take packets between feeds; refuse rather than grow without end.
    TAVIX_LOG_WARN("packet splitter refused bytes: " + std::to_string(buffered()) + " bytes not taken");
    return false;
  }
  // Waiting until half the buffer is taken means an erase never moves more bytes than it drops:
  // with 100 bytes held, it happens from readPos_ 50 on.
  if (readPos_ > 0 && readPos_ >= buffer_.size() / 2) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(readPos_));
    readPos_ = 0;
  }
  buffer_.insert(buffer_.end(), data, data + size);
  return true;
}

PacketSplitter::State PacketSplitter::Next(Packet& out) {
  PacketView view;
  const State state = NextView(view);
  if (state == State::Ready) out = view.ToPacket();
  return state;
}

PacketSplitter::State PacketSplitter::NextView(PacketView& out) {
  if (failed_) return State::Failed;
  // Clearing waits until this call because the previous view still pointed into the buffer.
  if (readPos_ == buffer_.size() && readPos_ > 0) {
    // The packet handed out last is done with: the buffer starts afresh.
    buffer_.clear();
    readPos_ = 0;
  }
  const size_t available = buffered();
  if (available < kHeaderSize) return State::NeedMore;
  const uint8_t* start = buffer_.data() + readPos_;
  const uint64_t total = kHeaderSize + static_cast<uint64_t>(ReadU32(start + 4));
  if (total > maxPacketSize_) {
    failed_ = true;
    failure_ = "packet 0x" + std::string(1, "0123456789ABCDEF"[start[0] >> 4]) +
               std::string(1, "0123456789ABCDEF"[start[0] & 15]) + " declares " + std::to_string(total) +
               " bytes, above the limit of " + std::to_string(maxPacketSize_);
    TAVIX_LOG_WARN(failure_);
    buffer_.clear();
    readPos_ = 0;
    return State::Failed;
  }
  if (available < total) return State::NeedMore;
  out.header = start;
  out.body = start + kHeaderSize;
  out.bodySize = static_cast<size_t>(total) - kHeaderSize;
  readPos_ += static_cast<size_t>(total);
  return State::Ready;
}

void PacketSplitter::Reset() {
  buffer_.clear();
  readPos_ = 0;
  failed_ = false;
  failure_.clear();
}

}  // namespace tavix::devproto
