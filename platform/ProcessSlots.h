#pragma once
// Process-wide singletons of static libraries live here, in the one shared platform
// library, so that a library linked into several modules still has one instance.
#include "platform/Export.h"

namespace tavix::platform {

enum class ProcessSlot {
  LanguageService,
  ModalService,
  Count
};

// The pointer stored in a slot (null until set). Not locked: singletons are created on
// the UI thread during start-up, before other threads run.
TAVIX_PLATFORM_API void* GetProcessSlot(ProcessSlot slot);
TAVIX_PLATFORM_API void SetProcessSlot(ProcessSlot slot, void* value);

}  // namespace tavix::platform
