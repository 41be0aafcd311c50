// Camera, talk audio, talk encoding, SIP and matrix tour pages.
#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/pages/CCameraPage.h"
#include "controls/extrapages/pages/CMatrixTourPage.h"
#include "controls/extrapages/pages/CSipPage.h"
#include "controls/extrapages/pages/CTalkAudioPage.h"
#include "controls/extrapages/pages/CTalkEncodePage.h"
#include "controls/extrapages/pages/PageMakers.h"

namespace tavix::extrapages {

// Turns a page type number into a newly allocated dialog for the camera, talk, SIP or matrix tour
// family. The control is passed twice, once as the page's host and once as its Qt parent. A type
// with no case here gives null, so the caller must test the result.
CInterPageDlg* MakeDeviceFunctionPage(const PageType& row, CExtrapagesCtrl* control) {
  QWidget* parent = control;
  switch (row.type) {
    case 503: return new CTalkAudioPage(control, parent);
    case 505: return new CCameraPage(control, parent);
    case 507: return new CMatrixTourPage(control, parent);
    case 511: return new CTalkEncodePage(control, parent);
    case 524: return new CSipPage(control, parent);
    default: return nullptr;
  }
}

}  // namespace tavix::extrapages
