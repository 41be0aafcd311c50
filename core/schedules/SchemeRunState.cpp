/*
 * Holds the single run state, created on the first call.
 */
#include "core/schedules/SchemeRunState.h"

namespace tavix {

SchemeRunState& ProcessSchemeRunState() {
  static SchemeRunState state;
  return state;
}

}  // namespace tavix
