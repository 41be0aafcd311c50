// The main dialog: screen lock, log off, reload after import, exit and destroy.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <cstring>

#include "View/liveview/CVideoDisplay.h"
#include "app/BesideUiThread.h"
#include "app/CAutoRunDlg.h"
#include "app/CExitSoftDlg.h"
#include "app/CLoginDlg.h"
#include "app/CLoginThrottle.h"
#include "app/CMainDlg.h"
#include "app/CUnlockDlg.h"
#include "app/IShellCore.h"
#include "app/CProgressDlg.h"
#include "config/CClientConfig.h"
#include "config/CUserStore.h"
#include "core/CClientCore.h"
#include "platform/MessageBox.h"
#include "ui/CTaskbarNotifier.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

namespace {

// Ends, interrupts and restarts an operator's session in the main dialog. LogOff and
// ReloadAfterImport run EndOperatorPeriod, then the login, then StartOperatorPeriod, which brings
// back the hot keys and timers the first one took down. A confirmed exit prompt leads to
// ExitProgram, which saves the lists and the view and ends the dialog; OnDestroy later stops the
// jobs, closes the pictures and logs the devices out. The popups-allowed flag links these paths:
// while the lock or the exit prompt holds it off, close requests and log-offs are ignored.
template <size_t N>
std::string ExitFixedText(const char (&text)[N]) {
  // The length stops at N, so a title that fills its array without a terminator is not read past
  // the end.
  return std::string(text, strnlen(text, N));
}

// "%s[%s]:%s": what, whose title, what happened.
std::string StateRow(const std::string& what, const std::string& title, const std::string& state) {
  return what + "[" + title + "]:" + state;
}

// OnDeviceLoginState writes the same pair, 1 and 1015, for a logout, so both kinds of row match in
// the log.
constexpr int kLogTypeDevice = 1;
constexpr int kLogSubLogout = 1015;

}  // namespace

// The flag goes off before the popups close and on again after Lock() returns, so OnClose and
// LogOff do nothing in between.
void CMainDlg::LockScreen() {
  platform::SetPopupsAllowed(false);
  CloseAllPopups();
  if (const QScreen* monitor = screen() ? screen() : QGuiApplication::primaryScreen()) {
    // The size stays and only the position changes: a 1200x800 window on a 1920x1040 work area at
    // 0,0 lands near 360,120.
    QRect place = geometry();
    place.moveCenter(monitor->availableGeometry().center());
    move(place.topLeft());
  }
  // Built at the first lock and kept for later ones.
  if (!unlock_) unlock_ = std::make_unique<CUnlockDlg>(config_, shellCore_.Users(), *throttle_, this);
  unlock_->SetAnchorWindow(this);
  // The lock switches the extended screens off, and on again only after the right password.
  unlock_->SetExtScreensModal([this](bool modal) {
    // The panel is tested when the callback runs, not when it is installed, because the extended
    // screens may be absent by then.
    if (panels_.extScreens) panels_.extScreens->SetExtScreensModal(modal);
  });
  unlock_->Lock();
  platform::SetPopupsAllowed(true);
}

void CMainDlg::CloseAllPopups() {
  if (IRightBar* right = panels_.rightBar.get()) {
    right->Colour().OnDefault();
    right->Colour().Close();
    right->Audio().StopAlarmSound();
    right->Audio().Close();
    right->Ptz().ClosePopups();
    right->PtzPad().Dock();
    right->Scheme().ClosePopups();
    right->Devices().ClosePopups();
  }
  if (panels_.bottomBar) panels_.bottomBar->ClosePopups();
  if (panels_.alarmVideo) panels_.alarmVideo->Close();
  if (panels_.channelAttr) panels_.channelAttr->Close();
}

// Without a video display nothing is written, so the view saved before stays as it was.
void CMainDlg::SaveViewState() {
  if (!videoDisplay_) return;
  int split = 0;
  int full = 0;
  int shown = 0;
  videoDisplay_->GetViewState(split, full, shown);
  core_.SaveLastMonitor(split, full, shown);
}

// Each list is copied out of the core first, so the loops do not walk a table that the logouts
// change. OnDestroy asks for log rows, EndOperatorPeriod does not.
void CMainDlg::LogoutEverything(bool withLogRows) {
  std::vector<DeviceInfo> devices;
  if (core_.ListLoggedInDevices(devices) == 0) {
    for (const DeviceInfo& device : devices) {
      core_.LogoutDevice(device.id, 1);
      if (withLogRows) {
        shellCore_.WriteAppLog(kLogTypeDevice, kLogSubLogout,
                               StateRow(Tr("Device"), ExitFixedText(device.title), Tr("Logout")), std::string());
      }
    }
  }
  std::vector<NvdDeviceInfo> decoders;
  if (core_.ListLoggedInDecoders(decoders) == 0) {
    for (const NvdDeviceInfo& decoder : decoders) {
      core_.LogoutDecoder(decoder.id);
      if (withLogRows) {
        shellCore_.WriteAppLog(kLogTypeDevice, kLogSubLogout,
                               StateRow(Tr("Nvd Device"), ExitFixedText(decoder.title), Tr("Logout")), std::string());
      }
    }
  }
  std::vector<VornServerInfo> servers;
  if (core_.ListLoggedInVornServers(servers) == 0) {
    // A logoff waits for the server's answer (a lost one's returns at once): not on this
    // thread.
    if (!servers.empty()) {
      // The lambda holds servers by reference and the loop below reads it again, so this call must
      // not return before the work is done.
      RunBesideTheUiThread([this, &servers] {
        for (const VornServerInfo& server : servers) core_.LogoutVornServer(server.id);
      });
    }
    for (const VornServerInfo& server : servers) {
      if (withLogRows) {
        shellCore_.WriteAppLog(kLogTypeDevice, kLogSubLogout,
                               StateRow(Tr("VOrn Device"), ExitFixedText(server.title), Tr("Device offline!")),
                               std::string());
      }
    }
  }
}

// With logOff false, as after an import, no lists are saved, since writing them now could replace
// the files just imported.
void CMainDlg::EndOperatorPeriod(bool logOff) {
  ISchemeDlg* scheme = panels_.rightBar ? &panels_.rightBar->Scheme() : nullptr;
  if (logOff) {
    core_.SaveDeviceFile(std::string());
    core_.SaveDecoders();
  }
  // Jobs and scheme stop before the logouts and closes below; otherwise they would go on working
  // with devices that are already gone.
  if (autoRun_) autoRun_->StopAllJobs();
  if (scheme) {
    scheme->StopRecordPlan();
    scheme->StopScheme();
  }
  // Must come before the loop below closes the pictures and resets the windows, or the emptied
  // view would be saved.
  if (logOff) SaveViewState();
  LogoutEverything(false);
  if (panels_.bottomBar) panels_.bottomBar->ShowNoDecoder();
  StopTimers();
  for (int w = 0; w < core_.WindowCount(); ++w) {
    // The core's pictures are closed even when there is no display; only the grid clean-up is
    // skipped then.
    core_.CloseVideo(w, -1, 0);
    if (!videoDisplay_) continue;
    vistagrid::CVistagridctrl1& grid = videoDisplay_->Grid();
    grid.SetWindowState(w, vistagrid::kButtonRecord, 0);
    grid.ResetWindow(w);
    grid.SetWindowInfoText(w, std::string());
    grid.SetWindowTitle(w, std::string());
  }
  UnregisterHotKeys();
  if (logOff) {
    core_.DownloadQueue().CancelAll();
    // The next operator's login registers its own devices with the proxy.
    core_.DevProxy().RemoveAllDevices();
    CloseAllPopups();
  }
}

// Runs only after RunLogin succeeded. The rights are applied before the startup scheme and the
// last view open pictures.
void CMainDlg::StartOperatorPeriod(bool refreshExtScreens) {
  RegisterHotKeys();
  InitDecodeCard();
  if (ended_) return;  // closed while the card started
  ApplyRights();
  ApplyDecodeCardWindowModes();
  StartStartupScheme(false);
  if (autoRun_) autoRun_->FillStartupQueues();
  RestoreLastMonitor();
  RestartStartupJobs();
  StartTimers();
  if (panels_.rightBar) panels_.rightBar->Refresh();
  if (panels_.bottomBar) panels_.bottomBar->ApplyRights();
  if (refreshExtScreens && panels_.extScreens) panels_.extScreens->RefreshExtScreens();
  SetMainTitle();
}

void CMainDlg::LogOff() {
  if (!platform::PopupsAllowed()) return;
  shellCore_.WriteAppLog(0, 1, Tr("Logoff Succeed!"), std::string());
  EndOperatorPeriod(true);
  // Keeps the login dialog waiting for an operator instead of letting the remembered one straight
  // back in.
  login_->SetSuppressAutoLogin(true);
  if (!RunLogin()) return;  // cancelled: the program ends
  StartOperatorPeriod(true);
}

void CMainDlg::ReloadAfterImport() {
  EndOperatorPeriod(false);
  login_->SetSuppressAutoLogin(false);
  // The remembered operator logs in again by himself, so the imported files load.
  const int autoLogin = config_.TavixAutoLogin;
  config_.TavixAutoLogin = 1;
  const bool loggedIn = RunLogin();
  // Restored before the result is looked at, so a cancelled login also leaves the operator's own
  // setting in place.
  config_.TavixAutoLogin = autoLogin;
  if (!loggedIn) return;
  StartOperatorPeriod(false);
}

void CMainDlg::ExitProgram() {
  Shutdown();
  EndDialogNow(0);
}

void CMainDlg::EndOnSignal() {
  if (ended_) return;
  // Open boxes, dialogs and menus end first, so that the main loop can end after them.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top == this || !top->isVisible()) continue;
    if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isModal()) dialog->done(platform::IDCANCEL);
    if (auto* menu = qobject_cast<QMenu*>(top)) menu->close();
  }
  // Before a login there is nothing of an operator's to keep.
  if (shellCore_.Users().CurrentUser().loggedIn == 1) {
    ExitProgram();
  } else {
    EndDialogNow(0);
  }
}

// Saves but logs no device out; that is left to OnDestroy. The tray and hot key calls are repeated
// there, so both must bear a second call.
void CMainDlg::Shutdown() {
  shellCore_.WriteAppLog(0, 1, Tr("Logoff Succeed!"), std::string());
  SaveViewState();
  core_.SaveDeviceFile(std::string());
  core_.SaveDecoders();
  core_.SaveVornServers(std::string());
  if (panels_.extScreens) panels_.extScreens->DestroyExtScreens();
  RemoveTray();
  UnregisterHotKeys();
}

void CMainDlg::OnClose() {
  // RunExitPrompt holds the flag off while its prompt is open, so a second close request cannot
  // open another one.
  if (!platform::PopupsAllowed()) return;
  if (RunExitPrompt(Tr("Exit"), true)) ExitProgram();
}

void CMainDlg::closeEvent(QCloseEvent* e) {
  // The window system's close is the close button's exit prompt; the dialog ends only
  // through ExitProgram.
  e->ignore();
  OnClose();
}

bool CMainDlg::RunExitPrompt(const std::string& title, bool closePopups) {
  platform::SetPopupsAllowed(false);
  if (closePopups) CloseAllPopups();
  CExitSoftDlg prompt(config_, shellCore_.Users(), *throttle_, this);
  prompt.SetTitle(title);
  const int result = prompt.Run();
  platform::SetPopupsAllowed(true);
  return result == platform::IDOK;
}

void CMainDlg::OnDestroy() {
  if (destroyed_) return;
  // Set before the work starts, so a repeated or nested call returns at once.
  destroyed_ = true;
  StopTimers();
  if (autoRun_) autoRun_->StopAllJobs();
  for (int w = 0; w < core_.WindowCount(); ++w) core_.CloseVideo(w, -1, 0);
  LogoutEverything(true);
  // Comes after the closes and logouts, which still need the core running.
  core_.Shutdown();
  if (notifier_) notifier_->Stop();
  RemoveTray();
  UnregisterHotKeys();
}

}  // namespace tavix
