#pragma once
// The matrix group and spot output page records (page commands 58 and 59) and their rules
// without a window: counts held to the records' arrays, the paging of more than 16
// channels, the spot layout by channel count and the masks the buttons make. Qt-free.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sdk/devproto/ServiceLayouts.h"
#include "sdk/webjson/WebJsonRecords.h"

namespace tavix::paramdesk::matrix {

inline constexpr int kPageGroups = 4;
inline constexpr int kMaxChannels = 32;
inline constexpr int kRowButtons = 32;

#pragma pack(push, 1)
// Page command 58: the first 348 bytes of configuration 11, the word at 344 the device's
// channel count (a save writes the groups only).
struct MatrixPageRecord {
  uint32_t reserved0;
  int32_t groupCount;
  devproto::layout::MatrixGroupEntry groups[kPageGroups];
  uint8_t reserved312[32];
  int32_t channelCount;
};
#pragma pack(pop)
static_assert(sizeof(MatrixPageRecord) == 348);
static_assert(offsetof(MatrixPageRecord, channelCount) == 344);

// The groups the page shows: the record's count held to 0..4.
int GroupCount(const MatrixPageRecord& record);
// The channels the arrows page through: the record's count with the high-capacity flag,
// else the device's own count; held to 0..32.
int PagingCount(const MatrixPageRecord& record, bool highCapacity, int ownChannels);
// Buttons shown in a row at first: the own channels, at most 16.
int FirstRowButtons(int ownChannels);
// Buttons of group g checked from its mask, channel j below the own count (at most 32).
std::vector<bool> GroupChecks(const MatrixPageRecord& record, int group, int ownChannels);
// The mask of a row's checks, channel j below the own count.
uint32_t MaskOf(const std::vector<bool>& checks, int ownChannels);
// Which of a row's 32 buttons "<" (first page) or ">" (second page) shows; the buttons
// past the paging count (all of the second page when it is at most 16) stay as they are.
struct PageShow {
  std::array<int, kRowButtons> state{};  // 1 shown, 0 hidden, -1 unchanged
};
PageShow ArrowShow(bool second, int pagingCount);

// --- spot outputs ---

using SpotMatrixRecord = webjson::records::SpotMatrixRecord;  // page command 59
inline constexpr int kSpotOutputs = 4;
inline constexpr int kSplitPairs = 11;
inline constexpr int kIntervalMin = 5, kIntervalMax = 120;

// The five rows of the page: the pair they read and write and their first button.
struct SpotRow {
  int pair;
  int firstButton;
  int maxButtons;
};
inline constexpr SpotRow kSpotRows[] = {{0, 8200, 16}, {2, 8232, 16}, {3, 8264, 16}, {4, 8296, 16}, {5, 1079, 1}};
inline constexpr int kSpotRowCount = 5;

// Buttons a split mode shows by the device's raw channel count (16, 8 or 4; any other: 0).
using SpotLayout = std::array<int, kSplitPairs>;
SpotLayout LayoutFor(int rawChannels);
// Buttons row r shows under the layout (the "View 16" row at most its one button).
int RowButtons(const SpotLayout& layout, int row);

// The outputs the record counts, held to 0..4.
int SpotCount(const SpotMatrixRecord& record);

// The page's form: enable, interval and per row its buttons' checks.
struct SpotForm {
  bool enable = false;
  int interval = 0;
  std::array<std::array<bool, 16>, kSpotRowCount> checks{};
};
// Fills the form from every output in turn (the last one's values stay); a pair whose mode
// field is not its own leaves its row as it was. An empty record leaves the form.
void ShowSpot(const SpotMatrixRecord& record, const SpotLayout& layout, SpotForm& form);
// Writes the form into every output below the count: enable, interval and each row's mask
// from the buttons below the row's count. The mode fields are never written.
void ApplySpot(const SpotForm& form, const SpotLayout& layout, SpotMatrixRecord& record);
int ClampInterval(int seconds);

}  // namespace tavix::paramdesk::matrix
