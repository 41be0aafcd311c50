#pragma once
// PNG files of pictures the simulators and the software board draw: 8-bit RGB, written
// beside the target and renamed, so that a reader never sees half a file.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Export.h"

namespace tavix::platform {

// `rgb` holds width x height pixels of three bytes (red, green, blue), rows top down.
// False, with the reason in `error` when given, for an empty or mis-sized picture or a
// failed write (nothing is left at the path then).
TAVIX_PLATFORM_API bool WriteRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
                                    std::string* error = nullptr);

}  // namespace tavix::platform
