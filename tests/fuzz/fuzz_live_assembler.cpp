// Feeds arbitrary bytes to the network library's live-frame assembler as chunks whose sizes
// and sequence numbers come from the input.
#include <cstddef>
#include <cstdint>

#include "sdk/devproto/StreamFrame.h"
#include "sdk/netsdk/internal/StreamAssembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the chunk size (1 to 256 bytes); a chunk whose first byte is odd
  // skips a sequence number.
  const size_t chunk = static_cast<size_t>(data[0]) + 1;
  ++data;
  --size;
  tavix::netsdk::StreamAssembler assembler;
  uint32_t sequence = 0;
  size_t emitted = 0;
  for (size_t at = 0; at < size; at += chunk) {
    const size_t n = size - at < chunk ? size - at : chunk;
    if (data[at] & 1) ++sequence;
    assembler.Feed(sequence++, data + at, n,
                   [&](const tavix::devproto::FrameHeader& header, const uint8_t* frame, size_t length) {
                     // Every frame is whole and checked, and never more than was given.
                     if (length != tavix::devproto::kFrameHeaderSize + header.payloadLength) __builtin_trap();
                     if (!tavix::devproto::DecodeFrameHeader(frame, length)) __builtin_trap();
                     emitted += length;
                     if (emitted > size) __builtin_trap();
                   });
  }
  return 0;
}
