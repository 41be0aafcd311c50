#include "controls/paramdesk/CParamPage.h"

#include <QMetaObject>
#include <QPointer>

namespace tavix::paramdesk {

CParamPage::CParamPage(const ui::DialogTemplate& dialogTemplate, int dialogId, QWidget* parent)
    : ui::CTemplatePage(dialogTemplate, parent), dialogId_(dialogId) {
  setWindowFlags(Qt::Widget);
  hide();
}

void CParamPage::PostPageMessage(int32_t wParam, int32_t lParam) {
  QPointer<CParamPage> self(this);
  QMetaObject::invokeMethod(
      this, [self, wParam, lParam] { if (self) self->OnPageMessage(wParam, lParam); }, Qt::QueuedConnection);
}

void CParamPage::OnPageMessage(int32_t wParam, int32_t lParam) {
  if (lParam != 0) return;
  if (wParam == 0) {
    ++loads_;
    Load();
  } else if (wParam == 1) {
    OnInserted();
  }
}

void CParamPage::Load() { ShowLoaded(); }

void CParamPage::ShowLoaded() {
  if (!shownCheck_ || shownCheck_(this)) show();
}

}  // namespace tavix::paramdesk
