// Network, advanced network and e-mail pages.
#include "controls/paramdesk/pages/CEmailPage.h"
#include "controls/paramdesk/pages/CNetAdvancedPage.h"
#include "controls/paramdesk/pages/CNetworkPage.h"
#include "controls/paramdesk/pages/PageMakers.h"

namespace tavix::paramdesk {

// Builds types 15, 16 and 19. The numbers of a family need not be adjacent: 18 lies between these
// but belongs to MakeServicePage, so it gets null here.
CParamPage* MakeNetworkPage(int type, QWidget* owner, const PageContext& context) {
  switch (type) {
    case 15: return new CNetworkPage(owner, context);
    case 16: return new CNetAdvancedPage(owner, context);
    case 19: return new CEmailPage(owner, context);
    default: return nullptr;
  }
}

}  // namespace tavix::paramdesk
