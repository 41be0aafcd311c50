// The scanner against every split, every starting byte and every truncation of a stream.
#include "sdk/playsdk/internal/StreamScanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tavix::playsdk {
namespace {

using devproto::FrameHeader;
using devproto::kFrameHeaderSize;

// A stream together with the answers a scan of it must give. The vectors offsets and payloads run
// in parallel: index i holds where frame i's header starts in bytes and what that frame carries.
struct Built {
  std::vector<uint8_t> bytes;
  std::vector<size_t> offsets;
  std::vector<std::vector<uint8_t>> payloads;
};

// Frames of varied sizes; some payloads hold the sync word's bytes and a near-header.
Built BuildStream(const std::vector<size_t>& sizes) {
  Built b;
  for (size_t i = 0; i < sizes.size(); ++i) {
    std::vector<uint8_t> payload(sizes[i]);
    // The frame index shifts the pattern, so neighbouring frames differ in content and a mixed-up
    // payload fails the comparison in ExpectFrames. The cast wraps the value at 256.
    for (size_t k = 0; k < payload.size(); ++k) payload[k] = static_cast<uint8_t>(k * 7 + i);
    // Needs bytes 2 to 5 of the payload, which the size test guarantees; the frames of 0, 1 and 5
    // bytes keep the plain pattern.
    if (payload.size() >= 8) std::memcpy(payload.data() + 2, "TVXF", 4);  // sync word without a valid header
    FrameHeader h;
    h.type = i % 3 == 0 ? 1 : 2;
    h.codec = 1;
    h.width = 320;
    h.height = 240;
    h.timestampMs = 1000 + static_cast<int64_t>(i) * 40;
    h.frameNumber = static_cast<uint32_t>(i);
    auto frame = devproto::EncodeFrame(h, payload.data(), payload.size());
    b.offsets.push_back(b.bytes.size());
    b.bytes.insert(b.bytes.end(), frame->begin(), frame->end());
    b.payloads.push_back(payload);
  }
  return b;
}

// Calls Next until it returns false. Bytes of an unfinished frame stay in the scanner, so a test
// can Append more and drain again.
std::vector<ScannedFrame> Drain(StreamScanner& s) {
  std::vector<ScannedFrame> out;
  ScannedFrame f;
  while (s.Next(f)) out.push_back(f);
  return out;
}

// Expects got to hold exactly the frames from first to the end of the stream. With first = 3 and
// ten frames built, that is seven results, and got[0] must carry frame number 3.
void ExpectFrames(const std::vector<ScannedFrame>& got, const Built& b, size_t first, const std::string& what) {
  // This has to stop the helper on a mismatch, because the loop indexes b.payloads by the size of
  // got.
  ASSERT_EQ(got.size(), b.payloads.size() - first) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    const auto& want = b.payloads[first + i];
    ASSERT_EQ(got[i].header.payloadLength, want.size()) << what << " frame " << i;
    EXPECT_EQ(got[i].header.frameNumber, first + i) << what;
    // An empty vector may return a null data pointer, which memcmp must not be given.
    if (!want.empty()) {
      EXPECT_EQ(0, std::memcmp(got[i].payload.data(), want.data(), want.size())) << what;
    }
    // The payload buffer is longer than the data by the padding, so the data's length has to come
    // from header.payloadLength and not from payload.size().
    EXPECT_GE(got[i].payload.size(), want.size() + kPayloadPadding) << what;
  }
}

// The corruption test depends on these positions: it cuts 150 bytes out of frame 5, which only
// stays inside that frame's payload while its size is 200. The two zeros cover frames that are a
// header alone.
const std::vector<size_t> kSizes = {0, 1, 31, 32, 33, 200, 5, 64, 0, 100};

TEST(StreamScannerTest, EverySplitIntoTwoBlocksGivesEveryFrame) {
  const Built b = BuildStream(kSizes);
  // Both ends are included, so the first or the second block is empty once.
  for (size_t split = 0; split <= b.bytes.size(); ++split) {
    StreamScanner s;
    s.Append(b.bytes.data(), split);
    auto got = Drain(s);
    s.Append(b.bytes.data() + split, b.bytes.size() - split);
    auto rest = Drain(s);
    got.insert(got.end(), rest.begin(), rest.end());
    ExpectFrames(got, b, 0, "split at " + std::to_string(split));
    EXPECT_EQ(s.Buffered(), 0u);
    // Nothing may count as skipped, although several payloads contain the sync word: those bytes
    // belong to a frame already found.
    EXPECT_EQ(s.Skipped(), 0u);
  }
}

TEST(StreamScannerTest, ByteByByteGivesEveryFrameWithOffsets) {
  const Built b = BuildStream(kSizes);
  StreamScanner s;
  std::vector<ScannedFrame> got;
  for (uint8_t byte : b.bytes) {
    s.Append(&byte, 1);
    auto more = Drain(s);
    got.insert(got.end(), more.begin(), more.end());
  }
  ExpectFrames(got, b, 0, "byte by byte");
  // Offsets count from the start of the stream, not from the start of the block that happened to
  // complete the frame.
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].offset, b.offsets[i]);
}

TEST(StreamScannerTest, StartingAtAnyByteResumesAtTheNextWholeFrame) {
  const Built b = BuildStream(kSizes);
  for (size_t start = 0; start <= b.bytes.size(); ++start) {
    // A start exactly on a header keeps that frame, one byte later loses it. At start ==
    // bytes.size() first becomes 10, and no frame is expected.
    size_t first = 0;
    while (first < b.offsets.size() && b.offsets[first] < start) ++first;
    StreamScanner s;
    // Tells the scanner which stream position its first byte has; without it the offset check
    // below would compare against positions counted from 0.
    s.Reset(start);
    s.Append(b.bytes.data() + start, b.bytes.size() - start);
    const auto got = Drain(s);
    ExpectFrames(got, b, first, "start at " + std::to_string(start));
    if (!got.empty()) {
      EXPECT_EQ(got.front().offset, b.offsets[first]);
    }
  }
}

TEST(StreamScannerTest, EveryTruncationGivesTheWholeFramesAndKeepsTheRest) {
  const Built b = BuildStream(kSizes);
  for (size_t length = 0; length <= b.bytes.size(); ++length) {
    size_t complete = 0;
    // A frame counts as complete only when its header and its whole payload fit into length.
    while (complete < b.offsets.size() && b.offsets[complete] + kFrameHeaderSize + b.payloads[complete].size() <= length) {
      ++complete;
    }
    // Copy into an exact-size buffer so a read past the end is caught by the sanitizer build.
    std::vector<uint8_t> cut(b.bytes.begin(), b.bytes.begin() + static_cast<std::ptrdiff_t>(length));
    StreamScanner s;
    s.Append(cut.data(), cut.size());
    const auto got = Drain(s);
    ASSERT_EQ(got.size(), complete) << "length " << length;
    // What remains is everything from the first unfinished header on. Cut 10 bytes into frame 3,
    // complete is 3 and 10 bytes must stay buffered, so that a later block could finish the frame.
    const size_t tail = complete < b.offsets.size() ? length - b.offsets[complete] : 0;
    EXPECT_EQ(s.Buffered(), tail) << "length " << length;
  }
}

TEST(StreamScannerTest, CutAndCorruptFramesAreSkipped) {
  const Built b = BuildStream(kSizes);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t lost;  // frames that cannot come out
  };
  std::vector<Case> cases;
  {
    // Frame 5 (200 bytes of payload) loses its last 150 bytes: frame 6's header lies
    // inside the length frame 5 announces.
    Case c{"cut payload", b.bytes, 1};
    const size_t end5 = b.offsets[6];
    // Frame 5 keeps 50 payload bytes. Only that frame may be lost, so frame 6 and its followers
    // have to be found within the length that frame 5 announced.
    c.bytes.erase(c.bytes.begin() + static_cast<std::ptrdiff_t>(end5 - 150), c.bytes.begin() + static_cast<std::ptrdiff_t>(end5));
    cases.push_back(c);
  }
  {
    Case c{"bad header check", b.bytes, 1};
    // XOR with a non-zero value changes the byte whatever it held, so the header is damaged for
    // certain.
    c.bytes[b.offsets[3] + 31] ^= 0x55;
    cases.push_back(c);
  }
  {
    Case c{"garbage between frames", b.bytes, 0};
    // Two false starts: a full sync word followed by nonsense, and the first two letters of one.
    // No frame is lost, since the junk sits exactly between frames 3 and 4.
    const std::vector<uint8_t> junk = {'T', 'V', 'X', 'F', 0xFF, 0xFF, 0xFF, 0x7F, 'T', 'V', 1, 2, 3};
    c.bytes.insert(c.bytes.begin() + static_cast<std::ptrdiff_t>(b.offsets[4]), junk.begin(), junk.end());
    cases.push_back(c);
  }
  for (const auto& c : cases) {
    StreamScanner s;
    s.Append(c.bytes.data(), c.bytes.size());
    const auto got = Drain(s);
    EXPECT_EQ(got.size(), b.payloads.size() - c.lost) << c.name;
    EXPECT_GT(s.Skipped(), 0u) << c.name;
    // The last frame must come out as well, which shows that scanning recovered and ran on to the
    // end.
    EXPECT_EQ(got.back().header.frameNumber, b.payloads.size() - 1) << c.name;
  }
}

TEST(StreamScannerTest, ResetDropsBytesAndRestartsOffsets) {
  const Built b = BuildStream(kSizes);
  StreamScanner s;
  // Frames 0 and 1 are whole, and 10 bytes of frame 2's header stay behind for Reset to drop.
  s.Append(b.bytes.data(), b.offsets[2] + 10);
  Drain(s);
  EXPECT_GT(s.Buffered(), 0u);
  s.Reset(5000);
  EXPECT_EQ(s.Buffered(), 0u);
  EXPECT_EQ(s.EndOffset(), 5000u);
  s.Append(b.bytes.data() + b.offsets[3], b.bytes.size() - b.offsets[3]);
  const auto got = Drain(s);
  ASSERT_FALSE(got.empty());
  // The block starts at frame 3's header, so its offset is the reset position itself. Leftover
  // bytes from before the Reset would push it higher.
  EXPECT_EQ(got.front().offset, 5000u);
}

}  // namespace
}  // namespace tavix::playsdk
