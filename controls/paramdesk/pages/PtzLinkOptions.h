#pragma once
// How the alarm and entry event pages open the shared PTZ-link dialog.
#include "controls/configkit/CPtzLinkDlg.h"
#include "controls/paramdesk/PageContext.h"

namespace tavix::paramdesk {

// The link table lies at 144 in the 548-byte linkage and in the 956-byte linkage area.
constexpr size_t kPtzLinkTable = 144;

// Four groups of eight rows; restrict leaves out auto tour and pattern when the host's
// "FUNC_MD2PTZ" is on.
configkit::PtzLinkOptions PtzLinkOptions(const PageContext& context, bool restrict);

}  // namespace tavix::paramdesk
