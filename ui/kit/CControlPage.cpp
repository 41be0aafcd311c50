/*
 * Passes the page control's message to the page's virtual hooks, at once or through the event
 * queue, and counts loads.
 */
#include "ui/kit/CControlPage.h"

#include <QMetaObject>
#include <QPointer>

namespace tavix::ui {

void CControlPage::PageMessage(int32_t wParam, int32_t lParam) {
  if (lParam != 0) return;
  if (wParam == 0) OnLoadMessage();
  else if (wParam == 1) OnInserted();
}

void CControlPage::PostPageMessage(int32_t wParam, int32_t lParam) {
  QPointer<CControlPage> self(this);
  QMetaObject::invokeMethod(
      this, [self, wParam, lParam] { if (self) self->PageMessage(wParam, lParam); }, Qt::QueuedConnection);
}

void CControlPage::RunLoad() {
  // Counted first, so Loads() already includes a load that is still running.
  ++loads_;
  Load();
}

}  // namespace tavix::ui
