// The alarm event page (one page for the alarm input, detection and abnormity nodes), and
// the alarm input and detection pages of devices of types 28 and 31.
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
    default: return nullptr;
  }
}

}  // namespace tavix::paramdesk
