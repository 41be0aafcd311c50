// The card capture models on hand-written records: the serial dialog's port rules, the
// card overlay's lists, renaming and save, and the sniffer pages' keys, channel owners
// and save order.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "controls/extrapages/model/CardOverlayModel.h"
#include "controls/extrapages/model/ComDlgModel.h"
#include "controls/extrapages/model/SnifferModel.h"
#include "tests/support/RecordBytes.h"

namespace tavix::extrapages {
namespace {

using tavix::test::FromBytes;
using tavix::test::ToBytes;
using tavix::test::WriteText;

// Configuration 6 with two functions; port 1 8N1 38400 on function 0, port 2 with the
// codes given.
std::vector<uint8_t> Comm(std::vector<uint8_t> port2) {
  // The 0x5A fill marks the bytes no port rule owns, so a store that strays into them shows up in
  // the byte comparison.
  std::vector<uint8_t> bytes(1916, 0x5A);
  // The function count takes 4 bytes at 1736 and the names the 160 bytes after it, which end at
  // 1900 where the ports begin. The names sit 16 bytes apart.
  std::memset(&bytes[1736], 0, 4 + 160);
  bytes[1736] = 2;
  WriteText(bytes, 1740, "Protocol");
  WriteText(bytes, 1756, "Transparent");
  const uint8_t port1[] = {3, 0, 0, 7, 0};
  std::memcpy(&bytes[1900], port1, 5);
  // Ports are 8 bytes apart, but only the first 5 carry codes; the other 3 keep the fill. An empty
  // argument leaves the whole second port at 0x5A.
  if (!port2.empty()) std::memcpy(&bytes[1908], port2.data(), port2.size());
  return bytes;
}

// Each row goes from stored codes to shown items, then through an operator's choice back to codes.
// An item that still equals the shown one, or is -1, must leave its stored code alone, because
// several codes have no item that would write them back.
TEST(ComDlgModel, ShowsAndStoresPortsKeepingWhatTheOperatorLeft) {
  struct Case {
    const char* name;
    std::vector<uint8_t> stored;  // data, stop, parity, baud, function of port 2
    comdlg::PortChoice shown;
    comdlg::PortChoice chosen;    // -2: as shown
    std::vector<uint8_t> saved;
  };
  const comdlg::PortChoice asShown{-2, -2, -2, -2, -2};
  // The stored codes and the items follow different orders: items run function, data, stop,
  // parity, baud. Stop codes 1 and 2 both show item 1, and choosing item 1 writes 2. Baud code 5
  // shows item 3, while baud code 1 has no item and shows -1. In the first row stop 1 and baud 1
  // therefore survive only because nothing was changed.
  const Case cases[] = {
      {"codes without items kept", {3, 1, 0, 1, 1}, {1, 3, 1, 0, -1}, asShown, {3, 1, 0, 1, 1}},
      {"a function past the count", {2, 2, 4, 9, 7}, {-1, 2, 1, 4, 7}, asShown, {2, 2, 4, 9, 7}},
      {"chosen items written", {3, 1, 0, 1, 1}, {1, 3, 1, 0, -1}, {0, 0, 0, 2, 3}, {0, 0, 2, 5, 0}},
      {"two stop bits chosen", {3, 0, 0, 5, 0}, {0, 3, 0, 0, 3}, {-2, -2, 1, -2, -2}, {3, 2, 0, 5, 0}},
      {"nothing selected keeps", {3, 2, 1, 4, 1}, {1, 3, 1, 1, 2}, {-1, -1, -1, -1, -1}, {3, 2, 1, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = FromBytes<comdlg::Record>(Comm(c.stored));
    const comdlg::PortChoice shown = comdlg::ShowPort(record, 1);
    EXPECT_EQ(shown, c.shown);
    comdlg::PortChoice chosen = c.chosen;
    for (auto [field, from] : {std::pair{&chosen.function, shown.function}, std::pair{&chosen.dataBits, shown.dataBits},
                               std::pair{&chosen.stopBits, shown.stopBits}, std::pair{&chosen.parity, shown.parity},
                               std::pair{&chosen.baud, shown.baud}}) {
      // Replacing -2 by the shown item imitates an untouched box; StorePort then gets equal values
      // in both arguments and has to keep the code.
      if (*field == -2) *field = from;
    }
    // The bytes are taken before the store, so the last check can tell the record as read from the
    // record as written.
    const std::vector<uint8_t> before = ToBytes(record);
    comdlg::StorePort(chosen, shown, record, 1);
    std::vector<uint8_t> expected = Comm(c.saved);
    EXPECT_EQ(ToBytes(record), expected);
    // Byte 1908 is where port 2 starts. Together with the full comparison this shows that port 1,
    // the names and the count passed through the store unchanged.
    EXPECT_EQ(std::vector<uint8_t>(before.begin(), before.begin() + 1908), std::vector<uint8_t>(expected.begin(), expected.begin() + 1908));
  }
}

// The second argument of PortCount limits the result: 1 gives one port, 4 still gives two, and -1
// gives none. A record that lists no function has no port to offer, whatever that argument is.
TEST(ComDlgModel, PortsFollowTheDeviceAndTheRecord) {
  auto record = FromBytes<comdlg::Record>(Comm({3, 0, 0, 5, 0}));
  EXPECT_EQ(comdlg::FunctionNames(record), (std::vector<std::string>{"Protocol", "Transparent"}));
  EXPECT_EQ(comdlg::PortCount(record, 1), 1);
  EXPECT_EQ(comdlg::PortCount(record, 4), 2);
  EXPECT_EQ(comdlg::PortCount(record, -1), 0);
  std::vector<uint8_t> none = Comm({});
  none[1736] = 0;
  EXPECT_EQ(comdlg::PortCount(FromBytes<comdlg::Record>(none), 2), 0);
  none[1736] = 0xFF;  // -1 after the other three 0xFF bytes
  none[1737] = none[1738] = none[1739] = 0xFF;
  EXPECT_TRUE(comdlg::FunctionNames(FromBytes<comdlg::Record>(none)).empty());
}

// Configuration 67 with the given mode bits and protocol slots.
std::vector<uint8_t> Protocols(uint8_t bits, std::vector<const char*> names) {
  std::vector<uint8_t> bytes(1316, 0);
  bytes[0] = bits;
  // The three bytes after the mode bits hold junk, so reading the mode as a wider number would
  // give a wrong value.
  bytes[1] = bytes[2] = bytes[3] = 0xA5;
  // A name slot is 33 bytes, 32 characters and a closing zero, so slot 2 starts at 4 + 66 = 70.
  for (size_t k = 0; k < names.size(); ++k) WriteText(bytes, 4 + 33 * k, names[k]);
  return bytes;
}

// Bit 0 brings NET and bit 1 COM, yet COM is listed first, so an item's index is not its bit
// number. Other bits add nothing.
TEST(CardOverlayModel, ListsTheModesAndProtocolsUpToTheFirstEmptyName) {
  EXPECT_EQ(cardoverlay::ModeItems(0x01), std::vector<std::string>{"NET"});
  EXPECT_EQ(cardoverlay::ModeItems(0x03), (std::vector<std::string>{"COM", "NET"}));
  EXPECT_TRUE(cardoverlay::ModeItems(0x04).empty());
  // The empty third slot ends the list, so LOST in the fourth is not reached.
  const auto record = FromBytes<cardoverlay::ProtocolRecord>(Protocols(3, {"NONE", "POS1", "", "LOST"}));
  EXPECT_EQ(cardoverlay::ProtocolNames(record), (std::vector<std::string>{"NONE", "POS1"}));
  const std::string full(32, 'P');
  auto bytes = Protocols(3, {});
  // All 32 slots are filled to their 32 characters, the last one ending at 4 + 33 * 32 = 1060.
  // Neither a missing empty name nor a full slot may cost an entry.
  for (size_t k = 0; k < 32; ++k) WriteText(bytes, 4 + 33 * k, full.c_str());
  EXPECT_EQ(cardoverlay::ProtocolNames(FromBytes<cardoverlay::ProtocolRecord>(bytes)).size(), 32u);
  EXPECT_EQ(cardoverlay::ProtocolItemOf({"A", "B", "A"}, "A"), 2) << "the last equal item";
  EXPECT_EQ(cardoverlay::ProtocolItemOf({"A"}, "C"), -1);
}

// The same list slot reads NONE in the first mode and ATM/POS in the second, so a mode change has
// to rename it. Nothing is renamed when the list already has the right word or no mode is
// selected.
TEST(CardOverlayModel, RenamesNoneInTheSecondModeAndChoosesTheTarget) {
  struct Case {
    std::vector<std::string> items;
    int mode;
    int index;  // -1: nothing renamed
    const char* text;
  };
  const Case cases[] = {
      {{"POS1", "NONE"}, 1, 1, "ATM/POS"},
      {{"POS1", "ATM/POS"}, 0, 1, "NONE"},
      {{"POS1", "ATM/POS"}, 1, -1, ""},
      {{"NONE"}, -1, -1, ""},
  };
  for (const Case& c : cases) {
    const auto rename = cardoverlay::RenameForMode(c.items, c.mode);
    EXPECT_EQ(rename ? rename->index : -1, c.index);
    if (rename) {
      EXPECT_EQ(rename->text, c.text);
    }
  }
  using cardoverlay::Target;
  // In the second mode the protocol text decides between sniffer and network; item 0 leads to the
  // serial target, and no selection to none.
  EXPECT_EQ(cardoverlay::TargetOf(1, "ATM/POS"), Target::Sniffer);
  EXPECT_EQ(cardoverlay::TargetOf(0, "POS1"), Target::Serial);
  EXPECT_EQ(cardoverlay::TargetOf(1, "POS1"), Target::Network);
  EXPECT_EQ(cardoverlay::TargetOf(-1, "POS1"), Target::None);
}

// Configuration 68: mode 1, "NONE", mask 0xF0F0F0F0, preview, right top, 0xA5 elsewhere.
std::vector<uint8_t> Overlay() {
  std::vector<uint8_t> bytes(304, 0xA5);
  const uint8_t head[] = {1, 0, 0, 0};
  std::memcpy(bytes.data(), head, 4);
  // The name field is cleared over its 33 bytes, while bytes 37 to 39 before the mask stay 0xA5
  // and must survive a save.
  std::memset(&bytes[4], 0, 33);
  WriteText(bytes, 4, "NONE");
  const uint8_t mask[] = {0xF0, 0xF0, 0xF0, 0xF0};
  std::memcpy(&bytes[40], mask, 4);
  bytes[44] = 0x81;  // preview and a bit the page does not name
  bytes[45] = 3;
  return bytes;
}

// Items are translated on the way out: mode item 0 is stored as 2 and position item 0 as 1. In the
// flag byte 0x81 loses the preview bit, gains the encode bit and keeps 0x80, which gives 0x82.
TEST(CardOverlayModel, ASaveWritesTheChoicesAndKeepsTheRest) {
  auto record = FromBytes<cardoverlay::OverlayRecord>(Overlay());
  cardoverlay::OverlayChoice choice;
  choice.modeItem = 0;
  choice.protocolItem = 1;
  choice.protocol = "POS1";
  choice.preview = false;
  choice.encode = true;
  choice.position = 0;
  choice.checks = 0x0000000Fu;  // boxes 1..4 ticked, 5..8 not
  // With 8 channels only the low byte of the mask is replaced, so 0xF0F0F0F0 becomes 0xF0F0F00F.
  cardoverlay::Store(choice, 8, record);
  std::vector<uint8_t> expected = Overlay();
  expected[0] = 2;
  std::memset(&expected[4], 0, 33);
  WriteText(expected, 4, "POS1");
  expected[40] = 0x0F;  // only the eight shown channels
  expected[44] = 0x82;
  expected[45] = 1;
  EXPECT_EQ(ToBytes(record), expected);
  // Nothing chosen keeps mode, position and name; a name of 33 bytes is not stored.
  cardoverlay::OverlayChoice none;
  none.protocolItem = 0;
  // 33 characters would leave no room for the closing zero in the 33 byte field, so the old name
  // has to stay.
  none.protocol = std::string(33, 'X');
  none.preview = true;
  auto kept = FromBytes<cardoverlay::OverlayRecord>(Overlay());
  // A channel count of 0 leaves the whole mask as it was.
  cardoverlay::Store(none, 0, kept);
  EXPECT_EQ(ToBytes(kept), Overlay());
}

TEST(SnifferModel, KeysArePrintableWithoutBlanks) {
  struct Case {
    const char* key;
    bool valid;
  };
  // "!" and "~" are the two ends of the accepted range; blank, tab and bytes above it are refused.
  // An empty key is valid.
  for (const Case& c : {Case{"", true}, Case{"ATM1", true}, Case{"!~", true}, Case{"A B", false}, Case{"A\tB", false},
                        Case{"\xC3\xA4", false}, Case{"0123456789ABCDEF", true}}) {
    char key[16] = {};
    // The field has no room for a terminator once all 16 characters are used, so ValidKey must
    // stop at the field's length.
    std::memcpy(key, c.key, std::min<size_t>(std::strlen(c.key), 16));
    EXPECT_EQ(sniffer::ValidKey(key), c.valid) << c.key;
  }
}

TEST(SnifferModel, ChannelsBelongToOneGroupAndTheSecondFormSavesGroupOneLast) {
  std::vector<uint8_t> bytes(4980, 0);
  // Groups are 1180 bytes apart after a 4 byte head, and the channel mask is at 1176 within each.
  const auto mask = [&](int g, uint32_t m) { std::memcpy(&bytes[4 + 1180 * g + 1176], &m, 4); };
  mask(0, 0x11);
  mask(2, 0x10);  // a later group wins a channel two masks name
  sniffer::ChannelOwners owners;
  owners.Rebuild(FromBytes<sniffer::Record>(bytes));
  EXPECT_EQ(owners.Owner(0), 0);
  EXPECT_EQ(owners.Owner(4), 2);
  EXPECT_EQ(owners.Owner(1), -1);
  // The arguments are channel, group and ticked. Channel 0 belongs to group 0, so group 1 is
  // refused. Channel 1 is free and goes to group 1, which then blocks group 3. The release returns
  // false although it takes effect: the last click now gives the channel to group 3.
  EXPECT_FALSE(owners.Click(0, 1, true));
  EXPECT_TRUE(owners.Click(1, 1, true));
  EXPECT_FALSE(owners.Click(1, 3, true));
  EXPECT_FALSE(owners.Click(1, 1, false));
  EXPECT_TRUE(owners.Click(1, 3, true));
  // With 0 as second argument group 0 follows the chosen group, but is not saved twice when it is
  // the chosen one. With 1 only the chosen group is saved, and group 4 gives an empty order.
  EXPECT_EQ(sniffer::ExSaveOrder(2, 0), (std::vector<int>{2, 0}));
  EXPECT_EQ(sniffer::ExSaveOrder(0, 0), std::vector<int>{0});
  EXPECT_EQ(sniffer::ExSaveOrder(3, 1), std::vector<int>{3});
  EXPECT_TRUE(sniffer::ExSaveOrder(4, 0).empty());
  // The smaller of the two limits decides how many low bits remain: 8 of 32, then 16 of 40.
  EXPECT_EQ(sniffer::MaskOfChecks(0xFFFFFFFFu, 8, 32), 0xFFu);
  EXPECT_EQ(sniffer::MaskOfChecks(0xFFFFFFFFu, 40, 16), 0xFFFFu);
}

// Frames and fields are corrected in place: offset -5 becomes 0 and length 20 becomes 16. The
// first field may be 28 long with a key column and 20 without; the second stays at 20 either way.
TEST(SnifferModel, StoredFramesAndFieldsAreHeldToTheirRanges) {
  std::vector<uint8_t> bytes(2400, 0);
  const int32_t frame[] = {-5, 20};
  std::memcpy(&bytes[40], frame, 8);  // frame 1: offset -5, length 20
  const int32_t field0[] = {9999, 0, 30};
  // Fields start 24 bytes into the frame, are 40 bytes apart, and hold the offset in their first
  // number and the length in their third.
  std::memcpy(&bytes[40 + 24], field0, 12);
  const int32_t field1[] = {7, 0, 25};
  std::memcpy(&bytes[40 + 24 + 40], field1, 12);
  auto group = FromBytes<sniffer::ExGroup>(bytes);
  sniffer::ClampFrames<devproto::capture::kSnifferExFields>(group.frames);
  EXPECT_EQ(group.frames[0].offset, 0);
  EXPECT_EQ(group.frames[0].length, 16);
  for (const bool keyColumn : {false, true}) {
    // Each pass needs a fresh copy, as the first would leave length 20 behind and the second could
    // no longer show the limit of 28.
    auto copy = group;
    sniffer::ClampFields(copy.frames[0].fields, 8, keyColumn, false);
    EXPECT_EQ(copy.frames[0].fields[0].offset, 1460);
    EXPECT_EQ(copy.frames[0].fields[0].length, keyColumn ? 28 : 20);
    EXPECT_EQ(copy.frames[0].fields[1].length, 20);
  }
}

}  // namespace
}  // namespace tavix::extrapages
