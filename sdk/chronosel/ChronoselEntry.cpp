/*
 * Describes the library in one constant, its class id and control type, and hands that to the
 * entry-point macro.
 */
#include "sdk/chronosel/ChronoselEntry.h"

#include "sdk/chronosel/CChronosel.h"
#include "sdk/chronosel/ChronoselIds.h"

namespace tavix::chronosel {
namespace {

constexpr com::ControlLibrary<CChronosel> kLibrary{kChronoselClassId, "day bar"};

}  // namespace
}  // namespace tavix::chronosel

TAVIX_CONTROL_LIBRARY_ENTRY_POINTS(tavix::chronosel::kLibrary)
