// Card overlay and sniffer pages.
#include "controls/extrapages/pages/PageMakers.h"

namespace tavix::extrapages {

CInterPageDlg* MakeCapturePage(const PageType& row, CExtrapagesCtrl* control) {
  (void)control;
  switch (row.type) {
    default: return nullptr;
  }
}

}  // namespace tavix::extrapages
