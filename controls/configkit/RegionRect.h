#pragma once
// One rectangle of the region grid: client coordinates, right and bottom exclusive.
#include <cstddef>
#include <cstdint>

namespace tavix::configkit {

#pragma pack(push, 1)
struct RegionRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  uint32_t reserved[3] = {0, 0, 0};
  uint32_t colour = 0;  // COLORREF

  bool operator==(const RegionRect&) const = default;
  bool IsEmpty() const { return *this == RegionRect{}; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};
#pragma pack(pop)
static_assert(sizeof(RegionRect) == 32);
static_assert(offsetof(RegionRect, colour) == 28);

}  // namespace tavix::configkit
