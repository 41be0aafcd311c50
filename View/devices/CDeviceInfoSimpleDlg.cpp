/*
 * Shows one device record as text and keeps it current while the window is open. ShowDevice fills
 * the identity fields, and for a plain device it also stores the id, lets RefreshRunState fill the
 * state rows and starts the timer. Each tick goes through ShowDevice again and then wakes the
 * health worker, so freshly collected values appear on a later tick. The Format functions are
 * static and turn record fields into text without touching the window. SetRunStateVisible is the
 * single place that switches between the small and the large layout, and it creates the worker on
 * first need.
 */
#include "View/devices/CDeviceInfoSimpleDlg.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <algorithm>
#include <cstring>
#include <ctime>

#include "View/devices/CDeviceInfoSimpleDlgWorker.h"
#include "config/CClientConfig.h"
#include "core/IDevicesCore.h"
#include "ui/ResizeLayout.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ParseText.h"

namespace tavix {

namespace {

// ShowDevice compares against these two strings exactly; any other kind, the empty one included,
// is looked up as a plain device.
constexpr const char* kDecoderKind = "NVD";
constexpr const char* kServerKind = "VORN";

// Every edit of the panel. The constructor walks this list for both colours and resizing, so an
// edit left out gets neither.
constexpr int kEditIds[] = {CDeviceInfoSimpleDlg::kTitle,       CDeviceInfoSimpleDlg::kDesc,
                            CDeviceInfoSimpleDlg::kType,        CDeviceInfoSimpleDlg::kAddress,
                            CDeviceInfoSimpleDlg::kLoginType,   CDeviceInfoSimpleDlg::kCardSn,
                            CDeviceInfoSimpleDlg::kLoginState,  CDeviceInfoSimpleDlg::kRecordState,
                            CDeviceInfoSimpleDlg::kDisk,        CDeviceInfoSimpleDlg::kCapacity,
                            CDeviceInfoSimpleDlg::kOuterAlarm,  CDeviceInfoSimpleDlg::kMotion,
                            CDeviceInfoSimpleDlg::kVideoCover,  CDeviceInfoSimpleDlg::kVideoLost};
// The edits that RefreshRunState blanks and SetRunStateVisible shows or hides. Their labels are
// listed separately in SetRunStateVisible, so a new row has to be added in both places.
constexpr int kRunStateEdits[] = {CDeviceInfoSimpleDlg::kLoginState, CDeviceInfoSimpleDlg::kRecordState,
                                  CDeviceInfoSimpleDlg::kDisk,       CDeviceInfoSimpleDlg::kCapacity,
                                  CDeviceInfoSimpleDlg::kOuterAlarm, CDeviceInfoSimpleDlg::kMotion,
                                  CDeviceInfoSimpleDlg::kVideoCover, CDeviceInfoSimpleDlg::kVideoLost};

// Symbols of the recording-state codes 0 to 3, each with its comma.
constexpr const char* kRecordSymbols[4] = {"[\xE2\x97\x8B],", "[\xE2\x96\xB2],", "[\xE2\x96\xA0],",
                                           "[\xE2\x97\x87],"};

ui::DialogTemplate StatusTemplate() {
  using ui::CtrlKind;
  using ui::CtrlStyle;
  using D = CDeviceInfoSimpleDlg;
  ui::DialogTemplate t;
  t.caption = "Device Attribute";
  t.cx = 243;
  t.cy = 321;
  constexpr int kLabelX = 7;
  constexpr int kLabelCx = 58;
  constexpr int kEditX = 68;
  constexpr int kEditCx = 168;
  // Adds a label and its read-only edit, the label 2 units lower to line up with the edit's text.
  // Identity rows pass -1 because nothing addresses their labels later; run-state rows need real
  // ids so that their labels can be hidden.
  auto row = [&](int labelId, const char* label, int editId, int y, int cy, uint32_t style) {
    t.controls.push_back({labelId, CtrlKind::Static, label, kLabelX, y + 2, kLabelCx, 8, 0});
    t.controls.push_back({editId, CtrlKind::Edit, "", kEditX, y, kEditCx, cy, CtrlStyle::ReadOnly | style});
  };
  row(-1, "Title:", D::kTitle, 6, 12, 0);
  row(-1, "Desc:", D::kDesc, 21, 24, CtrlStyle::MultiLine);
  row(-1, "Type:", D::kType, 48, 12, 0);
  row(-1, "IP:", D::kAddress, 63, 12, 0);
  row(-1, "Login Type:", D::kLoginType, 78, 12, 0);
  row(-1, "Card SN:", D::kCardSn, 93, 12, 0);
  t.controls.push_back({D::kShowRunState, CtrlKind::CheckBox, "Show Device Run State", kLabelX, 109, 150, 10, 0});
  row(D::kLoginStateLabel, "Login State:", D::kLoginState, 124, 12, 0);
  row(D::kRecordStateLabel, "Record State:", D::kRecordState, 139, 12, 0);
  row(D::kDiskLabel, "Harddisk:", D::kDisk, 154, 12, 0);
  row(D::kCapacityLabel, "Capacity:", D::kCapacity, 169, 12, 0);
  row(D::kOuterAlarmLabel, "Outer Alarm:", D::kOuterAlarm, 184, 12, 0);
  row(D::kMotionLabel, "Motion Detect:", D::kMotion, 199, 12, 0);
  row(D::kVideoCoverLabel, "Video Cover:", D::kVideoCover, 214, 12, 0);
  row(D::kVideoLostLabel, "Video Lost:", D::kVideoLost, 229, 12, 0);
  // The caption is a placeholder that the constructor replaces with text it has already translated
  // piece by piece, hence NoTranslate.
  t.controls.push_back({D::kLegend, CtrlKind::Static, "RecStateDesc", kLabelX, 246, 229, 50, CtrlStyle::NoTranslate});
  t.controls.push_back({D::kOk, CtrlKind::DefPushButton, "OK", 186, 301, 50, 14, 0});
  return t;
}

// Copies a fixed-size record field up to its first zero byte, or the whole field when it has none,
// so an unterminated field is not read past its end.
std::string Narrow(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

void TrimTrailing(std::string& text, char c) {
  while (!text.empty() && text.back() == c) text.pop_back();
}

// Formats seconds since the epoch in the local time zone, or gives an empty string when the
// conversion fails. The result is 19 characters for a four-digit year, well within the buffer.
std::string LocalTimeText(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return {};
  char buffer[32] = {};
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return buffer;
}

}  // namespace

// Called on the worker thread, so an override must not touch widgets.
int IDeviceStatusHost::CollectHealth(IDevicesCore& core, int deviceId) { return core.CheckDeviceHealth(deviceId); }

// Keeps references to core, config and host, so all three must outlive the panel.
CDeviceInfoSimpleDlg::CDeviceInfoSimpleDlg(IDevicesCore& core, CClientConfig& config, IDeviceStatusHost& host,
                                           QWidget* parent)
    : ui::CTemplateDialog(StatusTemplate(), parent), core_(core), config_(config), host_(host) {
  setObjectName(QStringLiteral("CDeviceInfoSimpleDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  setWindowFlags(Qt::Tool);
  const COLORREF normal = ParseColor(config_.Ctrl_NormalColor);
  const COLORREF focus = ParseColor(config_.Ctrl_FocusColor);
  const COLORREF readOnly = ParseColor(config_.Ctrl_ReadOnlyColor);
  for (int id : kEditIds) colours_.SetCtrlColor(this, static_cast<uint32_t>(id), focus, normal, readOnly);

  // Uses the same 243 by 321 as the template. The size is recorded as the layout base before any
  // item is added, because ApplyResizeLayout works from that base.
  resize(ui::DluToPixels(ui::DluBaseOf(font()), 0, 0, 243, 321).size());
  layout_.baseWidth = width();
  layout_.baseHeight = height();
  for (int id : kEditIds) AddResizeItemById(this, id, 1, 0, 1, 1, 1, 0, layout_.items);
  AddResizeItemById(this, kOk, 0, 1, 0, 1, 1, 1, layout_.items);

  // The symbols must stay in step with kRecordSymbols: code 0 is "No Recording", 1 "Manual
  // Record", 2 "Secheme Record" and 3 "In secheme but not records".
  SetItemText(kLegend, Tr("Record State") + ":\n[\xE2\x96\xA0]: " + Tr("Secheme Record") + "\n[\xE2\x96\xB2]: " +
                           Tr("Manual Record") + "\n[\xE2\x97\x8B]: " + Tr("No Recording") + "\n[\xE2\x97\x87]: " +
                           Tr("In secheme but not records"));
  timer_.setInterval(kTimerMs);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  runState_ = 0;
  // Starts in the small layout; with flag 0 no worker is created.
  SetRunStateVisible(0);
}

// The worker's callback reaches host_ and core_ through this panel, so it is stopped before the
// members are destroyed.
CDeviceInfoSimpleDlg::~CDeviceInfoSimpleDlg() {
  timer_.stop();
  if (worker_) worker_->Stop();
}

QSize CDeviceInfoSimpleDlg::LayoutSize(int large) const {
  // The classic dialog font measures 6 x 13 pixels; scale to the panel's font.
  const ui::DluBase base = ui::DluBaseOf(font());
  // Multiplying before dividing keeps the precision. With a font base of 8 by 16 the small layout
  // becomes 373 * 8 / 6 = 497 by 295 * 16 / 13 = 363 pixels. The lower bound of 1 avoids an empty
  // size if the font measures as zero.
  const int w = large != 0 ? kLargeWidth : kSmallWidth;
  const int h = large != 0 ? kLargeHeight : kSmallHeight;
  return QSize(w * std::max(base.x, 1) / 6, h * std::max(base.y, 1) / 13);
}

// An edit made as a QPlainTextEdit has to be filled through its own setter; other controls take
// the general path.
void CDeviceInfoSimpleDlg::SetText(int id, const std::string& text) {
  if (auto* edit = Item<QPlainTextEdit>(id)) {
    edit->setPlainText(QString::fromStdString(text));
    return;
  }
  SetItemText(id, text);
}

void CDeviceInfoSimpleDlg::StopTimer() { timer_.stop(); }

// Only 2, 3 and 4 have their own text; every other value, 0 and 1 included, reads as TCP.
std::string CDeviceInfoSimpleDlg::LoginTypeText(int loginType) {
  switch (loginType) {
    case 2:
      return Tr("Initiative Login");
    case 3:
      return Tr("Group BroadCast");
    case 4:
      return Tr("NetWork Type UDP");
    default:
      return Tr("NetWork Type TCP");
  }
}

void CDeviceInfoSimpleDlg::ShowDevice(int id, const std::string& kind) {
  // The texts start empty and are written even when the lookup returns id 0, so an unknown id
  // clears the fields instead of leaving the previous device's values.
  std::string texts[6];  // title, description, type, address, login type, card serial
  if (kind == kDecoderKind) {
    const NvdDeviceInfo decoder = core_.GetDecoder(id);
    if (decoder.id != 0) {
      texts[0] = Narrow(decoder.title, sizeof decoder.title);
      texts[3] = Narrow(decoder.ip, sizeof decoder.ip);
    }
  } else if (kind == kServerKind) {
    const VornServerInfo server = core_.GetVornServer(id);
    if (server.id != 0) {
      texts[0] = Narrow(server.title, sizeof server.title);
      texts[3] = Narrow(server.ip, sizeof server.ip);
    }
  } else {
    const DeviceInfo device = core_.GetDevice(id);
    if (device.id != 0) {
      texts[0] = Narrow(device.title, sizeof device.title);
      texts[1] = Narrow(device.desc, sizeof device.desc);
      // The type is the one record field passed through translation; title, description, address
      // and serial are shown as stored.
      texts[2] = Tr(Narrow(device.type, sizeof device.type));
      texts[3] = Narrow(device.ip, sizeof device.ip);
      texts[5] = Narrow(device.cardSn, sizeof device.cardSn);
      texts[4] = LoginTypeText(device.loginType);
    }
  }
  const int ids[6] = {kTitle, kDesc, kType, kAddress, kLoginType, kCardSn};
  for (int i = 0; i < 6; ++i) SetText(ids[i], texts[i]);

  if (kind != kDecoderKind && kind != kServerKind) {
    // Stored before RefreshRunState and SetRunStateVisible run, since both read deviceId_. An
    // existing worker is redirected here; a new one gets the id when it is created.
    deviceId_ = id;
    kind_ = kind;
    if (worker_) worker_->SetDeviceId(id);
    // With this setting on, the run state and its check box are withheld. runState_ is left alone,
    // so the user's choice applies again once the setting is off.
    if (config_.Tavix_ShowAllDevHealthDlg != 0) {
      SetRunStateVisible(0);
      ShowItem(kShowRunState, false);
      StopTimer();
    } else {
      RefreshRunState();
      SetRunStateVisible(runState_);
      ShowItem(kShowRunState, true);
      // Starting an active QTimer would restart its interval, so repeated calls leave a running
      // one alone.
      if (!timer_.isActive()) timer_.start();
    }
  } else {
    SetRunStateVisible(0);
    ShowItem(kShowRunState, false);
    StopTimer();
  }
}

void CDeviceInfoSimpleDlg::Refresh() {
  if (isVisible()) ShowDevice(deviceId_, kind_);
}

// The timer is not stopped here; OnTimer stops it at the next tick, when it finds the panel
// hidden.
void CDeviceInfoSimpleDlg::OnOK() {
  hide();
  host_.OnPanelHidden();
}

void CDeviceInfoSimpleDlg::SetRunStateVisible(int flag) {
  // The worker is kept only if it starts. Otherwise worker_ stays null, and the next call with a
  // nonzero flag, such as the one from a tick, tries again.
  if (flag != 0 && !worker_) {
    auto worker = std::make_unique<CDeviceHealthWorker>([this](int id) { host_.CollectHealth(core_, id); });
    worker->SetDeviceId(deviceId_);
    if (worker->Start()) worker_ = std::move(worker);
  }
  const bool show = flag != 0;
  // Every run-state row goes with the flag: the small window would show the top of the
  // next row and overlap it with OK.
  for (int id : {kLoginStateLabel, kRecordStateLabel, kDiskLabel, kCapacityLabel, kOuterAlarmLabel, kMotionLabel,
                 kVideoCoverLabel, kVideoLostLabel, kLegend}) {
    ShowItem(id, show);
  }
  for (int id : kRunStateEdits) ShowItem(id, show);
  CheckDlgButton(kShowRunState, show ? 1 : 0);
  resize(LayoutSize(flag));
}

void CDeviceInfoSimpleDlg::OnTimer() {
  if (!isVisible()) {
    StopTimer();
    return;
  }
  ShowDevice(deviceId_, kind_);
  if (worker_) worker_->Wake();
}

// Blanks the edits first, so a missing device or one without a login leaves no stale values
// behind. A device that is not logged in counts as success and shows only its login state.
int CDeviceInfoSimpleDlg::RefreshRunState() {
  for (int id : kRunStateEdits) SetText(id, std::string());
  const DeviceInfo device = core_.GetDevice(deviceId_);
  if (device.id != deviceId_ || device.id == 0) return -1;
  if (device.loginHandle == 0) {
    SetText(kLoginState, Tr("Not Login"));
    return 0;
  }
  SetText(kLoginState, Tr("Already Login"));
  SetText(kRecordState, FormatRecordState(device));
  SetText(kDisk, FormatDiskState(device));
  if (device.diskCount > 0) SetText(kCapacity, FormatCapacity(device.diskTotalMB, device.diskFreeMB));
  // FormatAlarmState does not check its count, so the record's counts are bounded here. Outer
  // alarms are counted per alarm input, the other three per channel.
  const int channels = std::clamp(device.channelCount, 0, 256);
  const int inputs = std::clamp(device.alarmInCount, 0, 256);
  const AlarmStateBlock& a = device.alarmState;
  SetText(kOuterAlarm, FormatAlarmState(inputs, a.externalAlarm, a.externalAlarmTime));
  SetText(kMotion, FormatAlarmState(channels, a.motion, a.motionTime));
  SetText(kVideoCover, FormatAlarmState(channels, a.videoCover, a.videoCoverTime));
  SetText(kVideoLost, FormatAlarmState(channels, a.videoLoss, a.videoLossTime));
  return 0;
}

// Lists each channel number with its state symbol. Two channels with codes 2 and 0 give "1" with
// the third symbol, a comma, then "2" with the first symbol, the last comma trimmed. If no channel
// has a code from 1 to 3, the list is dropped for a single sentence.
std::string CDeviceInfoSimpleDlg::FormatRecordState(const DeviceInfo& device) {
  std::string text;
  bool recording = false;
  const int channels = std::clamp(device.channelCount, 0, kMaxDeviceChannels);
  for (int n = 1; n <= channels; ++n) {
    const int code = device.recordState[n - 1];
    text += std::to_string(n);
    if (code >= 0 && code <= 3) text += kRecordSymbols[code];
    if (code >= 1 && code <= 3) recording = true;
  }
  if (!recording) return Tr("No Channel Recording");
  TrimTrailing(text, ',');
  return text;
}

// Joins the disk-full notice and the numbers of disks whose error flag is exactly 1. Three disks
// with flags 0, 1, 1 and diskFull set give, untranslated, "Disk Full;HardDisk2,3error". With
// diskFull alone the trailing semicolon is trimmed.
std::string CDeviceInfoSimpleDlg::FormatDiskState(const DeviceInfo& device) {
  if (device.diskCount < 1) return Tr("No Disk");
  std::string text;
  if (device.alarmState.diskFull != 0) text += Tr("Disk Full") + ";";
  std::string list;
  const int disks = std::min(device.diskCount, kMaxAlarmStateDisks);
  for (int n = 1; n <= disks; ++n) {
    if (device.alarmState.diskError[n - 1] == 1) list += std::to_string(n) + ",";
  }
  if (!list.empty()) {
    TrimTrailing(list, ',');
    text += Tr("HardDisk") + list + Tr("error");
  }
  TrimTrailing(text, ';');
  return text.empty() ? Tr("Disk is no Error") : text;
}

// Prints the second argument before the first, so the caller's total and free become "free/total".
// Only values above 1048576 MB switch to whole GB: total 2097152 and free 1048576 give
// "1048576MB/2048GB".
std::string CDeviceInfoSimpleDlg::FormatCapacity(int32_t firstTotalMb, int32_t secondTotalMb) {
  auto one = [](int32_t mb) {
    return mb > 1048576 ? std::to_string(mb / 1024) + "GB" : std::to_string(mb) + "MB";
  };
  return one(secondTotalMb) + "/" + one(firstTotalMb);
}

// Both arrays must hold at least count entries. Only flags equal to 1 are listed, and the time
// shown is the latest among those: flags 1, 0, 1 with times 100, 0, 250 list "1,3" with the time
// for 250. A count of 0 gives "No Alarm".
std::string CDeviceInfoSimpleDlg::FormatAlarmState(int count, const int32_t* flags, const int64_t* times) {
  std::string list;
  int64_t latest = 0;
  for (int n = 1; n <= count; ++n) {
    if (flags[n - 1] != 1) continue;
    list += std::to_string(n) + ",";
    if (times[n - 1] > latest) latest = times[n - 1];
  }
  if (list.empty()) return Tr("No Alarm");
  TrimTrailing(list, ',');
  return Tr("Channel") + " " + list + Tr("Alarm") + " [" + LocalTimeText(latest) + "]";
}

void CDeviceInfoSimpleDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kOk) {
    OnOK();
  } else if (id == kShowRunState) {
    // The stored flag is toggled rather than read from the check box; SetRunStateVisible then sets
    // the box to match. The rows already hold values, because ShowDevice fills them even while
    // they are hidden.
    runState_ = runState_ != 0 ? 0 : 1;
    SetRunStateVisible(runState_);
  }
}

void CDeviceInfoSimpleDlg::closeEvent(QCloseEvent* event) {
  // Ignoring the event stops Qt from closing the window itself, so the close box takes the same
  // path as OK and the host is told.
  event->ignore();
  OnOK();
}

void CDeviceInfoSimpleDlg::resizeEvent(QResizeEvent* event) {
  ui::CTemplateDialog::resizeEvent(event);
  // Items are moved only once the constructor has recorded a base size to scale from.
  if (layout_.baseWidth > 0) {
    ApplyResizeLayout(this, layout_.baseWidth, layout_.baseHeight, event->size().width(), event->size().height(),
                      layout_.items);
  }
}

}  // namespace tavix
