// Event linkage and alarm decoder pages.
#include "controls/extrapages/pages/PageMakers.h"

namespace tavix::extrapages {

CInterPageDlg* MakeLinkagePage(const PageType& row, CExtrapagesCtrl* control) {
  (void)control;
  switch (row.type) {
    default: return nullptr;
  }
}

}  // namespace tavix::extrapages
