/*
 * Connects the device list editor, the general settings dialog and the scheme run panel to the
 * main dialog. After device changes, requests fan out to the device tree, the scheme pages and the
 * bottom bar, which is told by an enum value what to reload. Panels, video display and worker are
 * looked up per call, and a missing one turns the request into a no-op or a fallback value. The
 * one piece of state is the pointer to a running file name rule editor.
 */
#include "app/MainDlgWindowHosts.h"
#include "ui/NoticeTiming.h"

#include <QCoreApplication>

#include "app/CAutoRunDlg.h"
#include "app/CFileNameRuleEdit.h"
#include "View/liveview/CVideoDisplay.h"
#include "app/CMainDlg.h"
#include "platform/MessageBox.h"

namespace tavix {

namespace {

// The panel number that RefreshHealthViews passes to the right bar's ExpandPanel.
constexpr int kToolMenuPanel = 212;

// Devices() yields a reference, so the pointer is null only when the right bar itself is missing;
// callers need just that one test.
IDeviceDlg* DevicePanel(CMainDlg& main) { return main.Panels().rightBar ? &main.Panels().rightBar->Devices() : nullptr; }

// Shared by the requests that differ only in the enum value; it does nothing without a bottom bar.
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

void MainDlgDevManageHost::ReloadSchemePages() {
  if (IRightBar* bar = main_.Panels().rightBar.get()) bar->Scheme().ReloadSchemePages();
}

void MainDlgDevManageHost::ReloadAlarmConfigPages() { Reload(main_, IBottomBar::DeviceListReload::kAlarmConfigPages); }

void MainDlgSystemConfigHost::RestartHealthJob(bool on) {
  if (CAutoRunDlg* autoRun = main_.AutoRun()) autoRun->RestartHealthJob(on);
}

void MainDlgSystemConfigHost::RefreshHealthViews() {
  if (IRightBar* bar = main_.Panels().rightBar.get()) {
    // The order matters: the panel gets 0 first and 1 last. Swapped, the last value it received
    // would be 0.
    bar->ExpandPanel(kToolMenuPanel, 0);
    bar->ExpandPanel(kToolMenuPanel, 1);
  }
  // Kept outside the block above because DevicePanel does its own test for the right bar.
  if (IDeviceDlg* panel = DevicePanel(main_)) panel->RefreshStatus();
}

// The rule is both input and output: it seeds the editor and is overwritten only when the result
// is IDOK. On another result the caller's text stays as it was.
bool MainDlgSystemConfigHost::EditFileNameRule(std::string& rule, const std::array<int, 11>& enables) {
  CFileNameRuleEdit editor(&main_);
  // Published before Run so that CloseFileNameRuleEditor can reach this local editor while it is
  // running.
  ruleEditor_ = &editor;
  editor.SetRule(rule);
  editor.SetTokenEnables(enables);
  const int result = editor.Run();
  // Cleared as soon as Run returns, so a later close request finds no editor to end.
  ruleEditor_ = nullptr;
  if (result != platform::IDOK) return false;
  rule = editor.Rule();
  return true;
}

// Ends a running editor with IDCANCEL, which EditFileNameRule reports as false, leaving the rule
// unchanged. With no editor running it does nothing.
void MainDlgSystemConfigHost::CloseFileNameRuleEditor() {
  if (ruleEditor_) ruleEditor_->done(platform::IDCANCEL);
}

// The stored keys replace the registered ones at once.
void MainDlgSystemConfigHost::HotKeysChanged() { main_.RegisterHotKeys(); }

void MainDlgSystemConfigHost::PopupNotice(const std::string& title, const std::string& text) {
  main_.PopupNotice(title, text, 0, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs, kNoticeSpare);
}

// Passes 1 for three trailing arguments where the tree and e-map hosts pass 0. Keep that
// difference: it is what sets a scheme's request apart from an ordinary one.
int MainDlgSchemePanelHost::OpenSchemeChannel(int window, int deviceId, int channel, int streamType) {
  return main_.OpenChannelVideo(window, deviceId, channel, nullptr, streamType, 1, 1, nullptr, 1, 1);
}

void MainDlgSchemePanelHost::SetWindowState(int window, int kind, int value) {
  if (CVideoDisplay* display = main_.VideoDisplay()) {
    // The value is narrowed to 16 bits, so it must lie between -32768 and 32767 to arrive intact;
    // 70000 would arrive as 4464.
    display->Grid().SetWindowState(window, kind, static_cast<int16_t>(value));
  }
}

void MainDlgSchemePanelHost::SetSplitMode(int windows) { main_.SetSplitMode(windows); }

// Gives -1 when there is no video display, which SelectWindow should not be handed back as a real
// window.
int MainDlgSchemePanelHost::SelectedWindow() {
  CVideoDisplay* display = main_.VideoDisplay();
  return display ? display->Grid().GetSelectedWindow() : -1;
}

void MainDlgSchemePanelHost::SelectWindow(int window) {
  if (CVideoDisplay* display = main_.VideoDisplay()) display->Grid().SelectWindow(window);
}

// The split mode number doubles as the window count, so a split of 4 gives 4; without a display
// the count is 0.
int MainDlgSchemePanelHost::WindowCount() {
  CVideoDisplay* display = main_.VideoDisplay();
  return display ? display->SplitMode() : 0;
}

// The main window has no record-plan button of its own: the tool menu's names the plan's
// state itself.
void MainDlgSchemePanelHost::SetRecordPlanButtonText(const std::string&) {}

// Both numbers go to the right bar unchecked; without that bar the request is dropped.
void MainDlgSchemePanelHost::ExpandPanel(int panel, int expand) {
  if (IRightBar* bar = main_.Panels().rightBar.get()) bar->ExpandPanel(panel, expand);
}

}  // namespace tavix
