// Platform registration, address, entry-list, identity, registration-server and gateway pages.
#include "controls/extrapages/pages/PageMakers.h"

namespace tavix::extrapages {

CInterPageDlg* MakeRegistrationPage(const PageType& row, CExtrapagesCtrl* control) {
  (void)control;
  switch (row.type) {
    default: return nullptr;
  }
}

}  // namespace tavix::extrapages
