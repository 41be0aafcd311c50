/*
 * Holds sniffer records to their permitted ranges in place, checks frame keys and works out
 * channel masks and save order. ChannelOwners is the only part with state: Rebuild fills it from a
 * record's masks, and later Clicks change that picture without touching the record.
 */
#include "controls/extrapages/model/SnifferModel.h"

#include <algorithm>
#include <cstring>

namespace tavix::extrapages::sniffer {

namespace {

// Records are packed: their fields are read and written as members, never bound to
// references, so any address of the record works.
int32_t Held(int32_t value, int32_t low, int32_t high) { return std::clamp(value, low, high); }
template <size_t N>
void Cut(char (&text)[N], size_t bytes) {
  // A text within the limit is left untouched, including any bytes behind its NUL; a longer one is
  // zeroed from the limit on.
  const size_t length = strnlen(text, N);
  if (length > bytes) std::memset(text + bytes, 0, N - bytes);
}

}  // namespace

bool ValidKey(const char (&key)[16]) {
  for (char c : key) {
    if (c == '\0') return true;
    // Bytes from 0x80 up fail whether char is signed (below '!') or unsigned (above '~').
    if (c < '!' || c > '~') return false;
  }
  return true;
}

int FirstBadKeyGroup(const Record& record) {
  for (int g = 0; g < capture::kSnifferGroups; ++g) {
    for (const auto& frame : record.groups[g].frames) {
      if (!ValidKey(frame.key)) return g;
    }
  }
  return -1;
}

template <int Fields>
void ClampFrames(capture::SnifferFrameOf<Fields> (&frames)[capture::kSnifferFrames]) {
  for (auto& frame : frames) {
    frame.offset = Held(frame.offset, 0, kMaxOffset);
    frame.length = Held(frame.length, 0, kMaxStoredFrameLength);
  }
}
// The template body is visible only here, so these two instantiations are what other sources link
// to; another field count needs its own line.
template void ClampFrames<capture::kSnifferFields>(capture::SnifferFrame (&)[capture::kSnifferFrames]);
template void ClampFrames<capture::kSnifferExFields>(capture::SnifferExFrame (&)[capture::kSnifferFrames]);

int FirstFieldMax(bool keyColumn) { return keyColumn ? kMaxKeyFieldLength : kMaxFieldLength; }

void ClampFields(capture::SnifferField* fields, int count, bool keyColumn, bool cutTexts) {
  for (int f = 0; f < count; ++f) {
    capture::SnifferField& field = fields[f];
    field.offset = Held(field.offset, 0, kMaxOffset);
    field.length = Held(field.length, 0, f == 0 ? FirstFieldMax(keyColumn) : kMaxFieldLength);
    if (cutTexts) {
      Cut(field.title, kTitleBytes);
      Cut(field.key, kFieldKeyBytes);
    }
  }
}

void ChannelOwners::Clear() { owners_.fill({}); }

void ChannelOwners::Rebuild(const Record& record) {
  Clear();
  for (int g = 0; g < capture::kSnifferGroups; ++g) {
    const uint32_t mask = record.groups[g].channelMask;
    for (int j = 0; j < kChannelBoxes; ++j) {
      if (mask & (1u << j)) owners_[static_cast<size_t>(j)] = {g, true};
    }
  }
}

bool ChannelOwners::Click(int channel, int selectedGroup, bool checked) {
  if (channel < 0 || channel >= kChannelBoxes) return false;
  Entry& owner = owners_[static_cast<size_t>(channel)];
  // The other group must clear the box first. Clearing leaves the group number in the entry but
  // drops taken, which frees the channel for any group.
  if (owner.taken && owner.group != selectedGroup) return false;
  owner = {selectedGroup, checked};
  return checked;
}

int ChannelOwners::Owner(int channel) const {
  if (channel < 0 || channel >= kChannelBoxes) return -1;
  const Entry& owner = owners_[static_cast<size_t>(channel)];
  return owner.taken ? owner.group : -1;
}

std::vector<int> ExSaveOrder(int group, int32_t snifferMode) {
  if (group < 0 || group >= capture::kSnifferGroups) return {};
  if (snifferMode == 0 && group != 0) return {group, 0};
  return {group};
}

uint32_t MaskOfChecks(uint32_t checks, int channelCount, int boxes) {
  uint32_t mask = 0;
  // With 3 channels, checks 0x1F give 0x7. The boxes count must not exceed 32, or the shift is
  // undefined.
  for (int i = 0; i < std::min(channelCount, boxes); ++i) {
    if (checks & (1u << i)) mask |= 1u << i;
  }
  return mask;
}

}  // namespace tavix::extrapages::sniffer
