/*
 * Turns requests from the device tree and the e-map windows into calls on the main dialog and the
 * parts it holds. Video and notices go to the dialog itself, window queries to its video display,
 * logins to the start-up worker, and most management windows to the bottom bar. Those parts can be
 * absent, so they are fetched anew on each call and tested for null: an action is then dropped,
 * and a query returns a fallback value.
 */
#include "app/MainDlgTreeHost.h"

#include "View/liveview/CVideoDisplay.h"
#include "app/CAutoRunDlg.h"
#include "app/CMainDlg.h"
#include "app/ShellPanels.h"
#include "ui/NoticeTiming.h"

namespace tavix {
namespace {

// Borrowed from the panel set, which keeps ownership; null while there is no bottom bar. Use it
// within the call and do not store it.
IBottomBar* Bottom(CMainDlg& main) { return main.Panels().bottomBar.get(); }

}  // namespace

// The tree supplies the window, device, channel and stream type; the remaining arguments are
// fixed, and the e-map host passes the same ones.
int MainDlgTreeHost::OpenChannelVideo(int window, int deviceId, int channel, int streamType) {
  return main_.OpenChannelVideo(window, deviceId, channel, nullptr, streamType, 1, 0, nullptr, 0, 0);
}

void MainDlgTreeHost::SelectNextWindow() {
  if (CVideoDisplay* display = main_.VideoDisplay()) display->SelectNextWindow();
}

// Gives -1 when there is no video display, so callers must test the result before using it as a
// window index.
int MainDlgTreeHost::SelectedWindow() {
  CVideoDisplay* display = main_.VideoDisplay();
  return display ? display->Grid().GetSelectedWindow() : -1;
}

// Gives 0 as the handle when there is no video display.
intptr_t MainDlgTreeHost::WindowHandle(int window) {
  CVideoDisplay* display = main_.VideoDisplay();
  return display ? display->Grid().GetWindowHandle(window) : 0;
}

void MainDlgTreeHost::PopupNotice(const std::string& title, const std::string& text) {
  main_.PopupNotice(title, text, 0, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs, kNoticeSpare);
}

// Without a start-up worker the device is not queued, and the caller is not told.
void MainDlgTreeHost::QueueDeviceLogin(const DeviceInfo& device) {
  if (CAutoRunDlg* worker = main_.AutoRun()) worker->QueueDeviceLogin(device);
}

void MainDlgTreeHost::QueueNvdLogin(const NvdDeviceInfo& decoder) {
  if (CAutoRunDlg* worker = main_.AutoRun()) worker->QueueNvdLogin(decoder);
}

// The window is shown first and the decoder selected afterwards. An id of 0 or less opens the
// window and leaves its selection alone: 7 selects decoder 7, 0 selects nothing.
void MainDlgTreeHost::ShowNvdOperateDlg(int decoderId) {
  IBottomBar* bottom = Bottom(main_);
  if (!bottom) return;
  bottom->ShowNvdOperateDlg();
  // The operation window shows the decoder the tree named.
  if (decoderId > 0) bottom->SelectDecoder(decoderId);
}

void MainDlgTreeHost::ShowVornManageDlg() {
  if (IBottomBar* bottom = Bottom(main_)) bottom->ShowVORNManageDlg();
}

void MainDlgTreeHost::ShowNvdManageDlg() {
  if (IBottomBar* bottom = Bottom(main_)) bottom->ShowNvdManageDlg();
}

void MainDlgTreeHost::ShowExtScreenManageDlg() {
  if (IBottomBar* bottom = Bottom(main_)) bottom->ShowExtScreenManageDlg();
}

void MainDlgTreeHost::ShowAlarmLinkPage(int deviceId, int channel) {
  if (IBottomBar* bottom = Bottom(main_)) bottom->ShowAlarmLinkPage(deviceId, channel);
}

void MainDlgTreeHost::ShowRecordPlanDlg(int deviceId, int channel) {
  if (IBottomBar* bottom = Bottom(main_)) bottom->ShowRecordPlanDlgAt(deviceId, channel);
}

void MainDlgTreeHost::ShowRecordManageDlg(int deviceId, int channel) {
  if (IBottomBar* bottom = Bottom(main_)) bottom->ShowRecordManageDlgAt(deviceId, channel);
}

// Without a bottom bar the interface's own default title is used, so the tree still gets a text.
std::string MainDlgTreeHost::RecordManageTitle() {
  IBottomBar* bottom = Bottom(main_);
  return bottom ? bottom->RecordManageTitle() : IDeviceTreeHost::RecordManageTitle();
}

void MainDlgTreeHost::ReloadMaps() {
  if (IBottomBar* bottom = Bottom(main_)) bottom->ReloadMap();
}

int MainDlgEmapHost::OpenChannelVideo(int window, int deviceId, int channel, int streamType) {
  return main_.OpenChannelVideo(window, deviceId, channel, nullptr, streamType, 1, 0, nullptr, 0, 0);
}

void MainDlgEmapHost::PopupNotice(const std::string& title, const std::string& text, int kind) {
  main_.PopupNotice(title, text, kind, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs, kNoticeSpare);
}

// The texts travel as addresses in integers and stay valid only as long as the caller's strings
// do. The dialog must therefore not keep the addresses after the call.
void MainDlgEmapHost::ShowChannelAttr(const std::string& deviceTitle, const std::string& name) {
  // The dialog copies both texts at once.
  main_.ShowChannelAttr(reinterpret_cast<intptr_t>(deviceTitle.c_str()), reinterpret_cast<intptr_t>(name.c_str()));
}

void MainDlgEmapHost::ShowEmapManageDlg() {
  if (IBottomBar* bottom = Bottom(main_)) bottom->ShowEmapManageDlg();
}

// The dialog itself serves as the widget, so the result is never null and stays owned elsewhere.
QWidget* MainDlgEmapHost::MainWindow() { return &main_; }

// Hands out the address of an object reached through the main dialog; the caller must not delete
// it.
IDevManageHost* MainDlgTreeHost::DevManageHost() { return &main_.DevManageHost(); }

}  // namespace tavix
