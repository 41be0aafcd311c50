#pragma once
// The program's main window: a borderless dialog that asks the operator to log in, hosts
// the video grid and the four bars, owns the shell's long-lived dialogs, lays its children
// out from the skin, keeps a tray icon, registers the hot keys, runs its timers, shows
// pop-up notices, switches between normal, maximised and full-screen layouts, and ends an
// operator's period by log off, reload or exit. It is the one receiver of the application
// messages and the dispatcher of the menu commands.
//
// Files: CMainDlg.cpp (start, layout, tray, hot keys, timers, notices), CMainDlgExit.cpp
// (lock, log off, reload, exit, destroy), CMainDlgMessages.cpp (the message table),
// CMainDlgCommands.cpp (menus, commands, video and playback entry points, export and
// import).
#include <QIcon>
#include <QPointer>
#include <QRect>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "View/liveview/IVideoDisplayHost.h"
#include "app/IMainWindowActions.h"
#include "app/RetryBackoff.h"
#include "app/SettledRelease.h"
#include "app/ShellPanels.h"
#include "core/ISettingsCore.h"
#include "platform/AppMessages.h"
#include "ui/CSkinDialog.h"
#include "ui/CWndResizeInfo.h"
#include "ui/TrayIcon.h"

class QEventLoop;
class QTimer;

namespace tavix {

namespace vistagrid {
class CVistagridctrl1;
}
namespace ui {
class HotKeyRegistry;
class MenuModel;
}  // namespace ui

class CAutoRunDlg;
class CClientConfig;
class CClientCore;
class CLeftBar;
class CLoginDlg;
class CLoginThrottle;
class CPreviewPicture;
class DeviceCallQueue;
class IDeviceTreeHost;
class IEmapHost;
class IDevManageHost;
class IRecordPagesHost;
class ISystemConfigHost;
class CMainDlg;
class CMainSkin;
class CTaskbarNotifier;
class CTopBar;
class CUnlockDlg;
class CVideoDisplay;
class IAutoRunCore;
class IShellCore;

// What the main dialog is built from besides the core and the configuration. Empty
// members take the program's own.
struct MainDlgParts {
  // The windows the main dialog owns, made for the main dialog; the program gives its own
  // (ProgramPanelsFor), and the main dialog makes none without a maker.
  std::function<ShellPanels(CMainDlg* main, CClientCore& core, CClientConfig& config)> panels;
  // The start-up worker's view of the core (MakeAutoRunCore by default).
  std::unique_ptr<IAutoRunCore> autoRunCore;
  // The password dialog of the forced change after a login with the super user's built-in
  // password (the program's password dialog by default).
  std::function<std::unique_ptr<IPasswordModify>(QWidget* owner)> passwordDialog;
};

class CMainDlg : public CSkinDialog, public CWndResizeInfo, public IMainWindowActions, public IVideoDisplayHost {
 public:
  static constexpr int kTemplateId = 102;
  static constexpr int kTimerBitRate = 1;
  static constexpr int kTimerAlarmVideo = 2;
  static constexpr int kTimerFreeSpace = 11;
  static constexpr int kTrayIconResource = 141;
  // The scheme menus' task items: the first task, then one id a task.
  static constexpr uint32_t kCmdTaskFirst = 5000;
  // The size the window first shows at, and the layout's reference size.
  static constexpr int kStartWidth = 1024;
  static constexpr int kStartHeight = 753;

  CMainDlg(CClientCore& core, CClientConfig& config, IShellCore& shellCore, MainDlgParts parts = {});
  ~CMainDlg() override;

  // ---- start (CMainDlg.cpp) ----
  // The program's run: OnInitDialog, then the window's loop until the dialog ends. The
  // exit code: 0 after a cancelled login or an exit, 1 when a child could not be made.
  int Run();
  // Login, children, InitAfterLogin, notifier. False when the login was cancelled (the
  // dialog has ended) or a child could not be made (a message was shown).
  bool OnInitDialog();
  // True once the dialog ended (login cancelled or exit).
  bool Ended() const { return ended_; }
  // Clears the pop-ups flag, runs the login dialog; after a login writes "Login
  // Succeed!". False (and the dialog ends) when it was cancelled.
  bool RunLogin();
  void InitAfterLogin();
  void RestoreLastMonitor();
  // After a login: starts the start-up scheme or task the settings choose; with
  // lastMonitor the last monitor state is restored when nothing else starts.
  void StartStartupScheme(bool lastMonitor);
  // Fills the start-up worker's queues and starts its jobs as the settings say.
  void StartStartupJobs();
  // The same after a re-login: stops and restarts the jobs as the settings say.
  void RestartStartupJobs();
  void StartTimers();
  void StopTimers();
  // Decode-card windows get window mode 0 in the grid.
  void ApplyDecodeCardWindowModes();
  // Starts the decode card (when the operator's switch says so) under the progress dialog.
  void InitDecodeCard();

  // ---- layout and window state (CMainDlg.cpp) ----
  void Relayout();
  void ToggleFullScreen() override;
  bool FullScreen() const { return fullScreen_; }
  // WM_TOGGLE_MAXIMISE: maximised to the work area, or back to the remembered rectangle.
  void ToggleMaximise();
  bool TrayShown() const { return trayShown_; }

  // ---- hot keys (CMainDlg.cpp) ----
  // 0, or the core's error when the hot-key list cannot be read.
  int RegisterHotKeys();
  void UnregisterHotKeys();
  void OnHotKey(int id);

  // ---- timers (CMainDlg.cpp) ----
  void OnTimer(int id);
  void OnBitRateTimer();
  void OnAlarmVideoTimer();

  // ---- windows waiting for a lost live stream (CMainDlgReopen.cpp) ----
  // A window bound to a channel of a logged-in device (its stream was lost, or its reopen
  // at the device's login failed) tries the channel again after a wait that grows with
  // each failure, from about kReopenFirstMs up to one re-login period, and shows the loss
  // in its title meanwhile. Runs with the once-a-second timer; the operator's close or
  // another channel opened there ends the binding, and so the retries.
  static constexpr int kReopenFirstMs = 2000;
  void ReopenLostStreams();
  // Freed memory goes back to the system once a stream has been closed and another opened
  // (kFreedMemoryChanges play ports: a reopened window, a re-login of a device's windows,
  // a new layout) and no port for one re-login period (SettledRelease,
  // platform/FreedMemory.h): after every reopen, while the devices of a wall are away and
  // after they are back. Once a second.
  static constexpr int kFreedMemoryQuietMs = kRetryCeilingMs;
  static constexpr uint64_t kFreedMemoryChanges = 2;
  void ReturnFreedMemoryWhenSettled();
  // "[device][channel]: Play error!" (translated), the text of the stream-loss notice.
  static std::string PlayErrorText(const DeviceInfo& device, int channel);

  // ---- services for other windows (CMainDlg.cpp) ----
  void ApplyRights();
  // Captures the picture of the window (-1: the selected one); -1 without a selection.
  int CaptureWindowPicture(int window);
  // Queues a notice (only while pop-ups are allowed).
  void PopupNotice(const std::string& title, const std::string& text, int kind, int appearMs, int stayMs,
                   int disappearMs, int spare) override;
  int SelectNextWindow(int grid);
  void ShowChannelAttr(intptr_t value1, intptr_t value2);
  // The help page of the active window (F1), "" when none matches.
  std::string HelpPageOf(QWidget* active);
  // The login dialog while it runs (the Enter key), else null.
  CLoginDlg* ActiveLoginDialog();

  // ---- lock, log off, reload, exit (CMainDlgExit.cpp) ----
  void LockScreen() override;
  void CloseAllPopups() override;
  void LogOff();
  void ReloadAfterImport();
  void ExitProgram() override;
  // SIGTERM or SIGINT: every open box and dialog ends, then the program ends as its exit
  // does (without the password prompt); before a login it only ends.
  void EndOnSignal();
  void Shutdown();
  // WM_CLOSE: the top bar's exit command while pop-ups are allowed.
  void OnClose();
  // The exit dialog captioned with the translated title; true on OK.
  bool RunExitPrompt(const std::string& title, bool closePopups);
  // The destroy handler: closes every window's video, logs everything out, stops the
  // core's services and the notifier.
  void OnDestroy();

  // ---- application messages (CMainDlgMessages.cpp) ----
  // Handles one application message as the main window does (also used by tests).
  bool HandleMessage(platform::AppMessageEvent& message);
  void OnTreeDrop(intptr_t item, intptr_t handle);
  void OnEscapeKey();
  void OnDeviceLoginState(intptr_t deviceId, intptr_t loggedIn);
  void OnAlarmLinkAction(intptr_t growSplit);
  void OnEmapAlarm(intptr_t alarmType, intptr_t key);
  void OnVideoState(intptr_t window, intptr_t state);
  void OnConnectionLost(intptr_t id, intptr_t kind);
  void OnFreeDiskSpace(intptr_t mode);
  void OnDecoderLoginState(intptr_t id, intptr_t loggedIn, bool server);
  void OnAlarmsArrived();
  void OnStreamEvent(intptr_t channelKey, intptr_t kind);
  void OnNotifierClick(int kind, const std::string& text);
  // The picture preview (made on first use) with the picture, centred on the monitor.
  void ShowPicturePreview(const std::string& path);
  void OnAlarmRecordAction();
  void OnTrayCallback(intptr_t mouseMessage);
  // Grows the split mode to hold the window (WM_USER + 107 and + 110).
  void GrowSplitFor(int window);
  // Queues the device for another login through the start-up worker (tests record it).
  virtual void QueueDeviceLoginRetry(const DeviceInfo& device);
  // The waits around an alarm's preset move (tests record them).
  virtual void Pause(int ms);

  // ---- menus, commands, entry points (CMainDlgCommands.cpp) ----
  void ShowMainMenu(int x, int y, QWidget* owner) override;
  void ShowTrayMenu(int x, int y, QWidget* owner);
  // The two menus as models (what ShowMainMenu and ShowTrayMenu track).
  std::shared_ptr<ui::MenuModel> BuildMainMenu();
  std::shared_ptr<ui::MenuModel> BuildTrayMenu();
  int OnMenuCommand(uint32_t id);
  int OpenChannelVideo(int window, int deviceId, int channel, const AlarmLinkAction* alarm, int streamType,
                       int removeBinding, int quiet, QWidget* owner, int withTitle, int skipTaskCheck) override;
  void ShowOpenVideoError(QWidget* owner, int result, int quiet, int window, const std::string& title);
  int PlayBackByTime(int window, int deviceId, int channel, const NetSdkTime& start, const NetSdkTime& end);
  int PlayRemoteFiles(int window, int deviceId, const std::vector<NetSdkRecordFile>& records);
  int PlayRemoteFile(int window, int deviceId, const NetSdkRecordFile& record);
  int PlayLocalFiles(int window, int deviceId, int channel, const std::vector<std::string>& paths);
  int PlayLocalFile(int window, int deviceId, int channel, const std::string& path);
  int PlaybackControl(int window, int command, int value);
  int ExportUserConfig();
  int ImportUserConfig();
  void ShowViewQualityMenu(int x, int y, QWidget* owner) override;
  void ShowSmoothMenu(int x, int y, QWidget* owner) override;
  void RunSchemeMenu() override;

  // ---- IMainWindowActions, IVideoDisplayHost (CMainDlg.cpp) ----
  void PostToggleMaximise() override;
  void Minimise() override;
  void SetSplitMode(int mode) override;
  QWidget* MainWindow() override { return this; }
  bool MainFullScreen() override { return fullScreen_; }
  void LeaveMainFullScreen() override { OnEscapeKey(); }
  QObject* PtzPadReceiver() override;
  QObject* ColourReceiver() override;
  int FillTalkFormatMenu(ui::MenuModel& menu, const DeviceInfo& device) override;
  void TalkFormatChosen(const DeviceInfo& device, uint32_t id, bool checked) override;
  std::vector<std::string> TaskNames() override;
  std::string RunningTask() override;
  bool MonitorTaskRunning() override;
  int AddChannelToTask(int kind, const std::string& task, int window, const TaskChannelEntry& entry) override;
  int AddChannelsToTask(const std::string& task, const std::vector<std::pair<int, TaskChannelEntry>>& windows) override;
  std::vector<std::string> ExtScreenNames() override;
  void OutputViewWindows(int screen, int window, int source) override;

  // ---- members for other windows and tests ----
  CClientCore& Core() { return core_; }
  CClientConfig& Config() { return config_; }
  IShellCore& ShellCore() { return shellCore_; }
  CVideoDisplay* VideoDisplay() { return videoDisplay_.get(); }
  CTopBar* TopBar() { return topBar_.get(); }
  CLeftBar* LeftBar() { return leftBar_.get(); }
  CAutoRunDlg* AutoRun() { return autoRun_.get(); }
  CPreviewPicture* PicturePreview() { return preview_.get(); }
  // The device tree panel's view of this dialog.
  IDeviceTreeHost& TreeHost() { return *treeHost_; }
  // The e-map windows' view of this dialog.
  IEmapHost& EmapHost() { return *emapHost_; }
  // The record management window's and its pages' view of this dialog.
  IRecordPagesHost& RecordHost() { return *recordHost_; }
  // What the device list editor and the general settings reach through this dialog.
  IDevManageHost& DevManageHost() { return *devManageHost_; }
  ISystemConfigHost& SystemConfigHost() { return *systemConfigHost_; }
  // The record management window's playback grid (null without that window).
  vistagrid::CVistagridctrl1* PlaybackGrid();
  DeviceCallQueue& DeviceCalls() { return *deviceCalls_; }
  ShellPanels& Panels() { return panels_; }
  CTaskbarNotifier* Notifier() { return notifier_.get(); }
  CLoginDlg& LoginDialog() { return *login_; }
  ui::HotKeyRegistry* HotKeys() { return hotKeyRegistry_.get(); }
  // Hot-key records of the last registration (index = id).
  const std::vector<HotKeyEntry>& HotKeyList() const { return hotKeys_; }
  bool TimersRunning() const;
  // Makes the child windows: grid host, top, bottom, left and right bars, start-up worker,
  // channel attribute and alarm video dialogs, in this order; false at the first that
  // cannot be made. Tests call it to drive handlers without a login.
  bool CreateChildren();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void InstallMessageHandlers();
  void SetupNotifier();
  void AddTray();
  void RemoveTray();
  void EndDialogNow(int code);
  // Minimised: the window leaves the screen and lives in the tray.
  void HideToTray();
  void SetMainTitle();
  // The children placed at their skin positions and sizes (normal layout).
  void PlaceChildrenFromSkin();
  // Log off and reload share this: everything of the operator's period stopped and
  // closed; logOff adds what only a log off does.
  void EndOperatorPeriod(bool logOff);
  // After a re-login: everything of the new operator's period started again.
  void StartOperatorPeriod(bool refreshExtScreens);
  void LogoutEverything(bool withLogRows);
  void SaveViewState();
  void PostSelectionToPanels();
  QIcon ProgramIcon() const;

  CClientCore& core_;
  CClientConfig& config_;
  IShellCore& shellCore_;
  MainDlgParts parts_;

  // Members in the specified construction order (destroyed in reverse).
  std::unique_ptr<CTopBar> topBar_;
  std::unique_ptr<CLeftBar> leftBar_;
  // Calls that reach a device, in order off the UI thread; it outlives the panels that
  // post to it and runs what they posted before it closes.
  std::unique_ptr<DeviceCallQueue> deviceCalls_;
  ShellPanels panels_;  // right bar, bottom bar, progress, password, alarm video, channel attribute
  std::unique_ptr<IAutoRunCore> autoRunCore_;
  std::unique_ptr<CAutoRunDlg> autoRun_;
  std::unique_ptr<CVideoDisplay> videoDisplay_;
  std::unique_ptr<CTaskbarNotifier> notifier_;
  std::unique_ptr<CMainSkin> skin_;
  std::unique_ptr<CLoginThrottle> throttle_;
  std::unique_ptr<CLoginDlg> login_;
  std::unique_ptr<CUnlockDlg> unlock_;
  std::unique_ptr<CPreviewPicture> preview_;  // made on first use
  std::unique_ptr<IDeviceTreeHost> treeHost_;
  std::unique_ptr<IEmapHost> emapHost_;
  std::unique_ptr<IRecordPagesHost> recordHost_;
  std::unique_ptr<IDevManageHost> devManageHost_;
  std::unique_ptr<ISystemConfigHost> systemConfigHost_;
  bool loginRunning_ = false;
  QEventLoop* loop_ = nullptr;  // the window's loop while Run runs
  TrayIconRecord tray_;
  bool trayShown_ = false;
  bool deviceUpdateBusy_ = false;  // re-entry guard of WM_FREE_DISK_SPACE
  bool fullScreen_ = false;
  QRect savedPlacement_;  // geometry before full screen
  QRect fullScreenRect_;
  std::vector<HotKeyEntry> hotKeys_;
  std::unique_ptr<ui::HotKeyRegistry> hotKeyRegistry_;
  bool hotKeyBusy_ = false;
  platform::AppMessageRouter router_;
  std::vector<std::unique_ptr<QTimer>> timers_;  // 1, 2, 8, 11 while running
  // Failed reopens in a row and the time of the next one, by window and picture.
  struct ReopenState {
    int failures = 0;
    int64_t dueMs = 0;
  };
  std::map<std::pair<int, int>, ReopenState> reopens_;
  RetryBackoff reopenBackoff_{kReopenFirstMs, kRetryCeilingMs};
  SettledRelease freedMemory_{kFreedMemoryQuietMs, kFreedMemoryChanges};
  uint64_t portChangesSeen_ = 0;
  bool ended_ = false;
  int exitCode_ = 0;
  bool destroyed_ = false;  // OnDestroy ran
};

}  // namespace tavix
