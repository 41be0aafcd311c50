#pragma once
// The CDMA/GPRS page's rules without a window: the network types a device offers
// (configuration 36), the signal rows of the types in use (host row 110), how a bar is
// drawn for a signal, the dial periods as a week schedule and what a save writes. Bytes
// the page does not name go back as read.
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/devproto/EventLinkRecords.h"
#include "sdk/devproto/WirelessRecords.h"

namespace tavix::extrapages::dial {

using Record = devproto::wireless::DialRecord;
using Signals = devproto::wireless::SignalRecord;
inline constexpr int32_t kCommand = devproto::wireless::kDialConfig;
inline constexpr int32_t kNetworkCommand = 2;
inline constexpr int32_t kNetworkSize = 1852;
inline constexpr size_t kEnableLockAt = 796;  // of the network record: non-zero greys "Enable"
inline constexpr int32_t kSignalCommand = devproto::wireless::kSignalCommand;
inline constexpr int kTypes = 6;
inline constexpr int kRows = 5;
inline constexpr size_t kTextField = 128;

// "AUTOSEL", "TD_SCDMA", "WCDMA", "CDMA_1x", "EDGE", "EVDO" (English); "" outside 0..5.
const char* TypeName(int type);
// The types whose bit is set, in number order.
std::vector<int> OfferedTypes(uint32_t bits);

// One signal row: the offered types in the order CDMA_1x, EDGE, TD_SCDMA, WCDMA, EVDO.
struct SignalRow {
  int type = 0;
  int32_t value = 0;  // as the device reports it (the edit shows it)
  int drawn = 0;      // 0..100, what the bar shows
  bool inUse = false;
};
std::vector<SignalRow> SignalRows(uint32_t typeBits, const Signals& reported);
// A signal as its bar draws it: below 0 as 0, above 100 as 100.
int DrawnSignal(int32_t value);

// The bar left of a value edit whose left edge is x: the frame from x - 139 to x - 7, and
// the fill from x - 138 to its right edge in the colour of the value (none for 0).
struct Bar {
  int frameLeft = 0, frameRight = 0;
  int fillLeft = 0, fillRight = 0;
  uint32_t rgb = 0;  // 0xRRGGBB
  bool filled = false;
};
Bar BarOf(int x, int drawn);

// The dial periods as a week schedule (each of a period's first seven bytes one field),
// and back (the low byte of each field; the eighth byte stays).
devproto::eventlink::WeekSchedule ScheduleOf(const Record& record);
void StoreSchedule(const devproto::eventlink::WeekSchedule& schedule, Record& record);

// What the operator set, at a save.
struct Choice {
  bool activation = false;
  bool enable = false;
  std::string apn, dialNumber, user, password;
  int32_t keepAlive = 0;
  int type = -1;  // -1: none selected, the stored type stays
};
// Texts are cut to 127 bytes by whole characters, so each field keeps its terminator.
void Store(const Choice& choice, Record& record);
std::string FieldText(const char* field, size_t size);

}  // namespace tavix::extrapages::dial
