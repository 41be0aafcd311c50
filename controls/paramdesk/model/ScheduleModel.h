#pragma once
// The rules of the schedule page and its dialogs without a window: which bar cells a time
// section paints, how a period's check boxes code its flags, the overlap rules of the
// motion-and-alarm column, the time limits of a period, and the storage dialog's checks.
// Qt-free.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/paramdesk/model/ScheduleRecords.h"

namespace tavix::paramdesk::schedule {

// Bar colours (0x00BBGGRR): regular, motion, alarm, motion and alarm together.
inline constexpr uint32_t kRegularColour = 0x578B2Eu;
inline constexpr uint32_t kMotionColour = 0x20A5DAu;
inline constexpr uint32_t kAlarmColour = 0x2222B2u;
inline constexpr uint32_t kMotionAlarmColour = 0xEC6C3Cu;
inline constexpr int kCellsPerDay = 720;

// One painted range: cells begin..end-1 of a row of the record bar or of the snapshot bar.
struct BarSpan {
  bool snapshotBar = false;
  int row = 0;
  int begin = 0;
  int end = 0;
  uint32_t colour = 0;
  bool operator==(const BarSpan&) const = default;
};

struct DrawOptions {
  int protocolLevel = 5;
  bool showMotion = true;       // motion-detection recording drawn
  int recordRows = 3;           // 4 with the motion-and-alarm row
  bool snapshotBars = false;    // the snapshot bar exists
};

// A section's cells: two minutes a cell, seconds dropped; the end clamped to the day.
int BeginCell(const TimeSection& s);
int EndCell(const TimeSection& s);
// What a section paints; nothing for an empty or reversed range.
std::vector<BarSpan> Spans(const TimeSection& s, const DrawOptions& options);

// --- the period dialog ---

// Flag codings: 0 old record types, 1 enable only, 2 two periods with the old types, 3 new types.
enum Mode : int { kOldTypes = 0, kEnableOnly = 1, kTwoPeriods = 2, kNewTypes = 3 };

struct Checks {
  bool regular = false, motion = false, alarm = false, motionAlarm = false;
  bool snapRegular = false, snapMotion = false, snapAlarm = false;
  bool operator==(const Checks&) const = default;
};
Checks ShowFlags(uint32_t flags, int mode);
// The flags word of the checks; the bits the mode does not code are kept from old.
uint32_t StoreFlags(uint32_t old, const Checks& checks, int mode);

// A period as the dialog holds it: seconds of the day, [begin, end], and its checks.
struct Period {
  int begin = 0;
  int end = 0;
  Checks checks;
  bool motionEnabled = true;  // MD and Alarm boxes, off while MD&Alarm is checked
  bool alarmEnabled = true;
};
using Periods = std::array<Period, kSectionsPerDay>;
bool Overlap(const Period& a, const Period& b);
// MD&Alarm of period k: when checked it clears its own MD and Alarm and those of every
// overlapping period; MD and Alarm are enabled exactly when it is not checked.
void MotionAlarmRule(Periods& periods, int k);
// MD (or Alarm) of period c checked: cleared together with Alarm (MD) when an overlapping
// period has MD&Alarm.
void MotionRule(Periods& periods, int c);
// For each period: the MD&Alarm rule, then the MD rule, then the Alarm rule.
void Sweep(Periods& periods);

// Seconds of the day of a section's begin and end; an end hour of 24 shows as 23:59:59.
int BeginSeconds(const TimeSection& s);
int ShownEndSeconds(const TimeSection& s);
// Writes the times; an end of 23:59:59 is stored as 24:00:00.
void StoreTimes(TimeSection& s, int beginSeconds, int endSeconds);
// "Period 3 TimeSetting Error!" from the translated words.
std::string PeriodError(const std::string& period, int k, const std::string& timeSettingError);

// --- the storage dialog ---

// The record types' bits (regular, motion, alarm) and the snapshot types' bits.
inline constexpr std::array<int, 3> kRecordBits = {1, 2, 3};
inline constexpr std::array<int, 3> kSnapBits = {17, 18, 19};

struct Triple {
  bool local = false, net = false, exigency = false;
  bool exigencyEnabled = true;
  bool operator==(const Triple&) const = default;
};
enum class Column { Local, Net, Exigency };
// The boxes of a type; a set local bit clears the type's exigency bit in the record.
Triple ShowType(RecordStorageRecord& r, int bit);
// A click on one box of the triple (the box already shows its new state).
void Click(Triple& t, Column clicked);
void StoreType(RecordStorageRecord& r, int bit, const Triple& t);

}  // namespace tavix::paramdesk::schedule
