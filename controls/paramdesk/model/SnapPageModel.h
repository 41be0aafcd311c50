#pragma once
// The snapshot page's lists without a window: the frame rate, resolution and quality items
// a channel offers and the resolution a choice is stored as. Every count read from the
// device is bounded by its array. Qt-free.
#include <cstdint>
#include <string>
#include <vector>

#include "controls/paramdesk/model/SnapRecords.h"

namespace tavix::paramdesk::snap {

struct Item {
  std::string text;
  int data = 0;
  bool operator==(const Item&) const = default;
};

// Resolution codes 0..15 by name; "" for others.
std::string ResolutionName(int code);
// "1 Sheet/Second" for 1, "5 Second/Sheet" for -5, from the translated words.
std::string FrameRateText(int rate, const std::string& sheet, const std::string& second);
std::vector<Item> FrameRateItems(const SnapCapEntry& cap, const std::string& sheet, const std::string& second);
std::vector<Item> ResolutionItems(const SnapCapEntry& cap);
// The last min(count, qualityNum) qualities, as "80%".
std::vector<Item> QualityItems(const SnapCapEntry& cap, int qualityNum);
// Modes (0 timing, 1 spring) and image formats (0 BMP, 1 JPG) the channel lists.
std::vector<int> Modes(const SnapCapEntry& cap);
std::vector<int> Formats(const SnapCapEntry& cap);
// The first code at or above the selected one that the mask offers; 16 when none up to 15.
int StoredResolution(int selected, uint32_t mask);

}  // namespace tavix::paramdesk::snap
