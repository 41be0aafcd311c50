#pragma once
// Thumb and value arithmetic of the skinned sliders (integer, multiplication first, in
// 64 bits). A track of no length maps every point to 0.
#include <cstdint>

#include "ui/base/ParseText.h"

namespace tavix {

struct SliderTrack {
  int32_t minimum = 0, maximum = 100;
  int32_t clientW = 0, clientH = 0;  // client rectangle
  int32_t thumbW = 0, thumbH = 0;    // thumb picture; 0 x 0 when there is none
  bool vertical = false;
  bool hasThumb = true;
};

// Top-left corner of the thumb for a value; (0, 0) when the range is empty or there is no
// thumb picture.
CPoint ThumbPosition(const SliderTrack& track, int32_t value);
// The value for a thumb corner, limited to the range; 0 when the range is empty, the
// client width is 0 or the thumb leaves no room to move.
int32_t ValueForThumb(const SliderTrack& track, CPoint thumb);
// Percent (0..100) of x in a client width; 0 for a width of 0 or less.
int32_t PercentOfWidth(int32_t x, int32_t width);

}  // namespace tavix
