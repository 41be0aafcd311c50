/*
 * Hands out one shared read-only table, filled by its field initializers.
 */
#include "core/LanScoutApi.h"

namespace tavix {

const LanScoutApi& RealLanScoutApi() {
  static const LanScoutApi api;
  return api;
}

}  // namespace tavix
