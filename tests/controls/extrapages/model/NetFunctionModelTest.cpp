// The address filter and phone list codecs on hand-written records: what a stored list
// shows, what a rebuild writes and where, and the limits of both.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/extrapages/model/NetFunctionModel.h"
#include "tests/support/RecordBytes.h"

namespace tavix::extrapages {
namespace {

using tavix::test::FromBytes;
using tavix::test::ToBytes;
using tavix::test::WriteText;

using Strings = std::vector<std::string>;

// Both overloads copy through memcpy, so an offset needs no alignment. Neither checks bounds: at +
// 4 must stay within the vector.
void I32(std::vector<uint8_t>& bytes, size_t at, int32_t v) { std::memcpy(&bytes[at], &v, 4); }
int32_t I32(const std::vector<uint8_t>& bytes, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, &bytes[at], 4);
  return v;
}

// A filter record of 0xA5 with two black and one white address.
std::vector<uint8_t> FilterBytes() {
  // The 0xA5 fill shows afterwards which bytes a rebuild wrote and which it left alone.
  std::vector<uint8_t> b(6740, 0xA5);
  I32(b, 4, 1);
  I32(b, 8, 1);
  I32(b, 12, 2);
  // Clears the two 16-byte slots first, so what follows each address is zero and not fill; a
  // lookup compares the whole slot.
  std::memset(&b[16], 0, 32);
  WriteText(b, 16, "10.0.0.1");
  WriteText(b, 32, "10.0.0.2");
  I32(b, 3248, 1);
  std::memset(&b[3252], 0, 16);
  WriteText(b, 3252, "192.168.0.9");
  return b;
}

TEST(FilterListTest, StoredListsReadUpToTheirCountsHeldTo200) {
  auto bytes = FilterBytes();
  auto record = FromBytes<filterlist::Record>(bytes);
  EXPECT_EQ(filterlist::Black(record), (Strings{"10.0.0.1", "10.0.0.2"}));
  EXPECT_EQ(filterlist::White(record), (Strings{"192.168.0.9"}));
  I32(bytes, 12, -3);
  // A negative count reads as an empty list, while 5000 is cut to 200. Only the first white slot
  // holds an address, yet the fill in the others still gives rows, so the size is the full 200.
  I32(bytes, 3248, 5000);
  record = FromBytes<filterlist::Record>(bytes);
  EXPECT_TRUE(filterlist::Black(record).empty());
  EXPECT_EQ(filterlist::White(record).size(), 200u);  // never past the list's 200 slots
}

TEST(FilterListTest, AStoredAddressIsFoundByItsWholeSlot) {
  const auto record = FromBytes<filterlist::Record>(FilterBytes());
  struct Case {
    const char* address;
    filterlist::List found;
  } cases[] = {
      {"10.0.0.2", filterlist::List::Black},   {"192.168.0.9", filterlist::List::White},
      {"10.0.0.20", filterlist::List::None},   {"10.0.0.", filterlist::List::None},
      {"0.0.0.0", filterlist::List::None},
  };
  for (const Case& c : cases) EXPECT_EQ(filterlist::FindStored(record, c.address), c.found) << c.address;
}

TEST(FilterListTest, ARebuildWritesBothListsAndZeroesTheTailsKeepingTheRest) {
  const auto before = FilterBytes();
  auto record = FromBytes<filterlist::Record>(before);
  // The white list comes before the black one in the braces, and the black one is empty here. The
  // mode goes from the stored 1 to 0, so the check at offset 8 sees a real write.
  filterlist::Screen screen{true, 0, {"1.1.1.1", "2.2.2.2", "3.3.3.3"}, {}};
  EXPECT_TRUE(filterlist::Collect(screen, record));
  const auto after = ToBytes(record);
  EXPECT_EQ(I32(after, 4), 1);
  EXPECT_EQ(I32(after, 8), 0);
  EXPECT_EQ(I32(after, 3248), 3);
  // The third address sits two 16-byte slots into the white list, hence 3252 + 32.
  EXPECT_STREQ(reinterpret_cast<const char*>(&after[3252 + 32]), "3.3.3.3");
  EXPECT_EQ(I32(after, 12), 0);
  for (size_t i = 16; i < 3248; ++i) ASSERT_EQ(after[i], 0) << i;          // the old black list and its tail
  // Three addresses take 48 bytes. The 200 slots end at 3252 + 3200 = 6452, so the loop also
  // covers the 32 bytes behind them up to 6484.
  for (size_t i = 3252 + 48; i < 6484; ++i) ASSERT_EQ(after[i], 0) << i;   // unused white slots and tail
  for (size_t i : {0u, 1u, 2u, 3u, 6484u, 6739u}) EXPECT_EQ(after[i], 0xA5) << i;
}

TEST(FilterListTest, AnEnabledWhiteListFilterWithoutAddressesIsRefused) {
  struct Case {
    bool enable;
    int mode;
    Strings white;
    bool ok;
  } cases[] = {
      {true, 0, {}, false}, {true, 1, {}, true}, {false, 0, {}, true}, {true, 0, {"1.2.3.4"}, true},
  };
  for (const Case& c : cases) {
    // A fresh record for each case, so the count checked below can't come from an earlier rebuild.
    auto record = FromBytes<filterlist::Record>(FilterBytes());
    EXPECT_EQ(filterlist::Collect({c.enable, c.mode, c.white, {"9.9.9.9"}}, record), c.ok) << c.enable << c.mode;
    // The stored black count was 2 and the case gives one address. A 1 here shows that a refused
    // Collect has changed the record too, so a caller can't take it as untouched.
    EXPECT_EQ(I32(ToBytes(record), 12), 1);  // rebuilt either way
  }
}

TEST(PhoneListTest, UsedSlotsAreInsertedAtTheirIndex) {
  std::vector<uint8_t> b(3468, 0);
  WriteText(b, 12 + 0 * 32, "111");
  WriteText(b, 12 + 2 * 32, "333");
  b[12 + 5 * 32 + 1] = 'x';  // first byte empty, second set: a row with an empty text
  WriteText(b, 12 + 3 * 32, "444");
  const auto record = FromBytes<devproto::netfunc::PhoneListRecord>(b);
  // Slots 0, 2, 3 and 5 become rows 0 to 3: an index past the end of the list lands at its end. A
  // row number is therefore not a slot number once there are gaps.
  EXPECT_EQ(phonelist::Rows(record.numbers), (Strings{"111", "333", "444", ""}));
}

TEST(PhoneListTest, StoreCutsEntriesAtWholeCharactersAndKeepsTheRecordsOtherBytes) {
  std::vector<uint8_t> b(3468, 0xA5);
  auto record = FromBytes<devproto::netfunc::PhoneListRecord>(b);
  // A 32-byte slot leaves 31 bytes for text. Cutting at 31 would keep only the first byte of the
  // last character, so the entry goes back to 30.
  const std::string wide = std::string(30, '1') + "\xC3\xA9";  // 32 bytes ending in a two-byte character
  phonelist::Store({"123", wide}, record.numbers);
  const auto after = ToBytes(record);
  EXPECT_STREQ(reinterpret_cast<const char*>(&after[12]), "123");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[44])), std::string(30, '1'));
  // The two entries end at 12 + 64, and the number area ends at 3212 = 12 + 100 * 32. Everything
  // between must be cleared, not left as fill.
  for (size_t i = 12 + 64; i < 3212; ++i) ASSERT_EQ(after[i], 0) << i;
  for (size_t i : {0u, 4u, 8u, 3212u, 3467u}) EXPECT_EQ(after[i], 0xA5) << i;
  // With one-byte characters the cut uses all 31 bytes.
  EXPECT_EQ(phonelist::Entry(std::string(40, '7')), std::string(31, '7'));
}

}  // namespace
}  // namespace tavix::extrapages
