/*
 * Converts one event handler to the state of its check boxes and latch edits and back, copies
 * settings between channels or decoders, and converts section times. Show clamps the latches and
 * hides boxes whose action the mask lacks; Store writes the edited rows back. The copies go
 * through CopyHandler, which leaves the target's own mask and reserved bytes in place.
 * ShownSeconds and StoreSection are a pair that treats the last second of the day as 24:00:00.
 */
#include "controls/extrapages/model/LinkageRows.h"

#include <algorithm>
#include <cstring>

namespace tavix::extrapages::linkrows {

namespace {

constexpr int kDaySeconds = 24 * 3600;

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return std::clamp(value, low, high); }

bool Has(uint32_t mask, uint32_t bit) { return (mask & bit) != 0; }

}  // namespace

// The value is clamped while still 64 bits wide: 4294967297 becomes 16 with the default limit,
// where narrowing it first would give 1.
int BoundCount(int64_t value, int most) { return static_cast<int>(std::clamp<int64_t>(value, 0, most)); }

// An event latch may be 0, but the other two start at 10: a stored 5 becomes 10 and a stored 400
// becomes 300.
void ClampLatches(el::EventHandler& handler) {
  handler.eventLatch = Clamp(handler.eventLatch, 0, kEventLatchMax);
  handler.alarmOutLatch = Clamp(handler.alarmOutLatch, kLatchMin, kLatchMax);
  handler.recordLatch = Clamp(handler.recordLatch, kLatchMin, kLatchMax);
}

// The handler is changed too, through its latches. Boxes past the counts stay false from the
// initial Rows. A box stored as set but lacking its mask bit shows unchecked, so a later Store
// within the same counts writes 0 for it.
Rows Show(el::EventHandler& handler, const Counts& counts) {
  ClampLatches(handler);
  Rows rows;
  const uint32_t mask = handler.actionMask;
  rows.enabled = mask;
  rows.flags = handler.actionFlags;
  rows.eventLatch = handler.eventLatch;
  rows.alarmLatch = handler.alarmOutLatch;
  rows.recordLatch = handler.recordLatch;
  const int outputs = BoundCount(counts.outputs);
  const int channels = BoundCount(counts.channels);
  for (int i = 0; i < outputs; ++i) rows.alarmOut[i] = handler.alarmOut[i] != 0 && Has(mask, el::kActionAlarmOut);
  for (int i = 0; i < channels; ++i) {
    rows.record[i] = handler.record[i] != 0 && Has(mask, el::kActionRecord);
    rows.tour[i] = handler.tour[i] != 0 && Has(mask, el::kActionTour);
    rows.snapshot[i] = handler.snapshot[i] != 0 && Has(mask, el::kActionSnapshot);
  }
  return rows;
}

// Boxes past the counts keep their stored bytes. The latches go in as given, since the ranges are
// applied in Show.
void Store(el::EventHandler& handler, const Rows& rows, const Counts& counts) {
  const int outputs = BoundCount(counts.outputs);
  const int channels = BoundCount(counts.channels);
  for (int i = 0; i < outputs; ++i) handler.alarmOut[i] = rows.alarmOut[i] ? 1 : 0;
  for (int i = 0; i < channels; ++i) {
    handler.record[i] = rows.record[i] ? 1 : 0;
    handler.tour[i] = rows.tour[i] ? 1 : 0;
    handler.snapshot[i] = rows.snapshot[i] ? 1 : 0;
  }
  handler.eventLatch = rows.eventLatch;
  handler.alarmOutLatch = rows.alarmLatch;
  handler.recordLatch = rows.recordLatch;
  uint32_t flags = 0;
  // Only the listed action bits are taken over, so any other bit in the flags is dropped.
  for (uint32_t bit : kActions) flags |= rows.flags & bit;
  handler.actionFlags = flags;
}

void CopyHandler(const el::EventHandler& from, el::EventHandler& to) {
  // The mask and reserved bytes are saved first because the copy below overwrites the whole
  // handler. The two handlers must be different objects, as memcpy does not allow overlap; the
  // callers check this on the enclosing entry.
  const uint32_t mask = to.actionMask;
  uint8_t reserved[sizeof to.reserved];
  std::memcpy(reserved, to.reserved, sizeof reserved);
  std::memcpy(&to, &from, sizeof to);
  to.actionMask = mask;
  std::memcpy(to.reserved, reserved, sizeof reserved);
}

void CopyEntry(const el::EventLinkEntry& from, el::EventLinkEntry& to) {
  if (&from == &to) return;
  to.enable = from.enable;
  to.schedule = from.schedule;
  CopyHandler(from.handler, to.handler);
}

// Fields are copied one by one, so whatever is not named here, such as the output count, stays the
// target's own.
void CopyDecoder(const el::AlarmDecoderEntry& from, el::AlarmDecoderEntry& to) {
  if (&from == &to) return;
  to.address = from.address;
  to.enable = from.enable;
  for (int i = 0; i < el::kDecoderSlots; ++i) to.outputSlots[i] = from.outputSlots[i];
  to.schedule = from.schedule;
  for (int i = 0; i < el::kDecoderInputs; ++i) CopyHandler(from.inputs[i], to.inputs[i]);
}

int CopyEntries(el::EventLinkRecord& record, int source, uint32_t mask) {
  if (source < 0 || source >= el::kChannels) return 0;
  int written = 0;
  for (int k = 0; k < el::kChannels; ++k) {
    // Bits count from the top: mask 0xA0000000 names channels 0 and 2, so with source 0 only
    // channel 2 is written and the result is 1.
    if (k == source || (mask & ChannelBit(k)) == 0) continue;
    CopyEntry(record.entries[source], record.entries[k]);
    ++written;
  }
  return written;
}

int CopyDecoders(el::AlarmDecoderRecord& record, int source, uint32_t mask) {
  if (source < 0 || source >= el::kDecoders) return 0;
  int written = 0;
  for (int k = 0; k < el::kDecoders; ++k) {
    if (k == source || (mask & ChannelBit(k)) == 0) continue;
    CopyDecoder(record.decoders[source], record.decoders[k]);
    ++written;
  }
  return written;
}

int ShownSeconds(int32_t hour, int32_t minute, int32_t second) {
  // 24:00:00 becomes 86399, the last second a picker can show; 8:30:15 becomes 30615.
  if (hour >= 24) return kDaySeconds - 1;
  const int64_t seconds = int64_t{std::max(hour, 0)} * 3600 + int64_t{Clamp(minute, 0, 59)} * 60 + Clamp(second, 0, 59);
  return static_cast<int>(std::min<int64_t>(seconds, kDaySeconds - 1));
}

bool StoreSection(el::TimeSection& section, int beginSeconds, int endSeconds, bool enable) {
  // An empty or reversed period is refused before any write, so the section stays as it was.
  if (beginSeconds >= endSeconds) return false;
  section.beginHour = beginSeconds / 3600;
  section.beginMinute = beginSeconds / 60 % 60;
  section.beginSecond = beginSeconds % 60;
  // This undoes the mapping in ShownSeconds: 86399 is stored as 24:00:00, while 86398 stays
  // 23:59:58.
  if (endSeconds >= kDaySeconds - 1) {
    section.endHour = 24;
    section.endMinute = 0;
    section.endSecond = 0;
  } else {
    section.endHour = endSeconds / 3600;
    section.endMinute = endSeconds / 60 % 60;
    section.endSecond = endSeconds % 60;
  }
  section.enable = enable ? 1 : 0;
  return true;
}

}  // namespace tavix::extrapages::linkrows
