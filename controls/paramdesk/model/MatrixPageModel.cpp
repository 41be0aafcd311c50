/*
 * Holds the rules of the matrix page: it moves channel masks to and from button checks and limits
 * the counts a record delivers before they are used as indices. For spot outputs, LayoutFor gives
 * button counts per split, RowButtons caps them for a row, and ShowSpot and ApplySpot use the same
 * counts to read and write the masks.
 */
#include "controls/paramdesk/model/MatrixPageModel.h"

#include <algorithm>

namespace tavix::paramdesk::matrix {

int GroupCount(const MatrixPageRecord& record) { return std::clamp(record.groupCount, 0, kPageGroups); }

int PagingCount(const MatrixPageRecord& record, bool highCapacity, int ownChannels) {
  return std::clamp(highCapacity ? record.channelCount : ownChannels, 0, kMaxChannels);
}

int FirstRowButtons(int ownChannels) { return std::clamp(ownChannels, 0, 16); }

std::vector<bool> GroupChecks(const MatrixPageRecord& record, int group, int ownChannels) {
  std::vector<bool> checks(kRowButtons, false);
  if (group < 0 || group >= GroupCount(record)) return checks;
  const uint32_t mask = record.groups[group].channelMask;
  for (int j = 0; j < std::clamp(ownChannels, 0, kMaxChannels); ++j) checks[static_cast<size_t>(j)] = (mask >> j) & 1u;
  return checks;
}

// Bit j stands for button j, so checks 0 and 2 give mask 5. Checks beyond ownChannels are left out
// of the mask.
uint32_t MaskOf(const std::vector<bool>& checks, int ownChannels) {
  uint32_t mask = 0;
  const int n = std::min(std::clamp(ownChannels, 0, kMaxChannels), static_cast<int>(checks.size()));
  for (int j = 0; j < n; ++j)
    if (checks[static_cast<size_t>(j)]) mask |= 1u << j;
  return mask;
}

PageShow ArrowShow(bool second, int pagingCount) {
  PageShow show;
  // Buttons that neither loop reaches keep -1, apart from the 0 and 1 that the arrows switch
  // between.
  show.state.fill(-1);
  for (int j = 0; j < 16; ++j) show.state[static_cast<size_t>(j)] = second ? 0 : 1;
  if (pagingCount > 16)
    for (int j = 16; j < std::min(pagingCount, kRowButtons); ++j) show.state[static_cast<size_t>(j)] = second ? 1 : 0;
  return show;
}

SpotLayout LayoutFor(int rawChannels) {
  switch (rawChannels) {
    // Entries are indexed by a row's pair: with 8 channels entry 1 is 4, so a row of pair 1 gets
    // at most 4 buttons. Other channel counts give no buttons.
    case 16: return {16, 0, 4, 16, 2, 1, 0, 0, 0, 0, 0};
    case 8: return {8, 4, 2, 8, 0, 0, 0, 0, 0, 0, 0};
    case 4: return {4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    default: return {};
  }
}

int RowButtons(const SpotLayout& layout, int row) {
  if (row < 0 || row >= kSpotRowCount) return 0;
  const SpotRow& r = kSpotRows[row];
  return std::clamp(layout[static_cast<size_t>(r.pair)], 0, r.maxButtons);
}

int SpotCount(const SpotMatrixRecord& record) {
  // The minimum is taken unsigned, so a huge count cannot become negative in the cast.
  return static_cast<int>(std::min<uint32_t>(record.spotCount, kSpotOutputs));
}

void ShowSpot(const SpotMatrixRecord& record, const SpotLayout& layout, SpotForm& form) {
  // All outputs share one form, so enable and interval end up as those of the last output.
  for (int o = 0; o < SpotCount(record); ++o) {
    const auto& spot = record.spots[o];
    form.enable = spot.tourEnable != 0;
    form.interval = spot.tourIntervalSec;
    for (int r = 0; r < kSpotRowCount; ++r) {
      const int pair = kSpotRows[r].pair;
      // A split whose mode differs from its own index leaves the row's checks as they were.
      if (spot.splits[pair].mode != pair) continue;
      const int buttons = RowButtons(layout, r);
      for (int j = 0; j < buttons; ++j)
        form.checks[static_cast<size_t>(r)][static_cast<size_t>(j)] = (spot.splits[pair].mask >> j) & 1u;
    }
  }
}

void ApplySpot(const SpotForm& form, const SpotLayout& layout, SpotMatrixRecord& record) {
  for (int o = 0; o < SpotCount(record); ++o) {
    auto& spot = record.spots[o];
    spot.tourEnable = form.enable ? 1 : 0;
    spot.tourIntervalSec = form.interval;
    for (int r = 0; r < kSpotRowCount; ++r) {
      // Each counted output gets the same masks; a row without buttons writes 0, and the split's
      // mode is not touched.
      uint32_t mask = 0;
      const int buttons = RowButtons(layout, r);
      for (int j = 0; j < buttons; ++j)
        if (form.checks[static_cast<size_t>(r)][static_cast<size_t>(j)]) mask |= 1u << j;
      spot.splits[kSpotRows[r].pair].mask = mask;
    }
  }
}

int ClampInterval(int seconds) { return std::clamp(seconds, kIntervalMin, kIntervalMax); }

}  // namespace tavix::paramdesk::matrix
