#pragma once
// The device proxy library as a table of entry points, the real library by default, so
// that a test can count or fail calls.
#include "libs/relayhub/RelayHub.h"

namespace tavix {

#define TAVIX_RELAYHUB_ENTRIES(X) \
  X(Init) \
  X(Cleanup) \
  X(GetLastError) \
  X(GetSDKVersion) \
  X(AddDevice) \
  X(DeleteDevice) \
  X(QueryDeviceStatus) \
  X(AddDeviceEx) \
  X(SetLogFolder)

struct RelayHubApi {
#define TAVIX_RELAYHUB_FIELD(name) decltype(&PROXY_##name) name = &PROXY_##name;
  TAVIX_RELAYHUB_ENTRIES(TAVIX_RELAYHUB_FIELD)
#undef TAVIX_RELAYHUB_FIELD
};

// The table of the real library.
const RelayHubApi& RealRelayHubApi();

}  // namespace tavix
