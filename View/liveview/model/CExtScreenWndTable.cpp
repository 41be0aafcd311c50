/*
 * Gives the abstract window table its one out-of-line virtual destructor.
 */
#include "View/liveview/model/CExtScreenWndTable.h"

namespace tavix {

CExtScreenWndTable::~CExtScreenWndTable() = default;

}  // namespace tavix
