#pragma once
// The linkage rows of the event linkage and alarm decoder pages without widgets: what the
// action check boxes, the output and channel boxes and the latch edits show of one event
// handler, and how they go back into it. Also the copy of one channel's (or decoder's)
// settings onto others, and the PTZ link rows of the PTZ dialog.
#include <array>
#include <cstdint>

#include "sdk/devproto/EventLinkRecords.h"

namespace tavix::extrapages::linkrows {

namespace el = devproto::eventlink;

inline constexpr int kRows = 16;
inline constexpr int kEventLatchMax = 15;
inline constexpr int kLatchMin = 10;
inline constexpr int kLatchMax = 300;

// The action check boxes, in the order the pages build the flags.
inline constexpr uint32_t kActions[] = {el::kActionRecord, el::kActionAlarmOut, el::kActionLocalTip, el::kActionTour,
                                        el::kActionMail,   el::kActionPtz,      el::kActionSnapshot};

// A count written by the device, bounded by the record's rows.
int BoundCount(int64_t value, int most = kRows);

// How many output and channel boxes are loaded and stored.
struct Counts {
  int outputs = 0;
  int channels = 0;
};

// What the controls show.
struct Rows {
  uint32_t flags = 0;    // action check boxes checked
  uint32_t enabled = 0;  // action check boxes (and their rows) enabled: the handler's mask
  std::array<bool, kRows> alarmOut{}, record{}, tour{}, snapshot{};
  int32_t eventLatch = 0, alarmLatch = 10, recordLatch = 10;
};

// The latches brought into their ranges, in the handler too.
void ClampLatches(el::EventHandler& handler);
// Clamps the latches, then the rows: boxes past the counts unchecked, boxes whose action
// the mask lacks unchecked.
Rows Show(el::EventHandler& handler, const Counts& counts);
// The boxes within the counts, the latches and the flags back (flags rebuilt from the
// action boxes); the mask, the PTZ links and the reserved bytes stay.
void Store(el::EventHandler& handler, const Rows& rows, const Counts& counts);

// Channel k's bit in a copy mask (bit 31 for channel 0).
constexpr uint32_t ChannelBit(int k) { return k >= 0 && k < 32 ? 0x80000000u >> k : 0; }

// What the operator edits goes over: the target keeps what the device wrote (the action
// masks, a decoder's output count) and its reserved bytes.
void CopyHandler(const el::EventHandler& from, el::EventHandler& to);
void CopyEntry(const el::EventLinkEntry& from, el::EventLinkEntry& to);
void CopyDecoder(const el::AlarmDecoderEntry& from, el::AlarmDecoderEntry& to);
// The source onto every other entry whose bit is set; how many were written.
int CopyEntries(el::EventLinkRecord& record, int source, uint32_t mask);
int CopyDecoders(el::AlarmDecoderRecord& record, int source, uint32_t mask);

// Times of a section in seconds, as the period pickers show them: an hour of 24 is shown
// as 23:59:59.
int ShownSeconds(int32_t hour, int32_t minute, int32_t second);
// The pickers' times back: an end of 23:59:59 is stored as 24:00:00. False when the begin
// is not before the end.
bool StoreSection(el::TimeSection& section, int beginSeconds, int endSeconds, bool enable);

}  // namespace tavix::extrapages::linkrows
