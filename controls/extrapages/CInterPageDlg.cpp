/*
 * Runs the common life of a page window, which is made hidden, translated once, and loads its data
 * each time the program shows it. StartSaveWait disables the save buttons and sets saveDeadline_,
 * the state that marks the page as waiting. A timer then polls the clock through CheckSaveWait,
 * which gives the buttons back and loads once the deadline has passed.
 */
#include "controls/extrapages/CInterPageDlg.h"

#include <QMetaObject>
#include <QPointer>
#include <QShowEvent>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/PageTranslate.h"
#include "platform/Clock.h"

namespace tavix::extrapages {

namespace {
constexpr int kSaveWaitPollMs = 50;
}

CInterPageDlg::CInterPageDlg(const ui::DialogTemplate& dialogTemplate, int dialogId, CExtrapagesCtrl* control,
                             QWidget* parent)
    : ui::CControlPage(dialogTemplate, parent), control_(control), dialogId_(dialogId), template_(dialogTemplate) {
  setAttribute(Qt::WA_StyledBackground, true);
  hide();
  saveWait_.setInterval(kSaveWaitPollMs);
  QObject::connect(&saveWait_, &QTimer::timeout, this, [this] { CheckSaveWait(); });
  Retranslate();
}

CInterPageDlg::~CInterPageDlg() = default;

void CInterPageDlg::Retranslate() {
  if (control_) TranslatePageWindow(this, control_->Lang(), &template_);
}

void CInterPageDlg::RequestRetranslate() {
  QPointer<CInterPageDlg> self(this);
  QMetaObject::invokeMethod(
      this, [self] { if (self) self->Retranslate(); }, Qt::QueuedConnection);
}

void CInterPageDlg::showEvent(QShowEvent* event) {
  ui::CControlPage::showEvent(event);
  // A spontaneous show comes from the window system, as when a minimized window is restored;
  // loading then would read the device over values still being edited.
  if (!event->spontaneous()) RunLoad();
}

void CInterPageDlg::StartSaveWait() {
  saveDeadline_ = platform::MonotonicMs() + kSaveWaitMs;
  if (saveId_) EnableItem(saveId_, false);
  if (refreshId_) EnableItem(refreshId_, false);
  saveWait_.start();
}

void CInterPageDlg::CheckSaveWait() {
  if (saveDeadline_ < 0 || platform::MonotonicMs() < saveDeadline_) return;
  // Cleared before RunLoad, because a load that asks SaveWaiting() must find the wait over.
  saveDeadline_ = -1;
  saveWait_.stop();
  if (saveId_) EnableItem(saveId_, true);
  if (refreshId_) EnableItem(refreshId_, true);
  RunLoad();
}

}  // namespace tavix::extrapages
