#pragma once
// The device tree's item values as pure functions: the kind and value of a 32-bit item tag,
// and an item's tag with its parent's and its depth packed into one pointer-sized number,
// as the tree's drags and menus carry them to other windows.
#include <cstdint>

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

// The device and channel range of a multi-channel node or range: 0 on success, -1 when
// the item is not of those kinds (outputs then left as they were).
int GetDeviceChannelFromItem(const TreeItemValues& item, int& device, int& first, int& last);

}  // namespace tavix::devtree
