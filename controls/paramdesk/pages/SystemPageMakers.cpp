// General, version, online-user and default/backup pages.
#include "controls/paramdesk/pages/CDefaultBackupPage.h"
#include "controls/paramdesk/pages/CGeneralPage.h"
#include "controls/paramdesk/pages/COnlineUserPage.h"
#include "controls/paramdesk/pages/CVersionPage.h"
#include "controls/paramdesk/pages/PageMakers.h"

namespace tavix::paramdesk {

// MakePage asks this maker first, so for types 3, 10, 27 and 37 no other maker runs. A case added
// here would hide the same number in every later maker.
CParamPage* MakeSystemPage(int type, QWidget* owner, const PageContext& context) {
  switch (type) {
    case 3: return new CVersionPage(owner, context);
    case 10: return new CGeneralPage(owner, context);
    case 27: return new CDefaultBackupPage(owner, context);
    case 37: return new COnlineUserPage(owner, context);
    default: return nullptr;
  }
}

}  // namespace tavix::paramdesk
