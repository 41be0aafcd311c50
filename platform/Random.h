#pragma once
// Random bytes from the system's random source (getrandom, else /dev/urandom), drawn fresh
// for every call: for ids a peer must not guess. Never falls back to a seeded generator.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "platform/Export.h"

namespace tavix::platform {

// Fills the whole buffer; false (contents unspecified) when no system source can be read.
TAVIX_PLATFORM_API bool FillRandom(void* buffer, size_t length);

// A fresh non-zero 32-bit value; 0 only when no system source can be read.
TAVIX_PLATFORM_API uint32_t RandomU32();

// The getrandom(2) signature; FillRandomFrom lets tests stand in for the kernel call.
using GetRandomFn = ssize_t (*)(void* buffer, size_t length, unsigned int flags);
// FillRandom with `source` in place of getrandom: retried on EINTR and short reads, and any
// other failure reads the rest from `fallbackPath` (normally /dev/urandom).
TAVIX_PLATFORM_API bool FillRandomFrom(GetRandomFn source, const char* fallbackPath, void* buffer, size_t length);

}  // namespace tavix::platform
