// Feeds arbitrary bytes to the play library's stream scanner, split into blocks whose sizes
// come from the input, with a reset in between.
#include <cstddef>
#include <cstdint>

#include "sdk/playsdk/internal/StreamScanner.h"

using tavix::playsdk::ScannedFrame;
using tavix::playsdk::StreamScanner;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the block size (1 to 256 bytes).
  const size_t block = static_cast<size_t>(data[0]) + 1;
  ++data;
  --size;
  StreamScanner scanner;
  ScannedFrame frame;
  uint64_t last = 0;
  for (size_t at = 0; at < size; at += block) {
    const size_t n = size - at < block ? size - at : block;
    scanner.Append(data + at, n);
    while (scanner.Next(frame)) {
      // Frames come out in stream order and never claim more bytes than were given.
      if (frame.offset < last || frame.offset + 32 + frame.header.payloadLength > size) __builtin_trap();
      if (frame.payload.size() < frame.header.payloadLength) __builtin_trap();
      last = frame.offset;
    }
  }
  if (scanner.Buffered() > size) __builtin_trap();
  scanner.Reset(7);
  scanner.Append(data, size);
  while (scanner.Next(frame)) {
  }
  return 0;
}
