// The main dialog: screen lock, log off, reload after import, exit and destroy.
#include "app/CMainDlg.h"

namespace tavix {

void CMainDlg::LockScreen() {}
void CMainDlg::CloseAllPopups() {}
void CMainDlg::LogOff() {}
void CMainDlg::ReloadAfterImport() {}
void CMainDlg::ExitProgram() {}
void CMainDlg::Shutdown() {}
void CMainDlg::OnClose() {}
bool CMainDlg::RunExitPrompt(const std::string&, bool) { return false; }
void CMainDlg::OnDestroy() {}

}  // namespace tavix
