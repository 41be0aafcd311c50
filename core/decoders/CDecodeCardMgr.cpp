/*
 * Defines the virtual destructor through which derived managers are deleted.
 */
#include "core/decoders/CDecodeCardMgr.h"

namespace tavix {

CDecodeCardMgr::~CDecodeCardMgr() = default;

}  // namespace tavix
