#pragma once
// The manual alarm control page record (page commands 49, 50, 51, 53 and 56) and the
// rules of its output mode grid, without a window. Qt-free, packed, little-endian.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tavix::paramdesk::manual {

#pragma pack(push, 1)

struct ManualControlPageRecord {
  uint32_t reserved0;
  int32_t protocolLevel;
  uint8_t deviceType;
  uint8_t videoInCount;
  uint8_t alarmOutCount;
  uint8_t alarmInCount;
  uint32_t reserved12;
  uint8_t recordBytes[32];  // page command 56
  uint32_t outputsValid;
  uint16_t alarmOutState[8];
  uint32_t modesValid;
  uint16_t alarmOutMode[8];  // 0 stop, 1 manual, 2 schedule
  uint32_t wirelessValid;
  int32_t wirelessPresent;
  uint32_t reserved96;
  int32_t wirelessOutCount;
  uint8_t reserved104[36];
  uint16_t wirelessOutState[8];
  uint32_t inputsValid;
  uint16_t alarmInState[32];
};
static_assert(sizeof(ManualControlPageRecord) == 224);
static_assert(offsetof(ManualControlPageRecord, outputsValid) == 48);
static_assert(offsetof(ManualControlPageRecord, alarmOutMode) == 72);
static_assert(offsetof(ManualControlPageRecord, wirelessOutCount) == 100);
static_assert(offsetof(ManualControlPageRecord, wirelessOutState) == 140);
static_assert(offsetof(ManualControlPageRecord, alarmInState) == 160);

#pragma pack(pop)

inline constexpr int kOfferedOutputs = 8;   // toggles and state boxes
inline constexpr int kModeColumns = 16;     // output columns of the mode grid
inline constexpr int kMaxInputs = 32;
// The protocol level from which the device keeps its input states itself.
inline constexpr int32_t kInputLevelLimit = 5;

// Grid rows: 0 schedule, 1 manual, 2 stop.
enum Row : int { kSchedule = 0, kManual = 1, kStop = 2 };
int RowOfMode(uint16_t mode);  // 2 schedule, 1 manual, anything else stop
uint16_t ModeOfRow(int row);

// Outputs offered of a count: 0..8.
int OfferedOutputs(int32_t count);
// The "All" column: row r is set exactly when each of the first `outputs` columns (at
// most 16; none: no row) has row r set. rowOf[k]: the row set in column k, -1 none.
std::array<bool, 3> AllColumn(const std::array<int, kModeColumns>& rowOf, int outputs);

}  // namespace tavix::paramdesk::manual
