/*
 * Hosts the device configuration control in a skinned window and connects it to the core.
 * OpenDevice only schedules a load; the timer then calls LoadDevice, which hands the device's
 * login to the control and shows its pages. Control events come back through COptionHost to the
 * two handlers set in the constructor, one for video preview and one for notices that close the
 * window. deviceShown_ links these paths: it is 0 while no device is shown, and preview starts and
 * notices are then ignored. After an address change the window waits for the new login and
 * reopens.
 */
#include "View/devices/CDevConfigDlg.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <variant>

#include "config/CClientConfig.h"
#include "core/IDevicesCore.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "platform/ObjectHandles.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

// ---- the control wrapper ----

COptionHost::COptionHost() : ControlHost(kClassId) {}
COptionHost::~COptionHost() = default;

int32_t COptionHost::ShowCfgUI(int32_t show, int32_t parameter) {
  return static_cast<int32_t>(Invoke(kShowCfgUI, {int64_t{show}, int64_t{parameter}}, 0));
}

int32_t COptionHost::SetLoginHandleIni(int32_t login, const std::string& user, const std::string& languageFile,
                                       const std::string& parameters) {
  // Folds any nonzero answer to 1, so the caller needs to test only for 0.
  return Invoke(kSetLoginHandleIni, {int64_t{login}, user, languageFile, parameters}, 0) != 0 ? 1 : 0;
}

void COptionHost::OnEvent(int dispatchId, const ui::ControlArgs& args) {
  if (dispatchId == optionhost::kHostNotice && !args.empty()) {
    // The address is optional: a missing second argument, or one that is not a string, reaches the
    // handler as an empty string.
    const std::string* address = args.size() > 1 ? std::get_if<std::string>(&args[1]) : nullptr;
    if (notice_) notice_(static_cast<int>(ui::ControlInt(args[0])), address ? *address : std::string());
    return;
  }
  // Argument 1 is not passed on; the handler gets the window from 0, the channel from 2 and the
  // start flag from 3, hence the minimum of four.
  if (dispatchId != optionhost::kPreviewVideo || args.size() < 4 || !preview_) return;
  preview_(static_cast<intptr_t>(ui::ControlInt(args[0])), static_cast<int>(ui::ControlInt(args[2])),
           ui::ControlInt(args[3]) != 0);
}

// ---- the window ----

CDevConfigDlg::CDevConfigDlg(IDevicesCore& core, CClientConfig& config, QWidget* parent)
    : CSkinDialog({}, parent), core_(core), config_(config) {
  setObjectName(QStringLiteral("CDevConfigDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  control_.SetPreviewHandler([this](intptr_t window, int channel, bool start) { OnPreviewVideo(window, channel, start); });
  control_.SetNoticeHandler([this](int kind, const std::string& address) { OnHostNotice(kind, address); });
}

CDevConfigDlg::~CDevConfigDlg() {
  // Both handlers capture this window, so they are cleared before teardown begins and a late event
  // cannot call into it.
  control_.SetPreviewHandler(nullptr);
  control_.SetNoticeHandler(nullptr);
  core_.StopConfigPreview();
  delete surface_.data();
}

std::string CDevConfigDlg::TitleText() const { return Tr(config_.DevCfg.Title.Text); }

QRect CDevConfigDlg::ControlArea() const {
  const ui::DluBase base = ui::DluBaseOf(font());
  const QRect wanted = ui::DluToPixels(base, kControlX, kControlY, kControlCx, kControlCy);
  // Within the skin's window, as far from the right and bottom edges as from the left.
  const int cx = std::min(wanted.width(), width() - 2 * wanted.x());
  // For a window 620 high with the area at x 10 and y 40, at most 620 - 40 - 10 = 570 remains. The
  // result is held at 0 or more below, so a tiny window gives an empty area, not a negative one.
  const int cy = std::min(wanted.height(), height() - wanted.y() - wanted.x());
  return QRect(wanted.x(), wanted.y(), std::max(cx, 0), std::max(cy, 0));
}

bool CDevConfigDlg::Create() {
  if (created_) return true;
  BindSkin(skin_, config_.DevCfg.MainSettings);
  // A skin that leaves the window too small gets a usable size here, before ControlArea measures
  // the window.
  if (width() < 200 || height() < 150) resize(860, 620);
  skin_.title.SetText(TitleText());
  SetDraggable(true);
  SetDragMargins(30, 10, 10, 10);
  const QRect area = ControlArea();
  // A control that cannot be created does not fail Create: a labelled area takes its place and the
  // window still opens.
  if (control_.Create(this, kControlId)) {
    control_.Widget()->setGeometry(area);
    control_.Widget()->show();
  } else {
    // The factory logs the missing class id once.
    notInstalled_ = ui::NotInstalledArea(this);
    notInstalled_->setObjectName(QStringLiteral("DevConfigNotInstalled"));
    TagControl(notInstalled_, kNotInstalledId);
    if (auto* label = qobject_cast<QLabel*>(notInstalled_.data())) {
      label->setText(QString::fromStdString(Tr("Device configuration is not installed.")));
    }
    notInstalled_->setGeometry(area);
    notInstalled_->show();
  }
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(CenteredTopLeft(screen->geometry(), size()));
  hide();
  created_ = true;
  return true;
}

std::string CDevConfigDlg::CaptionText() const { return skin_.title.Text(); }

// Returns 1 once the load is scheduled, which says nothing about its success. The short timer lets
// control go back to the event loop, so the loading title can be painted before the work starts.
// Each device has its own timer, and a repeated call before it fires restarts it, giving one load
// instead of two.
int CDevConfigDlg::OpenDevice(int deviceId, int) {
  skin_.title.SetText(TitleText() + "      " + Tr("Loading..."));
  PendingLoad& load = loads_[deviceId];
  if (!load.timer) {
    load.timer = std::make_unique<QTimer>();
    load.timer->setSingleShot(true);
    load.timer->setInterval(1);
    QObject::connect(load.timer.get(), &QTimer::timeout, this, [this, deviceId] { OnTimer(deviceId); });
  }
  load.pending = true;
  load.timer->start();
  return 1;
}

bool CDevConfigDlg::TimerPending(int deviceId) const {
  const auto it = loads_.find(deviceId);
  return it != loads_.end() && it->second.pending;
}

void CDevConfigDlg::OnTimer(int deviceId) {
  auto it = loads_.find(deviceId);
  if (it == loads_.end() || !it->second.pending) return;
  // Cleared before the load, so a request for the same device made during it counts as new and is
  // not lost.
  it->second.pending = false;
  it->second.timer->stop();
  LoadDevice(deviceId);
  skin_.title.SetText(TitleText());
  update();
}

std::string CDevConfigDlg::BuildParameters(const std::string& address, const std::string& iniPath) {
  // For address A and file F the result is "Exparam[]=IP[:]A", a line break, "IniFile[:]F" and a
  // final line break, where each break is CR LF.
  return "Exparam[]=" + std::string("IP") + "[:]" + address + "\r\n" + "IniFile" + "[:]" + iniPath + "\r\n";
}

int CDevConfigDlg::LoadDevice(int deviceId) {
  // The old preview and the shown device are dropped first, so each early return below leaves no
  // device marked as shown.
  core_.StopConfigPreview();
  deviceShown_ = 0;
  control_.ShowCfgUI(0, 256);
  const DeviceInfo device = core_.GetDevice(deviceId);
  // The control works on an existing session, so a device that is unknown, logged off or without a
  // login handle is turned away with 0.
  if (device.id == 0 || device.loggedIn != 1 || device.loginHandle == 0) return 0;
  const std::string iniPath = config_.iniGeneral ? config_.iniGeneral->path : std::string();
  const std::string parameters = BuildParameters(GetText(device.ip), iniPath);
  if (control_.SetLoginHandleIni(device.loginHandle, GetText(device.user), config_.CurDevCfgOcxLanguageFilePath,
                                 parameters) == 0) {
    return 0;
  }
  // Set only after the control took the login, but before its pages appear, so a preview requested
  // while they come up already finds its device.
  deviceShown_ = deviceId;
  // Mode 256: the tree also lists the platform access pages the device names.
  control_.ShowCfgUI(1, 256);
  const int64_t now = platform::WallTime();
  core_.WriteAppLog(kLogType, kLogCode, "[" + GetText(device.title) + "]:" + Tr("Device Config"), "", 0, 0, 0, 0, now,
                    now, now);
  return 1;
}

void CDevConfigDlg::OnPreviewVideo(intptr_t window, int channel, bool start) {
  // Every preview event, start or stop, first ends the running preview and removes its surface, so
  // at most one plays. The core stops before the surface it draws into is deleted.
  core_.StopConfigPreview();
  delete surface_.data();
  if (!start || deviceShown_ == 0) return;
  // The page's picture area by its handle: the surface the channel plays into.
  auto* area = qobject_cast<QWidget*>(platform::ObjectFromHandle(static_cast<int32_t>(window)));
  if (area) surface_ = new CPreviewSurface(area, window);
  core_.StartConfigPreview(window, deviceShown_, channel);
}

void CDevConfigDlg::OnHostNotice(int kind, const std::string& address) {
  // Remembered so that the delayed step can tell whether the same device is still shown when it
  // runs.
  const int device = deviceShown_;
  if (device == 0) return;
  constexpr int kAddressChanged = 1, kReloginNeeded = 2, kPppoeStopped = 3;
  if (kind != kAddressChanged && kind != kReloginNeeded && kind != kPppoeStopped) return;
  TAVIX_LOG_INFO("device configuration: device " + std::to_string(device) + " notice " + std::to_string(kind) +
                 (address.empty() ? "" : " (" + address.substr(0, 64) + ")") + "; the window closes");
  // Never inside the page's own save: the pages go when the window closes.
  QTimer::singleShot(kNoticeCloseMs, this, [this, device, kind, address] {
    if (deviceShown_ != device) return;  // the operator closed it or chose another device
    Close();
    if (kind != kAddressChanged) return;
    // The window is already closed here; a result of -1 means there is no new address to wait for,
    // so it stays closed.
    if (core_.MoveDeviceAddress(device, address) == -1) return;
    reopenDevice_ = device;
    reopenAddress_ = address;
    // Sets a deadline on the monotonic clock, which changes to the system time do not move.
    // CheckReopen then polls every 200 ms until the login or the deadline.
    reopenUntilMs_ = platform::MonotonicMs() + kReopenWaitMs;
    if (!reopenTimer_) {
      reopenTimer_ = std::make_unique<QTimer>();
      reopenTimer_->setInterval(200);
      QObject::connect(reopenTimer_.get(), &QTimer::timeout, this, [this] { CheckReopen(); });
    }
    reopenTimer_->start();
  });
}

void CDevConfigDlg::CheckReopen() {
  const DeviceInfo device = core_.GetDevice(reopenDevice_);
  // The address is compared too, because a session still logged in at the old address must not
  // count as the new login.
  const bool there = device.id != 0 && device.loggedIn == 1 && GetText(device.ip) == reopenAddress_;
  // The login is tested before the deadline, so one found on the last poll still reopens the
  // window.
  if (!there && platform::MonotonicMs() < reopenUntilMs_) return;
  reopenTimer_->stop();
  // Copied before the field is reset, since the warning and OpenDevice below still need the id.
  const int id = reopenDevice_;
  reopenDevice_ = 0;
  if (!there) {
    TAVIX_LOG_WARN("device configuration: device " + std::to_string(id) + " did not log in at " + reopenAddress_);
    return;
  }
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(CenteredTopLeft(screen->geometry(), size()));
  show();
  raise();
  OpenDevice(id);
}

void CDevConfigDlg::Close() {
  core_.StopConfigPreview();
  delete surface_.data();
  // Resetting this also cancels a delayed notice close, which compares it with the device it was
  // raised for.
  deviceShown_ = 0;
  control_.ShowCfgUI(0, -1);
  EndDialog(platform::IDCANCEL);
  hide();
}

void CDevConfigDlg::OnCommand(int id, int code) {
  if (id == kClose && code == kClicked) {
    Close();
    return;
  }
  CSkinDialog::OnCommand(id, code);
}

}  // namespace tavix
