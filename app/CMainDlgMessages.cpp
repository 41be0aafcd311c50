// The main dialog: the application messages it receives.
#include "app/CMainDlg.h"

namespace tavix {

void CMainDlg::InstallMessageHandlers() {}
bool CMainDlg::HandleMessage(platform::AppMessageEvent& message) { return router_.Dispatch(message); }
void CMainDlg::OnTreeDrop(intptr_t, intptr_t) {}
void CMainDlg::OnEscapeKey() {}
void CMainDlg::OnDeviceLoginState(intptr_t, intptr_t) {}
void CMainDlg::OnAlarmLinkAction(intptr_t) {}
void CMainDlg::OnEmapAlarm(intptr_t, intptr_t) {}
void CMainDlg::OnVideoState(intptr_t, intptr_t) {}
void CMainDlg::OnConnectionLost(intptr_t, intptr_t) {}
void CMainDlg::OnFreeDiskSpace(intptr_t) {}
void CMainDlg::OnDecoderLoginState(intptr_t, intptr_t, bool) {}
void CMainDlg::OnAlarmsArrived() {}
void CMainDlg::OnStreamEvent(intptr_t, intptr_t) {}
void CMainDlg::OnNotifierClick(int, const std::string&) {}
void CMainDlg::OnAlarmRecordAction() {}
void CMainDlg::OnTrayCallback(intptr_t) {}
void CMainDlg::GrowSplitFor(int) {}

}  // namespace tavix
