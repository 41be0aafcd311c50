// Card overlay and sniffer pages.
#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/pages/CCardOverlayPage.h"
#include "controls/extrapages/pages/CSnifferExPage.h"
#include "controls/extrapages/pages/CSnifferPage.h"
#include "controls/extrapages/pages/PageMakers.h"

namespace tavix::extrapages {

CInterPageDlg* MakeCapturePage(const PageType& row, CExtrapagesCtrl* control) {
  QWidget* parent = control;
  switch (row.type) {
    case 502: return new CSnifferPage(control, parent, CSnifferPage::kPage);
    case 514: return new CSnifferExPage(control, parent);
    case 523: return new CCardOverlayPage(control, parent);
    default: return nullptr;
  }
}

}  // namespace tavix::extrapages
