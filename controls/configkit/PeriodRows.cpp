/*
 * Copies one day's periods to other checked days and tells how many periods a mode stores.
 */
#include "controls/configkit/PeriodRows.h"

#include <algorithm>

namespace tavix::configkit::period {

int StoredPeriods(int mode) { return mode == kTwoPeriods ? 2 : kPeriods; }

void CopyDay(Section* block, int rows, int day, const std::array<bool, kMaxRows>& checked) {
  if (!block || day < 0 || day >= rows) return;
  for (int d = 0; d < std::min(rows, kMaxRows); ++d) {
    if (d == day || !checked[static_cast<size_t>(d)]) continue;
    // Day d starts at section d * 6, so day 2 is sections 12..17.
    std::copy_n(block + day * kPeriods, kPeriods, block + d * kPeriods);
  }
}

}  // namespace tavix::configkit::period
