// The records as bytes: field offsets seen through the bytes, texts in fixed fields, the
// rights block's offsets and the checks every intake passes.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "controls/atlaseditor/model/EditorRecords.h"

namespace tavix::atlaseditor {
namespace {

// The bytes are copied out because an offset need not be aligned for an int32_t. The caller keeps
// offset + 4 within the record.
int32_t IntAt(const void* record, size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof value);
  return value;
}

std::string TextAt(const void* record, size_t offset, size_t size) {
  return GetText(static_cast<const char*>(record) + offset, size);
}

// Literal offsets pin the layout, so a field that is moved, resized or padded differently fails
// here. In DEVITEMINFO the name starts at 56 and takes 256 bytes, which puts secondName at 312 and
// mapRef at 568; four more bytes give the 572 used as the record size below.
TEST(RecordCodecTest, FieldsLandAtTheirOffsets) {
  DEVITEMINFO dev{};
  dev.handle = 7;
  dev.nodeType = 2;
  PutText(dev.id, "1001C1");
  dev.number = 3;
  PutText(dev.name, "Gate");
  PutText(dev.secondName, "Second");
  dev.mapRef = 99;
  EXPECT_EQ(IntAt(&dev, 0), 7);
  EXPECT_EQ(IntAt(&dev, 4), 2);
  EXPECT_EQ(TextAt(&dev, 16, 32), "1001C1");
  EXPECT_EQ(IntAt(&dev, 48), 3);
  EXPECT_EQ(TextAt(&dev, 56, 256), "Gate");
  EXPECT_EQ(TextAt(&dev, 312, 256), "Second");
  EXPECT_EQ(IntAt(&dev, 568), 99);

  SPOTININFO spot{};
  // -40.125 has an exact binary form, so the comparison below can ask for equality. The double
  // fills bytes 360 to 367, right up to mapRef.
  spot.level3 = -40.125;
  spot.mapRef = 5;
  double level3 = 0;
  std::memcpy(&level3, reinterpret_cast<const uint8_t*>(&spot) + 360, sizeof level3);
  EXPECT_EQ(level3, -40.125);
  EXPECT_EQ(IntAt(&spot, 368), 5);

  ORGDEVINFO org{};
  // An entry array lies inline as its count followed by its reference, so this pair fills 2908 to
  // 2915 and recordKind follows.
  org.spotOutputs = {4, 12};
  org.recordKind = 3;
  EXPECT_EQ(IntAt(&org, 2908), 4);
  EXPECT_EQ(IntAt(&org, 2912), 12);
  EXPECT_EQ(IntAt(&org, 2916), 3);
}

TEST(RecordCodecTest, TextsAreCutToTheFieldWithoutSplittingACharacter) {
  // A 32-byte field holds 31 bytes of text and the NUL, so 40 letters keep 31. The é takes two
  // bytes in UTF-8: after 29 letters it ends at 31 and stays, after 30 it is dropped whole. The
  // explicit length 7 keeps the embedded NUL in the input, and the stored text ends there.
  struct Case {
    std::string text;
    std::string stored;
  } cases[] = {
      {"short", "short"},
      {std::string(31, 'a'), std::string(31, 'a')},
      {std::string(40, 'b'), std::string(31, 'b')},
      {std::string(30, 'c') + "é", std::string(30, 'c')},  // the two bytes would end at 32
      {std::string(29, 'd') + "é", std::string(29, 'd') + "é"},
      {std::string("in\0side", 7), "in"},
      {std::string(), ""},
  };
  for (const Case& c : cases) {
    char field[32];
    // The filler makes a missing terminator show; in a zeroed field it would go unnoticed.
    std::memset(field, 'X', sizeof field);
    PutText(field, c.text);
    EXPECT_EQ(GetText(field), c.stored) << c.text;
    EXPECT_EQ(field[31], '\0');
  }
  char full[4] = {'a', 'b', 'c', 'd'};  // no NUL: never read beyond the field
  EXPECT_EQ(GetText(full), "abcd");
}

TEST(RecordCodecTest, RightsBlockOffsets) {
  // An offset of 0 means there is none: 9005 and 9006 have a flag but no list, and 9011 has
  // neither. The lists follow one another without gaps but not in the order of their codes: 9001
  // at 48 ends at 304, where 9002 begins, and the short list of 9008 runs from 1328 to 1360.
  struct Case {
    int32_t code;
    size_t flag, list, length;
  } cases[] = {
      {9001, 8, 48, 256},   {9003, 12, 560, 256}, {9004, 16, 816, 256},  {9002, 20, 304, 256},
      {9005, 24, 0, 0},     {9006, 28, 0, 0},     {9007, 32, 1072, 256}, {9008, 36, 1328, 32},
      {9009, 40, 1360, 256}, {9010, 44, 1616, 256}, {9011, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rights_block::FlagOffset(c.code), c.flag) << c.code;
    EXPECT_EQ(rights_block::ListOffset(c.code), c.list) << c.code;
    EXPECT_EQ(rights_block::ListLength(c.code), c.length) << c.code;
  }
  EXPECT_EQ(rights_block::ListOffset(9010) + 256, 1872u);
}

TEST(RecordCodecTest, IntakesAreCheckedByTypeSizeCountAndReference) {
  CRecordStore store;
  // Two zeroed records of 572 bytes, 1144 in all. Only the second gets a handle, so reading index
  // 1 later proves the step from record to record.
  std::vector<uint8_t> two(2 * sizeof(DEVITEMINFO));
  DEVITEMINFO rec{};
  rec.handle = 41;
  std::memcpy(two.data() + sizeof(DEVITEMINFO), &rec, sizeof rec);
  const uint32_t ref = store.Issue(two);
  // 100 bytes hold one 64-byte placement but not two, which would need 128.
  const uint32_t small = store.Issue(std::vector<uint8_t>(100));
  // An intake is taken whole or not at all: asking for three of two records gives 0, not 2. The
  // size has to be the one that belongs to the type, which is why kPictures with 572 fails.
  // INT_MAX records of 572 bytes overflow a 32-bit product, and that count must still be seen as
  // too large.
  struct Case {
    const char* what;
    int32_t type;
    uint32_t ref;
    int32_t size, count, taken;
  } cases[] = {
      {"two device items", kDeviceItems, ref, 572, 2, 2},
      {"one of two", kDeviceItems, ref, 572, 1, 1},
      {"size 571", kDeviceItems, ref, 571, 2, 0},
      {"type 4", 4, ref, 572, 2, 0},
      {"negative type", -1, ref, 572, 2, 0},
      {"wrong type for the size", kPictures, ref, 572, 1, 0},
      {"null reference", kDeviceItems, 0, 572, 2, 0},
      {"reference not issued", kDeviceItems, ref + 100, 572, 2, 0},
      {"zero count", kDeviceItems, ref, 572, 0, 0},
      {"negative count", kDeviceItems, ref, 572, -1, 0},
      {"more than the block", kDeviceItems, ref, 572, 3, 0},
      {"overflowing count", kDeviceItems, ref, 572, INT_MAX, 0},
      {"block shorter than one", kPlacements, small, 64, 2, 0},
      {"placements that fit", kPlacements, small, 64, 1, 1},
  };
  for (const Case& c : cases) {
    const RecordBatch batch = DecodeRecords(store, c.type, c.ref, c.size, c.count);
    EXPECT_EQ(batch.count, c.taken) << c.what;
    // The batch holds just the records asked for: one of two gives 572 bytes, and a refused intake
    // gives none.
    EXPECT_EQ(batch.bytes.size(), c.taken * RecordSize(c.type)) << c.what;
  }
  const RecordBatch batch = DecodeRecords(store, kDeviceItems, ref, 572, 2);
  ASSERT_NE(RecordAt<DEVITEMINFO>(batch, 1), nullptr);
  EXPECT_EQ(RecordAt<DEVITEMINFO>(batch, 1)->handle, 41u);
  // An index equal to the count and a record type other than the batch's both give null.
  EXPECT_EQ(RecordAt<DEVITEMINFO>(batch, 2), nullptr);
  EXPECT_EQ(RecordAt<PICINFO>(batch, 0), nullptr);
  store.Release(ref);
  EXPECT_EQ(DecodeRecords(store, kDeviceItems, ref, 572, 1).count, 0);
}

// Zero stays free to mean no reference. A released id is not handed out again, so a reference kept
// too long finds nothing instead of a newer block.
TEST(RecordCodecTest, StoreIdsAreNeverZeroNorGivenTwice) {
  CRecordStore store;
  const uint32_t a = store.Issue({1});
  store.Release(a);
  const uint32_t b = store.Issue({2});
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(store.Find(a), nullptr);
  // Replace does not bring a released id back. On a live id it may change the block's length while
  // the id stays.
  EXPECT_FALSE(store.Replace(a, {3}));
  EXPECT_TRUE(store.Replace(b, {3, 4}));
  EXPECT_EQ(store.Find(b)->size(), 2u);
}

TEST(RecordCodecTest, EntryArraysNeedTheirWholeBlock) {
  CRecordStore store;
  std::vector<uint8_t> bytes(2 * sizeof(CHNLINFO));
  const uint32_t ref = store.Issue(bytes);
  EXPECT_EQ(EntriesOf<CHNLINFO>(store, ENTRYARRAY{2, ref}).size(), 2u);
  // A count larger than the block gives no entries at all, not the two that would fit.
  EXPECT_TRUE(EntriesOf<CHNLINFO>(store, ENTRYARRAY{3, ref}).empty());
  EXPECT_TRUE(EntriesOf<CHNLINFO>(store, ENTRYARRAY{-1, ref}).empty());
  EXPECT_TRUE(EntriesOf<CHNLINFO>(store, ENTRYARRAY{1, ref + 1}).empty());
}

TEST(RecordCodecTest, AHostsBlockPassesTheSameChecks) {
  // 128 bytes, two placements of 64. The last check offers a block of 63 bytes, one short of a
  // single placement.
  std::vector<uint8_t> two(2 * sizeof(MAPITEMINFO));
  EXPECT_EQ(DecodeRecordBlock(two.data(), two.size(), kPlacements, 64, 2).count, 2);
  EXPECT_EQ(DecodeRecordBlock(two.data(), two.size(), kPlacements, 64, 3).count, 0);
  EXPECT_EQ(DecodeRecordBlock(two.data(), two.size(), kPlacements, 63, 1).count, 0);
  EXPECT_EQ(DecodeRecordBlock(two.data(), two.size(), 4, 64, 1).count, 0);
  EXPECT_EQ(DecodeRecordBlock(nullptr, 0, kPlacements, 64, 1).count, 0);
  EXPECT_EQ(DecodeRecordBlock(two.data(), 63, kPlacements, 64, 1).count, 0);
}

TEST(RecordCodecTest, AHostsEntryArraysAreCopiedWhenTheirBlocksHoldThem) {
  // The host's blocks under its own references 7 (two channels), 8 (one door, short of
  // two) and 9 (one alarm input); 5 names nothing.
  std::vector<CHNLINFO> channels(2);
  channels[0].handle = 71;
  channels[1].handle = 72;
  std::vector<DOORINFO> doors(1);
  std::vector<ALARMININFO> inputs(1);
  inputs[0].handle = 91;
  // The lookup hands out pointers into the vectors above and sizes in bytes, so the vectors must
  // stay unchanged while it is used. An empty block stands for an unknown reference.
  const HostBlockLookup lookup = [&](uint32_t ref) -> HostBlock {
    if (ref == 7) return {channels.data(), channels.size() * sizeof(CHNLINFO)};
    if (ref == 8) return {doors.data(), doors.size() * sizeof(DOORINFO)};
    if (ref == 9) return {inputs.data(), inputs.size() * sizeof(ALARMININFO)};
    return {};
  };
  // Zeroed records leave the arrays not set below with count 0 and reference 0.
  ORGDEVINFO recs[2]{};
  recs[0].channels = {2, 7};
  recs[0].alarms = {1, 5};       // unknown
  recs[0].spotOutputs = {3, 0};  // no reference
  recs[1].doors = {2, 8};        // too short
  recs[1].alarmInputs = {1, 9};
  RecordBatch batch = DecodeRecordBlock(recs, sizeof recs, kOrgDevices, 2928, 2);
  ASSERT_EQ(batch.count, 2);
  CRecordStore store;
  // The import rewrites references inside the batch and puts the copied blocks into the store, so
  // the records are read after it.
  ImportEntryArrays(batch, lookup, store);
  const ORGDEVINFO& first = *RecordAt<ORGDEVINFO>(batch, 0);
  const ORGDEVINFO& second = *RecordAt<ORGDEVINFO>(batch, 1);
  const std::vector<CHNLINFO> copied = EntriesOf<CHNLINFO>(store, first.channels);
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied[1].handle, 72u);
  EXPECT_NE(first.channels.ref, 7u);  // the store's copy, not the host's reference
  EXPECT_EQ(EntriesOf<ALARMININFO>(store, second.alarmInputs).at(0).handle, 91u);
  // Arrays that could not be taken keep their counts and read as no entries.
  EXPECT_EQ(first.alarms.count, 1);
  EXPECT_EQ(first.alarms.ref, 0u);
  EXPECT_EQ(first.spotOutputs.ref, 0u);
  EXPECT_EQ(second.doors.count, 2);
  EXPECT_EQ(second.doors.ref, 0u);
  // Only the channels and the alarm inputs were taken; the three refused arrays left no block
  // behind.
  EXPECT_EQ(store.Count(), 2u);
  // Records of other types are not touched.
  std::vector<uint8_t> bytes(sizeof(MAPITEMINFO), 0x07);
  RecordBatch placements = DecodeRecordBlock(bytes.data(), bytes.size(), kPlacements, 64, 1);
  ImportEntryArrays(placements, lookup, store);
  EXPECT_EQ(placements.bytes, bytes);
  EXPECT_EQ(store.Count(), 2u);
}

}  // namespace
}  // namespace tavix::atlaseditor
