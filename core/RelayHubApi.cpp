/*
 * Holds one shared const table, built on the first call.
 */
#include "core/RelayHubApi.h"

namespace tavix {

const RelayHubApi& RealRelayHubApi() {
  static const RelayHubApi api;
  return api;
}

}  // namespace tavix
