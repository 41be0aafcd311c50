#pragma once
// The core's static functions that the record windows call, as free functions: the same
// as CClientCore's statics of these names.
//
// Threads: any thread.
#include <cstdint>
#include <string>

#include "core/VideoWndInfo.h"

namespace tavix {

// The translated text of a playback open's failure; empty for a code without one.
std::string GetPlaybackErrorText(int code);

// A download slot's id and its started flag (1 once its download was started).
int32_t DownloadSlotId(const VideoWndInfo& slot);
int32_t DownloadSlotStarted(const VideoWndInfo& slot);

}  // namespace tavix
