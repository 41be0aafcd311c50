/*
 * Carries the main window from login to exit. Run calls OnInitDialog, which logs the operator in,
 * builds the child windows and then applies rights, start-up jobs, timers and layout; a local
 * event loop follows until EndDialogNow stores the exit code and stops it. While the loop runs,
 * timers drive window titles, alarm videos and the disk space check, and hot keys and other
 * windows call in through the interface methods. Relayout settles the placing of the children for
 * the full-screen, maximised and normal states.
 */
#include "app/CMainDlg.h"
#include "core/CClientCore.h"
#include "ui/NoticeTiming.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "View/liveview/CVideoDisplay.h"
#include "View/schedules/CSchemeTaskDlg.h"
#include "app/BesideUiThread.h"
#include "app/CAutoRunDlg.h"
#include "app/CLeftBar.h"
#include "app/CLoginDlg.h"
#include "app/CLoginThrottle.h"
#include "app/CPreviewPicture.h"
#include "app/CTopBar.h"
#include "app/CUnlockDlg.h"
#include "app/DefaultPasswordChange.h"
#include "app/IAutoRunCore.h"
#include "app/IShellCore.h"
#include "app/MainDlgRecordHost.h"
#include "app/MainDlgTreeHost.h"
#include "app/MainDlgWindowHosts.h"
#include "app/CPasswordModifyDlg.h"
#include "app/CProgressDlg.h"
#include "config/CClientConfig.h"
#include "config/CMonitorSchemeStore.h"
#include "config/OperatorRights.h"
#include "platform/Log.h"
#include "platform/Autostart.h"
#include "platform/Clock.h"
#include "platform/FreedMemory.h"
#include "platform/MessageBox.h"
#include "ui/CMainSkin.h"
#include "ui/CTaskbarNotifier.h"
#include "ui/DeviceCallQueue.h"
#include "ui/ResizeLayout.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ParseText.h"
#include "ui/kit/HotKeys.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ModalService.h"

namespace tavix {

namespace {

constexpr int kTimerPeriodMs = 1000;
constexpr int kFreeSpacePeriodMs = 5000;

// The array may be filled to its last byte without a terminator, so the copy ends at the first
// zero or after N characters. N is deduced from the array, so a plain pointer does not compile
// here.
template <size_t N>
std::string FixedText(const char (&text)[N]) {
  return std::string(text, strnlen(text, N));
}

QColor ColourOf(const std::string& text) {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  ParseColorParts(text, r, g, b);
  return QColor(r, g, b);
}

// The hot-key handler's busy flag, cleared however the action ends.
class BusyScope {
 public:
  explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyScope() { flag_ = false; }
  // A copy would clear the flag at its own end while the first scope is still running.
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

CMainDlg::CMainDlg(CClientCore& core, CClientConfig& config, IShellCore& shellCore, MainDlgParts parts)
    : core_(core),
      config_(config),
      shellCore_(shellCore),
      parts_(std::move(parts)),
      notifier_(std::make_unique<CTaskbarNotifier>()),
      skin_(std::make_unique<CMainSkin>()),
      throttle_(std::make_unique<CLoginThrottle>()) {
  setObjectName(QStringLiteral("CMainDlg"));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  // Closing the window must not delete the object: Run still uses its members after the loop has
  // ended.
  setAttribute(Qt::WA_DeleteOnClose, false);
  login_ = std::make_unique<CLoginDlg>(config_, shellCore_, *throttle_);
  treeHost_ = std::make_unique<MainDlgTreeHost>(*this);
  emapHost_ = std::make_unique<MainDlgEmapHost>(*this);
  recordHost_ = std::make_unique<MainDlgRecordHost>(*this);
  devManageHost_ = std::make_unique<MainDlgDevManageHost>(*this);
  systemConfigHost_ = std::make_unique<MainDlgSystemConfigHost>(*this);
  deviceCalls_ = std::make_unique<DeviceCallQueue>("device calls", DeviceCallQueue::kDefaultCapacity,
                                                   core_.Timeouts().words[0]);
  platform::SetMainWindowTarget(this);
  InstallMessageHandlers();
}

CMainDlg::~CMainDlg() {
  // The target is cleared only while it is still this window, so a registration made by another
  // window since then stays.
  if (platform::MainWindowTarget() == this) platform::SetMainWindowTarget(nullptr);
  StopTimers();
  // Must come before the registry is reset, because UnregisterHotKeys returns at once when there
  // is no registry.
  UnregisterHotKeys();
  hotKeyRegistry_.reset();
  RemoveTray();
  if (notifier_) notifier_->Stop();
}

// ---- start ----

int CMainDlg::Run() {
  // EndDialogNow can be called during the start, when loop_ is still null and there is no loop to
  // stop. Testing ended_ keeps Run from entering a loop whose end has already been asked for.
  if (OnInitDialog() && !ended_) {
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    // loop_ points to a local object, so it is cleared before that object goes; EndDialogNow tests
    // it for null.
    loop_ = nullptr;
  }
  OnDestroy();
  hide();
  return exitCode_;
}

bool CMainDlg::OnInitDialog() {
  // The login comes first because it loads the operator's configuration, which the children are
  // then built with.
  if (!RunLogin()) return false;
  if (!CreateChildren()) {
    // Nothing of a half-built window stays: the operator is told, the program ends, and the
    // monitor state of a window that never started is not saved.
    core_.SetLastMonitorFlag(0);
    ui::ModalMessageBox(this, Tr("The main window could not be created. The program ends."), Tr("Tavix"),
                        platform::MB_OK | platform::MB_ICONERROR);
    EndDialogNow(1);
    return false;
  }
  panels_.rightBar->Refresh();
  panels_.bottomBar->ApplyRights();
  RegisterHotKeys();

  hide();
  // The window and its children are shown at one pixel while the decode card and the start-up jobs
  // get going; InitAfterLogin gives the window its real size near its end.
  setGeometry(1, 1, 1, 1);
  for (QWidget* child : {static_cast<QWidget*>(topBar_.get()), static_cast<QWidget*>(leftBar_.get()),
                         panels_.rightBar->Window(), panels_.bottomBar->Window(),
                         static_cast<QWidget*>(videoDisplay_.get())}) {
    if (child) child->show();
  }
  show();
  InitAfterLogin();
  SetupNotifier();
  // Started: the monitor state may be saved from now on (log off, exit).
  core_.SetLastMonitorFlag(1);
  return true;
}

bool CMainDlg::RunLogin() {
  // PopupNotice and OnHotKey both ask PopupsAllowed, so neither acts while the login is open. The
  // permission returns only after IDOK.
  platform::SetPopupsAllowed(false);
  // Set just around Run, so ActiveLoginDialog hands out the dialog only while it is in use.
  loginRunning_ = true;
  const int result = login_->Run();
  loginRunning_ = false;
  if (result != platform::IDOK) {
    EndDialogNow(0);
    return false;
  }
  platform::SetPopupsAllowed(true);
  shellCore_.WriteAppLog(0, 0, Tr("Login Succeed!"), std::string());
  // The super user's built-in password must be changed before the session goes on; the
  // children do not exist yet, so the change has a password dialog of its own.
  if (SuperUserHasDefaultPassword(config_, shellCore_)) {
    std::unique_ptr<IPasswordModify> dialog =
        parts_.passwordDialog ? parts_.passwordDialog(this)
                              : std::make_unique<CPasswordModifyDlg>(config_, &core_.Users(), this);
    // A factory that gives no dialog counts like a refused change: the session ends with exit code
    // 0 before any child window is made.
    if (!dialog || !ForceDefaultPasswordChange(config_, shellCore_, AskThroughPasswordDialog(*dialog, this))) {
      EndDialogNow(0);
      return false;
    }
  }
  return true;
}

void CMainDlg::InitAfterLogin() {
  // Written after each login, so the autostart entry follows both the setting and the program's
  // present path.
  platform::SetAutostartEntry("Tavix", QCoreApplication::applicationFilePath().toStdString(), std::string(),
                              config_.Tavix_AutoStartup == 1);
  // The operator's files were loaded by the login (CLoginDlg::OnLogin).
  InitDecodeCard();
  if (ended_) return;  // closed while the card started
  ApplyDecodeCardWindowModes();
  AddTray();
  if (autoRun_) autoRun_->hide();
  ApplyRights();
  StartStartupScheme(true);
  StartStartupJobs();
  StartTimers();
  if (panels_.extScreens) panels_.extScreens->CreateExtScreens();

  // First shown at the reference size, centred on the desktop.
  QRect place(0, 0, kStartWidth, kStartHeight);
  if (const QScreen* desktop = QGuiApplication::primaryScreen()) {
    place.moveCenter(desktop->availableGeometry().center());
  }
  setGeometry(place);
  // The base size must match the geometry just set, and the children must stand at their skin
  // places when the resize items are taken from them. ApplyResizeLayout later works from this
  // base, so changing the order would shift the children in the maximised window.
  baseWidth = kStartWidth;
  baseHeight = kStartHeight;
  PlaceChildrenFromSkin();
  items.clear();
  const MainLayoutLook& look = config_.MainLayoutLook;
  AddResizeItemFromValues(this, topBar_.get(), ParseLayoutValues(look.TitleBarAnchor), items);
  AddResizeItemFromValues(this, panels_.rightBar->Window(), ParseLayoutValues(look.AllFunBarAnchor), items);
  AddResizeItemFromValues(this, panels_.bottomBar->Window(), ParseLayoutValues(look.MainFunBarAnchor), items);
  AddResizeItemFromValues(this, leftBar_.get(), ParseLayoutValues(look.SideBarAnchor), items);
  AddResizeItemFromValues(this, videoDisplay_.get(), ParseLayoutValues(look.VideoDialogAnchor), items);

  SetMainTitle();
  setWindowIcon(ProgramIcon());

  panels_.rightBar->MenuManage().UpdateRights();
  // Posted and not called, so the toggle is handled by the event loop once the base size and the
  // resize items are in place.
  platform::PostAppMessage(this, platform::WM_TOGGLE_MAXIMISE, 0, 0);
  videoDisplay_->Grid().SelectWindow(0);
  PostSelectionToPanels();
}

// The card starts on a worker under the progress dialog: the library's progress is posted
// to it, and this thread goes on answering and painting until the start has ended (a
// processor that never answers is given up by the library within its bound).
void CMainDlg::InitDecodeCard() {
  IProgress* progress = panels_.progress.get();
  // Worked out once and kept, so Begin and End stay paired even if the permission for pop-ups
  // changes while the card starts.
  const bool shown = progress && config_.Tavix_AutoInitVDC == 1 && platform::PopupsAllowed();
  if (shown) {
    progress->Begin();
    // repaint draws the dialog at once instead of waiting for a paint event from the event loop.
    progress->Window()->repaint();
  }
  // The progress window travels through the callback as a plain integer; 0 stands for no progress
  // window.
  const intptr_t user = reinterpret_cast<intptr_t>(progress ? progress->Window() : nullptr);
  auto start = [this, user] { core_.InitDecodeCardAndPublish(&PostProgressCallback, user); };
  if (config_.Tavix_AutoInitVDC == 1) {
    RunBesideTheUiThread(start);
  } else {
    start();  // no card to start: the outputs are only unbound, at once
  }
  if (shown) progress->End();
}

void CMainDlg::SetMainTitle() {
  const std::string shortName = config_.Tavix_ShortName.empty() ? std::string() : Tr(config_.Tavix_ShortName);
  setWindowTitle(QString::fromStdString(shortName + " " + config_.Version));
}

QIcon CMainDlg::ProgramIcon() const {
  QIcon icon = QGuiApplication::windowIcon();
  if (!icon.isNull()) return icon;
  // Without an application icon: a small drawn one.
  QPixmap pixmap(32, 32);
  pixmap.fill(QColor(27, 27, 27));
  QPainter painter(&pixmap);
  painter.setPen(QPen(QColor(80, 160, 230), 3));
  painter.drawRect(5, 8, 22, 16);
  painter.setBrush(QColor(80, 160, 230));
  painter.drawEllipse(QPoint(16, 16), 4, 4);
  // The painter has to let go of the pixmap before QIcon takes a copy of it.
  painter.end();
  return QIcon(pixmap);
}

void CMainDlg::PostSelectionToPanels() {
  platform::PostAppMessage(ColourReceiver(), platform::WM_SELECTED_WINDOW_CHANGED, 0, 0);
  platform::PostAppMessage(PtzPadReceiver(), platform::WM_SELECTED_WINDOW_CHANGED, 0, 0);
}

void CMainDlg::RestoreLastMonitor() {
  if (!videoDisplay_) return;
  int split = 0;
  int full = 0;
  int selected = 0;
  std::vector<int> closedDevices;
  core_.LoadLastMonitor(split, closedDevices, full, selected);
  vistagrid::CVistagridctrl1& grid = videoDisplay_->Grid();
  // The saved split counts only while Tavix_WndType is -1; another value there keeps the layout as
  // it is.
  if (config_.Tavix_WndType == -1 && split > 0) videoDisplay_->SetSplitMode(split);
  grid.SelectWindow(grid.GetSelectedWindow());
  if (full == 1) {
    grid.SelectWindow(selected);
    grid.SetFullScreen(1);
  }
  PostSelectionToPanels();
  if (!autoRun_) return;
  for (int id : closedDevices) {
    // An id whose device is gone comes back with id 0 and is passed over; the others are queued
    // for a new login attempt.
    const DeviceInfo device = core_.GetDevice(id);
    if (device.id != 0) autoRun_->QueueDeviceLoginRetry(device);
  }
}

// Takes the first choice that applies, in the order last run, chosen project, chosen task, last
// monitor state. The last-run choice ends the method even if nothing could be started, while a
// project or task choice without a name falls through to the next. RestoreLastMonitor is reached
// only when lastMonitor is true and the setting asks for it.
void CMainDlg::StartStartupScheme(bool lastMonitor) {
  ISchemeDlg* scheme = panels_.rightBar ? &panels_.rightBar->Scheme() : nullptr;
  CMonitorSchemeStore& store = core_.MonitorSchemes();
  if (config_.Tavix_AutoStartLastRun == 1) {
    // "0:" marks a project, anything else a task; the name follows the two characters.
    const std::string& last = config_.Tavix_StartSchemeTaskName;
    // A text of two characters or fewer has no name after its mark. "0:Night" gives the project
    // "Night", and "1:Gate" gives the task "Gate".
    if (last.size() <= 2 || !scheme) return;
    const std::string name = last.substr(2);
    if (last[0] == '0') {
      std::vector<MonitorProject> found;
      // The name comes from an earlier run, so it is looked up in the store first; a project no
      // longer there is not started.
      store.GetProjects(name, found);
      if (!found.empty()) scheme->StartStopProject(name, 0);
    } else {
      std::vector<MonitorTask> found;
      store.GetTasks(name, found);
      if (!found.empty()) scheme->StartStopTask(name, 0);
    }
    return;
  }
  // A choice without a name starts nothing and leaves the way to the last monitor state.
  if (config_.Tavix_AutoStartScheme == 1 && !config_.Tavix_StartSchemeName.empty()) {
    if (scheme) scheme->StartStopProject(config_.Tavix_StartSchemeName, 0);
    return;
  }
  if (config_.Tavix_AutoStartTask == 1 && !config_.Tavix_StartTaskName.empty()) {
    if (scheme) scheme->StartStopTask(config_.Tavix_StartTaskName, 0);
    return;
  }
  if (lastMonitor && config_.SaveLastMonitorState == 1) RestoreLastMonitor();
}

void CMainDlg::StartStartupJobs() {
  if (!autoRun_) return;
  autoRun_->FillStartupQueues();
  if (config_.Tavix_AutoLoginDevice == 1) {
    autoRun_->StartStartupDeviceJob();
    autoRun_->StartStartupDecoderJob();
    autoRun_->StartStartupVornJob();
  }
  if (config_.AutoReLogin == 1) autoRun_->StartDeviceLoginWorker();
  if (config_.Tavix_ShowAllDevHealthDlg == 1) autoRun_->StartHealthJob();
  autoRun_->StartRequestedLoginJob();
}

// Brings the workers in line with changed settings during a session. The start-up jobs and the
// device login worker are stopped before they are started again, and the start-up queues are not
// filled anew, unlike in StartStartupJobs.
void CMainDlg::RestartStartupJobs() {
  if (!autoRun_) return;
  autoRun_->StopStartupDeviceJob();
  if (config_.Tavix_AutoLoginDevice == 1) {
    autoRun_->StartStartupDeviceJob();
    autoRun_->StopStartupDecoderJob();
    autoRun_->StartStartupDecoderJob();
    autoRun_->StopStartupVornJob();
    autoRun_->StartStartupVornJob();
  }
  autoRun_->StopDeviceLoginWorker();
  if (config_.AutoReLogin == 1) autoRun_->StartDeviceLoginWorker();
  if (config_.Tavix_ShowAllDevHealthDlg == 1) autoRun_->StartHealthJob();
  autoRun_->StartRequestedLoginJob();
}

void CMainDlg::StartTimers() {
  // Clearing the old timers first lets StartTimers be called again without two timers firing for
  // one id.
  StopTimers();
  const std::pair<int, int> periods[] = {{kTimerBitRate, kTimerPeriodMs},
                                         {kTimerAlarmVideo, kTimerPeriodMs},
                                         {kTimerFreeSpace, kFreeSpacePeriodMs}};
  for (const auto& [id, period] : periods) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(period);
    // The id is copied under a new name because a structured binding cannot be captured by name
    // before C++20. With this window as the context object, Qt drops the connection when the
    // window is destroyed.
    QObject::connect(timer.get(), &QTimer::timeout, this, [this, timerId = id] { OnTimer(timerId); });
    timer->start();
    timers_.push_back(std::move(timer));
  }
  if (autoRun_ && config_.AutoSyncDeviceTime == 1) autoRun_->StartTimeSyncTimer();
}

void CMainDlg::StopTimers() {
  // Destroying the QTimer objects stops them, and the empty list is what TimersRunning reports as
  // not running.
  timers_.clear();
  if (autoRun_) autoRun_->StopTimeSyncTimer();
}

void CMainDlg::ApplyDecodeCardWindowModes() {
  if (!videoDisplay_) return;
  for (int w = 0; w < core_.WindowCount(); ++w) {
    VideoWndInfo info;
    if (core_.GetWindowInfo(w, info) == 0 && info.decodeCard != 0) videoDisplay_->Grid().SetWindowMode(w, 0);
  }
}

// ---- layout and window state ----

void CMainDlg::PlaceChildrenFromSkin() {
  const MainLayoutLook& look = config_.MainLayoutLook;
  auto place = [](QWidget* child, const std::string& position, const std::string& size) {
    if (!child) return;
    const CPoint at = ParsePoint(position);
    const CSize extent = ParseSize(size);
    child->setGeometry(at.x, at.y, extent.cx, extent.cy);
    child->show();
  };
  place(topBar_.get(), look.TitleBarPos, config_.TitleBarLook.MainWindow_Size);
  place(leftBar_.get(), look.SideBarPos, config_.LeftBarLook.MainWindow_Size);
  place(panels_.rightBar->Window(), look.AllFunBarPos, config_.RightBarLook.MainWindow_Size);
  place(panels_.bottomBar->Window(), look.MainFunBarPos, config_.BottomBarLook.MainWindow_Size);
  // The grid's rectangle alone is x, y, width, height.
  int32_t v[4] = {0, 0, 0, 0};
  // Each round takes the text before the next comma and keeps the rest: "10,40,800,600" places the
  // grid at 10, 40 with 800 by 600 pixels. The last value has no comma after it, so substr takes
  // the whole remainder and rest becomes empty; further rounds on a short text parse an empty
  // string.
  std::string rest = look.VideoDialogRect;
  for (int32_t& value : v) {
    const size_t comma = rest.find(',');
    value = ParseDecimal(rest.substr(0, comma));
    rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
  }
  videoDisplay_->setGeometry(v[0], v[1], v[2], v[3]);
  videoDisplay_->show();
}

void CMainDlg::Relayout() {
  // Resize events can arrive before CreateChildren has finished, so nothing is placed until the
  // grid and all four bars exist.
  if (!topBar_ || !leftBar_ || !videoDisplay_ || !panels_.rightBar || !panels_.bottomBar) return;
  QWidget* bars[] = {topBar_.get(), leftBar_.get(), panels_.rightBar->Window(), panels_.bottomBar->Window()};
  // Full screen is tested before the maximised state, so it wins when both are set.
  if (fullScreen_) {
    clearMask();
    // setGeometry leads back here through resizeEvent; comparing first ends that round as soon as
    // the window has the wanted rectangle.
    if (geometry() != fullScreenRect_) setGeometry(fullScreenRect_);
    videoDisplay_->setGeometry(rect());
    for (QWidget* bar : bars) {
      if (bar) bar->hide();
    }
    return;
  }
  if (maximized != 0) {
    for (QWidget* bar : bars) {
      if (bar) bar->show();
    }
    videoDisplay_->show();
    // Works from the base size and items recorded in InitAfterLogin, not from the children's
    // present places, so repeated resizing does not add up rounding errors.
    ApplyResizeLayout(this, baseWidth, baseHeight, width(), height(), items);
    return;
  }
  // The normal state goes back to the skin's own places, which also shows the bars again after
  // full screen has hidden them.
  PlaceChildrenFromSkin();
}

void CMainDlg::ToggleFullScreen() {
  // The flag changes before the geometry does, because setGeometry can call resizeEvent and
  // Relayout at once and they must already lay out for the new state.
  fullScreen_ = !fullScreen_;
  if (fullScreen_) {
    const QScreen* monitor = screen() ? screen() : QGuiApplication::primaryScreen();
    fullScreenRect_ = monitor ? monitor->geometry() : geometry();
    // Saved before the window is enlarged; leaving full screen restores exactly this rectangle.
    savedPlacement_ = geometry();
    setGeometry(fullScreenRect_);
  } else {
    setGeometry(savedPlacement_);
  }
  Relayout();
}

void CMainDlg::ToggleMaximise() {
  Toggle(this);
  Relayout();
}

void CMainDlg::HideToTray() {
  hide();
  trayShown_ = false;
}

// The children cover the window where the skin's places tile it; what they leave shows the
// video area's colour, not the system's light window colour.
void CMainDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const std::string& colour = config_.MainLayoutLook.VideoCtlBGColor;
  const COLORREF back = ParseColor(colour.empty() ? std::string("27,27,27") : colour);
  painter.fillRect(rect(), QColor(GetRValue(back), GetGValue(back), GetBValue(back)));
}

void CMainDlg::resizeEvent(QResizeEvent* e) {
  CSkinDialog::resizeEvent(e);
  Relayout();
  // Relayout has just removed the mask for full screen, and rounding it again would cut the
  // corners off the picture.
  if (fullScreen_) return;
  ApplyRoundedMask(this, 10);
}

void CMainDlg::changeEvent(QEvent* e) {
  CSkinDialog::changeEvent(e);
  // Catches minimising that does not come through Minimise, such as a request from the desktop.
  if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) HideToTray();
}

void CMainDlg::AddTray() {
  if (trayShown_ && tray_.trayIcon) return;
  AddTrayIcon(this, ProgramIcon(), platform::WM_TRAY_CALLBACK, Tr("TavixToolTipText"), tray_);
  trayShown_ = true;
}

void CMainDlg::RemoveTray() { RemoveTrayIcon(tray_); }

// ---- hot keys ----

int CMainDlg::RegisterHotKeys() {
  std::vector<HotKeyEntry> list;
  const int result = core_.GetHotKeys(std::string(), list);
  // A failed load leaves before the old keys are touched, so the earlier registration stays in
  // force.
  if (result != 0) return result;
  // Has to run while hotKeys_ still holds the old list, since its length decides which ids are
  // released.
  UnregisterHotKeys();
  hotKeys_ = std::move(list);
  if (!hotKeyRegistry_) {
    hotKeyRegistry_ = std::make_unique<ui::HotKeyRegistry>(this, [this](int id) { OnHotKey(id); });
  }
  for (size_t i = 0; i < hotKeys_.size(); ++i) {
    const HotKeyEntry& key = hotKeys_[i];
    // An entry without a key is skipped but keeps its place: the position in the list is the id,
    // and the id picks the case in OnHotKey. Removing the entry would move all later keys to the
    // wrong action.
    if (key.keyValue == 0 && key.keyModifiers == 0) continue;
    if (hotKeyRegistry_->Register(static_cast<int>(i), key.keyModifiers, key.keyValue)) continue;
    PopupNotice(Tr("Prompt:"), Tr(key.name) + "(" + key.keyText + ") " + Tr("RegisterHotKey Faild!"), 0, kNoticeAppearMs,
                kNoticeStayMs, kNoticeDisappearMs, kNoticeSpare);
  }
  return 0;
}

void CMainDlg::UnregisterHotKeys() {
  if (!hotKeyRegistry_) return;
  for (size_t i = 0; i < hotKeys_.size(); ++i) hotKeyRegistry_->Unregister(static_cast<int>(i));
}

// The id is the entry's position in the hot-key list, so the cases must keep the order of that
// list. Some actions open dialogs that run an event loop of their own, in which another hot key
// can arrive; it is dropped and not queued while the first action is still busy.
void CMainDlg::OnHotKey(int id) {
  if (!platform::PopupsAllowed() || hotKeyBusy_) return;
  BusyScope busy(hotKeyBusy_);
  IRightBar* right = panels_.rightBar.get();
  IBottomBar* bottom = panels_.bottomBar.get();
  switch (id) {
    case 0: ToggleFullScreen(); break;
    case 1:
      if (right) right->PtzPad().OnToggleDock();
      break;
    case 2:
      if (bottom) bottom->ShowAlarmRecordDlg();
      break;
    case 3:
      // A key press does not pass through the panel's buttons, so the right is asked for here too.
      if (right && HasRight(RIGHT_SCHEME_TASK_CONFIG)) right->Scheme().TogglePause();
      break;
    case 4:
      if (right && HasRight(RIGHT_RECORD_PLAN_CONFIG)) {
        ISchemeDlg& scheme = right->Scheme();
        if (scheme.RecordPlanRunning()) {
          scheme.StopRecordPlan();
        } else {
          scheme.StartRecordPlan();
        }
      }
      break;
    case 5:
      if (bottom) bottom->ShowRecordManage(0);
      break;
    case 6:
      if (bottom) bottom->ShowEmapPage();
      break;
    case 7:
      if (bottom && HasRight(RIGHT_SYSTEM_CONFIG)) bottom->ShowSystemConfigDlg();
      break;
    case 8:
      if (right && HasRight(RIGHT_SCHEME_TASK_CONFIG)) right->Scheme().OnSchemeManage();
      break;
    case 9:
      if (RunExitPrompt(Tr("Logoff"), true)) LogOff();
      break;
    case 10:
      if (right) right->Audio().StopAlarmSound();
      break;
    case 11:
      if (right && config_.Tavix_ShowAllDevHealthDlg == 1) right->Devices().ShowHealthReport();
      break;
    case 12:
      // Locking is offered only while the window is on screen; hidden in the tray, the key does
      // nothing.
      if (isVisible()) LockScreen();
      break;
    case 13: CaptureWindowPicture(-1); break;
    default: break;
  }
}

// ---- timers ----

void CMainDlg::OnTimer(int id) {
  switch (id) {
    // The one-second timer also looks after lost streams and freed memory, so these need no timers
    // of their own.
    case kTimerBitRate:
      OnBitRateTimer();
      ReopenLostStreams();
      ReturnFreedMemoryWhenSettled();
      break;
    case kTimerAlarmVideo: OnAlarmVideoTimer(); break;
    case kTimerFreeSpace: core_.CheckRecordSpace(); break;
    default: break;
  }
}

void CMainDlg::ReturnFreedMemoryWhenSettled() {
  const int64_t now = RetryBackoff::NowMs();
  const uint64_t changes = core_.PlayPorts().PortChanges();
  // Notes only the rise since the last tick: with 12 changes seen and 15 now, 3 are noted. Memory
  // goes back to the system when freedMemory_ says it is due, not at every change, so a burst of
  // opening and closing does not cause a return each time.
  if (changes != portChangesSeen_) freedMemory_.Note(now, changes - portChangesSeen_);
  portChangesSeen_ = changes;
  if (freedMemory_.Due(now)) platform::ReturnFreedMemory();
}

void CMainDlg::OnBitRateTimer() {
  if (!videoDisplay_) return;
  std::vector<int32_t> rates;
  core_.GetWindowBitRates(rates);
  // The smaller of the two limits keeps the index inside the rates that the core delivered.
  const int count = std::min(config_.VideoWndMax, static_cast<int>(rates.size()));
  vistagrid::CVistagridctrl1& grid = videoDisplay_->Grid();
  for (int w = 0; w < count; ++w) {
    const int32_t rate = rates[static_cast<size_t>(w)];
    // A negative rate marks a window without figures to show, so its title is emptied.
    if (rate < 0) {
      grid.SetWindowTitle(w, std::string());
      continue;
    }
    VideoWndInfo info;
    core_.GetWindowInfo(w, info);
    const std::string alarm =
        info.alarmFlag == 1 && info.alarmAction[AlarmLinkAction::kView] != 0 ? Tr("Alarm") : std::string();
    std::string titles;
    // The count is held to the size of the array before it is used as an index.
    const int pictures = std::clamp(info.pictureCount, 0, kPicturesPerWindow);
    for (int p = 0; p < pictures; ++p) {
      const int deviceId = info.pictures[static_cast<size_t>(p)].deviceId;
      if (deviceId == 0) continue;
      const DeviceInfo device = core_.GetDevice(deviceId);
      if (device.id != 0) titles += FixedText(device.title);
    }
    // The division comes first and drops the remainder, so the figure moves in steps of 8: a rate
    // of 262144 gives 256 and then 2048 Kbps.
    const int kbps = rate / 1024 * 8;
    const int fps = core_.GetWindowFrameRate(w);
    const char* kind = info.decodeCard != 0 ? "H" : "S";
    std::string text = "[" + alarm + " " + titles + "] " + std::to_string(kbps) + " Kbps ";
    // A negative frame rate means there is none to show, and the Fps part is left out.
    if (fps >= 0) text += std::to_string(fps) + " Fps ";
    text += std::string(kind) + " ";
    grid.SetWindowTitle(w, text);
  }
}

// Runs each second in two steps per window: an alarm video whose stay has ended is closed and the
// earlier pictures are opened again, then a free window may take the next waiting alarm. The
// record checks at the end run once per tick, whatever the windows did.
void CMainDlg::OnAlarmVideoTimer() {
  // The opening time is the low 32 bits of the monotonic clock; their modular difference
  // is the time elapsed, with no end tick that could wrap.
  const int32_t now = static_cast<int32_t>(static_cast<uint32_t>(platform::MonotonicMs() & 0xFFFFFFFF));
  const bool dialogInUse = panels_.alarmVideo && panels_.alarmVideo->InUse();
  for (int w = 0; w < core_.WindowCount(); ++w) {
    VideoWndInfo info;
    if (core_.GetWindowInfo(w, info) != 0) continue;
    bool free = info.alarmFlag == 0;
    if (info.alarmFlag != 0) {
      // Widened to 64 bits before the multiplication, so a long stay in seconds cannot overflow as
      // milliseconds.
      const int64_t stayMs = static_cast<int64_t>(info.alarmAction[AlarmLinkAction::kStaySeconds]) * 1000;
      // The difference holds across the wrap of the 32-bit clock: opened at 4294967000 and read at
      // 704, the video has been open for 1000 ms.
      const int64_t elapsed = TickElapsed(now, info.alarmAction[AlarmLinkAction::kTick]);
      if (elapsed >= stayMs) {
        // info is a copy read before the close, so the saved pictures can still be taken from it
        // afterwards.
        core_.CloseVideo(w, -1, 0);
        const intptr_t handle = videoDisplay_ ? videoDisplay_->Grid().GetWindowHandle(w) : 0;
        const int saved = std::clamp(info.savedPictureCount, 0, kPicturesPerWindow);
        // A window that showed several pictures gets its stream count back before they are opened
        // one by one.
        if (saved > 1) core_.SetWindowStreamCount(w, saved);
        for (int p = 0; p < saved; ++p) {
          const SubWndInfo& picture = info.savedPictures[static_cast<size_t>(p)];
          if (picture.kind == kPictureEmpty || picture.deviceId == 0) continue;
          core_.OpenVideo(picture.deviceId, picture.channel, w, handle, nullptr, picture.streamType);
        }
        platform::PostAppMessage(this, platform::WM_VIDEO_STATE, w, kWindowStateReset);
        if (videoDisplay_) videoDisplay_->Grid().SetWindowInfoText(w, std::string());
        // The window counts as free at once, so a waiting alarm can take it in this same tick.
        free = true;
      }
    }
    // While the alarm video dialog is in use no waiting alarm is taken here, but videos past their
    // stay are still closed above.
    if (!free || dialogInUse) continue;
    ActiveAlarmAction entry;
    if (core_.TakeAlarmVideo(w, entry) != 0) continue;
    const int opened = OpenChannelVideo(w, entry.action[AlarmLinkAction::kDevice],
                                        entry.action[AlarmLinkAction::kChannel], &entry.action, 0, 1, 1, this, 0, 1);
    // The entry was already taken from the queue, so it is put back when the video did not open;
    // otherwise the alarm would be lost.
    if (opened < 0) core_.QueueAlarmVideo(entry, 1);
  }
  core_.CheckAlarmRecords();
  core_.CheckAlarmLinkRecords();
  // Manual local recordings roll over at the recording time and stop when space runs out.
  core_.CheckLocalRecords();
}

// ---- services for other windows ----

void CMainDlg::ApplyRights() {
  if (panels_.rightBar) {
    panels_.rightBar->Scheme().EnableManageButton(HasRight(RIGHT_SCHEME_TASK_CONFIG));
    panels_.rightBar->ExpandPanel(0, 1);
  }
  if (panels_.bottomBar) panels_.bottomBar->ShowDecoderPage(HasRight(RIGHT_NVD));
}

int CMainDlg::CaptureWindowPicture(int window) {
  // -1 stands for the selected window, as the hot key passes it. The result tells only whether
  // there was a window to capture: a failed picture is reported by a notice and still returns 0.
  if (window == -1) window = videoDisplay_ ? videoDisplay_->Grid().GetSelectedWindow() : -1;
  if (window < 0) return -1;
  const std::string path = core_.CapturePicture(window);
  if (path.empty()) {
    PopupNotice(Tr("Capture Pic:"), Tr("Capture Pic Fail"), 0, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs, kNoticeSpare);
  } else {
    PopupNotice(Tr("Capture Pic:"), path, config_.PreviewPictureMode != 0 ? 2 : 1, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs,
                kNoticeSpare);
  }
  return 0;
}

void CMainDlg::PopupNotice(const std::string& title, const std::string& text, int kind, int appearMs, int stayMs,
                           int disappearMs, int spare) {
  // Notices are dropped, not kept for later, while pop-ups are barred.
  if (!platform::PopupsAllowed() || !notifier_) return;
  notifier_->QueueNotice(title, text, kind, appearMs, stayMs, disappearMs, spare);
}

void CMainDlg::SetupNotifier() {
  notifier_->Create(this);
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  ParseColorParts(config_.TaskNoticeMaskColor, r, g, b);
  notifier_->SetSkin(config_.TaskNoticeBgFile, r, g, b);
  // The skin has to be set first, because the title and text rectangles are worked out from its
  // picture. A picture of 200 by 150 puts the text between the corners 10, 60 and 190, 125.
  const QSize picture = notifier_->SkinSize();
  const QColor normal = ColourOf(config_.TaskNoticeNomalColor);
  notifier_->SetTitleFont(config_.TaskNoticeFontName, config_.TaskNoticeFontSize, 0);
  notifier_->SetTitleColor(normal);
  notifier_->SetTitleRect(QRect(QPoint(50, 20), QPoint(picture.width() - 10, 50)));
  notifier_->SetTextFonts(config_.TaskNoticeFontName, config_.TaskNoticeFontSize, 0, CTaskbarNotifier::kUnderline);
  notifier_->SetTextColors(normal, ColourOf(config_.TaskNoticeSelectColor));
  notifier_->SetTextRect(QRect(QPoint(10, 60), QPoint(picture.width() - 10, picture.height() - 25)));
  notifier_->Start();
}

int CMainDlg::SelectNextWindow(int grid) {
  if (grid == 0 && videoDisplay_) videoDisplay_->SelectNextWindow();
  if (grid == 1 && panels_.bottomBar) panels_.bottomBar->SelectNextPlaybackWindow();
  return 0;
}

vistagrid::CVistagridctrl1* CMainDlg::PlaybackGrid() {
  return panels_.bottomBar ? panels_.bottomBar->PlaybackGrid() : nullptr;
}

void CMainDlg::ShowChannelAttr(intptr_t value1, intptr_t value2) {
  if (!panels_.channelAttr) return;
  if (QWidget* window = panels_.channelAttr->Window()) {
    // show does nothing on a window that is already visible, so it is hidden first to come up
    // afresh.
    window->hide();
    window->show();
  }
  panels_.channelAttr->ShowAttr(value1, value2);
}

namespace {

// The help page of each of the main dialog's windows (by class), in the order they are
// matched.
struct HelpRow {
  std::vector<const char*> classes;
  const char* page;
};
// The names are compared with the window's object name, not its C++ type, so a window is found
// only if it sets that name, as the CMainDlg constructor does. Several classes can share a page
// through one row.
const HelpRow kHelpPages[] = {
    {{"CMainDlg"}, "InterFace.htm"},
    {{"CVideoDisplay"}, "VideoDisplay.htm"},
    {{"CBottomBar"}, "BottomBar.htm"},
    {{"CRightBar"}, "RightBar.htm"},
    {{"CDeviceAlarmPopupDlg"}, "AlmRecord.htm"},
    {{"CRecordManageDlg"}, "PlayBack.htm"},
    {{"CEmapDlg"}, "E-Map.htm"},
    {{"CAlarmConfigDlg"}, "AlmConfig.htm"},
    {{"CAlarmPlanDlg"}, "AlmRecPlan.htm"},
    {{"CSystemConfigDlg"}, "Option.htm"},
    {{"CDeviceDlg"}, "DevList.htm"},
    {{"CPTZ8OriDlg", "CPTZDlg"}, "Ptz.htm"},
    {{"CMenuToolDlg"}, "Tools.htm"},
    {{"CNvdOperateDlg"}, "NvdOperate.htm"},
    {{"CDevHealthDlg"}, "HealthReport.htm"},
    {{"CColorDlg"}, "ClrConfig.htm"},
    {{"CAudioControlDlg"}, "Volume.htm"},
    {{"CMenuManageSettingDlg"}, "ConfigMGE.htm"},
    {{"CSchemeManageDlg"}, "SchTask.htm"},
    {{"CRecordPlanDlg"}, "RecPlan.htm"},
    {{"CEmapManageDlg"}, "MapConfig.htm"},
    {{"CDecodeCardManageDlg"}, "DecCard.htm"},
    {{"CUserManageDlg"}, "UserManage.htm"},
    {{"CDevManageDlg"}, "DevManage.htm"},
    {{"CNvdManageDlg"}, "NvdManage.htm"},
    {{"CVORNManageDlg"}, "VOrnManage.htm"},
};

// True when the widget is this dialog or one of its windows (children and the pop-ups it
// owns).
bool OwnedBy(const QWidget* widget, const QWidget* main) {
  // parentWidget also leads from a separate dialog to its owner, so pop-ups count as well as
  // embedded children. A null widget gives false.
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (w == main) return true;
  }
  return false;
}

}  // namespace

std::string CMainDlg::HelpPageOf(QWidget* active) {
  // The login dialog is made without a parent, so it is not among this window's own and gets an
  // empty page name here.
  if (!active || !OwnedBy(active, this)) return {};
  const std::string name = active->objectName().toStdString();
  for (const HelpRow& row : kHelpPages) {
    for (const char* className : row.classes) {
      if (name == className) return row.page;
    }
  }
  return {};
}

// Gives null outside a login, although the dialog object itself lives as long as this window.
CLoginDlg* CMainDlg::ActiveLoginDialog() { return loginRunning_ ? login_.get() : nullptr; }

// ---- IMainWindowActions, IVideoDisplayHost ----

void CMainDlg::PostToggleMaximise() { platform::PostAppMessage(this, platform::WM_TOGGLE_MAXIMISE, 0, 0); }

void CMainDlg::Minimise() {
  setWindowState(windowState() | Qt::WindowMinimized);
  HideToTray();
}

void CMainDlg::SetSplitMode(int mode) {
  if (videoDisplay_) videoDisplay_->SetSplitMode(mode);
}

// Gives null until CreateChildren has filled the panels.
QObject* CMainDlg::PtzPadReceiver() { return panels_.rightBar ? panels_.rightBar->PtzPad().Receiver() : nullptr; }

QObject* CMainDlg::ColourReceiver() { return panels_.rightBar ? panels_.rightBar->Colour().Receiver() : nullptr; }

// The device panel offers no talk formats until it is built.
// The talk formats are the device tree panel's.
int CMainDlg::FillTalkFormatMenu(ui::MenuModel& menu, const DeviceInfo& device) {
  return panels_.rightBar ? panels_.rightBar->Devices().AppendTalkFormatMenu(device, menu) : 0;
}

void CMainDlg::TalkFormatChosen(const DeviceInfo& device, uint32_t id, bool checked) {
  if (panels_.rightBar) panels_.rightBar->Devices().OnTalkFormatCommand(device, id, checked);
}

std::vector<std::string> CMainDlg::TaskNames() {
  std::vector<MonitorTask> tasks;
  core_.MonitorSchemes().GetTasks(std::string(), tasks);
  std::vector<std::string> names;
  for (const MonitorTask& task : tasks) names.push_back(task.name);
  return names;
}

std::string CMainDlg::RunningTask() { return panels_.rightBar ? panels_.rightBar->Scheme().CurrentTask() : ""; }

bool CMainDlg::MonitorTaskRunning() {
  if (!panels_.rightBar) return false;
  ISchemeDlg& scheme = panels_.rightBar->Scheme();
  // A running project counts as well as a single task.
  return !scheme.CurrentProject().empty() || !scheme.CurrentTask().empty();
}

namespace {

MonitorTaskChannel TaskChannelOf(const TaskChannelEntry& entry) {
  MonitorTaskChannel channel;
  channel.deviceId = entry.deviceId;
  channel.channelIndex = entry.channel;
  channel.streamType = entry.streamType;
  channel.stayTime = entry.timeSpan;
  channel.preset = entry.preset;
  return channel;
}

}  // namespace

int CMainDlg::AddChannelsToTask(const std::string& task, const std::vector<std::pair<int, TaskChannelEntry>>& windows) {
  std::vector<TaskWindowChannel> channels;
  for (const auto& [window, entry] : windows) channels.push_back({window, TaskChannelOf(entry)});
  // The namespace must be written out: inside the class the plain name finds this member function
  // and hides the free one.
  return tavix::AddChannelsToTask(core_, task, channels, this);
}

int CMainDlg::AddChannelToTask(int report, const std::string& task, int window, const TaskChannelEntry& entry) {
  const MonitorTaskChannel channel = TaskChannelOf(entry);
  return tavix::AddChannelToTask(core_, report, task, window, channel, this,
                                 [this](const std::string& title, const std::string& text) {
                                   // Messages go through PopupNotice, so they too are held back
                                   // while pop-ups are barred.
                                   PopupNotice(title, text, 0, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs,
                                               kNoticeSpare);
                                 });
}

std::vector<std::string> CMainDlg::ExtScreenNames() {
  return panels_.extScreens ? panels_.extScreens->ScreenNames() : std::vector<std::string>();
}

void CMainDlg::OutputViewWindows(int screen, int window, int source) {
  if (panels_.extScreens) panels_.extScreens->OutputViewWindows(screen, window, source);
}

bool CMainDlg::TimersRunning() const { return !timers_.empty(); }

// The router gets each event first, and only those it does not take go on to the base class.
bool CMainDlg::event(QEvent* e) { return router_.Dispatch(e) || CSkinDialog::event(e); }

bool CMainDlg::CreateChildren() {
  // In this order: grid host, top bar, bottom bar, left bar, right bar, start-up
  // worker, channel attribute and alarm video dialogs; the first that fails stops it.
  videoDisplay_ = std::make_unique<CVideoDisplay>(core_, config_, *this, this);
  if (!videoDisplay_->Create()) return false;
  topBar_ = std::make_unique<CTopBar>(*this, config_, this,
                                      [this](const std::string& title) { return RunExitPrompt(title, false); });
  if (!topBar_->Create()) return false;
  if (!parts_.panels) {
    TAVIX_LOG_ERROR("the main dialog was given no windows to make");
    return false;
  }
  // The factory delivers all panels in one go, and each required one is checked when its turn
  // comes. The progress dialog and the extra screens may be missing; the code that uses them tests
  // for that.
  panels_ = parts_.panels(this, core_, config_);
  if (!panels_.bottomBar) return false;
  leftBar_ = std::make_unique<CLeftBar>(*this, config_, this);
  if (!leftBar_->Create()) return false;
  if (!panels_.rightBar) return false;
  // A core that was passed in is moved out of parts_, so it can be used for one build of the
  // children only.
  autoRunCore_ = parts_.autoRunCore ? std::move(parts_.autoRunCore) : MakeAutoRunCore(core_);
  if (!autoRunCore_) return false;
  autoRun_ = std::make_unique<CAutoRunDlg>(*autoRunCore_, config_, this);
  if (!autoRun_->Create()) return false;
  if (!panels_.channelAttr || !panels_.alarmVideo) return false;
  return true;
}

void CMainDlg::EndDialogNow(int code) {
  exitCode_ = code;
  // Serves both before and during the loop: ended_ keeps Run from starting a loop, and exit stops
  // one that is running. Run returns exitCode_, so the code is kept in either case.
  ended_ = true;
  if (loop_) loop_->exit(code);
}

}  // namespace tavix
