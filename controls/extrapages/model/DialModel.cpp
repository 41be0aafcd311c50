/*
 * Holds the rules for showing and storing a wireless dial record. Type bits select the names and
 * signal rows, and each row's value is clamped for drawing and can then be turned into bar
 * geometry and colour. The weekly periods are copied field by field into the schedule form used
 * elsewhere and back again. Store writes the remaining choices into the record and leaves the
 * periods alone.
 */
#include "controls/extrapages/model/DialModel.h"

#include <algorithm>
#include <cstring>

namespace tavix::extrapages::dial {

namespace {

void PutText(char* field, size_t size, const std::string& text) {
  // One byte is kept for the NUL, then the cut moves back until it no longer falls inside a UTF-8
  // character. With a 4-byte field, "ab" followed by a two-byte character starts at n = 3, steps
  // back to 2 and stores "ab". The size must be at least 1, or size - 1 wraps.
  size_t n = std::min(text.size(), size - 1);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), n);
}

}  // namespace

const char* TypeName(int type) {
  static constexpr const char* kNames[kTypes] = {"AUTOSEL", "TD_SCDMA", "WCDMA", "CDMA_1x", "EDGE", "EVDO"};
  return type >= 0 && type < kTypes ? kNames[type] : "";
}

std::vector<int> OfferedTypes(uint32_t bits) {
  std::vector<int> types;
  for (int i = 0; i < kTypes; ++i) {
    if (bits & (1u << i)) types.push_back(i);
  }
  return types;
}

int DrawnSignal(int32_t value) { return std::clamp<int32_t>(value, 0, 100); }

std::vector<SignalRow> SignalRows(uint32_t typeBits, const Signals& reported) {
  // Rows appear in this order, not by type number. Type 0 must stay out, because the signal index
  // is type - 1.
  static constexpr int kOrder[kRows] = {3, 4, 1, 2, 5};
  std::vector<SignalRow> rows;
  for (int type : kOrder) {
    if (!(typeBits & (1u << type))) continue;
    SignalRow row;
    row.type = type;
    // The reported value is kept as it came, and the clamped one goes beside it for drawing.
    row.value = reported.signal[type - 1];
    row.drawn = DrawnSignal(row.value);
    row.inUse = reported.typeInUse == type;
    rows.push_back(row);
  }
  return rows;
}

Bar BarOf(int x, int drawn) {
  Bar bar;
  bar.frameLeft = x - 139;
  bar.frameRight = x - 7;
  bar.fillLeft = x - 138;
  const int value = DrawnSignal(drawn);
  // The width is 1.3 pixels per point less 5, cut to a whole number: 50 gives 60, so the fill ends
  // at x - 78, and 100 ends at x - 13, inside the frame. At 0 the right edge lies left of the
  // fill's start, which is why filled is reported apart.
  bar.fillRight = x - 138 + static_cast<int>(value * 1.3 - 5);
  bar.filled = value > 0;
  if (value >= 75) bar.rgb = 0x339966;
  else if (value >= 50) bar.rgb = 0x00FF00;
  else if (value >= 25) bar.rgb = 0xFFFF00;
  else bar.rgb = 0xFF0000;
  return bar;
}

devproto::eventlink::WeekSchedule ScheduleOf(const Record& record) {
  devproto::eventlink::WeekSchedule schedule{};
  for (int d = 0; d < 7; ++d) {
    for (int s = 0; s < 6; ++s) {
      const devproto::wireless::DialSection& p = record.periods[d][s];
      devproto::eventlink::TimeSection& t = schedule.sections[d][s];
      // The values are assigned by position, so their order must follow the member order of
      // TimeSection.
      t = {p.enable, p.beginHour, p.beginMinute, p.beginSecond, p.endHour, p.endMinute, p.endSecond};
    }
  }
  return schedule;
}

void StoreSchedule(const devproto::eventlink::WeekSchedule& schedule, Record& record) {
  for (int d = 0; d < 7; ++d) {
    for (int s = 0; s < 6; ++s) {
      const devproto::eventlink::TimeSection& t = schedule.sections[d][s];
      devproto::wireless::DialSection& p = record.periods[d][s];
      // The record holds these fields as single bytes, so each cast keeps the low 8 bits.
      p.enable = static_cast<uint8_t>(t.enable);
      p.beginHour = static_cast<uint8_t>(t.beginHour);
      p.beginMinute = static_cast<uint8_t>(t.beginMinute);
      p.beginSecond = static_cast<uint8_t>(t.beginSecond);
      p.endHour = static_cast<uint8_t>(t.endHour);
      p.endMinute = static_cast<uint8_t>(t.endMinute);
      p.endSecond = static_cast<uint8_t>(t.endSecond);
    }
  }
}

std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

void Store(const Choice& choice, Record& record) {
  record.activation = choice.activation ? 1 : 0;
  record.enable = choice.enable ? 1 : 0;
  // PutText clears the whole field first, so nothing of a longer old text stays behind a shorter
  // new one, and an empty choice empties the field.
  PutText(record.apn, sizeof record.apn, choice.apn);
  PutText(record.dialNumber, sizeof record.dialNumber, choice.dialNumber);
  PutText(record.user, sizeof record.user, choice.user);
  PutText(record.password, sizeof record.password, choice.password);
  record.keepAlive = choice.keepAlive;
  // A negative type means none was chosen and keeps the stored type.
  if (choice.type >= 0) record.type = choice.type;
}

}  // namespace tavix::extrapages::dial
