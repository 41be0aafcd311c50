// Remote device and vehicle pages.
#include "controls/paramdesk/pages/CRemoteDevicePage.h"
#include "controls/paramdesk/pages/CVehiclePage.h"
#include "controls/paramdesk/pages/PageMakers.h"

namespace tavix::paramdesk {

// MakePage asks this maker last, so null for a type other than 43 or 44 becomes the answer of
// MakePage itself.
CParamPage* MakeRemotePage(int type, QWidget* owner, const PageContext& context) {
  switch (type) {
    case 43: return new CVehiclePage(owner, context);
    case 44: return new CRemoteDevicePage(owner, context);
    default: return nullptr;
  }
}

}  // namespace tavix::paramdesk
