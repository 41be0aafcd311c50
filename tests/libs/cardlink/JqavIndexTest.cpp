// Recording files: recognition, the JQAV summary and frame index, and seeking.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/libs/cardlink/JqavFixtures.h"

namespace tavix::cardlink {
namespace {

using test::JqavBytes;
using test::JqavSpec;
using test::WriteJqav;

// Checks how recordings are recognised, summarised, indexed and searched. Generated files go
// through PlayFileReader: Open settles the kind, while the index is built by a thread, so each
// test that opens a file waits for WaitIndexReady before it reads entries. The offsets noted while
// generating the frames serve as the expected seek targets. Header, time and recognition functions
// and BuildIndex are also called directly. This helper reduces an index to its frame numbers, so
// that a whole index can be compared at once.
std::vector<uint32_t> Numbers(const std::vector<IndexEntry>& index) {
  std::vector<uint32_t> n;
  for (const auto& e : index) n.push_back(e.number);
  return n;
}

TEST(JqavHeaderTest, ChecksumLengthAndMagicDecide) {
  uint8_t h[kJqavHeaderBytes];
  JqavHeader out;
  WriteJqavHeader(h, 0xFD, 7, 124, 99);
  ASSERT_TRUE(ParseJqavHeader(h, &out));
  EXPECT_EQ(out.type, 0xFD);
  EXPECT_EQ(out.number, 7u);
  EXPECT_EQ(out.length, 124);
  EXPECT_EQ(out.time, 99u);
  struct Case {
    const char* what;
    int32_t length;
    int flip;  // byte to change after writing, -1 none
  } cases[] = {{"length 4", 4, -1},           {"length 512001", 512001, -1}, {"negative length", -24, -1},
               {"checksum byte", 124, 23},    {"frame number byte", 124, 9}, {"magic byte", 124, 1}};
  for (const auto& c : cases) {
    // The header is written afresh for each row. The first three rows therefore fail on their
    // length, and the last three only on the byte changed afterwards.
    WriteJqavHeader(h, 0xFD, 7, c.length, 99);
    // XOR changes the byte whatever it held, where storing a fixed value might match it by chance.
    if (c.flip >= 0) h[c.flip] ^= 0x40;
    EXPECT_FALSE(ParseJqavHeader(h, &out)) << c.what;
  }
  WriteJqavHeader(h, 0xFD, 7, 5, 99);
  EXPECT_TRUE(ParseJqavHeader(h, &out)) << "length 5 is the smallest valid";
  WriteJqavHeader(h, 0xFD, 7, 512000, 99);
  EXPECT_TRUE(ParseJqavHeader(h, &out)) << "length 512000 is the largest valid";
}

TEST(JqavHeaderTest, PackedTimesAndRecords) {
  const uint32_t t = PackTime(2009, 6, 15, 10, 20, 30);
  const JqTime r = PackedToRecord(t);
  EXPECT_EQ(r.year, 2009);
  EXPECT_EQ(r.month, 6);
  // The weekday is not worked out: 15 June 2009 was a Monday, yet the field stays 0.
  EXPECT_EQ(r.dayOfWeek, 0);
  EXPECT_EQ(r.day, 15);
  EXPECT_EQ(r.hour, 10);
  EXPECT_EQ(r.minute, 20);
  EXPECT_EQ(r.second, 30);
  EXPECT_EQ(r.milliseconds, 0);
  EXPECT_EQ(RecordToPacked(r), t);
  EXPECT_EQ(PackedToRecord(PackTime(2063, 12, 31, 23, 59, 59)).year, 2063);
  // Month 13 is not a time: the record is all zeros.
  const JqTime bad = PackedToRecord(PackTime(2009, 13, 1, 0, 0, 0));
  JqTime zero{};
  // Compares the whole record, so a field that was filled in before the month was found bad would
  // show.
  EXPECT_EQ(std::memcmp(&bad, &zero, sizeof zero), 0);
  EXPECT_FALSE(PackedTimeValid(PackTime(2009, 1, 1, 25, 0, 0)));
  EXPECT_FALSE(PackedTimeValid(PackTime(2009, 1, 1, 0, 61, 0)));
  // The upper limits are inclusive: hour 24, minute 60 and second 60 pass, while 25 and 61 do not.
  // A valid packed time is therefore not necessarily a time a clock can show.
  EXPECT_TRUE(PackedTimeValid(PackTime(2009, 1, 1, 24, 60, 60)));
}

// Kind and start need not come from the same mark. With F0 at 64 and JQAV at 700 the kind is JQAV
// but the start is 64. With F0 at 128 the file is a program stream from there, although JQAV
// stands earlier at 20. A lone MPEG-4 word gives a kind while the start stays 0.
TEST(JqavRecognitionTest, FirstPatternDecidesTheKind) {
  struct Case {
    const char* what;
    // The start codes begin with zero bytes, so their strings are built with an explicit length of
    // 4; as plain literals they would come out empty.
    std::vector<std::pair<size_t, std::string>> marks;  // bytes placed at offsets
    int kind;
    int64_t start;
  } cases[] = {
      {"JQAV", {{300, "JQAV"}}, kKindJqav, 300},
      {"JQPT", {{40, "JQPT"}, {90, "JQAV"}}, kKindJqpt, 40},
      {"program stream", {{10, std::string("\0\0\1\xFC", 4)}}, kKindPs, 10},
      {"F2 blocks", {{500, std::string("\0\0\1\xF2", 4)}}, kKindF2, 500},
      {"F0 before JQAV", {{64, std::string("\0\0\1\xF0", 4)}, {700, "JQAV"}}, kKindJqav, 64},
      {"word at 128", {{128, std::string("\0\0\1\xF0", 4)}, {20, "JQAV"}}, kKindPs, 128},
      {"MPEG-4 only", {{900, std::string("\0\0\1\xB6", 4)}}, kKindMpeg4, 0},
      {"nothing", {}, kKindNone, 0},
  };
  for (const auto& c : cases) {
    // The filler contains none of the patterns, so only the placed marks can decide.
    std::vector<uint8_t> bytes(8192, 0x11);
    for (const auto& [at, text] : c.marks) std::memcpy(bytes.data() + at, text.data(), text.size());
    MemorySource src(bytes.data(), bytes.size());
    const Recognition r = RecognizeKind(src);
    EXPECT_EQ(r.kind, c.kind) << c.what;
    EXPECT_EQ(r.startOffset, c.start) << c.what;
  }
}

TEST(JqavReaderTest, TwoHundredFiftyFramesInTenSeconds) {
  std::vector<int64_t> offsets;
  const auto path = WriteJqav("a.jqav", JqavBytes(JqavSpec{}, &offsets));
  PlayFileReader reader;
  ASSERT_EQ(reader.Open(path.string()), 3);
  EXPECT_EQ(reader.Kind(), kKindJqav);
  // The total is the last frame number minus the first, 1250 - 1000, and so one less than the 251
  // frames in the file.
  EXPECT_EQ(reader.TotalFrames(), 250u);
  EXPECT_EQ(reader.FileTime(), 10);
  ASSERT_TRUE(reader.WaitIndexReady(5000));
  const auto index = reader.IndexCopy();
  ASSERT_EQ(index.size(), 11u);
  // Entry numbers count from the first frame, so file number 1025 becomes 25. Only seek frames are
  // entered, one in every 25.
  EXPECT_EQ(Numbers(index), (std::vector<uint32_t>{0, 25, 50, 75, 100, 125, 150, 175, 200, 225, 250}));
  EXPECT_EQ(index[4].offset, offsets[100]);
  const JqTime start = reader.StartTime();
  EXPECT_EQ(start.year, 2009);
  EXPECT_EQ(start.second, 30);
  // The last frame is number 250, and 250 / 25 puts it 10 seconds after second 30.
  EXPECT_EQ(reader.EndTime().second, 40);

  JqTime before = start;
  before.second = 29;
  EXPECT_EQ(reader.LocateByTime(before), JQ_ERR_ARGUMENT) << "one second early is frame -25";
  // A refused seek must leave the reader where it was.
  EXPECT_FALSE(reader.Repositioned());
  EXPECT_EQ(reader.LocateByTime(start), JQ_OK);
  EXPECT_EQ(reader.ReadPosition(), offsets[0]);
  JqTime later = start;
  later.second = 35;  // frame 125
  EXPECT_EQ(reader.LocateByTime(later), JQ_OK);
  EXPECT_EQ(reader.ReadPosition(), offsets[125]);
  JqTime past = start;
  past.second = 41;
  // 41 - 30 = 11 seconds means frame 275, beyond the last frame, 250.
  EXPECT_EQ(reader.LocateByTime(past), JQ_ERR_ARGUMENT);

  EXPECT_EQ(reader.LocateByFrame(60), JQ_OK);
  // Frame 60 has no entry of its own, so the seek lands on frame 50, the nearest seek frame before
  // it.
  EXPECT_EQ(reader.ReadPosition(), offsets[50]);
  EXPECT_EQ(reader.LocateByFrame(251), JQ_ERR_ARGUMENT);

  reader.SeekToFraction(0.5);
  EXPECT_TRUE(reader.Repositioned());
  EXPECT_EQ(reader.PositionPercent(), 50) << "byte-based before the DSP rendered anything";
}

TEST(JqavReaderTest, SeekAcrossAMonthUsesTheCalendar) {
  // 40 seconds from 31 January 23:59:50 to 1 February 00:00:30 (the simplified calendar
  // of 31-day months would put February 1 one day late).
  JqavSpec spec;
  spec.baseTime = PackTime(2010, 1, 31, 23, 59, 50);
  // Frame 1000 carries the last time, 1000 / 25 = 40 seconds after the start.
  spec.frames = 1001;
  spec.payload = 20;
  std::vector<int64_t> offsets;
  const auto path = WriteJqav("month.jqav", JqavBytes(spec, &offsets));
  PlayFileReader reader;
  ASSERT_EQ(reader.Open(path.string()), 3);
  ASSERT_TRUE(reader.WaitIndexReady(5000));
  EXPECT_EQ(reader.FileTime(), 40);
  JqTime t{};
  t.year = 2010;
  t.month = 2;
  t.day = 1;
  t.second = 10;  // 20 s after the start: frame 500
  EXPECT_EQ(reader.LocateByTime(t), JQ_OK);
  // Frame 500 is itself a seek frame, as 500 is a multiple of 25, so the position must match its
  // offset exactly.
  EXPECT_EQ(reader.ReadPosition(), offsets[500]);
}

TEST(JqavReaderTest, CorruptedHeaderResynchronises) {
  std::vector<int64_t> offsets;
  std::string bytes = JqavBytes(JqavSpec{}, &offsets);
  bytes[static_cast<size_t>(offsets[25] + 23)] ^= 0x01;  // checksum of the second seek frame
  bytes[static_cast<size_t>(offsets[50] + 12)] = 0x7F;   // a length byte of the third
  const auto path = WriteJqav("bad.jqav", bytes);
  PlayFileReader reader;
  ASSERT_EQ(reader.Open(path.string()), 3);
  ASSERT_TRUE(reader.WaitIndexReady(5000));
  const auto index = reader.IndexCopy();
  // Only the two damaged seek frames drop out. The scan has to find the next good header by itself
  // instead of giving up.
  EXPECT_EQ(Numbers(index), (std::vector<uint32_t>{0, 75, 100, 125, 150, 175, 200, 225, 250}));
  // The right number alone would not prove that the scan found its place again; the offset shows
  // that the entry points to the real header.
  EXPECT_EQ(index[1].offset, offsets[75]);
}

TEST(JqavReaderTest, GarbageTailCutsTheScan) {
  std::vector<int64_t> offsets;
  std::string bytes = JqavBytes(JqavSpec{}, &offsets);
  const int64_t end = static_cast<int64_t>(bytes.size());
  // 700 bytes that contain no frame header follow the last frame.
  bytes.append(700, '\x33');
  const auto path = WriteJqav("tail.jqav", bytes);
  PlayFileReader reader;
  ASSERT_EQ(reader.Open(path.string()), 3);
  ASSERT_TRUE(reader.WaitIndexReady(5000));
  EXPECT_EQ(reader.ScanLimit(), end);
  reader.SeekToFraction(1.0);
  // The fraction is taken of the scan limit and not of the file size, so 1.0 stops at the end of
  // the last frame and not inside the tail.
  EXPECT_EQ(reader.ReadPosition(), end);
  EXPECT_EQ(reader.PositionPercent(), 100);
}

TEST(JqavReaderTest, FirstSeekFrameNumberedZeroIsTheReference) {
  JqavSpec spec;
  // Zero is a legal first number and must not be mistaken for "no reference yet". If it were,
  // frame 25 would become the reference and the later entries would come out 25 too low.
  spec.firstNumber = 0;
  const auto path = WriteJqav("zero.jqav", JqavBytes(spec));
  PlayFileReader reader;
  ASSERT_EQ(reader.Open(path.string()), 3);
  ASSERT_TRUE(reader.WaitIndexReady(5000));
  const auto n = Numbers(reader.IndexCopy());
  ASSERT_GE(n.size(), 3u);
  EXPECT_EQ(n[1], 25u);
  EXPECT_EQ(n[2], 50u);
}

TEST(JqavReaderTest, SmallAndSeeklessFiles) {
  {
    // 4000 bytes: no summary window fits, so no frames.
    JqavSpec spec;
    spec.frames = 32;
    const std::string bytes = JqavBytes(spec);
    ASSERT_LT(bytes.size(), 4116u);
    PlayFileReader reader;
    ASSERT_EQ(reader.Open(WriteJqav("small.jqav", bytes).string()), 3);
    EXPECT_EQ(reader.TotalFrames(), 0u);
    EXPECT_EQ(reader.FileTime(), 0);
    ASSERT_TRUE(reader.WaitIndexReady(5000));
    EXPECT_EQ(reader.TotalFrames(), 0u) << "the index thread does not change the summary";
    // Frame 0 can be reached although the summary counts no frames.
    EXPECT_EQ(reader.LocateByFrame(0), JQ_OK);
  }
  {
    PlayFileReader reader;
    EXPECT_EQ(reader.Open(WriteJqav("tiny.jqav", std::string(1024, 'J')).string()), 0);
    EXPECT_EQ(reader.Open("/nonexistent/file.jqav"), 0);
    // A path of 516 characters is refused like a missing file, with 0.
    EXPECT_EQ(reader.Open(std::string(516, 'a')), 0);
    // After failed opens even frame 0 is refused, unlike in the small file above, which did open.
    EXPECT_EQ(reader.LocateByFrame(0), JQ_ERR_ARGUMENT) << "no index";
    const JqTime t = reader.CurrentTime();
    EXPECT_EQ(t.year, 0);
  }
}

TEST(JqavReaderTest, NoSeekFrameInTheFirstFourMebibytes) {
  JqavSpec spec;
  spec.seekEvery = 0;  // only 0xFC frames ...
  // The payloads alone make 4,200,000 bytes, just over the 4,194,304 of four mebibytes, so the
  // first seek frame lies behind that mark.
  spec.frames = 4200;
  spec.payload = 1000;
  std::string bytes = JqavBytes(spec);
  ASSERT_GT(bytes.size(), 0x400000u);
  JqavSpec tail;  // ... then seek frames
  // Continues the numbering: the first part ends at 1000 + 4200 - 1 = 5199.
  tail.firstNumber = 5200;
  tail.frames = 100;
  bytes += JqavBytes(tail);
  PlayFileReader reader;
  ASSERT_EQ(reader.Open(WriteJqav("late.jqav", bytes).string()), 3);
  EXPECT_EQ(reader.TotalFrames(), 0u);
  ASSERT_TRUE(reader.WaitIndexReady(20000));
  EXPECT_EQ(reader.TotalFrames(), 0u);
  // The hundred tail frames hold seek frames at 0, 25, 50 and 75. The index fills although the
  // total stays 0, so one does not imply the other.
  EXPECT_EQ(reader.IndexSize(), 4u);
}

TEST(JqavReaderTest, PlayedFramesAccumulateAcrossCounterRestarts) {
  PlayFileReader reader;
  EXPECT_EQ(reader.PlayedFrames(10), 10u);
  EXPECT_EQ(reader.PlayedFrames(30), 30u);
  // 5 is below the previous 30, so the 30 is kept as a base: 30 + 5 = 35, and the next call gives
  // 30 + 8 = 38. The result depends on the order of the calls.
  EXPECT_EQ(reader.PlayedFrames(5), 35u) << "the DSP counter restarted";
  EXPECT_EQ(reader.PlayedFrames(8), 38u);
}

// A source that is zero everywhere but for a few frames far beyond 4 GiB.
class FarSource : public ByteSource {
 public:
  explicit FarSource(int64_t at) : at_(at) { frames_ = test::JqavBytes(JqavSpec{}); }
  int64_t Size() const override { return at_ + static_cast<int64_t>(frames_.size()); }
  // Computes each byte on demand, so no file of several gibibytes is needed. It reports the full
  // count even past the end, where it delivers zeros.
  int64_t ReadAt(int64_t offset, uint8_t* out, int64_t count) override {
    for (int64_t i = 0; i < count; ++i) {
      // Position relative to the first frame. It is negative in the empty stretch, so the sign
      // must be tested before the cast to an unsigned index.
      const int64_t p = offset + i - at_;
      out[i] = p >= 0 && p < static_cast<int64_t>(frames_.size()) ? static_cast<uint8_t>(frames_[static_cast<size_t>(p)]) : 0;
    }
    return count;
  }

 private:
  int64_t at_;
  std::string frames_;
};

TEST(JqavReaderTest, OffsetsBeyondFourGibibytes) {
  // Five gibibytes plus an odd 17, so the frames do not start on a round boundary either.
  const int64_t at = (int64_t{5} << 30) + 17;
  FarSource src(at);
  std::vector<IndexEntry> entries;
  std::atomic<bool> running{true};
  // The scan begins at the first frame and does not walk through the zeros before it.
  const BuildResult r =
      BuildIndex(kKindJqav, src, at, src.Size(), running, [&](const IndexEntry& e) { entries.push_back(e); });
  EXPECT_TRUE(r.ok);
  ASSERT_EQ(entries.size(), 11u);
  EXPECT_EQ(entries[0].offset, at);
  // An offset cut to 32 bits could never exceed this value.
  EXPECT_GT(entries[10].offset, int64_t{0xFFFFFFFF});
}

TEST(JqavOtherKindsTest, F2BlockTimesAreTheBlocksOwn) {
  // Two F2 blocks; their times are seconds since 1970 (UTC), stored unchanged.
  std::string bytes;
  const uint32_t t0 = 1262349296;  // 2010-01-01 12:34:56 UTC
  for (uint32_t k = 0; k < 2; ++k) {
    // The zero fill also supplies the first two bytes of the start code 00 00 01 F2.
    std::string block(1040, '\0');
    block[2] = 1;
    block[3] = static_cast<char>(0xF2);
    const uint32_t t = t0 + k * 60;
    // The time is stored at bytes 8 to 11, lowest byte first.
    for (int i = 0; i < 4; ++i) block[static_cast<size_t>(8 + i)] = static_cast<char>(t >> (8 * i));
    bytes += block;
  }
  PlayFileReader reader;
  ASSERT_EQ(reader.Open(WriteJqav("f2.dat", bytes).string()), 3);
  EXPECT_EQ(reader.Kind(), kKindF2);
  ASSERT_TRUE(reader.WaitIndexReady(5000));
  const JqTime s = reader.StartTime();
  EXPECT_EQ(s.year, 2010);
  EXPECT_EQ(s.month, 1);
  EXPECT_EQ(s.day, 1);
  EXPECT_EQ(s.hour, 12);
  EXPECT_EQ(s.minute, 34);
  EXPECT_EQ(s.second, 56);
  // The second block is 60 seconds later, 12:35:56.
  EXPECT_EQ(reader.EndTime().minute, 35);
  // Blocks of this kind yield times but no frame total.
  EXPECT_EQ(reader.TotalFrames(), 0u);
}

TEST(JqavOtherKindsTest, ProgramStreamKeyFramesIndexAndEndTime) {
  // Key frames (0xFD, 25 fps) every 5 frames, 0xFA frames between: 20 frames.
  std::string bytes;
  const uint32_t t = PackTime(2011, 3, 4, 5, 6, 7);
  for (int i = 0; i < 20; ++i) {
    std::string f;
    if (i % 5 == 0) {
      // A 16-byte header and 200 payload bytes. The filler has no zero bytes, so it cannot imitate
      // a start code.
      f.assign(16 + 200, '\x01');
      f[0] = 0; f[1] = 0; f[2] = 1; f[3] = static_cast<char>(0xFD);
      f[5] = 25;
      // i / 25 is 0 for all twenty frames, so every key frame carries second 7.
      const uint32_t ft = PackTime(2011, 3, 4, 5, 6, 7 + i / 25);
      for (int k = 0; k < 4; ++k) f[static_cast<size_t>(8 + k)] = static_cast<char>(ft >> (8 * k));
      f[12] = static_cast<char>(200); f[13] = 0; f[14] = 0; f[15] = 0;
    } else {
      f.assign(8 + 100, '\x02');
      f[0] = 0; f[1] = 0; f[2] = 1; f[3] = static_cast<char>(0xFA);
      // These frames keep the payload length at bytes 4 to 7, while the key frames keep it at 12
      // to 15.
      f[4] = 100; f[5] = 0; f[6] = 0; f[7] = 0;
    }
    bytes += f;
  }
  PlayFileReader reader;
  ASSERT_EQ(reader.Open(WriteJqav("ps.mpg", bytes).string()), 3);
  EXPECT_EQ(reader.Kind(), kKindPs);
  ASSERT_TRUE(reader.WaitIndexReady(5000));
  EXPECT_EQ(reader.TotalFrames(), 20u);
  const auto index = reader.IndexCopy();
  // The key frames are 0, 5, 10 and 15. The last entry, 20, belongs to no frame but closes the
  // index with the total.
  EXPECT_EQ(Numbers(index), (std::vector<uint32_t>{0, 5, 10, 15, 20}));
  EXPECT_EQ(reader.StartTime().second, 7);
  EXPECT_EQ(RecordToPacked(reader.StartTime()), t);
  EXPECT_EQ(reader.EndTime().second, 7) << "20 frames at 25 fps end within the second";
}

}  // namespace
}  // namespace tavix::cardlink
