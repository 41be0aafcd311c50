/*
 * Implements the load, refresh and save cycle for pages built around one record, driven by a Shape
 * that supplies the ids and the command. What differs per page is left to Fill, which runs only
 * after a successful read, and Collect, which runs before a save.
 */
#include "controls/paramdesk/pages/CServerRecordPage.h"

#include "controls/paramdesk/CParamTaskDlg.h"

namespace tavix::paramdesk {

CServerRecordPage::CServerRecordPage(const ui::DialogTemplate& dialogTemplate, Shape shape, QWidget* parent,
                                     PageContext context)
    : CParamPage(dialogTemplate, shape.dialogId, parent, std::move(context)), shape_(std::move(shape)) {
  Arrange(false);
}

void CServerRecordPage::Arrange(bool enable) {
  for (int id : shape_.fields) EnableItem(id, enable);
  EnableItem(shape_.saveId, enable);
  // Stays enabled even after a failed read, so the user can try again.
  EnableItem(shape_.refreshId, true);
}

void CServerRecordPage::Load() {
  loaded_ = RunRecordTask(CParamTaskDlg::kGet, shape_.pageCommand, Bytes());
  Arrange(loaded_);
  if (loaded_) Fill();
  SetChanged(false);
  ShowLoaded();
}

void CServerRecordPage::OnRefresh() {
  loaded_ = RunRecordTask(CParamTaskDlg::kRefresh, shape_.pageCommand, Bytes());
  Arrange(loaded_);
  if (!loaded_) {
    ShowOperationFailed();
    return;
  }
  Fill();
  SetChanged(false);
}

void CServerRecordPage::OnSave() {
  // A false result from Collect stops the save before anything is sent.
  if (!loaded_ || !Collect()) return;
  EndSave(SaveRecordAndSignal(shape_.pageCommand, Bytes()));
}

void CServerRecordPage::OnCommand(int id, int code) {
  if (code == kClicked && id == shape_.saveId) {
    OnSave();
    return;
  }
  if (code == kClicked && id == shape_.refreshId) {
    OnRefresh();
    return;
  }
  // Receives everything not handled above, including notifications other than clicks from the Save
  // and Refresh ids.
  OnPageCommand(id, code);
}

}  // namespace tavix::paramdesk
