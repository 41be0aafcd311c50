/*
 * Turns the time sections and flag words of recording records into painted bar spans, check boxes
 * and seconds, and turns edited boxes and times back into record fields. Painting goes through
 * Cell and one of two bit tables chosen by protocol level. ShowFlags and StoreFlags need the same
 * mode for a given word, since a bit changes meaning between codings. Sweep settles conflicts
 * between the periods of a day. The storage dialog's functions work on one type bit at a time. No
 * state is kept here; everything lives in the caller's arguments.
 */
#include "controls/paramdesk/model/ScheduleModel.h"

#include <algorithm>

namespace tavix::paramdesk::schedule {

namespace {

constexpr uint32_t Bit(int n) { return 1u << n; }
constexpr int kDaySeconds = 24 * 3600;

int Cell(uint32_t hour, uint32_t minute) {
  // 24:00 gives 1440 minutes and cell 720, the end of the day; 24:30 would give 735 and is cut to
  // 720. 08:31 is 511 minutes, cell 255.
  const int64_t minutes = static_cast<int64_t>(std::min<uint32_t>(hour, 24)) * 60 + std::min<uint32_t>(minute, 59);
  return static_cast<int>(std::min<int64_t>(minutes / 2, kCellsPerDay));
}

struct TypeBit {
  uint32_t bit;
  bool snapshot;
  int row;
  uint32_t colour;
  bool motion;  // drawn only while motion recording is shown
};
// Bits 17 and 18 also occur in the old table with other meanings: bit 17 is an alarm snapshot here
// but regular recording there, so the wrong table would paint the wrong row. Hiding motion
// recording drops bit 0 but leaves the motion snapshot of bit 16.
constexpr TypeBit kNewTypeBits[] = {
    {Bit(2), false, 0, kRegularColour, false},     {Bit(0), false, 1, kMotionColour, true},
    {Bit(1), false, 2, kAlarmColour, false},       {Bit(3), false, 3, kMotionAlarmColour, false},
    {Bit(18), true, 0, kRegularColour, false},     {Bit(16), true, 1, kMotionColour, false},
    {Bit(17), true, 2, kAlarmColour, false},
};
constexpr TypeBit kOldTypeBits[] = {
    {Bit(17), false, 0, kRegularColour, false},
    {Bit(18), false, 1, kMotionColour, true},
    {Bit(19), false, 2, kAlarmColour, false},
};

}  // namespace

int BeginCell(const TimeSection& s) { return Cell(s.beginHour, s.beginMinute); }
int EndCell(const TimeSection& s) { return Cell(s.endHour, s.endMinute); }

std::vector<BarSpan> Spans(const TimeSection& s, const DrawOptions& options) {
  std::vector<BarSpan> spans;
  const int begin = BeginCell(s), end = EndCell(s);
  // Compared in cells, so 08:00 to 08:01 counts as empty too: both ends fall in cell 240.
  if (begin >= end) return spans;
  auto add = [&](const TypeBit& t) {
    if ((s.flags & t.bit) == 0) return;
    if (t.motion && !options.showMotion) return;
    // The row limit applies to record types alone; with the default of 3 rows the motion-and-alarm
    // type, row 3, is left out.
    if (t.snapshot ? !options.snapshotBars : t.row >= options.recordRows) return;
    spans.push_back({t.snapshot, t.row, begin, end, t.colour});
  };
  if (options.protocolLevel > 4) {
    for (const TypeBit& t : kNewTypeBits) add(t);
  } else {
    for (const TypeBit& t : kOldTypeBits) add(t);
  }
  return spans;
}

Checks ShowFlags(uint32_t flags, int mode) {
  Checks c;
  switch (mode) {
    case kEnableOnly:
      // A whole-word comparison: a word such as 3 shows as off although its lowest bit is set.
      c.regular = flags == 1;
      break;
    case kOldTypes:
    case kTwoPeriods:
      c.regular = (flags & Bit(17)) != 0;
      c.motion = (flags & Bit(18)) != 0;
      c.alarm = (flags & Bit(19)) != 0;
      break;
    case kNewTypes:
      c.regular = (flags & Bit(2)) != 0;
      c.motion = (flags & Bit(0)) != 0;
      c.alarm = (flags & Bit(1)) != 0;
      c.motionAlarm = (flags & Bit(3)) != 0;
      c.snapRegular = (flags & Bit(18)) != 0;
      c.snapMotion = (flags & Bit(16)) != 0;
      c.snapAlarm = (flags & Bit(17)) != 0;
      break;
    default:
      break;
  }
  return c;
}

uint32_t StoreFlags(uint32_t old, const Checks& c, int mode) {
  // Sets bits but does not clear them, so the type modes mask out their own bits first. In the new
  // coding 0x80000005 with just alarm checked becomes 0x80000002.
  auto set = [](uint32_t& word, bool on, int bit) {
    if (on) word |= Bit(bit);
  };
  uint32_t flags = old;
  switch (mode) {
    case kEnableOnly:
      // Replaces the whole word; no bit of old survives in this mode.
      return c.regular ? 1u : 0u;
    case kOldTypes:
    case kTwoPeriods:
      flags &= ~(Bit(17) | Bit(18) | Bit(19));
      set(flags, c.regular, 17);
      set(flags, c.motion, 18);
      set(flags, c.alarm, 19);
      return flags;
    case kNewTypes:
      flags &= ~(0xFu | Bit(16) | Bit(17) | Bit(18));
      set(flags, c.regular, 2);
      set(flags, c.motion, 0);
      set(flags, c.alarm, 1);
      set(flags, c.motionAlarm, 3);
      set(flags, c.snapRegular, 18);
      set(flags, c.snapMotion, 16);
      set(flags, c.snapAlarm, 17);
      return flags;
    default:
      return old;
  }
}

// Strict comparisons let periods touch: 0..3600 and 3600..7200 do not overlap.
bool Overlap(const Period& a, const Period& b) { return a.begin < b.end && a.end > b.begin; }

void MotionAlarmRule(Periods& periods, int k) {
  if (k < 0 || k >= kSectionsPerDay) return;
  Period& p = periods[k];
  const bool on = p.checks.motionAlarm;
  // Set before the early return, so that unchecking MD&Alarm enables both boxes again.
  p.motionEnabled = p.alarmEnabled = !on;
  if (!on) return;
  p.checks.motion = p.checks.alarm = false;
  for (int other = 0; other < kSectionsPerDay; ++other) {
    Period& q = periods[other];
    if (other == k || !Overlap(p, q)) continue;
    if (q.checks.motion || q.checks.alarm) q.checks.motion = q.checks.alarm = false;
  }
}

// The opposite direction of MotionAlarmRule: the period given loses its own boxes, and the other
// one keeps MD&Alarm.
void MotionRule(Periods& periods, int c) {
  if (c < 0 || c >= kSectionsPerDay) return;
  Period& p = periods[c];
  if (!p.checks.motion && !p.checks.alarm) return;
  for (int other = 0; other < kSectionsPerDay; ++other) {
    if (other != c && periods[other].checks.motionAlarm && Overlap(p, periods[other])) {
      p.checks.motion = p.checks.alarm = false;
      return;
    }
  }
}

// One pass is enough: neither rule changes an MD&Alarm box, and both can only clear MD and Alarm,
// so a later step cannot bring back a conflict already settled.
void Sweep(Periods& periods) {
  for (int k = 0; k < kSectionsPerDay; ++k) {
    MotionAlarmRule(periods, k);
    MotionRule(periods, k);  // the MD rule and the Alarm rule act alike
  }
}

int BeginSeconds(const TimeSection& s) {
  return static_cast<int>(std::min<uint32_t>(s.beginHour, 23) * 3600 + std::min<uint32_t>(s.beginMinute, 59) * 60 +
                          std::min<uint32_t>(s.beginSecond, 59));
}

int ShownEndSeconds(const TimeSection& s) {
  if (s.endHour >= 24) return kDaySeconds - 1;
  return static_cast<int>(s.endHour * 3600 + std::min<uint32_t>(s.endMinute, 59) * 60 + std::min<uint32_t>(s.endSecond, 59));
}

// Reverses ShownEndSeconds: 24:00:00 is shown as 86399 and stored as 24:00:00 again, and so is an
// end that was 23:59:59. The flags are not touched, and begin is not compared with end.
void StoreTimes(TimeSection& s, int beginSeconds, int endSeconds) {
  beginSeconds = std::clamp(beginSeconds, 0, kDaySeconds - 1);
  endSeconds = std::clamp(endSeconds, 0, kDaySeconds - 1);
  s.beginHour = static_cast<uint32_t>(beginSeconds / 3600);
  s.beginMinute = static_cast<uint32_t>(beginSeconds / 60 % 60);
  s.beginSecond = static_cast<uint32_t>(beginSeconds % 60);
  if (endSeconds == kDaySeconds - 1) {
    s.endHour = 24;
    s.endMinute = s.endSecond = 0;
    return;
  }
  s.endHour = static_cast<uint32_t>(endSeconds / 3600);
  s.endMinute = static_cast<uint32_t>(endSeconds / 60 % 60);
  s.endSecond = static_cast<uint32_t>(endSeconds % 60);
}

std::string PeriodError(const std::string& period, int k, const std::string& timeSettingError) {
  return period + " " + std::to_string(k) + " " + timeSettingError;
}

Triple ShowType(RecordStorageRecord& r, int bit) {
  const uint32_t b = Bit(bit);
  // Done before the masks are read, so the triple cannot show local and exigency together.
  if (r.localMask & b) r.exigencyMask &= ~b;
  Triple t;
  t.local = (r.localMask & b) != 0;
  t.net = (r.netMask & b) != 0;
  t.exigency = (r.exigencyMask & b) != 0;
  t.exigencyEnabled = !t.local;
  return t;
}

// A click on Local or Net cannot leave both off: clearing either one sets the other.
void Click(Triple& t, Column clicked) {
  switch (clicked) {
    case Column::Local:
      if (t.local)
        t.exigency = false;
      else
        t.net = true;
      break;
    case Column::Net:
      if (!t.net) t.local = true;
      // Tested after the line above, which may just have set local: unchecking Net on a type with
      // net and exigency ends with local alone.
      if (t.local) t.exigency = false;
      break;
    case Column::Exigency:
      if (t.local) t.exigency = false;
      break;
  }
  t.exigencyEnabled = !t.local;
}

// Writes the boxes as given without checking local against exigency; Click has to have settled
// that. The bits of other types stay.
void StoreType(RecordStorageRecord& r, int bit, const Triple& t) {
  const uint32_t b = Bit(bit);
  auto put = [b](uint32_t& mask, bool on) { mask = on ? (mask | b) : (mask & ~b); };
  put(r.localMask, t.local);
  put(r.netMask, t.net);
  put(r.exigencyMask, t.exigency);
}

}  // namespace tavix::paramdesk::schedule
