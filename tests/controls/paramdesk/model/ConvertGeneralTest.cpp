// The general, daylight-saving, version and account page records on hand-written records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/controls/paramdesk/model/ConvertFakeCache.h"

namespace tavix::paramdesk::test {
namespace convert_general_test {
namespace {

// Builds pages from byte records held in a FakeCache, merges the editable ones into a zeroed save
// buffer and compares bytes. AddBase has to run first, because the build needs its records before
// it reaches the page's own; the tests then patch single fields in the cache and call BuildPage,
// where 0 means the page was filled. Some builds also correct the cached record, so the tests look
// at both. The last test calls the two text converters directly, without a cache.
TEST(ConvertGeneralTest, GeneralPageShowsTheSystemFieldsAndSavesOnlyThem) {
  FakeCache cache;
  AddBase(cache, {});
  Bytes& sys = cache.records[1];
  Put8(sys, 198, 1);     // overwrite when full
  Put8(sys, 199, 120);   // pack minutes
  Put8(sys, 200, 1);     // DST on
  Put16(sys, 202, 513);  // device number
  Put8(sys, 204, 1);     // NTSC
  Put8(sys, 205, 0);     // year-month-day
  Put8(sys, 206, 2);
  Put8(sys, 207, 1);
  Put8(sys, 208, 7);
  // sys refers to the cached record itself, so this copy freezes the bytes before the build and
  // would expose a correction made there as well.
  const Bytes read = sys;

  Bytes page(sizeof(GeneralPageRecord));
  ASSERT_EQ(BuildPage(cache, 15, page.data(), 0, nullptr), 0);
  GeneralPageRecord general;
  std::memcpy(&general, page.data(), sizeof general);
  EXPECT_EQ(general.deviceType, 5);
  EXPECT_EQ(general.hddFullAction, 1);
  EXPECT_EQ(general.packDurationMin, 120);
  EXPECT_EQ(general.dstEnable, 1);
  EXPECT_EQ(general.deviceNumber, 513);
  EXPECT_EQ(general.videoStandard, 1);
  EXPECT_EQ(general.dateSeparator, 2);
  EXPECT_EQ(general.timeFormat, 1);
  EXPECT_EQ(general.languageId, 7);
  EXPECT_EQ(general.capabilitySummary.videoStandardMask, Get32(cache.records[202], 0));

  // The operator picks day-month-year; the device type on the page is never sent.
  general.dateFormat = 2;
  general.deviceType = 99;
  std::memcpy(page.data(), &general, sizeof general);
  Bytes save(212);
  MergePage(cache, 1, save.data(), save.size(), 15, page.data(), 0, nullptr);
  // One offset in the list proves two things: the date format reached byte 205, and the 99 put
  // into the page went nowhere.
  EXPECT_EQ(Diff(save, read), std::vector<size_t>{205});
  EXPECT_EQ(save[205], 2);
}

TEST(ConvertGeneralTest, DaylightSavingYearsAreReadWithinTheCalendarsRange) {
  const struct {
    int32_t start, end, startRead, endRead;
  } rows[] = {{1999, 2040, 2000, 2037}, {2010, 2020, 2010, 2020}, {-5, 100000, 2000, 2037}, {2000, 2037, 2000, 2037}};
  for (const auto& row : rows) {
    FakeCache cache;
    AddBase(cache, {});
    Bytes dst = Pattern(184, 0x22);
    // Years are signed. -5 is stored as 0xFFFFFFFB and has to be raised to 2000; read as unsigned
    // it would lie above the range and come out as 2037.
    Put32(dst, 8, static_cast<uint32_t>(row.start));
    Put32(dst, 64, static_cast<uint32_t>(row.end));
    cache.records[33] = dst;
    Bytes page(sizeof(GeneralPageRecord));
    ASSERT_EQ(BuildPage(cache, 17, page.data(), 0, nullptr), 0);
    EXPECT_EQ(static_cast<int32_t>(Get32(page, 336 + 8)), row.startRead);
    EXPECT_EQ(static_cast<int32_t>(Get32(page, 336 + 64)), row.endRead);
    EXPECT_EQ(static_cast<int32_t>(Get32(cache.records[33], 8)), row.startRead) << "corrected in the cache too";
    EXPECT_EQ(page[336 + 120], dst[120]) << "reserved bytes carried";

    Bytes save(184);
    MergePage(cache, 33, save.data(), save.size(), 17, page.data(), 0, nullptr);
    // The daylight-saving record fills the page from 336 to its end, and the save carries the
    // corrected years, so 1999 goes back as 2000.
    EXPECT_EQ(save, Bytes(page.begin() + 336, page.end()));
  }
}

TEST(ConvertGeneralTest, VersionRecordFromTheSystemAndVersionRecords) {
  const struct {
    uint8_t type, outputs;
  } rows[] = {{16, 2}, {5, 1}};
  for (const auto& row : rows) {
    FakeCache cache;
    AddBase(cache, {row.type, 8, 1});
    Bytes& sys = cache.records[1];
    std::fill(sys.begin() + 100, sys.begin() + 148, 0);
    std::fill(sys.begin() + 149, sys.begin() + 181, 0);
    PutText(sys, 100, "SN-0042");
    PutText(sys, 149, "DVR-8");
    Put8(sys, 191, 2);  // RS-232
    Put8(sys, 190, 0x5A);
    Bytes info(1004);
    PutText(info, 88, "1.0.0");
    Put32(info, 216, 2024u << 16 | 5u << 8 | 17u);
    cache.records[201] = info;

    Bytes page(kVersionPageBuffer, 0xCC);
    ASSERT_EQ(BuildPage(cache, 6, page.data(), 0, nullptr), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&page[4]), "SN-0042");
    EXPECT_EQ(page[52], row.type);
    EXPECT_STREQ(reinterpret_cast<const char*>(&page[53]), "DVR-8");
    EXPECT_STREQ(reinterpret_cast<const char*>(&page[85]), "Zenthe Technology");
    // The name has 17 characters and its NUL lands on 85 + 17, so 85 + 18 is the first byte that a
    // copy of the text alone leaves as it was.
    EXPECT_EQ(page[85 + 18], 0xCC) << "the rest of the manufacturer field keeps the caller's bytes";
    EXPECT_EQ(page[133], 8);
    EXPECT_EQ(page[134], row.outputs);
    EXPECT_EQ(page[136], row.outputs);
    EXPECT_EQ(page[135], 4);
    EXPECT_EQ(page[137], 16);
    EXPECT_EQ(page[138], 3);
    EXPECT_EQ(page[145], 2);
    EXPECT_EQ(page[147], 0x5A);
    EXPECT_EQ(page[151], 0xCC) << "reserved byte untouched";
    EXPECT_STREQ(reinterpret_cast<const char*>(&page[152 + 88]), "1.0.0");
    EXPECT_EQ(Get32(page, 152 + 216), 2024u << 16 | 5u << 8 | 17u);
    EXPECT_EQ(page[1156], 0xCC) << "nothing behind the record";
  }
}

TEST(ConvertGeneralTest, AccountLengthsFromTheHostAreBoundedToSixToFifteen) {
  // A nonzero number from the host replaces the device's value; an empty text, "x" or "0" keeps
  // it. The bounds apply afterwards in both cases: "20" becomes 15, "-4" becomes 6, and "0" over
  // 30 still becomes 15.
  const struct {
    const char* host;
    uint8_t device, read;
  } rows[] = {{"", 10, 10}, {"20", 10, 15}, {"3", 10, 6}, {"0", 9, 9}, {"0", 30, 15}, {"", 0, 6}, {"x", 12, 12},
              {"-4", 12, 6}};
  for (const auto& row : rows) {
    FakeCache cache;
    AddBase(cache, {});
    Bytes account(118592);
    Put8(account, 118336, row.device);
    Put8(account, 118337, row.device);
    Put8(account, 118591, 0x77);
    cache.records[500] = account;
    if (*row.host) cache.hostValues[{"CfgFunction", "NameLength"}] = row.host;
    Bytes page(118592);
    ASSERT_EQ(BuildPage(cache, 64, page.data(), 0, nullptr), 0);
    EXPECT_EQ(page[118336], row.read) << '"' << row.host << "\" over " << int(row.device);
    EXPECT_EQ(cache.records[500][118336], row.read);
    EXPECT_EQ(page[118337], std::clamp<uint8_t>(row.device, 6, 15)) << "no password length from the host";
    EXPECT_EQ(page[118591], 0x77);
  }
}

TEST(ConvertGeneralTest, TextCopiesCutAtACharacterAndKeepTheirNul) {
  // destLength counts the NUL. The accented character takes two bytes, so a field of 2 has room
  // for only half of it and stays empty, while a field of 3 holds it whole.
  const struct {
    const char* source;
    size_t sourceLength, destLength;
    const char* copied;
  } rows[] = {{"\xC3\xA9-site", 7, 64, "\xC3\xA9-site"},
              {"\xC3\xA9-site", 7, 2, ""},
              {"\xC3\xA9-site", 7, 3, "\xC3\xA9"},
              {"abcdef", 3, 64, "abc"},
              {"abc", 3, 1, ""}};
  for (const auto& row : rows) {
    char dest[80];
    // A nonzero fill makes missing zero padding inside the field and an overrun behind it visible;
    // with 80 bytes, index 64 still exists.
    std::memset(dest, 0x55, sizeof dest);
    Utf8ToAnsi(row.source, dest, row.sourceLength, row.destLength);
    EXPECT_STREQ(dest, row.copied);
    for (size_t i = std::strlen(row.copied); i < row.destLength; ++i) EXPECT_EQ(dest[i], 0) << i;
    EXPECT_EQ(static_cast<uint8_t>(dest[row.destLength]), 0x55) << "nothing past the field";
    // The two converters take their arguments in a different order: here the source length comes
    // before the destination.
    AnsiToUtf8(row.source, row.sourceLength, dest, row.destLength);
    EXPECT_STREQ(dest, row.copied);
  }
}

}  // namespace
}  // namespace convert_general_test
}  // namespace tavix::paramdesk::test
