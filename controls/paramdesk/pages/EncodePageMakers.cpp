// Encode page.
#include "controls/paramdesk/pages/CEncodePage.h"
#include "controls/paramdesk/pages/PageMakers.h"

namespace tavix::paramdesk {

// Builds a page for type 11 alone; for other types the null tells MakePage to ask the next maker.
CParamPage* MakeEncodePage(int type, QWidget* owner, const PageContext& context) {
  switch (type) {
    case 11: return new CEncodePage(owner, context);
    default: return nullptr;
  }
}

}  // namespace tavix::paramdesk
