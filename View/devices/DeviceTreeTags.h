#pragma once
// The device tree's item tags: one 32-bit value per item (kind in bits 28-31, value in
// bits 0-27) that says what the item stands for. Everything here is a pure function of
// tags; where a value belongs to the parent item, the parent's tag travels with the item's
// own (TreeItemValues), so that nothing needs the tree once the values are taken.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavix::devtree {

enum TagKind : uint32_t {
  kKindPlain = 0,          // groups, devices, decoders, servers, their displays, video channels
  kKindMultiChannel = 1,   // "Multiply Channel" node: device id
  kKindChannelRange = 2,   // range under it: first (bits 0-7), last (bits 8-15), 0-based
  kKindAlarmOutputs = 3,   // "Alarm Output" node: device id
  kKindAlarmOutput = 4,    // one output: its channel key
  kKindDecoderDisplay = 5, // decoder id (bits 8-27), display (bits 0-7)
  kKindMultiPlay = 6,      // "MultiPlay" node: device id
  kKindMultiPlayRange = 7, // range under it: first (bits 0-7), last (bits 8-15), 1-based
  kKindServerDevice = 8,   // device node of type "NVR": device id
  kKindServerChannel = 9,  // channel of an "NVR" device: its channel key
  kKindExtScreenRoot = 10, // "Extend Screen": 0
  kKindExtScreen = 11,     // screen: index in the configured monitor list
};

// Values of the plain top-level groups.
inline constexpr uint32_t kGroupDeviceType = 0;
inline constexpr uint32_t kGroupDecoders = 1;
inline constexpr uint32_t kGroupServers = 2;

constexpr uint32_t MakeTag(uint32_t kind, uint32_t value) { return (kind << 28) | (value & 0x0FFFFFFFu); }
constexpr uint32_t KindOf(uint32_t tag) { return tag >> 28; }
constexpr uint32_t ValueOf(uint32_t tag) { return tag & 0x0FFFFFFFu; }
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

// What an item is, as values: its tag, its parent's tag and its depth (1 for a top-level
// item). Depth 0 means no item.
struct TreeItemValues {
  uint32_t tag = 0;
  uint32_t parentTag = 0;
  int depth = 0;
  bool operator==(const TreeItemValues&) const = default;
};

// The values packed into one pointer-sized number for a message (tag in bits 0-31, the
// parent's value in bits 32-59, depth in bits 60-62). A number with no depth bits is a
// bare tag, as the tree's drag code sends it.
intptr_t PackItemValues(const TreeItemValues& values);
TreeItemValues UnpackItemValues(intptr_t packed);
bool IsPackedItem(intptr_t packed);

// The decoders: 0 on success, -1 when the item is not of the kinds named; outputs not
// named for a kind are left as they were.
int GetDeviceChannelFromItem(const TreeItemValues& item, int& device, int& first, int& last);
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
