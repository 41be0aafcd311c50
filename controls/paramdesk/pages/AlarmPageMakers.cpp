// The alarm event page (one page for the alarm input, detection and abnormity nodes).
#include "controls/paramdesk/pages/CAlarmPage.h"
#include "controls/paramdesk/pages/PageMakers.h"

namespace tavix::paramdesk {

CParamPage* MakeAlarmPage(int type, QWidget* owner, const PageContext& context) {
  switch (type) {
    case 24: return new CAlarmPage(owner, context);
    default: return nullptr;
  }
}

}  // namespace tavix::paramdesk
