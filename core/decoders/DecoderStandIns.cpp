/*
 * Supplies the two decoder managers' default destructors and a do-nothing decoder-server table:
 * its init returns 1 and drops the callback.
 */
#include "core/decoders/CDecodeCardMgr.h"
#include "core/decoders/CVornServerMgr.h"

namespace tavix {

CDecodeCardMgr::~CDecodeCardMgr() = default;
CVornServerMgr::~CVornServerMgr() = default;

namespace {
int32_t NoVornInit(VornNotifyCallback, intptr_t) { return 1; }
void NoVornCleanup() {}
}  // namespace

const VornApi& NoVornApi() {
  static const VornApi api{&NoVornInit, &NoVornCleanup};
  return api;
}

}  // namespace tavix
