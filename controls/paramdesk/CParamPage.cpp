/*
 * Gives the control's pages their shared way to load, save and report. A page puts its record
 * tasks into a progress strip, and the context's runner carries the batch out before the call
 * returns, so result words can live on the stack. A derived page normally saves through
 * SaveRecordAndSignal and passes the answer to EndSave, which settles the changed mark and the
 * messages. Loading ends in ShowLoaded, which asks the control whether the page is still wanted.
 */
#include "controls/paramdesk/CParamPage.h"

#include <QComboBox>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::paramdesk {

CParamPage::CParamPage(const ui::DialogTemplate& dialogTemplate, int dialogId, QWidget* parent, PageContext context)
    : ui::CControlPage(dialogTemplate, parent), context_(context), dialogId_(dialogId) {
  setWindowFlags(Qt::Widget);
  hide();
}

void CParamPage::Load() { ShowLoaded(); }

void CParamPage::ShowLoaded() {
  // Without a check the page shows unconditionally.
  if (!shownCheck_ || shownCheck_(this)) show();
}

}  // namespace tavix::paramdesk

namespace tavix::paramdesk {

void CParamPage::ShowOperationFailed() {
  ui::ModalMessageBox(this, context_.T("Operation failed!"), context_.T("Error!"),
                      platform::MB_OK | platform::MB_ICONINFORMATION);
}

int CParamPage::ShowRestartNotice() {
  if (!context_.manager || !context_.manager->GetSwitch("CfgFunction", "FUNC_Save_Notice", 0)) return 0;
  ui::ModalMessageBox(nullptr,
                      context_.T("Configuration changed\xEF\xBC\x8Csetting will take effect only when you restart "
                                 "the device."),
                      context_.T("Info"), platform::MB_OK | platform::MB_ICONINFORMATION);
  return 1;
}

bool CParamPage::RunRecordTask(int kind, int32_t pageCommand, std::span<uint8_t> buffer, int32_t channel) {
  // Stays 0 when a calls, tasks or runTasks entry is missing, so the caller sees a failure.
  int32_t result = 0;
  if (context_.calls && context_.tasks && context_.runTasks) {
    CParamTaskDlg batch(this, *context_.calls, *context_.tasks);
    batch.AddTask(kind, pageCommand, &result, buffer, channel);
    context_.runTasks(batch);
  }
  return result != 0;
}

bool CParamPage::SaveRecordAndSignal(int32_t pageCommand, std::span<uint8_t> buffer) {
  int32_t saved = 0, signalled = 0;
  if (context_.calls && context_.tasks && context_.runTasks) {
    CParamTaskDlg batch(this, *context_.calls, *context_.tasks);
    batch.AddTask(CParamTaskDlg::kSave, pageCommand, &saved, buffer, -1);
    // Order matters: the strip turns a refresh into a mere signal because a save came before it.
    // Its result word is not evaluated.
    batch.AddTask(CParamTaskDlg::kRefresh, pageCommand, &signalled, buffer, -1);
    context_.runTasks(batch);
  }
  return saved != 0;
}

void CParamPage::ClearLists(std::span<const int> ids, bool enable) {
  for (int id : ids) {
    if (auto* combo = Item<QComboBox>(id)) combo->clear();
    EnableItem(id, enable);
  }
}

void CParamPage::EndSave(bool saved) {
  // A failed save keeps the changed mark, so the edits still count as unsaved.
  if (!saved) {
    ShowOperationFailed();
    return;
  }
  SetChanged(false);
  ShowRestartNotice();
}

}  // namespace tavix::paramdesk
