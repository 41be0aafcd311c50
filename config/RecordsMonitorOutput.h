#pragma once
// Records of the saved monitor state and of the decode-card outputs.
#include <array>
#include <cstdint>

namespace tavix {

// One saved picture of a main video window.
struct MonitorWndItem {
  int32_t windowIndex = 0;
  int32_t subWindow = 0;
  int32_t deviceId = 0;
  int32_t channelId = 0;
  int32_t streamType = 0;
  bool operator==(const MonitorWndItem&) const = default;
};

inline constexpr int kVdcDecodeChannels = 96;

// One output of the decode card.
struct VdcOutputEntry {
  int32_t displayChannel = -1;
  int32_t windowIndex = -1;  // the output's number and the store's key
  int32_t windowType = 0;
  int32_t areaType = 1;  // 1, 4, 9 or 16 areas; any other value: none
  std::array<int32_t, 16> decodeChannel = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t streamMode = 1;
  int32_t top = 0;
  int32_t left = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t brightness = 125;
  int32_t outputPc = 1;
  int8_t vgaOutputPc = 2;
  bool operator==(const VdcOutputEntry&) const = default;

  // The number of areas the area type gives.
  int AreaCount() const { return areaType == 1 || areaType == 4 || areaType == 9 || areaType == 16 ? areaType : 0; }
};

}  // namespace tavix
