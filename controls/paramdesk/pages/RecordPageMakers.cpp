// Recording control, schedule and snapshot pages.
#include "controls/paramdesk/pages/CRecordControlPage.h"
#include "controls/paramdesk/pages/CSchedulePage.h"
#include "controls/paramdesk/pages/CSnapPage.h"
#include "controls/paramdesk/pages/PageMakers.h"

namespace tavix::paramdesk {

// Builds types 12, 34 and 35. A further recording page needs only a case here, as MakePage already
// asks this maker, but its number must not be taken by another maker.
CParamPage* MakeRecordPage(int type, QWidget* owner, const PageContext& context) {
  switch (type) {
    case 12: return new CSchedulePage(owner, context);
    case 34: return new CRecordControlPage(owner, context);
    case 35: return new CSnapPage(owner, context);
    default: return nullptr;
  }
}

}  // namespace tavix::paramdesk
