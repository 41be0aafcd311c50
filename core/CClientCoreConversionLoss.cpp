// Network streams that no playback window plays belong to the conversion queue; when one
// is lost the job reading it fails instead of waiting for data that never comes.
#include "core/CClientCore.h"

namespace tavix {

int CClientCore::OnUnownedPlaybackLost(int32_t handle) { return downloadQueue_.OnSourceLost(handle) == 0 ? 0 : -1; }

}  // namespace tavix
