/*
 * Builds the unset log time at local noon, clear of midnight.
 */
#include "config/LogEntry.h"

#include "platform/CivilTime.h"

namespace tavix {

time_t LogTimeNotSet() { return platform::LocalCivilSeconds({2000, 1, 1, 12}); }

}  // namespace tavix
