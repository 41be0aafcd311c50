/*
 * Ties the grid control to its class id in one constant, from which the macro makes the entry
 * points.
 */
#include "sdk/vistagrid/VistagridEntry.h"

#include "sdk/vistagrid/CVistagrid.h"
#include "sdk/vistagrid/VistagridIds.h"

namespace tavix::vistagrid {
namespace {

constexpr com::ControlLibrary<CVistagrid> kLibrary{kVistagridClassId, "video grid"};

}  // namespace
}  // namespace tavix::vistagrid

TAVIX_CONTROL_LIBRARY_ENTRY_POINTS(tavix::vistagrid::kLibrary)
