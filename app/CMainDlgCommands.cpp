// The main dialog: the main and tray menus, the command dispatcher, the live video and
// playback entry points, and the export and import of the operator's files.
#include "app/CMainDlg.h"

#include "platform/ui/MenuModel.h"

namespace tavix {

void CMainDlg::ShowMainMenu(int, int, QWidget*) {}
void CMainDlg::ShowTrayMenu(int, int, QWidget*) {}
std::shared_ptr<ui::MenuModel> CMainDlg::BuildMainMenu() { return std::make_shared<ui::MenuModel>(); }
std::shared_ptr<ui::MenuModel> CMainDlg::BuildTrayMenu() { return std::make_shared<ui::MenuModel>(); }
int CMainDlg::OnMenuCommand(uint32_t) { return 0; }
int CMainDlg::OpenChannelVideo(int, int, int, const AlarmLinkAction*, int, int, int, QWidget*, int, int) { return -1; }
void CMainDlg::ShowOpenVideoError(QWidget*, int, int, int, const std::string&) {}
int CMainDlg::PlayBackByTime(int, int, int, const NetSdkTime&, const NetSdkTime&) { return -1; }
int CMainDlg::PlayRemoteFiles(int, int, const std::vector<NetSdkRecordFile>&) { return -1; }
int CMainDlg::PlayRemoteFile(int, int, const NetSdkRecordFile&) { return -1; }
int CMainDlg::PlayLocalFiles(int, int, int, const std::vector<std::string>&) { return -1; }
int CMainDlg::PlayLocalFile(int, int, int, const std::string&) { return -1; }
int CMainDlg::PlaybackControl(int, int, int) { return -1; }
int CMainDlg::ExportUserConfig() { return -1; }
int CMainDlg::ImportUserConfig() { return -1; }
void CMainDlg::ShowViewQualityMenu(int, int, QWidget*) {}
void CMainDlg::ShowSmoothMenu(int, int, QWidget*) {}

}  // namespace tavix
