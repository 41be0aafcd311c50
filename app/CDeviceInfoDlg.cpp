/*
 * Shows one device at a time, taken from the core's rotation, as texts and lamps. A timer tick or
 * a show event leads to Refresh, which computes a Lamps value with LampsOf and hands it to
 * ApplyLamps, where a lit lamp is an enabled control. Create must run before the page is shown,
 * since it binds the skin, reads the settings and starts the timer. A double click opens the alarm
 * records, a pop-up made on demand.
 */
#include "app/CDeviceInfoDlg.h"

#include <QEvent>
#include <QMouseEvent>

#include <QShowEvent>
#include <QTimerEvent>
#include <algorithm>

#include "View/alarms/CDeviceAlarmPopupDlg.h"
#include "app/BarLook.h"
#include "config/CClientConfig.h"
#include "core/IAlarmPopupCore.h"
#include "core/ISettingsCore.h"
#include "ui/CDeviceInfoSkin.h"
#include "ui/skin/SkinRecords.h"

namespace tavix {

namespace {

// External alarms are bounded by the number of alarm inputs; motion, video loss and shelter by the
// number of channels. With 4 channels and 8 inputs, kind 8449 can light lamps 0 to 7 while kind
// 8450 stops at lamp 3.
bool AlarmLit(const DeviceInfo& device, int kind, int i) {
  const AlarmStateBlock& state = device.alarmState;
  const bool inChannels = i < device.channelCount;
  switch (kind) {
    case 8449: return i < device.alarmInCount && state.externalAlarm[i] != 0;
    case 8450: return inChannels && state.motion[i] != 0;
    case 8451: return inChannels && state.videoLoss[i] != 0;
    case 8452: return inChannels && state.videoCover[i] != 0;
    case 8453: return state.soundDetect[i] != 0;
    default: return false;
  }
}

}  // namespace

CDeviceInfoDlg::Lamps CDeviceInfoDlg::LampsOf(const DeviceInfo& device, int row2Kind, int row3Kind) {
  Lamps lamps;
  if (device.id == 0) return lamps;
  const AlarmStateBlock& state = device.alarmState;
  lamps.diskError = std::any_of(std::begin(state.diskError), std::end(state.diskError), [](int32_t v) { return v != 0; });
  lamps.diskFull = state.diskFull != 0;
  // The encoder lamp covers up to 32 channels, though the rows show only 16: on a 40-channel
  // device an alarm at index 20 lights it, while index 35 is not read. A negative count becomes 0.
  const int channels = std::clamp(device.channelCount, 0, 32);
  for (int i = 0; i < channels; ++i) lamps.encoderError = lamps.encoderError || state.encoderAlarm[i] != 0;
  for (int i = 0; i < 16; ++i) {
    const size_t at = static_cast<size_t>(i);
    lamps.rows[0][at] = i < device.channelCount && (device.recordState[i] == 1 || device.recordState[i] == 2);
    lamps.rows[1][at] = AlarmLit(device, row2Kind, i);
    lamps.rows[2][at] = AlarmLit(device, row3Kind, i);
  }
  return lamps;
}

CDeviceInfoDlg::CDeviceInfoDlg(ISettingsCore& core, IAlarmPopupCore* alarms, CClientConfig& config, QWidget* parent)
    : CSkinDialog({}, parent),
      core_(core),
      alarms_(alarms),
      config_(config),
      skin_(std::make_unique<CDeviceInfoSkin>()) {
  setWindowFlags(Qt::Widget);
  setObjectName(QStringLiteral("CDeviceInfoDlg"));
}

CDeviceInfoDlg::~CDeviceInfoDlg() = default;

bool CDeviceInfoDlg::Create() {
  SkinMainSettings settings = PicturesOf(config_.DeviceInfoPageLook);
  settings.Ctl_BackColor = config_.TitleBarLook.Ctl_BackColor;
  settings.Ctl_TextColor = config_.TitleBarLook.Ctl_TextColor;
  // The page's outline: its first picture without the key colour.
  settings.MaskColor = config_.DeviceInfoPageLook.MaskColor;
  BindSkin(*skin_, settings, 0, config_.LogoPath);
  // Mouse events go to the child under the pointer first, so the children are filtered for double
  // clicks; the page's own area is served by mouseDoubleClickEvent. Children added after this
  // point are not covered.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  ReloadSettings();
  // Starts blank without asking the core, so the rotation does not advance before the page is
  // shown.
  Refresh(false);
  return true;
}

void CDeviceInfoDlg::ShowAlarmRecords() {
  if (!alarmRecords_ && alarms_ != nullptr) alarmRecords_ = new CDeviceAlarmPopupDlg(*alarms_, config_, this);
  if (!alarmRecords_) return;
  alarmRecords_->hide();
  alarmRecords_->showNormal();
}

void CDeviceInfoDlg::ShowAlarmRecordsIfHidden() {
  if (alarmRecords_ && alarmRecords_->isVisible()) {
    alarmRecords_->showNormal();
    return;
  }
  ShowAlarmRecords();
}

bool CDeviceInfoDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) ShowAlarmRecords();
  return CSkinDialog::eventFilter(watched, event);
}

void CDeviceInfoDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  ShowAlarmRecords();
  CSkinDialog::mouseDoubleClickEvent(event);
}

void CDeviceInfoDlg::ReloadSettings() {
  timer_.stop();
  row2Kind_ = config_.DevInfoShowAlarm1;
  row3Kind_ = config_.DevInfoShowAlarm2;
  intervalSeconds_ = 3;
  RestartTimer();
}

void CDeviceInfoDlg::RestartTimer() {
  timer_.stop();
  if (intervalSeconds_ != 0) timer_.start(intervalSeconds_ * 1000, this);
}

// The core is asked only when next is set, and asking moves its rotation on. Id 0 means no device:
// the texts are then blanked and the lamps go dark. A device titled Gate with 4 channels reads
// Gate(4).
void CDeviceInfoDlg::Refresh(bool next) {
  const DeviceInfo device = next ? core_.GetNextLoggedInDevice() : DeviceInfo{};
  const bool showing = next && device.id != 0;
  shownDevice_ = showing ? device.id : 0;
  if (showing) {
    skin_->devTag.SetText(std::string(device.title) + "(" + std::to_string(device.channelCount) + ")");
    skin_->devIp.SetText(device.ip);
  } else {
    skin_->devTag.SetText("");
    skin_->devIp.SetText("");
  }
  lamps_ = showing ? LampsOf(device, row2Kind_, row3Kind_) : Lamps{};
  ApplyLamps();
}

void CDeviceInfoDlg::ApplyLamps() {
  skin_->ideErr.setEnabled(lamps_.diskError);
  skin_->idePoor.setEnabled(lamps_.diskFull);
  skin_->encodeErr.setEnabled(lamps_.encoderError);
  std::array<std::array<CxSkinButton, 16>*, 3> rows = {&skin_->row1, &skin_->row2, &skin_->row3};
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t i = 0; i < 16; ++i) (*rows[r])[i].setEnabled(lamps_.rows[r][i]);
  }
}

std::string CDeviceInfoDlg::TitleText() const { return skin_->devTag.Text(); }
std::string CDeviceInfoDlg::AddressText() const { return skin_->devIp.Text(); }

void CDeviceInfoDlg::OnTimer(int id) {
  // Ticks on a hidden page are dropped, so no device is passed over unseen.
  if (id == kRefreshTimer && isVisible()) Refresh(true);
}

void CDeviceInfoDlg::showEvent(QShowEvent* event) {
  CSkinDialog::showEvent(event);
  // The timer starts anew after the refresh, so the first device stays for a full interval (3 *
  // 1000 ms) rather than the rest of a running one.
  timer_.stop();
  Refresh(true);
  RestartTimer();
}

void CDeviceInfoDlg::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timer_.timerId()) {
    OnTimer(kRefreshTimer);
    return;
  }
  CSkinDialog::timerEvent(event);
}

}  // namespace tavix
