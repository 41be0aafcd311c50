#pragma once
// Changes made to decoded BGRA pictures on the decode worker: the hue turn of the colour
// settings, the overlay frame of PlaySdk_Ordinal39, and the crop of a display region.
#include <cstdint>
#include <memory>

#include "sdk/playsdk/VideoSurface.h"

namespace tavix::playsdk {

// Turns every pixel's hue around the grey axis, keeping its luma: hue 0 to 128, 64 leaves
// the picture as it is, 0 and 128 both turn by half a circle.
PLAYSDK_API void RotateHue(VideoFrame& picture, int hue);

// Draws a frame `thickness` pixels wide along the picture's edges in a colour given as
// 0x00BBGGRR.
PLAYSDK_API void DrawBorder(VideoFrame& picture, uint32_t colour, int thickness);

// The part of the picture inside `rect` (clipped to the picture), or null when nothing of
// it lies inside. Time stamp and frame number are kept.
PLAYSDK_API std::shared_ptr<VideoFrame> CropPicture(const VideoFrame& picture, const PlaySdkRect& rect);

}  // namespace tavix::playsdk
