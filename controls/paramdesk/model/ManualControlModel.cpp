/*
 * Converts between device mode values and grid rows, whose orders differ, and works out the limits
 * and the "All" column of the output grid.
 */
#include "controls/paramdesk/model/ManualControlModel.h"

#include <algorithm>

namespace tavix::paramdesk::manual {

int RowOfMode(uint16_t mode) { return mode == 2 ? kSchedule : mode == 1 ? kManual : kStop; }

uint16_t ModeOfRow(int row) { return row == kSchedule ? 2 : row == kManual ? 1 : 0; }

int OfferedOutputs(int32_t count) { return std::clamp<int32_t>(count, 0, kOfferedOutputs); }

std::array<bool, 3> AllColumn(const std::array<int, kModeColumns>& rowOf, int outputs) {
  std::array<bool, 3> all{};
  const int n = std::clamp(outputs, 0, kModeColumns);
  // all_of is true for an empty range, so without this return zero outputs would set all three
  // rows.
  if (n == 0) return all;
  for (int row = 0; row < 3; ++row)
    all[static_cast<size_t>(row)] = std::all_of(rowOf.begin(), rowOf.begin() + n, [row](int r) { return r == row; });
  return all;
}

}  // namespace tavix::paramdesk::manual
