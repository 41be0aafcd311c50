#include "app/MainDlgWindowHosts.h"
#include "ui/NoticeTiming.h"

#include <QCoreApplication>

#include "app/CAutoRunDlg.h"
#include "app/CFileNameRuleEdit.h"
#include "app/CMainDlg.h"
#include "platform/MessageBox.h"

namespace tavix {

namespace {

constexpr int kToolMenuPanel = 212;

IDeviceDlg* DevicePanel(CMainDlg& main) { return main.Panels().rightBar ? &main.Panels().rightBar->Devices() : nullptr; }

void Reload(CMainDlg& main, IBottomBar::DeviceListReload what) {
  if (main.Panels().bottomBar) main.Panels().bottomBar->ReloadAfterDeviceChange(what);
}

}  // namespace

void MainDlgDevManageHost::PopupNotice(const std::string& title, const std::string& text) {
  main_.PopupNotice(title, text, 0, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs, kNoticeSpare);
}

void MainDlgDevManageHost::RebuildDeviceTree() {
  if (IDeviceDlg* panel = DevicePanel(main_)) panel->RebuildTree();
}

void MainDlgDevManageHost::ResetPlayback() {
  if (main_.Panels().bottomBar) main_.Panels().bottomBar->ResetPlayback();
}

void MainDlgDevManageHost::RefreshDecoderOperation() { Reload(main_, IBottomBar::DeviceListReload::kDecoderOperation); }

void MainDlgDevManageHost::ReloadAlarmPlanDevices() { Reload(main_, IBottomBar::DeviceListReload::kAlarmPlanDevices); }

void MainDlgDevManageHost::ReloadEmap() {
  if (main_.Panels().bottomBar) main_.Panels().bottomBar->ReloadMap();
}

void MainDlgDevManageHost::ReloadEmapManageControl() { Reload(main_, IBottomBar::DeviceListReload::kEmapControl); }

void MainDlgDevManageHost::DropMissingRecordPlanDevices() {
  Reload(main_, IBottomBar::DeviceListReload::kRecordPlanDevices);
}

void MainDlgDevManageHost::ReloadAlarmConfigPages() { Reload(main_, IBottomBar::DeviceListReload::kAlarmConfigPages); }

void MainDlgSystemConfigHost::RestartHealthJob(bool on) {
  if (CAutoRunDlg* autoRun = main_.AutoRun()) autoRun->RestartHealthJob(on);
}

void MainDlgSystemConfigHost::RefreshHealthViews() {
  if (IRightBar* bar = main_.Panels().rightBar.get()) {
    bar->ExpandPanel(kToolMenuPanel, 0);
    bar->ExpandPanel(kToolMenuPanel, 1);
  }
  if (IDeviceDlg* panel = DevicePanel(main_)) panel->RefreshStatus();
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
  main_.PopupNotice(title, text, 0, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs, kNoticeSpare);
}

}  // namespace tavix
