// Disk, account, auto maintenance and default/backup pages.
#include "controls/paramdesk/pages/CAccountPage.h"
#include "controls/paramdesk/pages/CAutoMaintainPage.h"
#include "controls/paramdesk/pages/CHddInfoPage.h"
#include "controls/paramdesk/pages/CHddManagePage.h"
#include "controls/paramdesk/pages/PageMakers.h"

namespace tavix::paramdesk {

// Builds types 5, 31, 36 and 39. The default and backup page is not among them: it is type 27 and
// comes from MakeSystemPage, so this maker answers null for it.
CParamPage* MakeStoragePage(int type, QWidget* owner, const PageContext& context) {
  switch (type) {
    case 5: return new CHddInfoPage(owner, context);
    case 31: return new CHddManagePage(owner, context);
    case 36: return new CAccountPage(owner, context);
    case 39: return new CAutoMaintainPage(owner, context);
    default: return nullptr;
  }
}

}  // namespace tavix::paramdesk
