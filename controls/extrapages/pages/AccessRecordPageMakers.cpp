// Platform access record, channel-table, mobile identity and text-block pages.
#include "controls/extrapages/pages/PageMakers.h"

namespace tavix::extrapages {

CInterPageDlg* MakeAccessRecordPage(const PageType& row, CExtrapagesCtrl* control) {
  (void)control;
  switch (row.type) {
    default: return nullptr;
  }
}

}  // namespace tavix::extrapages
