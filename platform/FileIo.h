#pragma once
// Small helpers for raw file descriptors.
#include <cstddef>
#include <string>

#include "platform/Export.h"

namespace tavix::platform {

// Writes every byte, retrying after interruptions and short writes. False on an error.
TAVIX_PLATFORM_API bool WriteAll(int fd, const char* data, size_t size);

enum class FileRead { Ok, Missing, Unreadable };
// The whole regular file at the path into `out` (empty unless Ok); `error` is the errno of
// a failure (EISDIR or EINVAL for a path that is no regular file), 0 for Ok.
TAVIX_PLATFORM_API FileRead ReadRegularFile(const std::string& path, std::string& out, int& error);

}  // namespace tavix::platform
