// Time, syslog, UPnP, matrix and NAS pages.
#include "controls/paramdesk/pages/CMatrixPage.h"
#include "controls/paramdesk/pages/CMatrixSpotPage.h"
#include "controls/paramdesk/pages/CNasPage.h"
#include "controls/paramdesk/pages/CNtpPage.h"
#include "controls/paramdesk/pages/CSyslogPage.h"
#include "controls/paramdesk/pages/CUpnpPage.h"
#include "controls/paramdesk/pages/PageMakers.h"

namespace tavix::paramdesk {

// Builds types 18, 20, 22, 23, 28 and 29. The gaps are not all free: 19 belongs to MakeNetworkPage
// and 27 to MakeSystemPage, so check the other makers before taking a number between these.
CParamPage* MakeServicePage(int type, QWidget* owner, const PageContext& context) {
  switch (type) {
    case 18: return new CNasPage(owner, context);
    case 20: return new CNtpPage(owner, context);
    case 22: return new CUpnpPage(owner, context);
    case 23: return new CSyslogPage(owner, context);
    case 28: return new CMatrixPage(owner, context);
    case 29: return new CMatrixSpotPage(owner, context);
    default: return nullptr;
  }
}

}  // namespace tavix::paramdesk
