#include "core/decoders/CDecodeCardMgr.h"
#include "core/decoders/CNvdManager.h"

namespace tavix {

CDecodeCardMgr::~CDecodeCardMgr() = default;
CNvdManager::~CNvdManager() = default;

}  // namespace tavix
