// The build prologue: the base records it asks for in order, its fixes of the cached
// records, the device summary and the per-channel mode.
#include <gtest/gtest.h>

#include <cstring>

#include "controls/paramdesk/model/CParamCache.h"
#include "tests/controls/paramdesk/model/ConvertFakeCache.h"

namespace tavix::paramdesk::test {
namespace convert_prologue_test {
namespace {

// Drives BuildPage through its return value: 0 means nothing more is needed, another number names
// a record the caller has to put into the cache before calling again. The build works on the cache
// as it goes, writing limits back into the records and filling the summary and the per-channel
// flag, and this happens with a null page too. FakeCache lets the tests set and read that state;
// the last test runs the same conversions through CParamCache, using a FakeCache only as a source
// of records.
TEST(ConvertPrologueTest, AsksForTheBaseRecordsThenThePagesOwnInOrder) {
  FakeCache cache;
  Bytes page(1280);
  // Network page of a device named by its DVR ID (type 22): 1, 202, 200, 209, 2, 74.
  const std::pair<int32_t, Bytes> steps[] = {{1, SystemRecord({22, 8, 1, 5, false})},
                                             {202, Bytes(280)},
                                             {200, Bytes(4)},
                                             {209, Bytes(2048)},
                                             {2, Bytes(1852)},
                                             {74, Bytes(256)}};
  for (const auto& [command, record] : steps) {
    // Each step stores just the record that was asked for, so the next call has to get one step
    // further; a changed order fails at the first differing number.
    EXPECT_EQ(BuildPage(cache, 26, page.data(), 0, nullptr), command);
    cache.records[command] = record;
  }
  EXPECT_EQ(BuildPage(cache, 26, page.data(), 0, nullptr), 0);
}

TEST(ConvertPrologueTest, PagesWithoutABuildLeaveThePageUntouched) {
  FakeCache cache;
  AddBase(cache, {});
  // The list includes 0, 86 and -1. All of these commands return 0, so 0 alone does not tell the
  // caller that page bytes were written.
  for (int32_t pageCommand : {5, 8, 11, 14, 45, 46, 47, 48, 52, 54, 55, 0, 86, -1}) {
    Bytes page(64, 0xAB);
    EXPECT_EQ(BuildPage(cache, pageCommand, page.data(), 0, nullptr), 0) << pageCommand;
    EXPECT_EQ(page, Bytes(64, 0xAB)) << pageCommand;
  }
}

TEST(ConvertPrologueTest, NetworkPortCountIsReadAsOneOrTwo) {
  const struct {
    uint8_t device, read;
  } rows[] = {{0, 1}, {1, 1}, {2, 2}, {5, 2}, {255, 2}};
  for (const auto& row : rows) {
    FakeCache cache;
    AddBase(cache, {5, 8, row.device});
    cache.records[201] = Bytes(1004);
    Bytes version(kVersionPageBuffer);
    ASSERT_EQ(BuildPage(cache, 6, version.data(), 0, nullptr), 0);
    EXPECT_EQ(version[143], row.read) << int(row.device);
    EXPECT_EQ(cache.summary.netPortCount, row.read);
    EXPECT_EQ(cache.records[1][188], row.read) << "the cache keeps the corrected value";
  }
}

TEST(ConvertPrologueTest, CapabilityFixesAndTheSummarysPartialCopy) {
  FakeCache cache;
  AddBase(cache, {});
  // A reference, so that the later checks see the record as the build has corrected it.
  Bytes& caps = cache.records[202];
  Put32(caps, 4, 0xFFFFFFFFu);
  Put32(caps, 144, 0);
  Put16(caps, 148, 9);
  Put16(caps, 150, 3);
  // Page 12 with no buffer is enough, since the fixes belong to the prologue and not to a page.
  ASSERT_EQ(BuildPage(cache, 12, nullptr, 0, nullptr), 0);
  EXPECT_EQ(Get32(caps, 4), 0x1FFFFu);
  EXPECT_EQ(Get32(caps, 144), 2147483647u);
  EXPECT_EQ(Get16(caps, 148), 1);
  EXPECT_EQ(Get16(caps, 150), 0);

  const auto* summary = reinterpret_cast<const uint8_t*>(&cache.summary);
  // Copied: 0..83, 144..151, 152..168, 184; zero elsewhere, each at its offset + 12.
  for (size_t i = 0; i < 280; ++i) {
    // Capability byte i sits at 12 + i in the summary: byte 144 at 156, while byte 169 falls in a
    // gap and must read zero. The comparison uses corrected values, so byte 148 is 1 and not 9.
    const bool copied = i < 84 || (i >= 144 && i < 169) || i == 184;
    EXPECT_EQ(summary[12 + i], copied ? caps[i] : 0) << "capability byte " << i;
  }
  EXPECT_EQ(summary[5], 4);
  EXPECT_EQ(summary[3], 8);
  EXPECT_EQ(Get32(Bytes(summary + 8, summary + 12), 0), 5u);
}

TEST(ConvertPrologueTest, PerChannelModeNeedsMoreThanSixteenChannelsAndTheFunction) {
  const struct {
    uint8_t channels;
    bool function, mode;
  } rows[] = {{16, true, false}, {17, true, true}, {24, true, true}, {24, false, false}, {32, false, false}};
  for (const auto& row : rows) {
    FakeCache cache;
    AddBase(cache, {5, row.channels, 1, 5, row.function});
    // Starts from the opposite value, so a build that never sets the flag fails.
    cache.perChannel = !row.mode;
    BuildPage(cache, 12, nullptr, 0, nullptr);
    EXPECT_EQ(cache.perChannel, row.mode) << int(row.channels) << " " << row.function;
  }
}

TEST(ConvertPrologueTest, NullPageRunsTheChecksAndWritesNothing) {
  FakeCache cache;
  AddBase(cache, {});
  // A caller can find out the missing record without owning a page buffer.
  EXPECT_EQ(BuildPage(cache, 24, nullptr, 0, nullptr), 84);
  cache.records[84] = Bytes(7296);
  EXPECT_EQ(BuildPage(cache, 24, nullptr, 0, nullptr), 0);
}

TEST(ConvertPrologueTest, WholeRecordPagesCopyTheirBytesBehindTheirHeader) {
  // "at" is where the record starts on the page: 8 behind a header, 0 without one. "back" tells
  // whether the merge writes the record; where it is false the save must stay zero.
  const struct {
    int32_t page, config;
    size_t length, at;
    bool header, back;
  } rows[] = {{16, 8, 24, 0, false, true},      {27, 74, 256, 0, false, true},  {32, 27, 1382, 8, true, true},
              {34, 34, 1232, 8, true, true},    {66, 53, 6276, 0, false, false}, {9, 101, 110592, 8, true, false},
              {72, 59, 101248, 0, false, true}, {63, 49, 4, 0, false, true}};
  for (const auto& row : rows) {
    FakeCache cache;
    AddBase(cache, {9, 8, 1});
    cache.records[row.config] = Pattern(row.length, 0x33);
    // Sixteen spare bytes behind the record catch a copy that runs too far.
    Bytes page(row.at + row.length + 16, 0xEE);
    ASSERT_EQ(BuildPage(cache, row.page, page.data(), 0, nullptr), 0) << row.page;
    EXPECT_TRUE(std::equal(page.begin() + row.at, page.begin() + row.at + row.length, cache.records[row.config].begin()))
        << row.page;
    if (row.header) {
      EXPECT_EQ(page[4], 9) << row.page;
    }
    EXPECT_EQ(page[row.at + row.length], 0xEE) << row.page << ": nothing written behind the record";

    Bytes save(row.length);
    Bytes edited = page;
    // With one byte changed, a merge that copied from the cache instead of the page would fail.
    edited[row.at] ^= 0xFF;
    MergePage(cache, row.config, save.data(), save.size(), row.page, edited.data(), 0, nullptr);
    if (row.back) {
      EXPECT_TRUE(std::equal(save.begin(), save.end(), edited.begin() + row.at)) << row.page;
    } else {
      EXPECT_EQ(save, Bytes(row.length)) << row.page << ": read-only page, nothing merged";
    }
  }
}

// The cache's own build and merge reach the converters.
TEST(ConvertPrologueTest, TheCacheBuildsAndMergesFromItsOwnRecords) {
  CParamCache cache;
  // An empty cache asks for record 1 first, even with no page.
  EXPECT_EQ(cache.BuildPageRecord(15, nullptr, 0, nullptr), 1);
  FakeCache records;
  AddBase(records, {5, 8, 1});
  // Records 15 and 80 get different patterns, so the FTP checks at the end can tell which one the
  // page was built from.
  records.records[15] = Pattern(19416, 0x15);
  records.records[80] = Pattern(19416, 0x80);
  for (const auto& [command, record] : records.records)
    ASSERT_TRUE(cache.StoreRecord(command, record.data(), static_cast<int32_t>(record.size()), -1,
                                  CParamCache::StoreKind::Fetch))
        << command;

  Bytes page(sizeof(GeneralPageRecord));
  ASSERT_EQ(cache.BuildPageRecord(15, page.data(), 0, nullptr), 0);
  page[offsetof(GeneralPageRecord, dateFormat)] = 2;
  int32_t size = 0;
  uint8_t* save = cache.AllocScratch(1, &size);
  ASSERT_EQ(size, 212);
  cache.MergePageRecord(1, save, 15, page.data(), 0, nullptr);
  const uint8_t* cached = cache.GetCachedRecord(1, nullptr);
  for (int32_t i = 0; i < size; ++i) EXPECT_EQ(save[i], i == 205 ? 2 : cached[i]) << i;

  // An NVE device (type text "NVE...") saves its abnormities into the network entry only.
  Bytes system = records.records[1];
  // Six bytes, to include the NUL behind the five characters.
  std::memcpy(system.data() + 149, "NVE-4", 6);
  ASSERT_TRUE(cache.StoreRecord(1, system.data(), 212, -1, CParamCache::StoreKind::Fetch));
  const Bytes alarm = Pattern(142956, 0x07);
  ASSERT_TRUE(cache.StoreRecord(7, alarm.data(), 142956, -1, CParamCache::StoreKind::Fetch));
  Bytes alarmPage(812860);
  ASSERT_EQ(cache.BuildPageRecord(42, alarmPage.data(), 0, nullptr), 0);
  alarmPage[90904 + 1724] = 0x42;  // abnormity block 0's enable
  uint8_t* alarmSave = cache.AllocScratch(7, &size);
  ASSERT_EQ(size, 142956);
  cache.MergePageRecord(7, alarmSave, 42, alarmPage.data(), 2, nullptr);
  EXPECT_EQ(alarmSave[142612], 0x42);
  EXPECT_EQ(alarmSave[137988], alarm[137988]) << "the no-disk entry is not written";

  // The FTP switch is read through the cache's host value reader.
  Bytes ftp(38048);
  ASSERT_EQ(cache.BuildPageRecord(31, ftp.data(), 0, nullptr), 0);
  EXPECT_EQ(ftp[33], records.records[15][25]);
  // The reader answers other keys with an empty text, so just this switch is on. The next build
  // moves from record 15 to record 80 although no record was stored again.
  cache.SetConfigValueReader([](const std::string& section, const std::string& key) {
    return section == "CfgFunction" && key == "FUNC_Ftp_Set_Norvale" ? std::string("1") : std::string();
  });
  ASSERT_EQ(cache.BuildPageRecord(31, ftp.data(), 0, nullptr), 0);
  EXPECT_EQ(ftp[33], records.records[80][25]);
}

}  // namespace
}  // namespace convert_prologue_test
}  // namespace tavix::paramdesk::test
