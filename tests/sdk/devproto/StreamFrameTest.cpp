// The device stream resynchronises at any byte and refuses corrupt headers.
#include <gtest/gtest.h>

#include "sdk/devproto/StreamFrame.h"
#include "tests/sdk/devproto/GoldenFiles.h"

namespace tavix::devproto {
namespace stream_frame_test {
namespace {

// Builds small numbered frames, joins them into a stream and checks that a reader finds them again
// from any starting byte. Frame makes the input, and ReadFrames repeats the reader's loop of
// searching for a header, decoding it and stepping over the payload. The remaining tests look at
// the two decisions that loop rests on: what a cut-off header looks like, and which headers are
// refused.
std::vector<uint8_t> Frame(uint32_t number, size_t payloadSize) {
  FrameHeader h;
  h.type = static_cast<uint8_t>(number == 0 ? FrameType::VideoKey : FrameType::VideoDelta);
  h.codec = static_cast<uint8_t>(FrameCodec::H264);
  h.frameNumber = number;
  h.timestampMs = 1000 + number * 40;
  std::vector<uint8_t> payload(payloadSize, static_cast<uint8_t>('T'));  // sync-like bytes inside
  auto f = EncodeFrame(h, payload.data(), payload.size());
  EXPECT_TRUE(f.ok());
  return *f;
}

// Walks a buffer as a reader does: find a header, take the frame when whole, else stop.
std::vector<uint32_t> ReadFrames(const std::vector<uint8_t>& data) {
  std::vector<uint32_t> numbers;
  size_t pos = 0;
  while (true) {
    pos = FindFrameStart(data.data(), data.size(), pos);
    // Covers both a search that found nothing up to the end and a header that is cut off there;
    // neither can be decoded yet.
    if (pos + kFrameHeaderSize > data.size()) break;
    auto h = DecodeFrameHeader(data.data() + pos, data.size() - pos);
    if (!h.ok()) break;
    if (pos + kFrameHeaderSize + h->payloadLength > data.size()) break;
    numbers.push_back(h->frameNumber);
    // The step is at least one header long, so the loop moves forward even on an empty payload and
    // must end.
    pos += kFrameHeaderSize + h->payloadLength;
  }
  return numbers;
}

TEST(DevprotoStreamFrame, ReaderStartingAtAnyByteFindsTheNextWholeFrames) {
  std::vector<uint8_t> stream;
  std::vector<size_t> starts;
  for (uint32_t i = 0; i < 4; ++i) {
    starts.push_back(stream.size());
    // Payloads of 10, 11, 12 and 13 bytes give the frames different lengths, so a reader that
    // assumed a fixed spacing would go wrong.
    const std::vector<uint8_t> f = Frame(i, 10 + i);
    stream.insert(stream.end(), f.begin(), f.end());
  }
  for (size_t from = 0; from < stream.size(); ++from) {
    const std::vector<uint8_t> tail(stream.begin() + static_cast<std::ptrdiff_t>(from), stream.end());
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < 4; ++i) {
      // A frame counts if its first byte is still in the tail. From byte 1 the first frame is lost
      // and 1, 2, 3 are expected; past the last start the list is empty.
      if (starts[i] >= from) expected.push_back(i);
    }
    EXPECT_EQ(ReadFrames(tail), expected) << "from " << from;
  }
}

TEST(DevprotoStreamFrame, PartialHeaderAtTheEndIsKept) {
  const std::vector<uint8_t> f = Frame(0, 4);
  for (size_t size = 1; size < kFrameHeaderSize; ++size) {
    // The result is the position of the partial header, not the end of the data, so a reader knows
    // which bytes to keep until more arrive.
    EXPECT_EQ(FindFrameStart(f.data(), size, 0), 0u) << size;
    EXPECT_EQ(DecodeFrameHeader(f.data(), size).error(), DecodeError::Truncated);
  }
}

TEST(DevprotoStreamFrame, CorruptHeadersAreRefused) {
  const std::vector<uint8_t> golden = test::LoadGolden("frame_key.hex");
  struct Case {
    size_t offset;
    uint8_t value;
    DecodeError error;
  };
  const Case cases[] = {
      {0, 'X', DecodeError::BadField},   // sync word
      {12, 0xFF, DecodeError::BadField}, // any field changes the check byte
      {31, 0x00, DecodeError::BadField}, // the check byte itself
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = golden;
    // The new value must differ from the golden byte at that offset, or the header stays valid and
    // the case tests nothing.
    bytes[c.offset] = c.value;
    EXPECT_EQ(DecodeFrameHeader(bytes.data(), bytes.size()).error(), c.error) << c.offset;
  }
  // A consistent header that declares more than 4 MiB.
  FrameHeader h;
  h.payloadLength = static_cast<uint32_t>(kMaxFramePayload + 1);
  uint8_t header[kFrameHeaderSize];
  EncodeFrameHeader(h, header);
  // No payload is passed, so the refusal comes from the declared length alone.
  EXPECT_EQ(DecodeFrameHeader(header, sizeof header).error(), DecodeError::Oversized);
}

}  // namespace
}  // namespace stream_frame_test
}  // namespace tavix::devproto
