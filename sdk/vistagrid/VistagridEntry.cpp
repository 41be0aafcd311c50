#include "sdk/vistagrid/VistagridEntry.h"

#include "sdk/vistagrid/CVistagrid.h"
#include "sdk/vistagrid/VistagridIds.h"

namespace {

constexpr tavix::com::ControlLibrary<tavix::vistagrid::CVistagrid> kLibrary{tavix::vistagrid::kVistagridClassId, "video grid"};

}  // namespace

TAVIX_CONTROL_LIBRARY_ENTRY_POINTS(kLibrary)
