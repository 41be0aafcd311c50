/*
 * Pins down how CParamCache maps pages to config commands, sizes its records, and stores, compares
 * and drops them. The system record, command 1, steers much of this: its channel count scales the
 * size of some other records, it is the one compared byte by byte, and dropping it frees the
 * device summary too. A store with channel -1 takes the whole record, while a channel number takes
 * one slice, which a fetch also marks as loaded. Each test works on caches of its own, so no state
 * passes between tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/paramdesk/model/CParamCache.h"

namespace tavix::paramdesk {
namespace cache_test {
namespace {

std::vector<uint8_t> SystemWithChannels(uint8_t channels) {
  std::vector<uint8_t> record(212, 0);
  record[181] = channels;
  return record;
}

TEST(CacheTest, MapsPageCommandsByModeAndHostSwitch) {
  struct Row {
    int32_t page;
    bool perChannel;
    const char* ftpSwitch;
    int32_t config;
  };
  // Page 31 shows the order of the choices: per-channel mode gives 407 even with the host switch
  // on, then a switch of exactly "1" gives 80, and anything else, "1 " with a blank included,
  // gives 15. Pages expected as 0 have no config command in that mode.
  const Row rows[] = {
      {19, false, "", 3},  {19, true, "", 412},  {47, false, "", 0},   {1, false, "", 0},     {86, false, "", 0},
      {31, false, "1", 80}, {31, false, "1 ", 15}, {31, false, "", 15}, {31, true, "1", 407},  {22, true, "", 411},
      {60, true, "", 412}, {62, true, "", 408},  {39, true, "", 409},  {39, false, "", 6},    {64, false, "", 500},
      {45, false, "", 106}, {85, false, "", 72}, {12, false, "", 200}, {84, true, "", 405},
  };
  for (const Row& row : rows) {
    CParamCache cache;
    cache.SetPerChannelMode(row.perChannel);
    const std::string value = row.ftpSwitch;
    // Answers for one section and key only, so a lookup under another name reads as empty and the
    // row with the switch on fails.
    cache.SetConfigValueReader([&](const std::string& section, const std::string& key) {
      return section == "CfgFunction" && key == "FUNC_Ftp_Set_Norvale" ? value : std::string();
    });
    EXPECT_EQ(cache.MapCommand(row.page), row.config) << row.page << " per-channel " << row.perChannel;
  }
}

TEST(CacheTest, RecordSizesScaleWithTheCachedChannelCount) {
  CParamCache cache;
  struct Row {
    int32_t command;
    int32_t before;  // no system record: 32 channels
    int32_t after;   // 8 channels
  };
  // Scaled records are a fixed number of bytes per channel: command 3 takes 340, so 32 channels
  // give 10880 and 8 give 2720. Others, such as 409, keep their size whatever the count, and 16
  // has size 0.
  const Row rows[] = {{3, 10880, 2720}, {104, 32, 8},       {20, 152064, 38016}, {1, 212, 212}, {409, 142956, 142956},
                      {500, 118592, 118592}, {16, 0, 0}, {105, 12, 12},   {121, 552960, 552960}};
  for (const Row& row : rows) EXPECT_EQ(cache.RecordSize(row.command), row.before) << row.command;
  const std::vector<uint8_t> system = SystemWithChannels(8);
  ASSERT_TRUE(cache.StoreRecord(1, system.data(), 212, -1, CParamCache::StoreKind::Fetch));
  for (const Row& row : rows) EXPECT_EQ(cache.RecordSize(row.command), row.after) << row.command;

  // A buffer made for 32 channels follows the count once it is known.
  CParamCache grown;
  int32_t size = 0;
  ASSERT_NE(grown.GetRecordBuffer(3, &size), nullptr);
  EXPECT_EQ(size, 10880);
  ASSERT_TRUE(grown.StoreRecord(1, system.data(), 212, -1, CParamCache::StoreKind::Fetch));
  // 2720 bytes are enough only if the buffer made at 10880 is sized again for 8 channels; measured
  // against the old size, this source would be refused as too short.
  std::vector<uint8_t> encode(2720, 0x5A);
  EXPECT_TRUE(grown.StoreRecord(3, encode.data(), 2720, -1, CParamCache::StoreKind::Fetch));
  EXPECT_NE(grown.GetCachedRecord(3, &size), nullptr);
  EXPECT_EQ(size, 2720);

  int cached = 0;
  for (int32_t command : CParamCache::SizedCommands()) cached += cache.IsCachedCommand(command) ? 1 : 0;
  EXPECT_EQ(cached, 81);
  EXPECT_EQ(cache.GetRecordBuffer(106, &size), nullptr);
}

TEST(CacheTest, PerChannelFetchStoresOneSliceAndMarksItsChannel) {
  CParamCache cache;
  std::vector<uint8_t> source(93312);
  // Values run from 1 to 251 and are never 0, so a copied byte cannot be mistaken for one the
  // store left zeroed.
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i % 251 + 1);
  ASSERT_TRUE(cache.StoreRecord(402, source.data(), 93312, 5, CParamCache::StoreKind::Fetch));
  int32_t size = 0;
  const uint8_t* cached = cache.GetCachedRecord(402, &size);
  ASSERT_NE(cached, nullptr);
  ASSERT_EQ(size, 93312);
  for (int32_t i = 0; i < size; ++i) {
    // A slice is 93312 / 32 = 2916 bytes, so channel 5 covers 14580 to 17495.
    const bool inSlice = i >= 14580 && i <= 17495;
    ASSERT_EQ(cached[i], inSlice ? source[i] : 0) << i;
  }
  for (int c = 0; c < 32; ++c) EXPECT_EQ(cache.IsChannelLoaded(402, c), c == 5) << c;

  // A save marks nothing; a channel beyond the 32 stores nothing.
  ASSERT_TRUE(cache.StoreRecord(402, source.data(), 93312, 6, CParamCache::StoreKind::Save));
  EXPECT_FALSE(cache.IsChannelLoaded(402, 6));
  EXPECT_FALSE(cache.StoreRecord(402, source.data(), 93312, 32, CParamCache::StoreKind::Fetch));
  EXPECT_FALSE(cache.StoreRecord(402, source.data(), 93312, -2, CParamCache::StoreKind::Fetch));
  // A source shorter than the record is refused, never read past.
  EXPECT_FALSE(cache.StoreRecord(402, source.data(), 14580, 5, CParamCache::StoreKind::Fetch));
  EXPECT_FALSE(cache.StoreRecord(1, source.data(), 100, -1, CParamCache::StoreKind::Fetch));

  cache.DropCommand(402);
  EXPECT_EQ(cache.GetCachedRecord(402, &size), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_FALSE(cache.IsChannelLoaded(402, 5));
}

TEST(CacheTest, DropsFreeTheirRecordsSummaryAndMarks) {
  CParamCache cache;
  int drops = 0;
  cache.SetDropAllListener([&] { ++drops; });
  const std::vector<uint8_t> system = SystemWithChannels(4);
  std::vector<uint8_t> motion(93312, 1);
  cache.StoreRecord(1, system.data(), 212, -1, CParamCache::StoreKind::Fetch);
  cache.StoreRecord(402, motion.data(), 93312, 0, CParamCache::StoreKind::Fetch);
  // Writing through DeviceSummary() gives the cache a summary to lose; GetDeviceSummary() only
  // reports whether there is one.
  cache.DeviceSummary()[3] = 4;
  cache.DropCommand(8);
  EXPECT_NE(cache.GetDeviceSummary(), nullptr);
  cache.DropCommand(1);
  EXPECT_EQ(cache.GetDeviceSummary(), nullptr);
  EXPECT_TRUE(cache.IsChannelLoaded(402, 0));
  // Brings the summary back after command 1 was dropped, so the null below is the work of DropAll.
  // The listener count of 1 also shows that the two single drops did not call it.
  cache.DeviceSummary();
  cache.SetPerChannelMode(true);
  cache.DropAll();
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(cache.GetDeviceSummary(), nullptr);
  EXPECT_EQ(cache.GetCachedRecord(402, nullptr), nullptr);
  EXPECT_FALSE(cache.IsChannelLoaded(402, 0));
  EXPECT_TRUE(cache.PerChannelMode());  // kept until the next build
}

TEST(CacheTest, ComparesTheSystemRecordInItsIdentityBytes) {
  CParamCache cache;
  std::vector<uint8_t> system = SystemWithChannels(8);
  std::memcpy(system.data() + 149, "DVR-8", 5);
  EXPECT_EQ(cache.CompareSystemRecord(1, system.data(), 212), 0);  // nothing cached
  cache.StoreRecord(1, system.data(), 212, -1, CParamCache::StoreKind::Fetch);
  struct Row {
    int byte;
    int same;
  };
  // The rows sit on the edges of the two compared ranges, 4 to 99 and 148 to 197. One changed byte
  // inside them gives 0, one outside still gives 1.
  const Row rows[] = {{0, 1}, {3, 1}, {4, 0}, {99, 0}, {100, 1}, {147, 1}, {148, 0}, {160, 0}, {197, 0}, {198, 1},
                      {211, 1}};
  for (const Row& row : rows) {
    std::vector<uint8_t> other = system;
    other[static_cast<size_t>(row.byte)] ^= 0xFF;
    EXPECT_EQ(cache.CompareSystemRecord(1, other.data(), 212), row.same) << row.byte;
  }
  EXPECT_EQ(cache.CompareSystemRecord(1, system.data(), 100), 0);
  // A command other than the system record counts as the same without its data being looked at, so
  // null is fine here.
  EXPECT_EQ(cache.CompareSystemRecord(8, nullptr, 0), 1);
}

TEST(CacheTest, AccountSaveSizesByOperationKind) {
  CParamCache cache;
  const int32_t expected[] = {456, 456, 912, 512, 512, 1024, 1024};
  for (int32_t kind = 0; kind < 7; ++kind) {
    int32_t size = 0;
    // The scratch buffer is filled anew for each kind because a successful size lookup frees it.
    ASSERT_NE(cache.AllocScratch(8, &size), nullptr);
    EXPECT_TRUE(cache.AccountRecordSize(kind, &size));
    EXPECT_EQ(size, expected[kind]);
    EXPECT_EQ(cache.Scratch(), nullptr);
  }
  // 0x10003 has 3 in its low 16 bits, so a kind cut to 16 bits would wrongly pass. On failure the
  // caller's size stays as it was.
  for (int32_t kind : {-1, 7, 0x10003}) {
    int32_t size = 77;
    EXPECT_FALSE(cache.AccountRecordSize(kind, &size));
    EXPECT_EQ(size, 77);
  }
}

TEST(CacheTest, QualityLevelsTurnIntoPercentagesAndBack) {
  const int32_t percent[] = {0, 10, 30, 50, 60, 80, 100};
  for (int32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(CParamCache::QualityPercent(i), percent[i]);
    EXPECT_EQ(CParamCache::QualityIndex(percent[i]), i);
  }
  EXPECT_EQ(CParamCache::QualityPercent(7), 0);
  // 45 lies between 30 and 50 and gives the level of 50; 120 is above the scale and gives the top
  // level.
  EXPECT_EQ(CParamCache::QualityIndex(45), 3);
  EXPECT_EQ(CParamCache::QualityIndex(120), 6);
}

}  // namespace
}  // namespace cache_test
}  // namespace tavix::paramdesk
