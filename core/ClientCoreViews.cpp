/*
 * Builds, deletes and hands out the core where CClientCore is a complete type, which delete and
 * the conversions to the views need.
 */
#include "core/ClientCoreViews.h"

#include "core/CClientCore.h"

namespace tavix {

void ClientCoreDelete::operator()(CClientCore* core) const { delete core; }

ClientCorePtr MakeClientCore(CClientConfig& config, CoreParts parts) {
  return ClientCorePtr(new CClientCore(config, std::move(parts)));
}

// The views refer to the core itself and must not be used after it is deleted.
CoreViews ViewsOf(CClientCore& core) {
  return CoreViews{core, core, core, core, core, core, core, core, core, core, core};
}

}  // namespace tavix
