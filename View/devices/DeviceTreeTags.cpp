/*
 * Builds the range items offered under a device and turns an item's tag back into device, channel,
 * output or screen numbers. A range tag packs its first and last channel into one byte each;
 * GetMultiPlayFromItem unpacks them and MultiPlayCode folds them into a single number.
 * ResolveChannelItem ties the multi-play and server decoders together for playing, and asks the
 * caller's lookup about plain items. No state is kept between calls.
 */
#include "View/devices/DeviceTreeTags.h"

#include <algorithm>

namespace tavix::devtree {

namespace {

constexpr int kRangeSizes[] = {4, 9, 16};

}  // namespace

// The block start is worked out from last, because MultiPlayRanges may have pulled first back. 5-8
// gives n = 4 and (8 / 4 - 1) * 4 = 4, so 4004; the pulled-back 3-6 of a 6-channel device gives (6
// / 4) * 4 = 4, so 4004 as well.
int MultiPlayCode(int first, int last) {
  const int n = last - first + 1;
  if (first < 1 || n < 1) return 0;
  const int start = last % n != 0 ? (last / n) * n : (last / n - 1) * n;
  return n * 1000 + start;
}

std::vector<RangeNode> MultiPlayRanges(int channels) {
  std::vector<RangeNode> out;
  if (channels < 4) return out;
  for (const int size : kRangeSizes) {
    for (int s = 0; s < channels; s += size) {
      int first = s + 1;
      int last = s + size;
      // A short last block is shifted back to stay full: with 6 channels the second block of 4
      // becomes 3-6 and overlaps 1-4. The max keeps first at 1 when the size exceeds the device,
      // so size 9 gives 1-6.
      if (last > channels) {
        last = channels;
        first = std::max(1, channels - size + 1);
      }
      out.push_back({std::to_string(first) + "-" + std::to_string(last), MakeTag(kKindMultiPlayRange, RangeValue(first, last))});
    }
    if (size >= channels) break;
  }
  return out;
}

std::vector<RangeNode> MultiChannelRanges(int channels) {
  std::vector<RangeNode> out;
  if (channels < 4) return out;
  for (const int size : kRangeSizes) {
    for (int s = 0; s < channels; s += size) {
      const int first = s;
      // Here a short last block stays short, and the tag holds 0-based channels while the label
      // counts from 1: 6 channels give 0-3 and 4-5, labelled 1-4 and 5-6.
      const int last = std::min(s + size - 1, channels - 1);
      const std::string label =
          first == last ? std::to_string(first + 1) : std::to_string(first + 1) + "-" + std::to_string(last + 1);
      out.push_back({label, MakeTag(kKindChannelRange, RangeValue(first, last))});
    }
    if (size >= channels) break;
  }
  return out;
}

int GetAlarmOutFromItem(const TreeItemValues& item, int& device, int& output) {
  device = 0;
  output = 0;
  if (item.depth == 0) return -1;
  switch (KindOf(item.tag)) {
    case kKindAlarmOutputs:
      device = static_cast<int>(ValueOf(item.tag));
      return 0;
    case kKindAlarmOutput:
      // An output's own tag holds only the output number; the device comes from the parent's tag.
      device = static_cast<int>(ValueOf(item.parentTag));
      output = static_cast<int>(ValueOf(item.tag));
      return 0;
    default:
      return -1;
  }
}

int GetDisplayFromItem(const TreeItemValues& item, int& decoder, int& display) {
  decoder = 0;
  display = -1;
  if (item.depth == 0 || KindOf(item.tag) != kKindDecoderDisplay) return -1;
  decoder = static_cast<int>(ValueOf(item.tag) >> 8);
  // The value sits in the tag's low bits, so masking the tag itself yields the value's low byte:
  // value 0x503 is decoder 5, display 3.
  display = static_cast<int>(item.tag & 0xFFu);
  return 0;
}

int GetMultiPlayFromItem(const TreeItemValues& item, int& device, int& code) {
  if (item.depth == 0) return -1;
  switch (KindOf(item.tag)) {
    case kKindMultiPlay:
      device = static_cast<int>(ValueOf(item.tag));
      code = 0;
      return 0;
    case kKindMultiPlayRange:
      device = static_cast<int>(ValueOf(item.parentTag));
      code = MultiPlayCode(static_cast<int>(item.tag & 0xFFu), static_cast<int>((item.tag >> 8) & 0xFFu));
      return 0;
    default:
      return -1;
  }
}

int GetServerChannelFromItem(const TreeItemValues& item, int& device, int& channel) {
  const uint32_t kind = item.depth == 0 ? kKindPlain : KindOf(item.tag);
  if (item.depth != 0 && kind == kKindServerDevice) {
    device = static_cast<int>(ValueOf(item.tag));
    channel = -1;
    return 0;
  }
  if (item.depth != 0 && kind == kKindServerChannel) {
    device = static_cast<int>(ValueOf(item.parentTag));
    channel = static_cast<int>(ValueOf(item.tag) % 1000);
    return 0;
  }
  device = 0;
  channel = -1;
  return -1;
}

int GetExtScreenFromItem(const TreeItemValues& item, int& screen) {
  screen = -1;
  if (item.depth == 0) return -1;
  switch (KindOf(item.tag)) {
    case kKindExtScreenRoot:
      return 0;
    case kKindExtScreen:
      screen = static_cast<int>(ValueOf(item.tag));
      return 0;
    default:
      return -1;
  }
}

int ResolveChannelItem(const TreeItemValues& item, const DeviceKindLookup& lookup, int& device, int& channel,
                       int& stream) {
  stream = 0;
  if (item.depth == 0) return -1;
  const uint32_t kind = KindOf(item.tag);
  if (kind == kKindMultiPlay || kind == kKindMultiPlayRange) {
    int code = 0;
    GetMultiPlayFromItem(item, device, code);
    channel = code;
    // Code 0 comes from the multi-play node itself or from an unusable range, so there is nothing
    // to play, although device is already set.
    return code == 0 ? -1 : 0;
  }
  if (kind == kKindServerDevice || kind == kKindServerChannel) {
    GetServerChannelFromItem(item, device, channel);
    return kind == kKindServerChannel ? 0 : -1;
  }
  if (item.depth == 1) return -1;
  // Only video channels and device nodes of the device-type groups play.
  if (kind != kKindPlain) return -3;
  if (item.depth >= 3) {
    const int id = static_cast<int>(ValueOf(item.parentTag));
    // An empty lookup counts as an unknown device, hence -3; device is written only after this
    // check has passed.
    const DeviceKind found = lookup ? lookup(id) : DeviceKind{};
    if (!found.known || found.type == "SVR_BS") return -3;
    device = id;
    channel = static_cast<int>(ValueOf(item.tag) % 1000);
    return 0;
  }
  // Above depth 3, only a node directly under the device-type group counts as a whole device;
  // channel is left untouched with -2.
  if (ValueOf(item.parentTag) != kGroupDeviceType) return -3;
  const int id = static_cast<int>(ValueOf(item.tag));
  const DeviceKind found = lookup ? lookup(id) : DeviceKind{};
  if (!found.known || found.type == "SVR_BS") return -3;
  device = id;
  return -2;
}

int DeviceIdOfItem(const TreeItemValues& item) {
  if (item.depth < 2) return 0;
  return static_cast<int>(item.depth == 2 ? ValueOf(item.tag) : ValueOf(item.parentTag));
}

}  // namespace tavix::devtree
