#pragma once
// The ALSA library's own messages (a missing card, an unknown device name) go to the
// program's log at debug level instead of straight to stderr. Every part of the platform
// that opens an ALSA device calls this first; once per process, any thread.
#include "platform/Export.h"

namespace tavix::platform {

TAVIX_PLATFORM_API void RouteAlsaMessagesToLog();

}  // namespace tavix::platform
