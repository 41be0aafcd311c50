#pragma once
// The sniffer pages' rules without a window: frame keys, the ranges a stored frame or
// field is held to when shown, the channels each group of the first form owns, and what
// a save of the second form sends. The records are devproto::capture's: the first form
// holds four groups in one record (26), the second one record a group (48).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/devproto/CaptureRecords.h"

namespace tavix::extrapages::sniffer {

namespace capture = devproto::capture;
using Record = capture::SnifferRecord;
using Group = capture::SnifferGroup;
using ExGroup = capture::SnifferExGroupRecord;
inline constexpr int32_t kCommand = capture::kSnifferConfig;
inline constexpr int32_t kExCommand = capture::kSnifferExConfig;
inline constexpr int kChannelBoxes = 32;
inline constexpr int kExChannelBoxes = 16;
inline constexpr int kDefaultChannels = 16;
inline constexpr int kMaxOffset = 1460;
inline constexpr int kMaxStoredFrameLength = 16;
inline constexpr int kMaxTypedFrameLength = 15;
inline constexpr int kMaxFieldLength = 20;
inline constexpr int kMaxKeyFieldLength = 28;  // the first field with the key column on
inline constexpr size_t kTitleBytes = 8;
inline constexpr size_t kFieldKeyBytes = 10;

// A frame key of the first form: up to its NUL (at most 16 bytes) only '!'..'~'; an
// empty key passes.
bool ValidKey(const char (&key)[16]);
// The first group (0..3) with a bad frame key, -1 when all pass.
int FirstBadKeyGroup(const Record& record);

// Holds each frame's offset to 0..1460 and length to 0..16, in the record.
template <int Fields>
void ClampFrames(capture::SnifferFrameOf<Fields> (&frames)[capture::kSnifferFrames]);

// Holds each field's offset to 0..1460 and length to 0 and up, the first to its maximum
// (28 with the key column, else 20) and the others to 20; with cutTexts, titles to 8
// bytes and keys to 10.
void ClampFields(capture::SnifferField* fields, int count, bool keyColumn, bool cutTexts);
int FirstFieldMax(bool keyColumn);

// Which group has ticked each channel box of the first form; a channel belongs to one
// group at most.
class ChannelOwners {
 public:
  void Clear();
  // From the record's masks: a later group wins a channel two masks name.
  void Rebuild(const Record& record);
  // The operator ticked or cleared box j while the group was selected: the state the box
  // must show (false when another group holds the channel).
  bool Click(int channel, int selectedGroup, bool checked);
  int Owner(int channel) const;  // -1 none

 private:
  struct Entry {
    int group = -1;
    bool taken = false;
  };
  std::array<Entry, kChannelBoxes> owners_{};
};

// The second form's save: the group's record, then in network mode group 0's (its mode
// forced to network), once when the group is 0.
std::vector<int> ExSaveOrder(int group, int32_t snifferMode);

// The channel mask of the ticked boxes below the channel count.
uint32_t MaskOfChecks(uint32_t checks, int channelCount, int boxes);

}  // namespace tavix::extrapages::sniffer
