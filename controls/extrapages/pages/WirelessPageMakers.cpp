// Wi-Fi, Wi-Fi hotspot, CDMA/GPRS and GPS pages.
#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/pages/CCdmaGprsPage.h"
#include "controls/extrapages/pages/CGpsPage.h"
#include "controls/extrapages/pages/CWifiHotspotPage.h"
#include "controls/extrapages/pages/CWifiPage.h"
#include "controls/extrapages/pages/PageMakers.h"

namespace tavix::extrapages {

// The control serves each page both as its control and as its parent widget. A type that is not
// listed yields null instead of a default page, so the caller has to check the result before using
// it.
CInterPageDlg* MakeWirelessPage(const PageType& row, CExtrapagesCtrl* control) {
  QWidget* parent = control;
  switch (row.type) {
    case 500: return new CWifiPage(control, parent);
    case 509: return new CCdmaGprsPage(control, parent);
    case 513: return new CGpsPage(control, parent);
    case 525: return new CWifiHotspotPage(control, parent);
    default: return nullptr;
  }
}

}  // namespace tavix::extrapages
