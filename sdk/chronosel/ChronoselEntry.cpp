#include "sdk/chronosel/ChronoselEntry.h"

#include "sdk/chronosel/CChronosel.h"
#include "sdk/chronosel/ChronoselIds.h"

namespace {

constexpr tavix::com::ControlLibrary<tavix::chronosel::CChronosel> kLibrary{tavix::chronosel::kChronoselClassId, "day bar"};

}  // namespace

TAVIX_CONTROL_LIBRARY_ENTRY_POINTS(kLibrary)
