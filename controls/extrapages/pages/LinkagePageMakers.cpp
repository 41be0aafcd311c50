// Event linkage and alarm decoder pages.
#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/pages/CAlarmDecoderPage.h"
#include "controls/extrapages/pages/CEventLinkPage.h"
#include "controls/extrapages/pages/PageMakers.h"

namespace tavix::extrapages {

// Builds the linkage pages. Types 516 and 517 share one class and differ only in the mode passed
// to it, lost focus or panorama switch. A type with no case here gives null.
CInterPageDlg* MakeLinkagePage(const PageType& row, CExtrapagesCtrl* control) {
  switch (row.type) {
    case 512: return new CAlarmDecoderPage(control, control);
    case 516: return new CEventLinkPage(CEventLinkPage::kLostFocus, control, control);
    case 517: return new CEventLinkPage(CEventLinkPage::kPanoramaSwitch, control, control);
    default: return nullptr;
  }
}

}  // namespace tavix::extrapages
