// Event linkage and alarm decoder pages.
#include "controls/extrapages/pages/CEventLinkPage.h"
#include "controls/extrapages/pages/PageMakers.h"

namespace tavix::extrapages {

CInterPageDlg* MakeLinkagePage(const PageType& row, CExtrapagesCtrl* control) {
  switch (row.type) {
    case 516: return new CEventLinkPage(CEventLinkPage::kLostFocus, control, nullptr);
    case 517: return new CEventLinkPage(CEventLinkPage::kPanoramaSwitch, control, nullptr);
    default: return nullptr;
  }
}

}  // namespace tavix::extrapages
