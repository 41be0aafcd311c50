// IP filter, event message, auto register, multi-address, DNS, port enable and auto logout pages.
#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/pages/CEventMessagePage.h"
#include "controls/extrapages/pages/CIpFilterPage.h"
#include "controls/extrapages/pages/CNetServicePages.h"
#include "controls/extrapages/pages/CRegisterAddressPages.h"
#include "controls/extrapages/pages/PageMakers.h"

namespace tavix::extrapages {

// Picks the network function page for a type number and allocates it with the control as both host
// and Qt parent. Nothing is looked up or cached, so each call with a known type makes another
// page. Null means that the type belongs to no case here, which callers have to allow for.
CInterPageDlg* MakeNetFunctionPage(const PageType& row, CExtrapagesCtrl* control) {
  QWidget* parent = control;
  switch (row.type) {
    case 501: return new CAutoRegisterPage(control, parent);
    case 504: return new CDnsPage(control, parent);
    case 510: return new CIpFilterPage(control, parent);
    case 515: return new CEventMessagePage(control, parent);
    case 518: return new CMultiAddressPage(control, parent);
    case 520: return new CPortEnablePage(control, parent);
    case 521: return new CAutoLogoutPage(control, parent);
    default: return nullptr;
  }
}

}  // namespace tavix::extrapages
