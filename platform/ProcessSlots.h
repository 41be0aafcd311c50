#pragma once
// Process-wide singletons of static libraries live here, in the one shared platform
// library, so that a library linked into several modules still has one instance.
#include "platform/Export.h"

namespace tavix::platform {

enum class ProcessSlot {
  LanguageService,
  ModalService,
  NetLogState,  // the proxy network library's failure-log folder
  ClientConfig,  // the configuration object (CClientConfig::Instance)
  ControlClasses,  // the in-process control creators (ui/kit/ControlFactory)
  LanSearchTarget,  // where the configuration pages' camera search sends (platform/LanSearchTarget)
  Count
};

// The pointer stored in a slot (null until set). Not locked: singletons are created on
// the UI thread during start-up, before other threads run.
TAVIX_PLATFORM_API void* GetProcessSlot(ProcessSlot slot);
TAVIX_PLATFORM_API void SetProcessSlot(ProcessSlot slot, void* value);
// Stores `candidate` when the slot is empty; returns what the slot holds afterwards, so of
// two modules racing to fill it both get the same object (the loser frees its candidate).
TAVIX_PLATFORM_API void* ClaimProcessSlot(ProcessSlot slot, void* candidate);

}  // namespace tavix::platform
