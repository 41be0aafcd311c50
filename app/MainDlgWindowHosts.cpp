#include "app/MainDlgWindowHosts.h"

#include <QCoreApplication>

#include "View/devices/CDeviceDlg.h"
#include "View/devices/CDeviceInfoSimpleDlg.h"
#include "View/liveview/CEmapManageDlg.h"
#include "View/liveview/CRightBar.h"
#include "View/records/CRecordManageDlg.h"
#include "app/CAutoRunDlg.h"
#include "app/CBottomBarDlg.h"
#include "app/CFileNameRuleEdit.h"
#include "app/CMainDlg.h"
#include "platform/MessageBox.h"

namespace tavix {

namespace {

// The display values of the editor's and the settings' notices.
constexpr int kNoticeIn = 10, kNoticeStay = 1000, kNoticeOut = 10, kNoticeSpare = 10;

CBottomBarDlg* BottomBar(CMainDlg& main) { return dynamic_cast<CBottomBarDlg*>(main.Panels().bottomBar.get()); }

CDeviceDlg* DevicePanel(CMainDlg& main) {
  return main.Panels().rightBar ? dynamic_cast<CDeviceDlg*>(&main.Panels().rightBar->Devices()) : nullptr;
}

// A page the bottom bar still shows as a stand-in reloads as a stand-in does.
void ReloadManaged(CMainDlg& main, CBottomBarDlg::Managed which) {
  if (CBottomBarDlg* bar = BottomBar(main)) {
    if (BottomBarPage* page = bar->ManagedDialog(which)) page->Reload();
  }
}

}  // namespace

void MainDlgDevManageHost::PopupNotice(const std::string& title, const std::string& text) {
  main_.PopupNotice(title, text, 0, kNoticeIn, kNoticeStay, kNoticeOut, kNoticeSpare);
}

void MainDlgDevManageHost::RebuildDeviceTree() {
  if (CDeviceDlg* panel = DevicePanel(main_)) panel->RebuildTree();
}

void MainDlgDevManageHost::ResetPlayback() {
  if (CBottomBarDlg* bar = BottomBar(main_)) {
    if (CRecordManageDlg* records = bar->RecordManageDialog()) records->ResetPlayback();
  }
}

void MainDlgDevManageHost::RefreshDecoderOperation() {
  if (CBottomBarDlg* bar = BottomBar(main_)) {
    if (BottomBarPage* page = bar->PageOf(CBottomBarDlg::kNvdOperate)) page->Reload();
  }
}

void MainDlgDevManageHost::ReloadAlarmPlanDevices() { ReloadManaged(main_, CBottomBarDlg::kAlarmPlan); }

void MainDlgDevManageHost::ReloadEmap() {
  if (main_.Panels().bottomBar) main_.Panels().bottomBar->ReloadMap();
}

void MainDlgDevManageHost::ReloadEmapManageControl() {
  if (CBottomBarDlg* bar = BottomBar(main_)) {
    if (CEmapManageDlg* manage = bar->EmapManageDialog()) manage->ReloadMapControl();
  }
}

void MainDlgDevManageHost::DropMissingRecordPlanDevices() { ReloadManaged(main_, CBottomBarDlg::kRecordPlan); }

void MainDlgDevManageHost::ReloadAlarmConfigPages() { ReloadManaged(main_, CBottomBarDlg::kAlarmConfig); }

void MainDlgSystemConfigHost::RestartHealthJob(bool on) {
  if (CAutoRunDlg* autoRun = main_.AutoRun()) autoRun->RestartHealthJob(on);
}

void MainDlgSystemConfigHost::RefreshHealthViews() {
  if (auto* bar = dynamic_cast<CRightBar*>(main_.Panels().rightBar.get())) {
    bar->ExpandPanel(212, 0);
    bar->ExpandPanel(212, 1);
  }
  if (CDeviceDlg* panel = DevicePanel(main_)) {
    if (CDeviceInfoSimpleDlg* status = panel->StatusDialog()) status->Refresh();
  }
}

bool MainDlgSystemConfigHost::EditFileNameRule(std::string& rule, const std::array<int, 11>& enables) {
  CFileNameRuleEdit editor(&main_);
  ruleEditor_ = &editor;
  editor.SetRule(rule);
  editor.SetTokenEnables(enables);
  const int result = editor.Run();
  ruleEditor_ = nullptr;
  if (result != platform::IDOK) return false;
  rule = editor.Rule();
  return true;
}

void MainDlgSystemConfigHost::CloseFileNameRuleEditor() {
  if (ruleEditor_) ruleEditor_->done(platform::IDCANCEL);
}

void MainDlgSystemConfigHost::PopupNotice(const std::string& title, const std::string& text) {
  main_.PopupNotice(title, text, 0, kNoticeIn, kNoticeStay, kNoticeOut, kNoticeSpare);
}

}  // namespace tavix
