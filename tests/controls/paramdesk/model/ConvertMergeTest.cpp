// Merges: an unedited page goes back as the device sent it, and an edit reaches exactly
// its bytes. Records are hand-written patterns, so any byte the merge invents shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/controls/paramdesk/model/ConvertFakeCache.h"

namespace tavix::paramdesk::test {
namespace convert_merge_test {
namespace {

// Describes one round trip as a table row and drives it through build, optional edit and merge.
// Rows() supplies the rows; Roundtrip builds the page from the FakeCache, lets the caller change
// it and merges into a zeroed buffer, and Diff compares the result with a copy of the cached
// record taken before the build. One test expects no difference, another flips one page byte per
// case and picks its row by position in Rows(). The remaining tests handle per-channel records,
// which also need loading and marks, and a page without outputs.
struct RoundTrip {
  const char* name;
  int32_t page, config;
  size_t configSize, pageSize;
  Device device;
  std::function<void(FakeCache&)> setup;
  std::vector<size_t> changed;  // bytes the build itself corrects
};

// EXPECT is used here because gtest's ASSERT macros only compile in functions returning void; a
// failed build is reported and the merge still runs.
Bytes Roundtrip(FakeCache& cache, const RoundTrip& row, const std::function<void(Bytes&)>& edit = {}) {
  Bytes page(row.pageSize);
  EXPECT_EQ(BuildPage(cache, row.page, page.data(), 0, nullptr), 0) << row.name;
  if (edit) edit(page);
  Bytes save(row.configSize);
  MergePage(cache, row.config, save.data(), save.size(), row.page, page.data(), 0, nullptr);
  return save;
}

// New rows belong at the end, since the edit test refers to rows by index and an insertion would
// shift its cases onto other pages.
std::vector<RoundTrip> Rows() {
  // The record is captured by value, so each setup stays usable after Rows() returns and can run
  // again with unchanged bytes.
  auto with = [](int32_t command, Bytes record) {
    return [command, record](FakeCache& cache) { cache.records[command] = record; };
  };
  Bytes oneDdns = Pattern(9448, 0x61);
  Put32(oneDdns, 4, 3);
  Bytes manyDdns = Pattern(9448, 0x62);
  Put32(manyDdns, 4, 12);
  Bytes net = Pattern(1852, 0x71);
  Put8(net, 82, 1);  // the port-block bit the build sets on a one-port device
  Put16(net, 1242, 0);
  return {
      {"network, one port", 26, 2, 1852, 1280, {5, 8, 1}, with(2, net), {}},
      {"network, two ports", 26, 2, 1852, 1280, {5, 8, 2}, with(2, Pattern(1852, 0x72)), {}},
      {"network, named by DVR ID", 26, 2, 1852, 1280, {22, 8, 1},
       [net](FakeCache& cache) {
         cache.records[2] = net;
         cache.records[74] = Pattern(256, 0x73);
       },
       {}},
      {"DDNS, three entries", 30, 12, 9448, 6896, {},
       [oneDdns](FakeCache& cache) {
         cache.records[201] = Bytes(1004);
         cache.records[12] = oneDdns;
       },
       {}},
      {"DDNS, count above ten", 30, 12, 9448, 6896, {},
       [manyDdns](FakeCache& cache) {
         cache.records[201] = Bytes(1004);
         cache.records[12] = manyDdns;
       },
       {}},
      {"FTP, legacy", 31, 15, 19416, 38048, {}, with(15, Pattern(19416, 0x81)), {}},
      {"FTP, legacy per channel", 31, 80, 19416, 38048, {5, 8, 1},
       [](FakeCache& cache) {
         cache.records[80] = Pattern(19416, 0x82);
         cache.hostValues[{"CfgFunction", "FUNC_Ftp_Set_Norvale"}] = "1";
       },
       {}},
      {"serial ports", 38, 6, 1916, 180, {}, with(6, Pattern(1916, 0x91)), {}},
      {"PTZ, legacy 24 channels", 39, 6, 1916, 1900, {5, 24, 1}, with(6, Pattern(1916, 0x92)), {}},
      {"auto maintenance", 57, 10, 20, 20, {}, with(10, Pattern(20, 0xA1)), {}},
      {"alarm output modes", 53, 109, 256, 224, {5, 8, 1},
       [](FakeCache& cache) {
         Bytes modes = Pattern(256, 0xA2);
         for (uint16_t i = 0; i < 8; ++i) Put16(modes, 32 * i, i);
         cache.records[109] = modes;
       },
       {}},
      {"storage", 23, 31, 8 * 396, 63248, {}, with(31, Pattern(8 * 396, 0xB1)), {}},
  };
}

TEST(ConvertMergeTest, AnUneditedPageGoesBackAsRead) {
  for (const RoundTrip& row : Rows()) {
    FakeCache cache;
    AddBase(cache, row.device);
    row.setup(cache);
    // Copied before the build, which may correct the cached record in place.
    const Bytes read = cache.records[row.config];
    EXPECT_EQ(Diff(Roundtrip(cache, row), read), row.changed) << row.name;
  }
}

TEST(ConvertMergeTest, EditsReachTheirBytesOnly) {
  // An empty configAt means the edit must not reach the save. Elsewhere the two offsets show how
  // the layouts differ: a network port starts at 87 + 92 * n on the page and at 32 + 92 * n in the
  // record, so byte 189 maps to 134, while a DDNS entry takes 688 bytes on the page and 944 in the
  // record.
  const struct {
    const char* name;
    size_t row;  // index into Rows()
    size_t pageAt;
    std::vector<size_t> configAt;
  } rows[] = {
      {"network port 0", 0, 87 + 10, {32 + 10}},
      {"network port 1, not shown on a one-port device", 0, 87 + 92 + 10, {}},
      {"network port 1 of two", 1, 87 + 92 + 10, {32 + 92 + 10}},
      {"network host block 0 is the device's", 1, 272 + 5, {}},
      {"network host block 2", 1, 272 + 232 + 5, {216 + 232 + 5}},
      {"network name", 1, 9, {4}},
      {"network name from the DVR ID is not the device name", 2, 9, {}},
      {"DDNS entry 2", 3, 16 + 2 * 688 + 1, {8 + 2 * 944 + 1}},
      {"DDNS count", 4, 8, {4}},
      {"FTP port", 5, 33, {25}},
      {"FTP schedule item 223", 5, 412 + 223 * 56 + 39, {404 + 223 * 56 + 39}},
      {"FTP channel block 7", 6, 25632 + 7 * 388 + 3, {13080 + 7 * 388 + 3}},
      {"serial port 0", 7, 173, {1901}},
      {"serial port 1 is not shown", 7, 177, {}},
      {"PTZ channel 15 address", 8, 6 + 15 * 9 + 2, {1608 + 15 * 8 + 6}},
      {"PTZ camera id is the page's own", 8, 6 + 3 * 9 + 1, {}},
      {"auto maintenance day", 9, 5, {5}},
      {"auto maintenance other byte", 9, 12, {}},
      {"storage channel 7", 11, 50576 + 7 * 396 + 11, {7 * 396 + 11}},
  };
  const std::vector<RoundTrip> trips = Rows();
  for (const auto& row : rows) {
    const RoundTrip& trip = trips.at(row.row);
    FakeCache cache;
    AddBase(cache, trip.device);
    trip.setup(cache);
    const Bytes read = cache.records[trip.config];
    // XOR with a nonzero value changes the byte whatever the pattern put there, so an edit can
    // never be a no-op.
    const Bytes save = Roundtrip(cache, trip, [&](Bytes& page) { page[row.pageAt] ^= 0x5A; });
    EXPECT_EQ(Diff(save, read), row.configAt) << row.name;
  }
}

TEST(ConvertMergeTest, PerChannelPtzWritesTheMarkedChannelsOnly) {
  FakeCache cache;
  AddBase(cache, {5, 24, 1, 5, true});
  Bytes ptz = Pattern(142956, 0x13);
  // Clears the 3200 bytes of 32-byte names in each channel, so that just the two names put into
  // channel 3 are there to be counted.
  for (int c = 0; c < 32; ++c) std::fill(ptz.begin() + 3232 * c + 8, ptz.begin() + 3232 * c + 3208, 0);
  PutText(ptz, 3232 * 3 + 8, "PELCOD-EXTENDED-PROTOCOL");
  PutText(ptz, 3232 * 3 + 40, "PELCOP");
  Put32(ptz, 3232 * 3 + 3212, 0x1FF);  // address word, low byte shown
  cache.records[409] = ptz;

  Bytes page(1900);
  EXPECT_EQ(BuildPage(cache, 39, page.data(), 3, nullptr), 409) << "channel 3 not loaded yet";
  cache.Load(409, 3);
  ASSERT_EQ(BuildPage(cache, 39, page.data(), 3, nullptr), 0);
  EXPECT_EQ(Get32(page, 296), 2u);
  // A name has 16 bytes on the page, so it is cut to 15 characters and a NUL.
  EXPECT_STREQ(reinterpret_cast<const char*>(&page[300]), "PELCOD-EXTENDED");
  EXPECT_STREQ(reinterpret_cast<const char*>(&page[316]), "PELCOP");
  EXPECT_EQ(page[6 + 27 + 2], 0xFF);

  page[6 + 27 + 2] = 7;   // channel 3 address
  page[6 + 27 + 7] = 5;   // its baud code
  page[5] = 20;           // channels 20.. are not the page's
  uint32_t marks[32] = {};
  marks[3] = marks[4] = marks[25] = 1;
  Bytes save(142956);
  MergePage(cache, 409, save.data(), save.size(), 39, page.data(), 0, marks);
  for (int c = 0; c < 32; ++c) {
    const Bytes slice(save.begin() + 3232 * c, save.begin() + 3232 * (c + 1));
    const Bytes cached(ptz.begin() + 3232 * c, ptz.begin() + 3232 * (c + 1));
    // Channel 4 is not compared: it is marked and below 20, but the page was built for channel 3
    // only.
    if (c == 3) {
      // The full word is replaced: 0x1FF was shown as 0xFF, and the edit to 7 clears the upper
      // bits too.
      EXPECT_EQ(Get32(slice, 3212), 7u);
      EXPECT_EQ(slice[3219], 5);
    } else if (c == 25) {
      EXPECT_EQ(slice, cached) << "marked but beyond the page's channels: as cached";
    } else if (c != 4) {
      EXPECT_EQ(slice, Bytes(3232)) << "unmarked channel " << c << " is zero";
    }
  }
  EXPECT_EQ(cache.marks[409], std::vector<uint32_t>(marks, marks + 32));
  EXPECT_EQ(Bytes(save.begin() + 103424, save.end()), Bytes(save.size() - 103424)) << "the tail is not a channel";
}

TEST(ConvertMergeTest, ManualControlWithoutOutputsNeedsNoRecordAndStillIndexesTheEntries) {
  FakeCache cache;
  Device device;
  AddBase(cache, device);
  // With a count of zero outputs the build must succeed although this test supplies no record 102.
  Put8(cache.records[1], 187, 0);
  Bytes page(224, 0);
  ASSERT_EQ(BuildPage(cache, 49, page.data(), 0, nullptr), 0);
  EXPECT_EQ(page[10], 0);
  EXPECT_EQ(page[8], device.type);
  Bytes save(32, 0xEE);
  std::fill(save.begin(), save.end(), 0);
  MergePage(cache, 102, save.data(), save.size(), 49, page.data(), 0, nullptr);
  // Each 4-byte entry gets its own number in the first half, so 3 stands at offset 12, even though
  // there was no record to copy it from.
  for (uint16_t i = 0; i < 8; ++i) {
    EXPECT_EQ(Get16(save, 4 * i), i);
    EXPECT_EQ(Get16(save, 4 * i + 2), 0);
  }
}

TEST(ConvertMergeTest, PerChannelFtpConvertsTextsAndScheduleFlags) {
  FakeCache cache;
  AddBase(cache, {5, 24, 1, 5, true});
  Bytes nas(25752);
  Put32(nas, 0, 1);
  PutText(nas, 12, "192.168.100.200:21-long");
  PutText(nas, 272, "\xC3\xA9quipe");
  Put32(nas, 268, 2121);
  // The page keeps one byte of this word, 0xFF. The merge has to extend its sign, or the device
  // would get 255 instead of -1.
  Put32(nas, 8, 0xFFFFFFFFu);  // -1
  Put32(nas, 664 + 28 * 5, 0x5);  // item 5: bits 0 and 2
  Put32(nas, 664 + 28 * 5 + 4, 8);
  cache.records[407] = nas;
  Bytes page(38048);
  ASSERT_EQ(BuildPage(cache, 31, page.data(), 0, nullptr), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(&page[16]), "192.168.100.200");
  EXPECT_STREQ(reinterpret_cast<const char*>(&page[274]), "\xC3\xA9quipe");
  EXPECT_EQ(Get16(page, 32), 2121);
  EXPECT_EQ(page[25500], 0xFF);
  EXPECT_EQ(Get32(page, 25504), 0x1234u) << "function entry 13";
  const size_t item = 412 + 56 * 5;
  EXPECT_EQ(Get32(page, item + 4), 8u);
  // One flag word spreads into separate page words: 0x5 gives 0, 1, 1 here. The word at +28 is bit
  // 1, so setting it below turns 0x5 into 0x7.
  EXPECT_EQ(Get32(page, item + 28), 0u);
  EXPECT_EQ(Get32(page, item + 32), 1u);
  EXPECT_EQ(Get32(page, item + 36), 1u);

  Put32(page, item + 28, 1);
  Bytes save(25752);
  MergePage(cache, 407, save.data(), save.size(), 31, page.data(), 0, nullptr);
  EXPECT_EQ(Get32(save, 664 + 28 * 5), 0x7u);
  EXPECT_EQ(Get32(save, 8), 0xFFFFFFFFu) << "signed byte widened";
  EXPECT_STREQ(reinterpret_cast<const char*>(&save[272]), "\xC3\xA9quipe");
  EXPECT_EQ(Get32(save, 268), 2121u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&save[12]), 15), "192.168.100.200");
}

}  // namespace
}  // namespace convert_merge_test
}  // namespace tavix::paramdesk::test
