// Wi-Fi, Wi-Fi hotspot, CDMA/GPRS and GPS pages.
#include "controls/extrapages/pages/PageMakers.h"

namespace tavix::extrapages {

CInterPageDlg* MakeWirelessPage(const PageType& row, CExtrapagesCtrl* control) {
  (void)control;
  switch (row.type) {
    default: return nullptr;
  }
}

}  // namespace tavix::extrapages
