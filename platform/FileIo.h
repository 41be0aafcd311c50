#pragma once
// Small helpers for raw file descriptors.
#include <cstddef>

#include "platform/Export.h"

namespace tavix::platform {

// Writes every byte, retrying after interruptions and short writes. False on an error.
TAVIX_PLATFORM_API bool WriteAll(int fd, const char* data, size_t size);

}  // namespace tavix::platform
