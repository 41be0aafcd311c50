#pragma once
// Three example record pages, each a PageSpec over a packed record, using every binding
// kind between them, and a hand-written image of each record as a device would hold it.
#include <cstddef>
#include <cstdint>

#include "ui/kit/PageSpec.h"

namespace tavix::test {

#pragma pack(push, 1)
// A channel's title overlay.
struct ExampleTitleRecord {
  char name[32];       // UTF-8, at most 16 bytes, NUL-padded
  int16_t offsetX;     // -100..100
  uint16_t port;       // 1..65535
  uint8_t shown;       // 0 or 1
  uint8_t language;    // combo index
  uint8_t position;    // radio: 0 top left, 1 top right, 2 bottom left, 3 bottom right
  uint8_t reserved;
};
// The device's network settings.
struct ExampleNetworkRecord {
  uint32_t address;    // IPv4, first field in the highest byte
  char gateway[16];    // IPv4 as dotted text
  uint32_t mtu;        // 576..1500
  int32_t timeZone;    // hours, -12..14
  uint16_t bitRate;    // kbit/s, one of the list's values
  uint8_t mode;        // radio: 1 DHCP, 2 static, 4 PPPoE
  uint8_t keepAlive;   // 0 or 1
  char host[24];       // UTF-8, at most 23 bytes
};
// A channel's detection plan.
struct ExampleScheduleRecord {
  uint32_t start;       // seconds since midnight
  uint32_t end;         // seconds since midnight
  uint32_t firstDay;    // year * 10000 + month * 100 + day
  uint32_t days;        // bit 0 Sunday .. bit 6 Saturday; higher bits belong to the device
  double sensitivity;   // 0..100
  int8_t priority;      // -5..5
  uint8_t weekStart;    // 7 Sunday, 1 Monday
  uint8_t reserved[2];
};
#pragma pack(pop)

static_assert(sizeof(ExampleTitleRecord) == 40);
static_assert(offsetof(ExampleTitleRecord, offsetX) == 32 && offsetof(ExampleTitleRecord, port) == 34);
static_assert(offsetof(ExampleTitleRecord, shown) == 36 && offsetof(ExampleTitleRecord, position) == 38);
static_assert(sizeof(ExampleNetworkRecord) == 56);
static_assert(offsetof(ExampleNetworkRecord, gateway) == 4 && offsetof(ExampleNetworkRecord, mtu) == 20);
static_assert(offsetof(ExampleNetworkRecord, bitRate) == 28 && offsetof(ExampleNetworkRecord, mode) == 30);
static_assert(offsetof(ExampleNetworkRecord, host) == 32);
static_assert(sizeof(ExampleScheduleRecord) == 28);
static_assert(offsetof(ExampleScheduleRecord, days) == 12 && offsetof(ExampleScheduleRecord, sensitivity) == 16);
static_assert(offsetof(ExampleScheduleRecord, priority) == 24 && offsetof(ExampleScheduleRecord, weekStart) == 25);

// Control ids of the example pages.
enum ExampleControl : int {
  kTitleName = 1001,
  kTitleOffset,
  kTitlePort,
  kTitleShown,
  kTitleLanguage,
  kTitleTopLeft,
  kTitleTopRight,
  kTitleBottomLeft,
  kTitleBottomRight,

  kNetAddress = 1101,
  kNetGateway,
  kNetMtu,
  kNetTimeZone,
  kNetBitRate,
  kNetDhcp,
  kNetStatic,
  kNetPppoe,
  kNetKeepAlive,
  kNetHost,

  kPlanStart = 1201,
  kPlanEnd,
  kPlanFirstDay,
  kPlanSunday,  // .. kPlanSunday + 6 Saturday
  kPlanSaturday = kPlanSunday + 6,
  kPlanSensitivity,
  kPlanPriority,
  kPlanWeekStart,
};

ui::PageSpec ExampleTitlePage();
ui::PageSpec ExampleNetworkPage();
ui::PageSpec ExampleSchedulePage();

// The hand-written records the examples start from.
ui::RecordBytes ExampleTitleBytes();
ui::RecordBytes ExampleNetworkBytes();
ui::RecordBytes ExampleScheduleBytes();

}  // namespace tavix::test
