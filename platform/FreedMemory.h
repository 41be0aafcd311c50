#pragma once
// Freed heap memory back to the system. glibc keeps what is freed inside its arenas (one
// per thread, up to eight per core) and gives back only what reaches an arena's top, so
// after many streams close and others open (a re-login of a full wall) the process stays
// larger by what the new streams did not fill again, while the heap in use is the same.
#include "platform/Export.h"

namespace tavix::platform {

// Releases every whole free page of every arena (malloc_trim; about 0.1 s with a full
// wall of 121 streams). Does nothing without glibc.
TAVIX_PLATFORM_API void ReturnFreedMemory();

}  // namespace tavix::platform
