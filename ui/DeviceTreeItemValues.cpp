/*
 * Packs a tree item's tag, its parent's value and its depth into one number and takes them apart
 * again; a nonzero depth field is what marks a number as packed.
 */
#include "ui/DeviceTreeItemValues.h"

#include <algorithm>

namespace tavix::devtree {

static_assert(sizeof(intptr_t) == 8, "item values are packed into 64 bits");

namespace {

constexpr int kDepthShift = 60;
constexpr int kParentShift = 32;

}  // namespace

// Range 0 to 3 (tag 0x20000300) under device 5 (parent tag 0x10000005) at depth 3 packs to
// 0x3000000520000300.
intptr_t PackItemValues(const TreeItemValues& values) {
  if (values.depth <= 0) return 0;
  // Capped to fit three bits: a depth of 8 would read back as 0, no item.
  const uint64_t depth = static_cast<uint64_t>(std::min(values.depth, 7));
  const uint64_t packed = static_cast<uint64_t>(values.tag) |
                          (static_cast<uint64_t>(ValueOf(values.parentTag)) << kParentShift) | (depth << kDepthShift);
  return static_cast<intptr_t>(packed);
}

bool IsPackedItem(intptr_t packed) { return ((static_cast<uint64_t>(packed) >> kDepthShift) & 7u) != 0; }

TreeItemValues UnpackItemValues(intptr_t packed) {
  const uint64_t bits = static_cast<uint64_t>(packed);
  TreeItemValues values;
  values.depth = static_cast<int>((bits >> kDepthShift) & 7u);
  if (values.depth == 0) return {};
  values.tag = static_cast<uint32_t>(bits & 0xFFFFFFFFu);
  // The parent's kind is not carried: 0x10000005 comes back as 5, which is enough for
  // GetDeviceChannelFromItem.
  values.parentTag = static_cast<uint32_t>((bits >> kParentShift) & 0x0FFFFFFFu);
  return values;
}

int GetDeviceChannelFromItem(const TreeItemValues& item, int& device, int& first, int& last) {
  if (item.depth == 0) return -1;
  switch (KindOf(item.tag)) {
    case kKindMultiChannel:
      device = static_cast<int>(ValueOf(item.tag));
      first = last = -1;
      return 0;
    case kKindChannelRange:
      device = static_cast<int>(ValueOf(item.parentTag));
      first = static_cast<int>(item.tag & 0xFFu);
      last = static_cast<int>((item.tag >> 8) & 0xFFu);
      return 0;
    default:
      return -1;
  }
}

}  // namespace tavix::devtree
