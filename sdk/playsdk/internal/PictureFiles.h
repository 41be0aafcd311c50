#pragma once
// Writing a picture to a BMP or JPEG file.
#include <string>

#include "sdk/playsdk/VideoSurface.h"

namespace tavix::playsdk {

// 24-bit bottom-up BMP. False when the file cannot be written.
bool WriteBmp(const VideoFrame& picture, const std::string& path);
// Baseline JPEG (libavcodec's MJPEG encoder). False when the file cannot be written.
bool WriteJpeg(const VideoFrame& picture, const std::string& path);

}  // namespace tavix::playsdk
