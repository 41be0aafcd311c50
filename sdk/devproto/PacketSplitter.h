#pragma once
// Cuts packets out of a TCP byte stream. Bytes may arrive in any pieces; a header that
// declares a packet above the limit fails the splitter for good (the stream cannot be
// trusted after it), and the owner closes the link.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/devproto/Packet.h"

namespace tavix::devproto {

class PacketSplitter {
 public:
  enum class State { NeedMore, Ready, Failed };

  explicit PacketSplitter(size_t maxPacketSize = kMaxPacketSize);

  // Appends received bytes. Returns false (and keeps nothing) once the splitter failed, or
  // when a whole packet's worth of bytes is still waiting: take packets with Next() until it
  // says NeedMore after every Feed().
  bool Feed(const uint8_t* data, size_t size);

  // Takes the next complete packet into `out`. Ready: a packet was taken; NeedMore: wait
  // for more bytes; Failed: an oversized header was seen (see failure()).
  State Next(Packet& out);
  // The same without a copy: `out` points into the splitter's buffer and stays valid until
  // the next Feed, Next, NextView or Reset.
  State NextView(PacketView& out);

  bool failed() const { return failed_; }
  const std::string& failure() const { return failure_; }
  // Bytes received but not yet taken as packets.
  size_t buffered() const { return buffer_.size() - readPos_; }
  // Forgets every buffered byte and a failure.
  void Reset();

 private:
  size_t maxPacketSize_;
  std::vector<uint8_t> buffer_;
  size_t readPos_ = 0;
  bool failed_ = false;
  std::string failure_;
};

}  // namespace tavix::devproto
