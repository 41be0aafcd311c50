#pragma once
// The LAN device search library as a table of entry points, the real library by default,
// so that a test can count or fail calls.
#include "libs/lanscout/LanScout.h"

namespace tavix {

#define TAVIX_LANSCOUT_ENTRIES(X) \
  X(SearchDev) \
  X(LoginDev) \
  X(ModifyDevIP) \
  X(SetMaxFoundDevices) \
  X(GetDroppedDevices) \
  X(FinishOperate) \
  X(SetSearchTarget)

struct LanScoutApi {
#define TAVIX_LANSCOUT_FIELD(name) decltype(&NET_##name) name = &NET_##name;
  TAVIX_LANSCOUT_ENTRIES(TAVIX_LANSCOUT_FIELD)
#undef TAVIX_LANSCOUT_FIELD
};

// The table of the real library.
const LanScoutApi& RealLanScoutApi();

}  // namespace tavix
