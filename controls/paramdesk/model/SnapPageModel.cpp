/*
 * Turns one channel's capability entry into the choices a snapshot page can offer, and moves a
 * chosen resolution to a code the channel's mask contains. The functions keep no state: each works
 * from its arguments and returns a new value, so they can be called in any order. Device counts go
 * through Bounded before they limit an array index.
 */
#include "controls/paramdesk/model/SnapPageModel.h"

#include <algorithm>
#include <cstdlib>

namespace tavix::paramdesk::snap {

namespace {

constexpr const char* kResolutions[16] = {"D1",   "HD1", "BCIF", "CIF",  "QCIF", "VGA",  "QVGA",  "SVCD",
                                          "QQVGA", "SVGA", "XVGA", "WXGA", "SXGA", "WSXGA", "UXGA", "WUXGA"};

// N is deduced from the array itself, so the limit follows a change of the record layout. A
// negative count gives 0 and thus an empty list; 200 against the 128 frame rates gives 128.
template <size_t N, typename T>
int Bounded(int32_t count, const T (&)[N]) {
  return std::clamp<int32_t>(count, 0, static_cast<int32_t>(N));
}

}  // namespace

std::string ResolutionName(int code) { return code >= 0 && code < 16 ? kResolutions[code] : ""; }

std::string FrameRateText(int rate, const std::string& sheet, const std::string& second) {
  return std::to_string(std::abs(rate)) + (rate > 0 ? sheet + "/" + second : second + "/" + sheet);
}

std::vector<Item> FrameRateItems(const SnapCapEntry& cap, const std::string& sheet, const std::string& second) {
  std::vector<Item> items;
  for (int i = 0; i < Bounded(cap.frameRateCount, cap.frameRates); ++i) {
    const int rate = cap.frameRates[i];
    // Zero is neither a rate nor a period, so the slot is skipped.
    if (rate != 0) items.push_back({FrameRateText(rate, sheet, second), rate});
  }
  return items;
}

std::vector<Item> ResolutionItems(const SnapCapEntry& cap) {
  std::vector<Item> items;
  for (int code = 0; code < 16; ++code)
    if (cap.resolutionMask & (1u << code)) items.push_back({kResolutions[code], code});
  return items;
}

std::vector<Item> QualityItems(const SnapCapEntry& cap, int qualityNum) {
  std::vector<Item> items;
  const int count = Bounded(cap.qualityCount, cap.qualities);
  const int shown = std::clamp(qualityNum, 0, count);
  // Starts at count - shown to keep the tail in device order: 6 qualities with qualityNum 4 give
  // indices 2 to 5.
  for (int i = count - shown; i < count; ++i) items.push_back({std::to_string(cap.qualities[i]) + "%", cap.qualities[i]});
  return items;
}

std::vector<int> Modes(const SnapCapEntry& cap) {
  std::vector<int> modes;
  for (int i = 0; i < Bounded(cap.modeCount, cap.modes); ++i)
    if (cap.modes[i] <= 1) modes.push_back(cap.modes[i]);
  return modes;
}

std::vector<int> Formats(const SnapCapEntry& cap) {
  std::vector<int> formats;
  for (int i = 0; i < Bounded(cap.formatCount, cap.formats); ++i)
    if (cap.formats[i] <= 1) formats.push_back(cap.formats[i]);
  return formats;
}

int StoredResolution(int selected, uint32_t mask) {
  // A negative selection starts at code 0. With only bits 3 and 5 set, 4 gives 5 and 6 gives 16.
  for (int code = std::max(selected, 0); code < 16; ++code)
    if (mask & (1u << code)) return code;
  return 16;
}

}  // namespace tavix::paramdesk::snap
