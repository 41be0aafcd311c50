// CClientConfig: the skin readers, each reading one window's skin file into its members.
#include "config/CClientConfig.h"
#include "ui/skin/MainWindowSkinReader.h"
#include "ui/skin/SkinReaders.h"

namespace tavix {

void CClientConfig::LoadSkinMainDialog() {
  // The tavix:: prefix is required here and in the readers below: the member function hides the
  // free function of the same name, so an unqualified call would find the member, which takes no
  // arguments. LoadAll does not call this reader, so the main dialog's skin has to be loaded by a
  // separate call.
  tavix::LoadSkinMainDialog(skinFiles_->File("maindlg_config.ini"), CurSkinFileDir, MainDialog);
}
void CClientConfig::LoadSkinLogin() {
  // Like its neighbours, passes CurSkinFileDir as it stands at the moment of the call. The skin
  // folder must be set before, and after a change of folder the readers have to run again.
  tavix::LoadSkinLogin(skinFiles_->File("Login_config.ini"), CurSkinFileDir, Login);
}
void CClientConfig::LoadSkinExitSoft() {
  tavix::LoadSkinExitSoft(skinFiles_->File("ExitSoft_config.ini"), CurSkinFileDir, ExitSoft);
}
void CClientConfig::LoadSkinUnlock() {
  tavix::LoadSkinUnlock(skinFiles_->File("Unlock_config.ini"), CurSkinFileDir, Unlock);
}
void CClientConfig::LoadSkinUnlockChild() {
  tavix::LoadSkinUnlockChild(skinFiles_->File("UnlockChild_config.ini"), CurSkinFileDir, UnlockChild);
}
void CClientConfig::LoadSkinProgress() {
  tavix::LoadSkinProgress(skinFiles_->File("Progress_config.ini"), CurSkinFileDir, Progress);
}
// Gets the whole set of skin files and this object, not one file and one record, so the reader can
// fill several members of the settings.
void CClientConfig::LoadMainWindowSkin() { tavix::LoadMainWindowSkin(*skinFiles_, CurSkinFileDir, *this); }
// Reads from the main skin file and takes no folder.
void CClientConfig::LoadListViewColors() { tavix::LoadListViewColors(skinFiles_->MainIni(), ListViewColors); }
void CClientConfig::LoadSkinSysCfg() {
  tavix::LoadSkinSysCfg(skinFiles_->File("SYSCFG_config.ini"), CurSkinFileDir, SysCfg);
}
void CClientConfig::LoadSkinDevMge() {
  tavix::LoadSkinDevMge(skinFiles_->File("DEVMGE_config.ini"), CurSkinFileDir, DevMge);
  // The list colours are loaded along with this window. LoadAll has no call of its own for them,
  // so without this line a full load would leave ListViewColors as it was.
  LoadListViewColors();
}
void CClientConfig::LoadSkinDevHealth() {
  tavix::LoadSkinDevHealth(skinFiles_->File("DEVHEALTH_config.ini"), CurSkinFileDir, DevHealth);
}
void CClientConfig::LoadSkinSchMge() {
  tavix::LoadSkinSchMge(skinFiles_->File("SCHMGE_config.ini"), CurSkinFileDir, SchMge);
}
void CClientConfig::LoadSkinAlarmConfig() {
  tavix::LoadSkinAlarmConfig(skinFiles_->File("AlarmConfig_config.ini"), CurSkinFileDir, AlarmConfig);
}
void CClientConfig::LoadSkinProjectEdit() {
  tavix::LoadSkinProjectEdit(skinFiles_->File("ProjectEdit_config.ini"), CurSkinFileDir, ProjectEdit);
}
void CClientConfig::LoadSkinTaskEdit() {
  tavix::LoadSkinTaskEdit(skinFiles_->File("TaskEdit_config.ini"), CurSkinFileDir, TaskEdit);
}
void CClientConfig::LoadSkinAlarmPopup() {
  tavix::LoadSkinAlarmPopup(skinFiles_->File("AlarmPopup_config.ini"), CurSkinFileDir, AlarmPopup);
}
void CClientConfig::LoadSkinEmap() { tavix::LoadSkinEmap(skinFiles_->File("Emap_config.ini"), CurSkinFileDir, Emap); }
void CClientConfig::LoadSkinEmapMge() {
  tavix::LoadSkinEmapMge(skinFiles_->File("EmapMGE_config.ini"), CurSkinFileDir, EmapMge);
}
void CClientConfig::LoadSkinUserManage() {
  tavix::LoadSkinUserManage(skinFiles_->File("UserMGE_config.ini"), CurSkinFileDir, UserManage);
}
void CClientConfig::LoadSkinPswModify() {
  tavix::LoadSkinPswModify(skinFiles_->File("PswModify_config.ini"), CurSkinFileDir, PswModify);
}
void CClientConfig::LoadSkinRecordManage() {
  // One call fills three records from three files: the window itself and the two play bars. The
  // files and the records are passed in the same order, so play.ini belongs to PlayBar and
  // play_ex.ini to PlayBarEx; swapping one pair alone would mix them up.
  tavix::LoadSkinRecordManage(skinFiles_->File("RecordMGE_config.ini"), skinFiles_->File("play.ini"),
                              skinFiles_->File("play_ex.ini"), CurSkinFileDir, RecordManage, PlayBar, PlayBarEx);
}
void CClientConfig::LoadSkinDevCfg() {
  tavix::LoadSkinDevCfg(skinFiles_->File("DEVCFG_config.ini"), CurSkinFileDir, DevCfg);
}
void CClientConfig::LoadSkinUpgrade() {
  tavix::LoadSkinUpgrade(skinFiles_->File("Upgrade_config.ini"), CurSkinFileDir, Upgrade);
}
void CClientConfig::LoadSkinDecCardManage() {
  tavix::LoadSkinDecCardManage(skinFiles_->File("DecCardMGE_config.ini"), CurSkinFileDir, DecCardManage);
}
void CClientConfig::LoadSkinRecPlan() {
  tavix::LoadSkinRecPlan(skinFiles_->File("RECORDPLAN_config.ini"), CurSkinFileDir, RecPlan);
}
void CClientConfig::LoadSkinNvdManage() {
  tavix::LoadSkinNvdManage(skinFiles_->File("NvdMGE_config.ini"), CurSkinFileDir, NvdManage);
}
void CClientConfig::LoadSkinNvdOperate() {
  // The file name shortens the word that the method and the record spell out, as it does for
  // VornOperate; search for both spellings when renaming.
  tavix::LoadSkinNvdOperate(skinFiles_->File("NvdOpt_config.ini"), CurSkinFileDir, NvdOperate);
}
void CClientConfig::LoadSkinNvdQuery() {
  tavix::LoadSkinNvdQuery(skinFiles_->File("NvdQuery_config.ini"), CurSkinFileDir, NvdQuery);
}
void CClientConfig::LoadSkinNvdTour() {
  tavix::LoadSkinNvdTour(skinFiles_->File("NvdTour_config.ini"), CurSkinFileDir, NvdTour);
}
void CClientConfig::LoadSkinVornOperate() {
  tavix::LoadSkinVornOperate(skinFiles_->File("VornOpt_config.ini"), CurSkinFileDir, VornOperate);
}
void CClientConfig::LoadSkinVornManage() {
  tavix::LoadSkinVornManage(skinFiles_->File("VornMGE_config.ini"), CurSkinFileDir, VornManage);
}
void CClientConfig::LoadSkinTitleInfo() {
  // The file is named after the alarm link video dialog, although the record is TitleInfo; the two
  // names do not follow from each other.
  tavix::LoadSkinTitleInfo(skinFiles_->File("AlarmLinkVideoDlg_config.ini"), CurSkinFileDir, TitleInfo);
}
// The caller chooses both the record and the file, and only the skin folder is added here. LoadAll
// uses it for AlarmRecCfg, LogQueryDlg and EmapVideoDlg; another window with the same frame needs
// just one more call there.
void CClientConfig::LoadSkinDialogFrame(SkinTitleButtons& record, const SkinIni& file) {
  tavix::LoadSkinDialogFrame(file, CurSkinFileDir, record);
}

}  // namespace tavix
