// The alarm event page (one page for the alarm input, detection and abnormity nodes), the
// alarm input, detection and abnormity pages of devices of types 28 and 31, and the alarm
// centre page.
#include "controls/paramdesk/pages/CAbnormityPage.h"
#include "controls/paramdesk/pages/CAlarmCenterPage.h"
#include "controls/paramdesk/pages/CAlarmInputPage.h"
#include "controls/paramdesk/pages/CAlarmPage.h"
#include "controls/paramdesk/pages/CDetectExPage.h"
#include "controls/paramdesk/pages/PageMakers.h"

namespace tavix::paramdesk {

CParamPage* MakeAlarmPage(int type, QWidget* owner, const PageContext& context) {
  switch (type) {
    case 24: return new CAlarmPage(owner, context);
    case 40: return new CAlarmInputPage(owner, context);
    case 41: return new CDetectExPage(owner, context);
    case 42: return new CAbnormityPage(owner, context);
    case 21: return new CAlarmCenterPage(owner, context);
    default: return nullptr;
  }
}

}  // namespace tavix::paramdesk
