// The device tree's tags as values: range labels, tags and codes, the decoders, packing
// for messages, and the resolver of an item to play.
#include <gtest/gtest.h>

#include <map>

#include "View/devices/DeviceTreeTags.h"

namespace tavix::devtree {
namespace {

// Joins the labels with single spaces, so a whole list compares as one string. An empty list gives
// an empty string, which is what the three-channel case expects.
std::string Labels(const std::vector<RangeNode>& ranges) {
  std::string out;
  for (const RangeNode& r : ranges) out += (out.empty() ? "" : " ") + r.label;
  return out;
}

// Decodes each range the way a click on it would: the range tag supplies the channels and a
// made-up MultiPlay parent supplies device 1001. The checks inside the loop therefore prove, for
// each range, that the device comes from the parent and the code from the item.
std::string MultiPlayCodes(const std::vector<RangeNode>& ranges) {
  std::string out;
  for (const RangeNode& r : ranges) {
    int device = 0, code = 0;
    EXPECT_EQ(GetMultiPlayFromItem({r.tag, MakeTag(kKindMultiPlay, 1001), 4}, device, code), 0);
    EXPECT_EQ(device, 1001);
    out += (out.empty() ? "" : " ") + std::to_string(code);
  }
  return out;
}

// A multi-play code is the number of channels times 1000 plus the start of the block. So 5-8 gives
// 4 * 1000 + 4 = 4004. The overlapping range 7-10 counts as the third block of four and gives
// 4008, not 4006; likewise 2-10 is the second block of nine, 9009.
TEST(DeviceTreeTagsTest, RangesOfTenEightFourAndThreeChannels) {
  const struct {
    int channels;
    const char* multiPlay;
    const char* codes;
    const char* multiChannel;
  } cases[] = {
      {10, "1-4 5-8 7-10 1-9 2-10 1-10", "4000 4004 4008 9000 9009 10000", "1-4 5-8 9-10 1-9 10 1-10"},
      {8, "1-4 5-8 1-8", "4000 4004 8000", "1-4 5-8 1-8"},
      {4, "1-4", "4000", "1-4"},
      {3, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channels);
    const std::vector<RangeNode> play = MultiPlayRanges(c.channels);
    EXPECT_EQ(Labels(play), c.multiPlay);
    EXPECT_EQ(MultiPlayCodes(play), c.codes);
    EXPECT_EQ(Labels(MultiChannelRanges(c.channels)), c.multiChannel);
  }
  // Tags: kind in the top four bits, first and last in the low two bytes.
  EXPECT_EQ(MultiPlayRanges(10)[2].tag, 0x70000A07u);
  // Multi-channel ranges count channels from zero, unlike the multi-play ones: the entry labelled
  // "10" holds 9 as both first and last, while 7-10 above holds 0x07 and 0x0A as they are.
  EXPECT_EQ(MultiChannelRanges(10)[4].tag, 0x20000909u);
}

// Channels count from one here, so a first channel of 0 is refused, as is a range that runs
// backwards. Zero can mark a bad range because a valid code starts at 1000.
TEST(DeviceTreeTagsTest, MultiPlayCodeOfBadRangesIsZero) {
  EXPECT_EQ(MultiPlayCode(0, 4), 0);
  EXPECT_EQ(MultiPlayCode(5, 4), 0);
  EXPECT_EQ(MultiPlayCode(3, 3), 1002);  // one channel: the block is the channel itself
}

TEST(DeviceTreeTagsTest, DecodersTakeValuesFromTheItemAndItsParent) {
  // The range item carries only channels 4 to 7; device 1002 is in the parent's tag.
  const TreeItemValues range{MakeTag(kKindChannelRange, RangeValue(4, 7)), MakeTag(kKindMultiChannel, 1002), 4};
  int device = 0, first = 0, last = 0;
  ASSERT_EQ(GetDeviceChannelFromItem(range, device, first, last), 0);
  EXPECT_EQ(std::make_tuple(device, first, last), std::make_tuple(1002, 4, 7));
  // The multi-channel node itself names no range: the call still succeeds, with the device from
  // its own tag and -1 for both channels.
  ASSERT_EQ(GetDeviceChannelFromItem({MakeTag(kKindMultiChannel, 1002), 1002, 3}, device, first, last), 0);
  EXPECT_EQ(std::make_tuple(device, first, last), std::make_tuple(1002, -1, -1));
  EXPECT_EQ(GetDeviceChannelFromItem({MakeTag(kKindPlain, 10010002), 1001, 3}, device, first, last), -1);

  // Starts at a value no case expects, so the 0 below shows that the decoder wrote it for the node
  // above the outputs.
  int output = -5;
  ASSERT_EQ(GetAlarmOutFromItem({MakeTag(kKindAlarmOutputs, 1001), 1001, 3}, device, output), 0);
  EXPECT_EQ(std::make_pair(device, output), std::make_pair(1001, 0));
  // The output's value comes back whole, 10014002, and is not split into device and output number.
  // The server channels further down are split.
  ASSERT_EQ(GetAlarmOutFromItem({MakeTag(kKindAlarmOutput, 10014002), MakeTag(kKindAlarmOutputs, 1001), 4}, device, output), 0);
  EXPECT_EQ(std::make_pair(device, output), std::make_pair(1001, 10014002));
  // A refused item also resets both results, so the values of the previous call don't linger.
  EXPECT_EQ(GetAlarmOutFromItem({MakeTag(kKindPlain, 1001), 0, 2}, device, output), -1);
  EXPECT_EQ(std::make_pair(device, output), std::make_pair(0, 0));

  int decoder = 0, display = 0;
  ASSERT_EQ(GetDisplayFromItem({DecoderDisplayTag(1201, 3), 1201, 3}, decoder, display), 0);
  EXPECT_EQ(std::make_pair(decoder, display), std::make_pair(1201, 3));

  int channel = 0;
  ASSERT_EQ(GetServerChannelFromItem({MakeTag(kKindServerDevice, 1002), 0, 2}, device, channel), 0);
  EXPECT_EQ(std::make_pair(device, channel), std::make_pair(1002, -1));
  // The value is device * 10000 + channel: 10020015 gives device 1002 and channel 15.
  ASSERT_EQ(GetServerChannelFromItem({MakeTag(kKindServerChannel, 10020015), MakeTag(kKindServerDevice, 1002), 3},
                                     device, channel), 0);
  EXPECT_EQ(std::make_pair(device, channel), std::make_pair(1002, 15));
  // A refusal leaves channel -1, the same as the device node gives, so callers must look at the
  // return value to tell the two apart.
  EXPECT_EQ(GetServerChannelFromItem({MakeTag(kKindPlain, 1001), 0, 2}, device, channel), -1);
  EXPECT_EQ(std::make_pair(device, channel), std::make_pair(0, -1));

  // Starts at 7 so that the -1 for the root is seen to be written. The root is a success, not an
  // error.
  int screen = 7;
  EXPECT_EQ(GetExtScreenFromItem({MakeTag(kKindExtScreenRoot, 0), 0, 1}, screen), 0);
  EXPECT_EQ(screen, -1);
  EXPECT_EQ(GetExtScreenFromItem({MakeTag(kKindExtScreen, 2), MakeTag(kKindExtScreenRoot, 0), 2}, screen), 0);
  EXPECT_EQ(screen, 2);
}

TEST(DeviceTreeTagsTest, PackedValuesSurviveAMessageAndBareTagsAreTold) {
  const TreeItemValues values{MakeTag(kKindChannelRange, RangeValue(0, 3)), MakeTag(kKindMultiChannel, 9999), 4};
  // The packed form has to stay positive and be distinguishable from a bare tag, since both travel
  // as the same integer type. The depth bits make the difference.
  const intptr_t packed = PackItemValues(values);
  EXPECT_TRUE(IsPackedItem(packed));
  EXPECT_GT(packed, 0);
  const TreeItemValues back = UnpackItemValues(packed);
  EXPECT_EQ(back.tag, values.tag);
  EXPECT_EQ(ValueOf(back.parentTag), 9999u);
  EXPECT_EQ(back.depth, 4);
  // The tree's drag code sends the bare tag: no depth bits.
  EXPECT_FALSE(IsPackedItem(static_cast<intptr_t>(values.tag)));
  // A bare tag still unpacks, but with depth 0, so a receiver can't rely on the depth without
  // asking IsPackedItem first.
  EXPECT_EQ(UnpackItemValues(static_cast<intptr_t>(values.tag)).depth, 0);
  // Default values pack to 0, so a message value of 0 reads as no item.
  EXPECT_EQ(PackItemValues({}), 0);
}

// Result 0 means a channel or range to play, -2 a known device itself, -1 a node with nothing to
// play, and -3 an item that is refused. Device and channel can be filled in without a 0: the NVR
// node returns -1 with device 1002 and channel -1.
TEST(DeviceTreeTagsTest, ResolveChannelItemTable) {
  // 1009 is left out on purpose for the unknown cases. 1004 is known, but its SVR_BS kind is
  // refused both as a device and through its channels.
  const std::map<int, std::string> known = {{1001, "DVR"}, {1002, "NVR"}, {1004, "SVR_BS"}};
  const DeviceKindLookup lookup = [&](int id) {
    auto it = known.find(id);
    return it == known.end() ? DeviceKind{} : DeviceKind{true, it->second};
  };
  const uint32_t dvrGroup = MakeTag(kKindPlain, kGroupDeviceType);
  const struct {
    const char* what;
    TreeItemValues item;
    int result, device, channel;
  } cases[] = {
      {"no item", {}, -1, 0, 0},
      {"top group", {dvrGroup, 0, 1}, -1, 0, 0},
      {"device", {MakeTag(kKindPlain, 1001), dvrGroup, 2}, -2, 1001, 0},
      {"unknown device", {MakeTag(kKindPlain, 1009), dvrGroup, 2}, -3, 0, 0},
      {"SVR_BS device", {MakeTag(kKindPlain, 1004), dvrGroup, 2}, -3, 0, 0},
      {"decoder node", {MakeTag(kKindPlain, 1001), MakeTag(kKindPlain, kGroupDecoders), 2}, -3, 0, 0},
      {"channel 3", {MakeTag(kKindPlain, 10010003), MakeTag(kKindPlain, 1001), 3}, 0, 1001, 3},
      {"SVR_BS channel", {MakeTag(kKindPlain, 10040001), MakeTag(kKindPlain, 1004), 3}, -3, 0, 0},
      {"channel of an unknown device", {MakeTag(kKindPlain, 10090001), MakeTag(kKindPlain, 1009), 3}, -3, 0, 0},
      {"NVR node", {MakeTag(kKindServerDevice, 1002), dvrGroup, 2}, -1, 1002, -1},
      {"NVR channel", {MakeTag(kKindServerChannel, 10020007), MakeTag(kKindServerDevice, 1002), 3}, 0, 1002, 7},
      {"MultiPlay node", {MakeTag(kKindMultiPlay, 1001), MakeTag(kKindPlain, 1001), 3}, -1, 1001, 0},
      {"multi-play range", {MakeTag(kKindMultiPlayRange, RangeValue(5, 8)), MakeTag(kKindMultiPlay, 1001), 4}, 0, 1001, 4004},
      {"alarm output", {MakeTag(kKindAlarmOutput, 10014000), MakeTag(kKindAlarmOutputs, 1001), 4}, -3, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Stream starts at 9 because the resolver must set it to 0 in every case, including the
    // refused ones.
    int device = 0, channel = 0, stream = 9;
    EXPECT_EQ(ResolveChannelItem(c.item, lookup, device, channel, stream), c.result);
    EXPECT_EQ(stream, 0);
    EXPECT_EQ(device, c.device);
    EXPECT_EQ(channel, c.channel);
  }
}

// A top-level item belongs to no device and gives 0. Below that, the device, its channel 10010002
// and its alarm output 10014000 all lead back to 1001.
TEST(DeviceTreeTagsTest, DeviceOfAnItemAtEveryDepth) {
  EXPECT_EQ(DeviceIdOfItem({MakeTag(kKindPlain, 0), 0, 1}), 0);
  EXPECT_EQ(DeviceIdOfItem({MakeTag(kKindPlain, 1001), 0, 2}), 1001);
  EXPECT_EQ(DeviceIdOfItem({MakeTag(kKindPlain, 10010002), 1001, 3}), 1001);
  EXPECT_EQ(DeviceIdOfItem({MakeTag(kKindAlarmOutput, 10014000), MakeTag(kKindAlarmOutputs, 1001), 4}), 1001);
}

}  // namespace
}  // namespace tavix::devtree
