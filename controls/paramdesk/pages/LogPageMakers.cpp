// Log pages.
#include "controls/paramdesk/pages/CLogExPage.h"
#include "controls/paramdesk/pages/CLogPage.h"
#include "controls/paramdesk/pages/PageMakers.h"

namespace tavix::paramdesk {

// Types 6 and 7 each have their own page class; for other types the null sends MakePage on to the
// next maker.
CParamPage* MakeLogPage(int type, QWidget* owner, const PageContext& context) {
  switch (type) {
    case 6: return new CLogPage(owner, context);
    case 7: return new CLogExPage(owner, context);
    default: return nullptr;
  }
}

}  // namespace tavix::paramdesk
