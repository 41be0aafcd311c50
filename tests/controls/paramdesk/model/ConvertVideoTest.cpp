// Encode, cover-area, recording-schedule and watermark conversions on hand-written records.
#include <gtest/gtest.h>

#include <cstring>

#include "controls/paramdesk/model/EncodeRecords.h"
#include "tests/controls/paramdesk/model/ConvertFakeCache.h"

namespace tavix::paramdesk::test {
namespace convert_video_test {
namespace {

// Converts encode, cover, recording, watermark and snapshot records to pages and back, in two
// layouts. Legacy records hold the channels one after another and are merged whole; per-channel
// records must be loaded for a channel before the build succeeds, and the merge writes the
// channels set in a marks array. PerChannelDevice prepares the second kind, with record 412, and
// the offset helpers locate a channel's parts on the encode page. Builds may correct the cached
// record, so some checks read the cache after the build.
constexpr size_t kPage = sizeof(EncodePageRecord);
// Bytes of one channel in record 412: 32 of them make the 50304 bytes used below.
constexpr size_t kSlice = 1572;
size_t Entry(int c) { return offsetof(EncodePageRecord, channels) + sizeof(ChannelEncodeEntry) * c; }
size_t Cover(int c) { return offsetof(EncodePageRecord, coverBlocks) + sizeof(CoverAreaBlock) * c; }
size_t Main0(int c) { return Entry(c) + 36; }

// A 24-channel per-channel device with its encode record.
FakeCache PerChannelDevice(uint8_t standard) {
  FakeCache cache;
  // More than 16 channels together with the function flag put the build into per-channel mode.
  AddBase(cache, {5, 24, 1, 5, true});
  Put8(cache.records[1], 204, standard);
  cache.records[201] = Bytes(1004);
  Bytes vendor(384);
  PutText(vendor, 0, "ACME FUNC_DOUBLEBITRATE");
  cache.records[205] = vendor;
  cache.records[412] = Pattern(50304, 0x19);
  return cache;
}

TEST(ConvertVideoTest, StreamResolutionByPictureSize) {
  // Some codes depend on the standard: 704 x 576 has code 0 under standard 0, and 704 x 480 has it
  // under standard 1. The other way round there is no match and the byte on the page stays.
  const struct {
    uint8_t standard;
    uint32_t width, height;
    uint8_t shown;  // 0x09: the page's value kept
  } rows[] = {{1, 640, 480, 5}, {0, 704, 576, 0}, {1, 704, 480, 0}, {0, 704, 480, 0x09}, {1, 700, 480, 0x09},
              {0, 1920, 1200, 15}, {0, 240, 192, 16}, {0, 0, 0, 0x09}};
  for (const auto& row : rows) {
    FakeCache cache = PerChannelDevice(row.standard);
    Put32(cache.records[412], kSlice * 2 + 40 + 24, row.width);
    Put32(cache.records[412], kSlice * 2 + 40 + 28, row.height);
    cache.Load(412, 2);
    Bytes page(kPage, 0x09);
    ASSERT_EQ(BuildPage(cache, 19, page.data(), 2, nullptr), 0);
    EXPECT_EQ(page[Main0(2) + 4], row.shown) << row.width << "x" << row.height << " std " << int(row.standard);
  }
}

TEST(ConvertVideoTest, PerChannelEncodeFillsOneChannelAndSavesTheMarkedOnes) {
  FakeCache cache = PerChannelDevice(1);
  Bytes& rec = cache.records[412];
  const size_t s3 = kSlice * 3;
  PutText(rec, s3 + 4, "Gate \xC3\xA9st");
  // The name is nine bytes long and the rest of the field holds the pattern, so the NUL has to be
  // set by hand.
  rec[s3 + 4 + 9] = 0;
  Put32(rec, s3 + 660, 2);  // two cover areas: area 0 encode-blended, area 1 unblended
  Put32(rec, s3 + 672 + 36, 1);
  Put32(rec, s3 + 672 + 40, 0);
  Put32(rec, s3 + 720 + 36, 0);
  Put32(rec, s3 + 720 + 40, 0);
  // Four words with one colour component each, 0x10 to 0x40. The page packs them into one word
  // with the first component on top, and the merge has to split it again.
  for (int i = 0; i < 4; ++i) Put32(rec, s3 + 672 + 16 + 4 * i, 0x10 * (i + 1));
  Put32(rec, s3 + 1496, 0x1AB);  // time title colour component 0: low byte kept
  Bytes page(kPage, 0x0C);
  EXPECT_EQ(BuildPage(cache, 19, page.data(), 3, nullptr), 412);
  cache.Load(412, 3);
  ASSERT_EQ(BuildPage(cache, 19, page.data(), 3, nullptr), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(&page[Entry(3) + 1]), "Gate \xC3\xA9st");
  EXPECT_EQ(page[Entry(2) + 1], 0x0C) << "other channels keep the page's bytes";
  EXPECT_EQ(page[Cover(4) + 36], 0x0C);
  // An area takes 52 bytes on the page and 48 in the record, so area 1 starts at 40 + 52 here and
  // at 720 in the slice.
  EXPECT_EQ(Get32(page, Cover(3) + 40 + 52), 1024u) << "unblended area shown reset";
  EXPECT_EQ(Get32(rec, s3 + 720 + 8), 2048u) << "and reset in the cache";
  EXPECT_EQ(Get32(page, Cover(3) + 40 + 16), 0x10203040u) << "packed colour";
  EXPECT_EQ(page[Cover(3) + 36], 2);
  EXPECT_EQ(page[Cover(3) + 37], 1);
  EXPECT_EQ(page[Entry(3) + 255], 2);
  EXPECT_EQ(page[Entry(3) + 256 + 3], 0xAB);
  EXPECT_EQ(Get32(page, offsetof(EncodePageRecord, vendorVariant)), 6u);
  EXPECT_EQ(Get32(page, 12), 0xFu) << "four audio inputs";

  page[Main0(3) + 4] = 15;  // 1920 x 1200
  // Byte 5 limits the merge to 20 channels, so channel 22 tests a mark beyond it.
  page[5] = 20;
  uint32_t marks[32] = {};
  marks[3] = marks[22] = 1;
  Bytes save(50304);
  MergePage(cache, 412, save.data(), save.size(), 19, page.data(), 0, marks);
  EXPECT_EQ(Get32(save, s3 + 40 + 24), 1920u);
  EXPECT_EQ(Get32(save, s3 + 40 + 28), 1200u);
  EXPECT_EQ(Get32(save, s3 + 672 + 16), 0x10u) << "colour split back";
  EXPECT_EQ(Get32(save, s3 + 672 + 28), 0x40u);
  EXPECT_EQ(Get32(save, s3 + 672 + 36), 1u);
  EXPECT_EQ(Get32(save, s3 + 720 + 36), 0u);
  EXPECT_EQ(Get32(save, s3 + 720), 1024u) << "the reset area goes out reset";
  EXPECT_EQ(Bytes(save.begin() + kSlice * 22, save.begin() + kSlice * 23),
            Bytes(rec.begin() + kSlice * 22, rec.begin() + kSlice * 23))
      << "marked beyond the page's channels: as cached";
  for (int c : {0, 2, 4, 31})
    EXPECT_EQ(Bytes(save.begin() + kSlice * c, save.begin() + kSlice * (c + 1)), Bytes(kSlice)) << "unmarked " << c;
  EXPECT_EQ(cache.marks[412], std::vector<uint32_t>(marks, marks + 32));
}

TEST(ConvertVideoTest, LegacyEncodeSaveGivesExtraStreamsTheMainCompression) {
  FakeCache cache;
  AddBase(cache, {5, 4, 1, 5});
  cache.records[201] = Bytes(1004);
  cache.records[205] = Bytes(384);
  cache.records[3] = Pattern(4 * 340, 0x03);
  const Bytes read = cache.records[3];
  Bytes page(kPage);
  ASSERT_EQ(BuildPage(cache, 19, page.data(), 0, nullptr), 0);
  EXPECT_EQ(page[Entry(1) + 254], read[340 + 337]) << "blend capability shown";
  // The blend capability is for display; this edit must not appear among the expected differences.
  page[Entry(1) + 254] ^= 0xFF;
  page[Main0(1) + 3] = 4;
  Bytes save(4 * 340);
  MergePage(cache, 3, save.data(), save.size(), 19, page.data(), 0, nullptr);
  // Byte 39 is the main stream's compression; 111, 135 and 159 are those of the extra streams. A
  // byte that already held the new value is no difference, hence the conditions.
  std::vector<size_t> expected{340 + 39};
  for (size_t at : {111, 135, 159})
    if (read[at] != 4) expected.push_back(340 + at);
  // Channels nobody edited change too, because the merge copies the main compression over their
  // extra streams as well.
  for (int c : {0, 2, 3})
    for (size_t at : {111, 135, 159})
      if (read[340 * c + at] != read[340 * c + 39]) expected.push_back(340 * c + at);
  // Channel 1 was entered first, so the list has to be sorted to match Diff's ascending offsets.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Diff(save, read), expected);
  for (int c = 0; c < 4; ++c)
    for (size_t at : {111, 135, 159}) EXPECT_EQ(save[340 * c + at], save[340 * c + 39]);
}

TEST(ConvertVideoTest, LegacyCoverAreasSaveOnlyRectanglesLargerThanEightyUnits) {
  // The limit is on the product and excludes 80: 8 x 10 is dropped, 9 x 10 is kept. -20 x -20
  // multiplies to 400 but is still dropped, so the signs of the sides count as well.
  const struct {
    int32_t width, height;
    bool saved;
  } rows[] = {{8, 10, false}, {9, 10, true}, {-20, -20, false}, {100, 1, true}};
  for (const auto& row : rows) {
    FakeCache cache;
    AddBase(cache, {5, 2, 1, 5});
    Bytes covers(2 * 904);
    Put8(covers, 904 + 36, 1);
    Put8(covers, 904 + 40 + 21, 1);  // area 0 of channel 1 blended
    cache.records[17] = covers;
    Bytes page(kPage);
    ASSERT_EQ(BuildPage(cache, 21, page.data(), 0, nullptr), 0);
    EXPECT_EQ(page[Cover(1) + 37], 1);
    EXPECT_EQ(page[Entry(1) + 255], 2);
    Put32(page, Cover(1) + 40 + 0, 100);
    Put32(page, Cover(1) + 40 + 4, 200);
    Put32(page, Cover(1) + 40 + 8, static_cast<uint32_t>(100 + row.width));
    Put32(page, Cover(1) + 40 + 12, static_cast<uint32_t>(200 + row.height));
    Bytes save(2 * 904);
    MergePage(cache, 17, save.data(), save.size(), 21, page.data(), 0, nullptr);
    EXPECT_EQ(Get32(save, 904 + 40), row.saved ? 100u : 0u) << row.width << "x" << row.height;
    EXPECT_EQ(save[904 + 40 + 21], row.saved ? 1 : 0);
    EXPECT_EQ(save[904 + 37], 1);
  }
  FakeCache cache;
  AddBase(cache, {5, 1, 1, 5});
  Bytes covers(904);
  Put8(covers, 36, 1);
  cache.records[17] = covers;
  Bytes page(kPage);
  ASSERT_EQ(BuildPage(cache, 21, page.data(), 0, nullptr), 0);
  EXPECT_EQ(Get32(page, Cover(0) + 40 + 8), 2048u) << "an unblended area reads reset";
  EXPECT_EQ(Get32(cache.records[17], 40 + 12), 2048u);
  EXPECT_EQ(page[Cover(0) + 37], 0);
}

TEST(ConvertVideoTest, RecordingAndWatermarkPerChannelKeepWhatThePageDoesNotEdit) {
  FakeCache cache;
  AddBase(cache, {5, 24, 1, 5, true});
  Bytes plan = Pattern(38144, 0x22);
  Put32(plan, 1192 * 5 + 1188, 2);  // stream type
  cache.records[411] = plan;
  cache.Load(411, 5);
  Bytes page(63248);
  ASSERT_EQ(BuildPage(cache, 22, page.data(), 5, nullptr), 0);
  // Page block 5 starts at 2060 + 7580 = 9640, whereas the record keeps channel 5 at 5960; the
  // stream type is a byte in the former and a 32-bit word in the latter.
  const size_t block = 2060 + 1516 * 5;
  EXPECT_EQ(page[block + 2], 2);
  page[block + 2] = 1;
  uint32_t marks[32] = {};
  marks[5] = 1;
  Bytes save(38144);
  MergePage(cache, 411, save.data(), save.size(), 22, page.data(), 0, marks);
  EXPECT_EQ(Get32(save, 1192 * 5 + 1188), 1u);
  EXPECT_EQ(Bytes(save.begin() + 1192 * 5 + 4, save.begin() + 1192 * 5 + 1180),
            Bytes(plan.begin() + 1192 * 5 + 4, plan.begin() + 1192 * 5 + 1180));
  EXPECT_EQ(Bytes(save.begin(), save.begin() + 1192 * 5), Bytes(1192 * 5)) << "unmarked channels zero";

  Bytes marksRecord = Pattern(131584, 0x62);
  cache.records[408] = marksRecord;
  cache.Load(408, 0);
  Bytes encode(kPage);
  ASSERT_EQ(BuildPage(cache, 62, encode.data(), 0, nullptr), 0);
  encode[5] = 24;
  uint32_t first[32] = {1};
  Bytes out(131584);
  MergePage(cache, 408, out.data(), out.size(), 62, encode.data(), 0, first);
  EXPECT_EQ(Get32(out, 0), 1u) << "channel number from 1";
  EXPECT_EQ(Bytes(out.begin() + 4, out.begin() + 4112), Bytes(marksRecord.begin() + 4, marksRecord.begin() + 4112))
      << "unedited watermark fields go back as read";
}

TEST(ConvertVideoTest, LegacyWatermarkSaveWritesTheSixteenBuiltChannels) {
  FakeCache cache;
  AddBase(cache, {5, 24, 1, 5, false});
  const Bytes read = Pattern(24 * 4752, 0x20);
  cache.records[20] = read;
  Bytes page(kPage);
  ASSERT_EQ(BuildPage(cache, 62, page.data(), 0, nullptr), 0);
  // The page claims 24 channels while the build filled 16. Channels 16 to 23 therefore have to go
  // back from the cache; taken from the page they would not match the record.
  page[5] = 24;
  Bytes save(read.size());
  MergePage(cache, 20, save.data(), save.size(), 62, page.data(), 0, nullptr);
  EXPECT_EQ(Diff(save, read), std::vector<size_t>{});
}


TEST(ConvertVideoTest, SnapshotQualityLevelsAndCapabilityLists) {
  FakeCache cache = PerChannelDevice(0);
  Bytes& encode = cache.records[412];
  const size_t s1 = kSlice * 1;
  Put32(encode, s1 + 512, 1);
  Put32(encode, s1 + 448 + 48, 3);       // timed quality level 3
  Put32(encode, s1 + 516 + 48, 9);       // a level outside the table
  Put32(encode, s1 + 448 + 24, 352);     // CIF
  Put32(encode, s1 + 448 + 28, 288);
  Bytes info(168704);
  const size_t i1 = 5272 * 1;
  // A list stored as a count and its values. 3 and 35 fall on the same bit, so the page's mask is
  // just 8.
  Put32(info, i1 + 4, 2);
  Put32(info, i1 + 8, 3);
  Put32(info, i1 + 12, 35);  // 35 mod 32 = bit 3 as well
  Put32(info, i1 + 1032, 200);  // more rates than the entry holds
  Put32(info, i1 + 1036, 0xFFFFFFFEu);  // one every 2 s
  Put32(info, i1 + 5132, 2);
  Put32(info, i1 + 5136, 6);
  Put32(info, i1 + 5140, 1);
  // Two bit masks that become lists on the page: 2 has bit 1 set and gives the single entry 1, and
  // 3 gives the entries 0 and 1.
  Put32(info, i1 + 5264, 2);
  Put32(info, i1 + 5268, 3);
  cache.records[406] = info;
  cache.Load(412, 1);
  Bytes page(13444, 0x5C);
  EXPECT_EQ(BuildPage(cache, 60, page.data(), 1, nullptr), 406);
  cache.Load(406, 1);
  ASSERT_EQ(BuildPage(cache, 60, page.data(), 1, nullptr), 0);
  const size_t entry = 640 + 56, cap = 2436 + 344;
  EXPECT_EQ(page[entry + 4], 1);
  EXPECT_EQ(page[entry + 8 + 5], 50) << "level 3 shows as 50";
  EXPECT_EQ(page[entry + 8 + 4], 3) << "352 x 288 is code 3";
  EXPECT_EQ(page[entry + 32 + 5], 9);
  EXPECT_EQ(Get32(page, cap + 4), 1u << 3);
  // The page's list runs from +12 to +139, so 200 rates are cut to 128.
  EXPECT_EQ(Get32(page, cap + 8), 128u);
  EXPECT_EQ(page[cap + 12], 0xFE);
  EXPECT_EQ(Get32(page, cap + 140), 1u);
  EXPECT_EQ(page[cap + 144], 1);
  EXPECT_EQ(Get32(page, cap + 160), 2u);
  EXPECT_EQ(page[cap + 164], 0);
  EXPECT_EQ(page[cap + 165], 1);
  EXPECT_EQ(Get32(page, cap + 180), 2u);
  EXPECT_EQ(page[cap + 184], 100);
  EXPECT_EQ(page[cap + 185], 10);
  EXPECT_EQ(page[cap + 186], 0x5C) << "the byte after the list stays";

  // The merge reverses the quality table: 50 goes out as 3 and 100 as 6. A value the table does
  // not hold, such as 55, is sent as it stands.
  const struct {
    uint8_t shown;
    uint32_t sent;
  } rows[] = {{50, 3}, {55, 55}, {100, 6}, {0, 0}};
  for (const auto& row : rows) {
    page[entry + 8 + 5] = row.shown;
    page[7] = 24;
    uint32_t marks[32] = {0, 1};
    Bytes save(50304);
    MergePage(cache, 412, save.data(), save.size(), 60, page.data(), 0, marks);
    EXPECT_EQ(Get32(save, s1 + 448 + 48), row.sent) << int(row.shown);
    // The single enable on the page, read from 512, is sent for the second snapshot block at 580
    // too.
    EXPECT_EQ(Get32(save, s1 + 580), 1u);
    EXPECT_EQ(Get32(save, s1 + 448 + 24), 352u);
  }
}

}  // namespace
}  // namespace convert_video_test
}  // namespace tavix::paramdesk::test

namespace tavix::paramdesk::test {
namespace convert_video_test {
namespace {

TEST(ConvertVideoTest, VendorMarkersPickTheVariantAndItsLimits) {
  // Markers are found anywhere in the text and a later match replaces an earlier one: the last row
  // holds the marker of variant 1, yet shows variant 6 with none of variant 1's limits.
  const struct {
    const char* vendor;
    uint32_t variant;
    bool unlimited;  // budget off, 25 fps and "Best" only
    bool extraMasksCopied;
  } rows[] = {
      {"Tavix", 0, false, false},
      {"ACME TVX-OEM-D1", 1, true, true},
      {"TVX-OEM-HB", 2, true, false},
      {"TVX-OEM-CX", 3, false, false},
      {"x TVX-OEM-LT", 4, false, false},
      {"TVX-OEM-FX", 5, false, false},
      {"FUNC_DOUBLEBITRATE", 6, false, false},
      {"TVX-OEM-HB7", 7, true, false},  // holds marker 2 as well: the later find wins
      {"TVX-OEM-D1 FUNC_DOUBLEBITRATE", 6, false, false},
  };
  for (const auto& row : rows) {
    FakeCache cache;
    AddBase(cache, {5, 4, 1, 5});
    cache.records[201] = Bytes(1004);
    Bytes vendor(384);
    PutText(vendor, 0, row.vendor);
    cache.records[205] = vendor;
    cache.records[3] = Pattern(4 * 340, 0x03);
    Bytes page(kPage);
    ASSERT_EQ(BuildPage(cache, 19, page.data(), 0, nullptr), 0);
    EncodePageRecord r;
    std::memcpy(&r, page.data(), sizeof r);
    EXPECT_EQ(r.vendorVariant, row.variant) << row.vendor;
    EXPECT_EQ(r.capabilitySummary.encodePowerBudget == 2147483647, row.unlimited) << row.vendor;
    EXPECT_EQ(r.frameRateMask, row.unlimited ? 1u << 24 : 0xFFFFFFFFu) << row.vendor;
    EXPECT_EQ(r.qualityMask, row.unlimited ? 32u : 0xFFFFFFFFu) << row.vendor;
    const bool copied = r.capabilitySummary.extraResolutionMasks[5] == r.capabilitySummary.resolutionMask &&
                        r.capabilitySummary.encodePowerBudget == 2147483647;
    // For rows without the copy this compares false with false, so the check that matters for them
    // is the one below.
    EXPECT_EQ(copied && row.extraMasksCopied, row.extraMasksCopied) << row.vendor;
    if (!row.extraMasksCopied) {
      EXPECT_NE(r.capabilitySummary.extraResolutionMasks[5], r.capabilitySummary.resolutionMask) << row.vendor;
    }
  }
}

// The extra streams of a legacy layout follow the stream bits of the capability word; its
// snapshot bit (4) changes nothing.
TEST(ConvertVideoTest, ExtraStreamCountFollowsTheStreamBits) {
  // Bits 1 and 2 each add an extra stream to bit 0: 3 gives one, 7 gives two. Adding 0x10 leaves
  // each result unchanged.
  const struct {
    uint32_t flags;
    uint8_t extraStreams;
  } rows[] = {{3, 1}, {0x13, 1}, {7, 2}, {0x17, 2}, {1, 0}, {0x11, 0}};
  for (const auto& row : rows) {
    FakeCache cache;
    AddBase(cache, {5, 4, 1, 5});
    Put32(cache.records[202], 12, row.flags);
    cache.records[201] = Bytes(1004);
    cache.records[205] = Bytes(384);
    cache.records[3] = Pattern(4 * 340, 0x03);
    Bytes page(kPage);
    ASSERT_EQ(BuildPage(cache, 19, page.data(), 0, nullptr), 0);
    EncodePageRecord r;
    std::memcpy(&r, page.data(), sizeof r);
    EXPECT_EQ(r.extraStreamCount, row.extraStreams) << std::hex << row.flags;
  }
}

}  // namespace
}  // namespace convert_video_test
}  // namespace tavix::paramdesk::test
