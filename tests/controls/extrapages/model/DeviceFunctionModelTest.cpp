// The device function models on hand-written bytes: the camera page's lists by the
// capability record, the talk format text taken apart and put together again, and the
// talk encodings a list record offers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/extrapages/model/DeviceFunctionModel.h"
#include "tests/support/RecordBytes.h"

namespace tavix::extrapages {
namespace {

using tavix::test::FromBytes;

using Items = std::vector<std::string>;

// Writes the low byte first whatever the host's order. The shift works on the unsigned value, so
// -1 comes out as four 0xFF bytes.
void Word(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

TEST(CameraModelTest, CapabilityBytesAtTheirOffsets) {
  // Bytes not set below read 0xA5, that is 165, so a member placed one byte off fails its check
  // instead of matching a zero.
  std::vector<uint8_t> bytes(136, 0xA5);
  bytes[5] = 3;
  bytes[6] = 4;
  bytes[7] = 0;
  bytes[9] = 1;
  bytes[10] = 0;
  bytes[11] = 2;
  bytes[12] = 0x25;
  const auto cap = FromBytes<camera::Capability>(bytes);
  EXPECT_EQ(cap.backlightKind, 3);
  EXPECT_EQ(cap.exposureKind, 4);
  EXPECT_EQ(cap.colorToBw, 0);
  EXPECT_EQ(cap.mirror, 1);
  EXPECT_EQ(cap.flip, 0);
  EXPECT_EQ(cap.whiteBalanceKind, 2);
  // 0x25 has bits 0, 2 and 5 set. Each item carries its bit number along, since the position in
  // the list no longer tells it once bits are missing.
  EXPECT_EQ(camera::SignalFormatItems(cap.signalFormats),
            (std::vector<std::pair<int, std::string>>{{0, "Inside"}, {2, "720p"}, {5, "1080sF"}}));
  std::vector<uint8_t> channel(132, 0);
  channel[4] = 7;
  channel[9] = 1;
  channel[12] = 3;
  const auto record = FromBytes<camera::Record>(channel);
  EXPECT_EQ(record.exposure, 7);
  EXPECT_EQ(record.autoLensPresent, 1);
  EXPECT_EQ(record.signalFormat, 3);
}

// The kind acts as the length of the list: 1 gives only Auto, 4 gives Auto and three times, and
// 200 is cut to the ten entries there are. Kind 0 still needs one item, Disabled. The system byte
// picks the times, starting at 1/50 for 0 and at 1/60 for 1 and 255.
TEST(CameraModelTest, ExposureListsByKindAndSystemByte) {
  struct Case {
    int kind, system204;
    Items items;
  };
  const Case cases[] = {
      {0, 0, {"Disabled"}},
      {1, 0, {"Auto"}},
      {4, 0, {"Auto", "ME_1/50", "ME_1/120", "ME_1/250"}},
      {3, 1, {"Auto", "ME_1/60", "ME_1/100"}},
      {2, 255, {"Auto", "ME_1/60"}},
      {10, 0, camera::FullExposureList(0)},
      {200, 1, camera::FullExposureList(1)},  // at most ten
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(camera::ExposureItems(c.kind, c.system204), c.items);
  }
  EXPECT_EQ(camera::FullExposureList(0).size(), 10u);
  EXPECT_EQ(camera::FullExposureList(0).back(), "ME_1/100000");
}

// Kinds past the known ones, 4 for backlight and 3 for white balance, give an empty list rather
// than a default. White balance kind 2 changes both the items and the label.
TEST(CameraModelTest, BacklightAndWhiteBalanceByKind) {
  EXPECT_EQ(camera::BacklightItems(0), (Items{"Disabled"}));
  EXPECT_EQ(camera::BacklightItems(1), (Items{"off", "on"}));
  EXPECT_EQ(camera::BacklightItems(2), (Items{"off", "Weak", "Strong"}));
  EXPECT_EQ(camera::BacklightItems(3), (Items{"off", "Weak", "Middle", "Strong"}));
  EXPECT_EQ(camera::BacklightItems(4), Items{});
  EXPECT_EQ(camera::WhiteBalanceItems(1), (Items{"Disabled", "Auto"}));
  EXPECT_EQ(camera::WhiteBalanceItems(2).size(), 7u);
  EXPECT_EQ(camera::WhiteBalanceItems(3), Items{});
  EXPECT_EQ(camera::WhiteBalanceLabel(0), "White Balance");
  EXPECT_EQ(camera::WhiteBalanceLabel(2), "Scene Mode");
}

// Byte 181 holds the count. 20 is cut to 16, 12 is taken as it is, and without a system record the
// page falls back to 16.
TEST(CameraModelTest, ChannelCountFromTheSystemRecordUpToSixteen) {
  std::vector<uint8_t> system(212, 0);
  system[181] = 20;
  EXPECT_EQ(camera::ChannelCount(system.data()), 16);
  system[181] = 12;
  EXPECT_EQ(camera::ChannelCount(system.data()), 12);
  EXPECT_EQ(camera::ChannelCount(nullptr), 16);
}

// The text is a list of items joined by "::", each with four values split by commas, and after
// "&&" the code in use. Parse takes it apart, SelectedItem finds the row for that code, and
// BuildText joins it again with the code of the chosen row.
TEST(TalkFormatTest, ParseSelectAndBuild) {
  struct Case {
    std::string text;
    int previous;
    Items codes;
    int selected;
  };
  const Case cases[] = {
      {"0,0,0,0::14,64,8000,16&&14", -1, {"0", "14"}, 1},
      {"1,16,8000,16::14,64,8000,16&&14 ", -1, {"1", "14"}, 1},  // trimmed
      {"1,16,8000,16::14,64,8000,16&&9", -1, {"1", "14"}, 0},    // no match: the first
      {"1,16,8000,16::14,64,8000,16&&9", 1, {"1", "14"}, 1},     // no match: the earlier choice stays
      {"1,16,8000,16::1,32,8000,16&&1", -1, {"1", "1"}, 1},      // of several, the last
      {"aB,1,2,3::x,4,5,6&&Ab", -1, {"aB", "x"}, 0},            // ignoring case
      {"", -1, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const talk::Formats f = talk::Parse(c.text);
    EXPECT_EQ(f.codes, c.codes);
    EXPECT_EQ(talk::SelectedItem(f, c.previous), c.selected);
  }
  const talk::Formats f = talk::Parse("1,16,8000,16::14,64,8000,16&&14");
  EXPECT_EQ(talk::BuildText(f, 1), "1,16,8000,16::14,64,8000,16&&14");
  // Only the part after "&&" follows the selection: item 0 has code 1, so the text ends in 1 while
  // the items stay the same.
  EXPECT_EQ(talk::BuildText(f, 0), "1,16,8000,16::14,64,8000,16&&1");
  // The first value of an item is its code; bit rate, sample rate and sample bits follow in that
  // order.
  const talk::ItemValues v = talk::ValuesOf(f.items[1]);
  EXPECT_EQ(v.bitRate, "64");
  EXPECT_EQ(v.sampleRate, "8000");
  EXPECT_EQ(v.sampleBits, "16");
}

// Items beyond the sixteen listed go back as read.
TEST(TalkFormatTest, EveryItemGoesBackAsRead) {
  std::string list;
  // Codes wrap at 16, so the last two items repeat 0 and 1. Code 3 occurs once, which keeps the
  // selection clear of the rule that the last match wins.
  for (int i = 0; i < 18; ++i) list += (i ? "::" : "") + std::to_string(i % 16) + ",16,8000,16";
  const std::string text = list + "&&3";
  const talk::Formats f = talk::Parse(text);
  ASSERT_EQ(f.items.size(), 18u);
  EXPECT_EQ(talk::SelectedItem(f, -1), 3);
  EXPECT_EQ(talk::BuildText(f, 3), text);
}

TEST(TalkFormatTest, CodeNames) {
  EXPECT_EQ(talk::CodeName("0"), "NONE");
  EXPECT_EQ(talk::CodeName("1"), "G729_8KBIT");
  EXPECT_EQ(talk::CodeName("14"), "G711_ULAW");
  EXPECT_EQ(talk::CodeName("15"), "G722");
  EXPECT_EQ(talk::CodeName("16"), "16");  // no name: its number
  EXPECT_EQ(talk::CodeName("x"), "x");
}

// The list is a count followed by entries of 76 bytes whose first number is the type. Type 7 has
// no name and is left out, and the rest keep entry order rather than being sorted.
TEST(TalkEncodeTest, ListedTypesInEntryOrder) {
  std::vector<uint8_t> bytes(4932, 0xA5);
  Word(bytes, 0, 4);
  const int32_t types[] = {7, 2, 3, 4};
  for (int i = 0; i < 4; ++i) Word(bytes, 4 + 76 * static_cast<size_t>(i), types[i]);
  const auto list = FromBytes<talk::EncodeList>(bytes);
  EXPECT_EQ(talk::EncodeItems(list), (std::vector<std::pair<int, std::string>>{{2, "G711a"}, {3, "AMR"}, {4, "G711u"}}));
  Word(bytes, 0, 100000);  // a count past the 64 entries reads 64
  // Entries 4 to 63 get a named type. With the three named ones before them that makes 63, because
  // entry 0 still holds type 7.
  for (size_t i = 4; i < 64; ++i) Word(bytes, 4 + 76 * i, 5);
  EXPECT_EQ(talk::EncodeItems(FromBytes<talk::EncodeList>(bytes)).size(), 63u);
  // A negative count reads as an empty list, so it must not be turned into an unsigned number
  // before it is checked.
  Word(bytes, 0, -1);
  EXPECT_TRUE(talk::EncodeItems(FromBytes<talk::EncodeList>(bytes)).empty());
  std::vector<uint8_t> record(268, 0);
  Word(record, 4, 3);
  Word(record, 8, 0);
  const auto encode = FromBytes<talk::EncodeRecord>(record);
  EXPECT_EQ(encode.encoding, 3);
  // Modes 1 to 8 map to items 0 to 7. Mode 0 lies outside that range but still has to yield a
  // valid index, as the result is used directly on the name list.
  EXPECT_EQ(talk::AmrNames()[static_cast<size_t>(talk::AmrItemOf(encode.amrMode))], "AMR102");
  EXPECT_EQ(talk::AmrItemOf(1), 0);
  EXPECT_EQ(talk::AmrItemOf(8), 7);
}

}  // namespace
}  // namespace tavix::extrapages
