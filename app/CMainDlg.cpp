#include "app/CMainDlg.h"

#include <QEvent>
#include <QTimer>

#include "View/liveview/CVideoDisplay.h"
#include "app/CAutoRunDlg.h"
#include "app/CLeftBar.h"
#include "app/CLoginDlg.h"
#include "app/CLoginThrottle.h"
#include "app/CTopBar.h"
#include "app/IAutoRunCore.h"
#include "app/IShellCore.h"
#include "platform/ui/HotKeys.h"
#include "platform/ui/MenuModel.h"
#include "ui/CMainSkin.h"
#include "ui/CTaskbarNotifier.h"

namespace tavix {

CMainDlg::CMainDlg(CClientCore& core, CClientConfig& config, IShellCore& shellCore, MainDlgParts parts)
    : core_(core), config_(config), shellCore_(shellCore), parts_(std::move(parts)) {
  InstallMessageHandlers();
}

CMainDlg::~CMainDlg() = default;

int CMainDlg::Run() { return OnInitDialog() ? exitCode_ : exitCode_; }
bool CMainDlg::OnInitDialog() { return false; }
bool CMainDlg::RunLogin() { return false; }
void CMainDlg::InitAfterLogin() {}
void CMainDlg::RestoreLastMonitor() {}
void CMainDlg::StartStartupScheme(bool) {}
void CMainDlg::StartStartupJobs() {}
void CMainDlg::RestartStartupJobs() {}
void CMainDlg::StartTimers() {}
void CMainDlg::StopTimers() {}
void CMainDlg::ApplyDecodeCardWindowModes() {}
void CMainDlg::Relayout() {}
void CMainDlg::ToggleFullScreen() {}
void CMainDlg::ToggleMaximise() {}
int CMainDlg::RegisterHotKeys() { return 0; }
void CMainDlg::UnregisterHotKeys() {}
void CMainDlg::OnHotKey(int) {}
void CMainDlg::OnTimer(int) {}
void CMainDlg::OnBitRateTimer() {}
void CMainDlg::OnAlarmVideoTimer() {}
void CMainDlg::ApplyRights() {}
int CMainDlg::CaptureWindowPicture(int) { return -1; }
void CMainDlg::PopupNotice(const std::string&, const std::string&, int, int, int, int, int) {}
int CMainDlg::SelectNextWindow(int) { return 0; }
void CMainDlg::ShowChannelAttr(intptr_t, intptr_t) {}
std::string CMainDlg::HelpPageOf(QWidget*) { return {}; }
CLoginDlg* CMainDlg::ActiveLoginDialog() { return loginRunning_ ? login_.get() : nullptr; }
void CMainDlg::PostToggleMaximise() {}
void CMainDlg::Minimise() {}
void CMainDlg::SetSplitMode(int) {}
QObject* CMainDlg::PtzPadReceiver() { return nullptr; }
QObject* CMainDlg::ColourReceiver() { return nullptr; }
int CMainDlg::FillTalkFormatMenu(ui::MenuModel&, const DeviceInfo&) { return 0; }
void CMainDlg::TalkFormatChosen(const DeviceInfo&, uint32_t, bool) {}
std::vector<std::string> CMainDlg::TaskNames() { return {}; }
std::string CMainDlg::RunningTask() { return {}; }
bool CMainDlg::MonitorTaskRunning() { return false; }
int CMainDlg::AddChannelToTask(int, const std::string&, int, const TaskChannelEntry&) { return -1; }
std::vector<std::string> CMainDlg::ExtScreenNames() { return {}; }
void CMainDlg::OutputViewWindows(int, int, int) {}
bool CMainDlg::TimersRunning() const { return !timers_.empty(); }
bool CMainDlg::event(QEvent* e) { return router_.Dispatch(e) || CSkinDialog::event(e); }
void CMainDlg::resizeEvent(QResizeEvent* e) { CSkinDialog::resizeEvent(e); }
void CMainDlg::changeEvent(QEvent* e) { CSkinDialog::changeEvent(e); }
void CMainDlg::closeEvent(QCloseEvent* e) { CSkinDialog::closeEvent(e); }
bool CMainDlg::CreateChildren() {
  // In the specified order: grid host, top bar, bottom bar, left bar, right bar, start-up
  // worker, channel attribute and alarm video dialogs; the first that fails stops it.
  videoDisplay_ = std::make_unique<CVideoDisplay>(core_, config_, *this, this);
  if (!videoDisplay_->Create()) return false;
  topBar_ = std::make_unique<CTopBar>(*this, config_, this);
  if (!topBar_->Create()) return false;
  panels_ = parts_.panels ? parts_.panels(this, core_, config_) : MakeStandInPanels(this, core_, config_);
  if (!panels_.bottomBar) return false;
  leftBar_ = std::make_unique<CLeftBar>(*this, config_, this);
  if (!leftBar_->Create()) return false;
  if (!panels_.rightBar) return false;
  autoRunCore_ = parts_.autoRunCore ? std::move(parts_.autoRunCore) : MakeAutoRunCore(core_);
  if (!autoRunCore_) return false;
  autoRun_ = std::make_unique<CAutoRunDlg>(*autoRunCore_, config_, this);
  if (!autoRun_->Create()) return false;
  if (!panels_.channelAttr || !panels_.alarmVideo) return false;
  return true;
}
void CMainDlg::SetupNotifier() {}
void CMainDlg::AddTray() {}
void CMainDlg::RemoveTray() {}
void CMainDlg::EndDialogNow(int code) {
  exitCode_ = code;
  ended_ = true;
}

}  // namespace tavix
