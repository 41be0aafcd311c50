#pragma once
// How the event linkage page opens the shared PTZ-link dialog.
#include "controls/configkit/CPtzLinkDlg.h"

namespace tavix::extrapages {

class CExtrapagesCtrl;

// Two columns of eight rows, translated as the control's pages are; a mode other than 0
// leaves out auto tour and pattern when the host's "FUNC_MD2PTZ" is on.
configkit::PtzLinkOptions PtzLinkOptions(CExtrapagesCtrl* control, int mode);

}  // namespace tavix::extrapages
