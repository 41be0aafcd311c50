#pragma once
// Handles of live objects for message values: where a message names a window (the target
// of a drop, say), it carries the window's handle, never its address. An object keeps one
// handle for its life; a handle of a destroyed object resolves to nothing.
#include <cstdint>

#include "platform/Export.h"

class QObject;

namespace tavix::platform {

// The object's handle (> 0), made on first use; 0 for null. Any thread.
TAVIX_PLATFORM_API int32_t ObjectHandle(QObject* object);
// The live object of the handle; null for 0, unknown and stale handles. Use the object on
// its own thread only.
TAVIX_PLATFORM_API QObject* ObjectFromHandle(int32_t handle);

}  // namespace tavix::platform
