#pragma once
// The device tree's item tags: one 32-bit value per item (kind in bits 28-31, value in
// bits 0-27) that says what the item stands for. Everything here is a pure function of
// tags; where a value belongs to the parent item, the parent's tag travels with the item's
// own (TreeItemValues), so that nothing needs the tree once the values are taken.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/DeviceTreeItemValues.h"

namespace tavix::devtree {

constexpr uint32_t RangeValue(int first, int last) {
  return (static_cast<uint32_t>(first) & 0xFFu) | ((static_cast<uint32_t>(last) & 0xFFu) << 8);
}
constexpr uint32_t DecoderDisplayTag(int decoderId, int display) {
  return MakeTag(kKindDecoderDisplay, (static_cast<uint32_t>(decoderId) << 8) | (static_cast<uint32_t>(display) & 0xFFu));
}

// The number handed to the video opening code for a multi-play range of channels first ..
// last (1-based): n * 1000 + the start of the n-block that holds the range; 0 for an
// empty or reversed range.
int MultiPlayCode(int first, int last);

// One range node: its label and tag.
struct RangeNode {
  std::string label;
  uint32_t tag = 0;
  bool operator==(const RangeNode&) const = default;
};
// The ranges of blocks of 4, 9 and 16 channels, in that order, for a device of `channels`
// channels; a size that reaches the channel count is the last built. None below 4.
std::vector<RangeNode> MultiPlayRanges(int channels);     // kind 7, "first-last" 1-based
std::vector<RangeNode> MultiChannelRanges(int channels);  // kind 2, "first-last" or "first"

// The decoders: 0 on success, -1 when the item is not of the kinds named; outputs not
// named for a kind are left as they were.
int GetAlarmOutFromItem(const TreeItemValues& item, int& device, int& output);
int GetDisplayFromItem(const TreeItemValues& item, int& decoder, int& display);
int GetMultiPlayFromItem(const TreeItemValues& item, int& device, int& code);
int GetServerChannelFromItem(const TreeItemValues& item, int& device, int& channel);
int GetExtScreenFromItem(const TreeItemValues& item, int& screen);

// What the resolver needs of a device: known (id not 0) and its type.
struct DeviceKind {
  bool known = false;
  std::string type;
};
using DeviceKindLookup = std::function<DeviceKind(int deviceId)>;

// The device and channel of an item to play in a given window: 0 with device and channel;
// -1 nothing of the kind; -2 a whole device (device set); -3 an unknown device or one of
// type "SVR_BS". stream is set to 0 on entry.
int ResolveChannelItem(const TreeItemValues& item, const DeviceKindLookup& lookup, int& device, int& channel,
                       int& stream);

// The id of the node at depth 2 that the item is or lies under (the device of a channel,
// an output or a range); 0 for a top-level item or no item.
int DeviceIdOfItem(const TreeItemValues& item);

}  // namespace tavix::devtree
