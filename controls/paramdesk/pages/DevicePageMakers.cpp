// Serial, PTZ, manual alarm control and DDNS pages.
#include "controls/paramdesk/pages/CAlarmControlPage.h"
#include "controls/paramdesk/pages/CCommSettingPage.h"
#include "controls/paramdesk/pages/CMultiDdnsPage.h"
#include "controls/paramdesk/pages/CPtzPage.h"
#include "controls/paramdesk/pages/CSerialPortPage.h"
#include "controls/paramdesk/pages/PageMakers.h"

namespace tavix::paramdesk {

// Builds a new page for a page type number, with owner as its parent widget; 17, for example,
// gives a CMultiDdnsPage. A number without a case gives nullptr, so the caller has to test the
// result before using it.
CParamPage* MakeDevicePage(int type, QWidget* owner, const PageContext& context) {
  switch (type) {
    case 13: return new CSerialPortPage(owner, context);
    case 14: return new CCommSettingPage(owner, context);
    case 17: return new CMultiDdnsPage(owner, context);
    case 26: return new CPtzPage(owner, context);
    case 33: return new CAlarmControlPage(owner, context);
    default: return nullptr;
  }
}

}  // namespace tavix::paramdesk
