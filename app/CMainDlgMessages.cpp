// The main dialog: the application messages it receives, in one table.
#include <QCursor>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <chrono>

#include "View/liveview/CEmapVideoDlg.h"
#include "View/liveview/CVideoDisplay.h"
#include "app/CAutoRunDlg.h"
#include "app/CMainDlg.h"
#include "app/CPreviewPicture.h"
#include "app/IShellCore.h"
#include "app/ShellNotice.h"
#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "platform/ShellOpen.h"
#include "ui/DeviceCallQueue.h"
#include "ui/NoticeTiming.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/FileUtils.h"

namespace tavix {

namespace {

// Receives the application messages posted to the main dialog and acts on them.
// InstallMessageHandlers fills router_, HandleMessage dispatches through it, and an entry calls a
// method here, passes the message's values on to panels, or does both. Alarm work for a device
// that is logged out is parked in core_ while autoRun_ retries the login; OnDeviceLoginState picks
// it up when the login succeeds. Panels and the video display may be absent, hence the many tests
// before use.
constexpr intptr_t kLeftButtonDown = 0x0201;   // tray mouse messages
constexpr intptr_t kRightButtonDown = 0x0204;
// An alarm action carrying this preset number leaves the camera where it is.
constexpr int kNoPreset = 255;
constexpr int kPtzGotoPreset = 10;
// The window word of a record policy's action that waits for its device's login.
constexpr int32_t kQueuedLinkRecord = -1;
constexpr int kButtonSound = 1;
constexpr int kButtonRecord = 3;
constexpr int kButtonZoom = 5;
constexpr int kEmapPopupOption = 32;  // switched on while the e-map popup shows a channel

// The pattern must hold exactly three %s, filled in the order a, b, c. The result is cut at 511
// bytes.
std::string Format3(const std::string& a, const std::string& b, const std::string& c, const char* pattern) {
  char text[512];
  std::snprintf(text, sizeof(text), pattern, a.c_str(), b.c_str(), c.c_str());
  return text;
}

// Keeps the dot and looks at the last extension only: "clip.AVI" gives ".avi", a name without an
// extension gives an empty string.
std::string LowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // The parameter is unsigned because tolower is undefined for negative char values, which bytes
  // above 127 can be.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return ext;
}

// The real path of a file or folder, empty when it does not exist.
std::string RealPathOf(const std::string& path) {
  std::error_code ec;
  // Resolves links and ".." so that IsBelow can compare plain prefixes. The error_code form
  // reports a missing path without throwing.
  const std::filesystem::path real = std::filesystem::canonical(std::filesystem::path(path), ec);
  return ec ? std::string() : real.string();
}

// Expects real to come from RealPathOf already; only the folder is resolved here. A folder that
// does not exist contains nothing, and the folder itself does not count as below itself.
bool IsBelow(const std::string& real, const std::string& folder) {
  const std::string root = RealPathOf(folder);
  if (root.empty()) return false;
  if (real == root) return false;
  // The closing slash keeps "/rec2/a.avi" from passing as a file below "/rec". The root "/"
  // already ends in one.
  const std::string prefix = root.back() == '/' ? root : root + "/";
  return real.compare(0, prefix.size(), prefix) == 0;
}

// Empty parts are dropped: "a;;b;" gives "a" and "b", and an empty list gives no folders.
std::vector<std::string> SplitFolders(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  // start may equal the size after a trailing ';'. substr then yields an empty part and the
  // missing separator ends the loop.
  while (start <= list.size()) {
    const size_t end = list.find(';', start);
    const std::string part = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!part.empty()) out.push_back(part);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace

void CMainDlg::InstallMessageHandlers() {
  using platform::AppMessageEvent;
  // Forwards the message number and its two values only. A payload attached to the message stays
  // behind, so entries with one handle it themselves.
  auto repost = [](QObject* receiver, const AppMessageEvent& m) {
    if (receiver) platform::PostAppMessage(receiver, m.message(), m.wParam(), m.lParam());
  };
  router_
      .On(platform::WM_TREE_DROP_ON_WINDOW, [this](AppMessageEvent& m) { OnTreeDrop(m.wParam(), m.lParam()); })
      .On(platform::WM_ESCAPE_KEY, [this](AppMessageEvent&) { OnEscapeKey(); })
      .On(platform::WM_DEVICE_LOGIN_STATE,
          [this, repost](AppMessageEvent& m) {
            // The dialog goes first, so the panels hear of the login after the waiting pictures
            // and alarms have been dealt with.
            OnDeviceLoginState(m.wParam(), m.lParam());
            if (panels_.rightBar) repost(panels_.rightBar->Devices().Receiver(), m);
            if (panels_.bottomBar) {
              repost(panels_.bottomBar->DecoderPage(), m);
              repost(panels_.bottomBar->EmapPage(), m);
              repost(panels_.bottomBar->RecordManager(), m);
            }
            if (videoDisplay_) repost(videoDisplay_->AttrDlg().Receiver(), m);
          })
      .On(platform::WM_ALARM_LINK_ACTION, [this](AppMessageEvent& m) { OnAlarmLinkAction(m.lParam()); })
      .On(platform::WM_EMAP_ALARM, [this](AppMessageEvent& m) { OnEmapAlarm(m.wParam(), m.lParam()); })
      .On(platform::WM_VIDEO_STATE, [this](AppMessageEvent& m) { OnVideoState(m.wParam(), m.lParam()); })
      .On(platform::WM_CONNECTION_LOST, [this](AppMessageEvent& m) { OnConnectionLost(m.wParam(), m.lParam()); })
      .On(platform::WM_FREE_DISK_SPACE, [this](AppMessageEvent& m) { OnFreeDiskSpace(m.wParam()); })
      .On(platform::WM_DECODER_LOGIN_STATE,
          [this, repost](AppMessageEvent& m) {
            // The last argument picks the table the id is looked up in: false for decoders, true
            // for servers.
            OnDecoderLoginState(m.wParam(), m.lParam(), false);
            if (panels_.bottomBar) repost(panels_.bottomBar->DecoderPage(), m);
            if (panels_.rightBar) repost(panels_.rightBar->Devices().Receiver(), m);
          })
      .On(platform::WM_ALARMS_ARRIVED, [this](AppMessageEvent&) { OnAlarmsArrived(); })
      .On(platform::WM_DECODE_ABILITY,
          [this, repost](AppMessageEvent& m) {
            if (panels_.bottomBar) repost(panels_.bottomBar->DecoderPage(), m);
          })
      .On(platform::WM_TOGGLE_MAXIMISE, [this](AppMessageEvent&) { ToggleMaximise(); })
      // A record-day query's progress: to the record manager, values only.
      .On(platform::WM_RECORD_DAY_QUERY,
          [this, repost](AppMessageEvent& m) {
            if (panels_.bottomBar) repost(panels_.bottomBar->RecordManager(), m);
          })
      .On(platform::WM_DECODE_CARD_PROGRESS,
          [this](AppMessageEvent& m) {
            if (panels_.progress) panels_.progress->SetProgress(static_cast<int>(m.wParam()));
          })
      .On(platform::WM_NOTICE_RECORD,
          [this](AppMessageEvent& m) {
            // An owned record: no pointer travels in the values.
            if (std::unique_ptr<ShellNotice> notice = m.TakePayload<ShellNotice>()) {
              PopupNotice(notice->title, notice->text, notice->kind, notice->appearMs, notice->stayMs,
                          notice->disappearMs, notice->spare);
            }
          })
      .On(platform::WM_STREAM_STATE,
          [this, repost](AppMessageEvent& m) {
            if (panels_.rightBar) repost(panels_.rightBar->Devices().Receiver(), m);
          })
      // One found device to the device list editor's search dialog (when the editor exists).
      .On(platform::WM_DEVICE_FOUND,
          [this](AppMessageEvent&) {
            if (panels_.rightBar) panels_.rightBar->Devices().OnDeviceFoundMessage();
          })
      .On(platform::WM_STREAM_EVENT, [this](AppMessageEvent& m) { OnStreamEvent(m.wParam(), m.lParam()); })
      .On(platform::WM_NOTIFIER_CLICK,
          [this](AppMessageEvent& m) {
            // The text still belongs to the message, so it is copied. A missing one becomes an
            // empty string, which OnNotifierClick ignores.
            const std::string* text = m.Payload<std::string>();
            OnNotifierClick(static_cast<int>(m.lParam()), text ? *text : std::string());
          })
      .On(platform::WM_DECODER_SERVER_LOGIN_STATE,
          [this, repost](AppMessageEvent& m) {
            OnDecoderLoginState(m.wParam(), m.lParam(), true);
            if (panels_.rightBar) repost(panels_.rightBar->Devices().Receiver(), m);
          })
      .On(platform::WM_ALARM_RECORD_ACTION, [this](AppMessageEvent&) { OnAlarmRecordAction(); })
      .On(platform::WM_TRAY_CALLBACK, [this](AppMessageEvent& m) { OnTrayCallback(m.lParam()); });
}

bool CMainDlg::HandleMessage(platform::AppMessageEvent& message) { return router_.Dispatch(message); }

// Callers check the id first, because a record with id 0 is treated as no device throughout.
// Without autoRun_ no retry is queued.
void CMainDlg::QueueDeviceLoginRetry(const DeviceInfo& device) {
  if (autoRun_) autoRun_->QueueDeviceLoginRetry(device);
}

// Blocks the calling thread, and with it the dialog when called from a handler, so keep the times
// short.
void CMainDlg::Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace {

// Returns 0 without a display, so loops bounded by it open nothing.
int WindowsShown(CVideoDisplay* display) {
  if (!display) return 0;
  int32_t full = 0;
  int16_t shown = 0;
  display->Grid().GetScreenInfo(&full, &shown);
  return shown;
}

bool ShowsLive(int state) { return state == kPictureLive || state == kPictureMultiView; }

}  // namespace

// A drop that hits no live window, or comes with handle 0, goes to the decoder page. On a window,
// a channel range is tried first, then a single channel, then a whole device.
void CMainDlg::OnTreeDrop(intptr_t item, intptr_t handle) {
  if (!videoDisplay_ || !panels_.rightBar) return;
  IDeviceDlg& tree = panels_.rightBar->Devices();
  const int target = handle == 0 ? -1 : videoDisplay_->SelectWindowByKey(handle);
  if (target >= 0) {
    int deviceId = 0, first = -1, last = -1;
    if (tree.GetDeviceChannelFromItem(item, deviceId, first, last)) {
      if (first < 0 || last < 0) return;
      const int shown = WindowsShown(videoDisplay_.get());
      int window = target;
      // The range is inclusive and windows showing live pictures are passed over. Channels 0 to 3
      // dropped on window 2 of 6, with window 3 live, put channels 0, 1 and 2 in windows 2, 4 and
      // 5; channel 3 finds no window and is left out.
      for (int channel = first; channel <= last; ++channel) {
        while (window < shown && ShowsLive(core_.GetWindowVideoState(window))) ++window;
        if (window >= shown) break;
        std::vector<SubWndInfo> showing;
        core_.FindWindowsShowing(showing, deviceId, channel);
        // A channel already on screen is opened with the stream type it has there; otherwise type
        // 1 is used.
        const int streamType = showing.empty() ? 1 : showing.front().streamType;
        OpenChannelVideo(window, deviceId, channel, nullptr, streamType, 1, 1, nullptr, 0, 0);
        ++window;
      }
      return;
    }
  }
  if (target < 0) {
    if (panels_.bottomBar) panels_.bottomBar->DropOnDecoderPage(item, handle);
    return;
  }
  int deviceId = 0, channel = 0, streamType = 0;
  const int resolved = tree.ResolveChannelItem(item, deviceId, channel, streamType);
  if (resolved >= 0) {
    OpenChannelVideo(target, deviceId, channel, nullptr, streamType, 1, 0, nullptr, 0, 0);
    return;
  }
  // Only -2 goes on to spread the device's channels over the windows; other negative results end
  // the drop.
  if (resolved != -2) return;
  const DeviceInfo device = core_.GetDevice(deviceId);
  if (device.id == 0 || device.loggedIn == 0) return;
  const int shown = WindowsShown(videoDisplay_.get());
  int next = 0;
  // next moves on only when a window is used, so channels stay consecutive. With windows 0 and 1
  // occupied, a four-channel device fills windows 2 to 5. The loop ends when either windows or
  // channels run out.
  for (int window = 0; window < shown && next < device.channelCount; ++window) {
    VideoWndInfo info;
    // Windows the core cannot report on, and those with a scheme flag, are left alone.
    if (core_.GetWindowInfo(window, info) != 0 || info.schemeFlag != 0) continue;
    bool hasEmpty = false;
    // The second bound keeps the index inside the picture array whatever count the core reports.
    for (int p = 0; p < info.pictureCount && p < kPicturesPerWindow; ++p) {
      hasEmpty = hasEmpty || info.pictures[static_cast<size_t>(p)].kind == kPictureEmpty;
    }
    if (!hasEmpty) continue;
    OpenChannelVideo(window, deviceId, next++, nullptr, streamType, 1, 1, nullptr, 0, 0);
  }
}

void CMainDlg::OnEscapeKey() {
  if (fullScreen_) ToggleFullScreen();
}

// Logs both logins and logouts of a known device, but only a login goes further: first the windows
// bound to the device are reopened, then the alarm work queued for it is carried out.
void CMainDlg::OnDeviceLoginState(intptr_t deviceIdValue, intptr_t loggedIn) {
  const int deviceId = static_cast<int>(deviceIdValue);
  const DeviceInfo device = core_.GetDevice(deviceId);
  if (device.id != 0) {
    shellCore_.WriteAppLog(1, loggedIn == 1 ? 1012 : 1015,
                           Format3(Tr("Device"), device.title, Tr(loggedIn == 1 ? "Login" : "Logout"), "%s[%s]:%s"),
                           "");
  }
  if (loggedIn != 1) return;

  std::vector<MonitorWndItem> bindings;
  core_.TakeDeviceBindings(deviceId, bindings);
  // Results from -202 to -205 put a binding back on the list; after any other result this loop
  // does not add it again.
  for (const MonitorWndItem& binding : bindings) {
    const int result = OpenChannelVideo(binding.windowIndex, deviceId, binding.channelId, nullptr,
                                        binding.streamType, 0, 1, nullptr, 0, 0);
    // A stream that would not open now stays bound; the window tries it again later.
    if (result <= -202 && result >= -205) core_.AddWindowBinding(binding);
  }

  // Only entries queued within the last minute come back; older ones are dropped.
  std::vector<ActiveAlarmAction> pending;
  core_.CollectAlarmVideos(deviceId, pending, -1);
  for (const ActiveAlarmAction& entry : pending) {
    const AlarmLinkAction& action = entry.action;
    // Kinds 1 and 3 are the numbers the alarm handlers below pass to SetAlarmVideoState, so both
    // sides must change together.
    switch (entry.kind) {
      case 0:
        core_.StopAlarmRecords(action[AlarmLinkAction::kDevice], action[AlarmLinkAction::kChannel]);
        break;
      case 1:
        // A record policy's recording waited with no window (-1); a plan's with its own.
        if (action[AlarmLinkAction::kWindow] == kQueuedLinkRecord) {
          core_.StartAlarmLinkRecord(action);
        } else {
          core_.StartAlarmRecord(action);
        }
        break;
      case 3: {
        // An alarm window in use takes the alarm over, and the main windows and their split stay
        // untouched.
        if (panels_.alarmVideo && panels_.alarmVideo->InUse()) {
          panels_.alarmVideo->OnAlarm(action);
          break;
        }
        const int window = action[AlarmLinkAction::kWindow];
        if (config_.Tavix_WndType == -1) GrowSplitFor(window);
        const int result = OpenChannelVideo(window, action[AlarmLinkAction::kDevice], action[AlarmLinkAction::kChannel],
                                            &action, 0, 1, 1, nullptr, 0, 0);
        // A picture that fails to open is queued again instead of being lost.
        if (result < 0) core_.QueueAlarmVideo(entry, 1);
        const int preset = action[AlarmLinkAction::kPreset];
        if (preset != kNoPreset) {
          // Each queued alarm with a preset holds this thread for at least 150 ms, so ten of them
          // take 1.5 seconds or more.
          Pause(100);
          core_.PtzControl(window, kPtzGotoPreset, 0, preset, 0, 0);
          Pause(50);
        }
        break;
      }
      default:
        break;
    }
  }
}

// Picks the smallest split that has the window. Numbers start at 0, so window 20 needs 21 places
// and gets 25. The split never shrinks here, and a window above 120 changes nothing.
void CMainDlg::GrowSplitFor(int window) {
  if (!videoDisplay_ || window < 0) return;
  if (window + 1 <= videoDisplay_->SplitMode()) return;
  static constexpr int kModes[] = {4, 9, 16, 25, 36, 49, 64, 81, 100, 121};
  for (int mode : kModes) {
    if (window + 1 <= mode) {
      videoDisplay_->SetSplitMode(mode);
      return;
    }
  }
}

// The message brings only the split flag; the action itself is taken from the core, one for each
// message. A recording action is started or queued, and anything else becomes a picture in the
// alarm window or a main window.
void CMainDlg::OnAlarmLinkAction(intptr_t growSplit) {
  AlarmLinkAction action;
  if (core_.TakeLinkAction(action) != 0 || action.Empty()) return;
  const int deviceId = action[AlarmLinkAction::kDevice];
  if (action[AlarmLinkAction::kAction] == 1) {  // a record policy: start or extend its recording
    const DeviceInfo device = core_.GetDevice(deviceId);
    if (device.id != 0 && device.loggedIn != 0) {
      core_.StartAlarmLinkRecord(action);
    } else {
      // The copy's window word becomes -1, which later makes OnDeviceLoginState call
      // StartAlarmLinkRecord rather than StartAlarmRecord.
      AlarmLinkAction queued = action;
      queued[AlarmLinkAction::kWindow] = kQueuedLinkRecord;
      core_.SetAlarmVideoState(1, queued);
      // An unknown device has no record to log in with, so its action is queued without a retry.
      if (device.id != 0) QueueDeviceLoginRetry(device);
    }
    return;
  }
  if (panels_.alarmVideo && panels_.alarmVideo->InUse()) {
    panels_.alarmVideo->OnAlarm(action);
    return;
  }
  const int window = action[AlarmLinkAction::kWindow];
  // The split grows only when both the message and the configuration ask for it. Otherwise the
  // action's window number is used with the split as it is.
  if (growSplit == 1 && config_.Tavix_WndType == -1) GrowSplitFor(window);
  const int result =
      OpenChannelVideo(window, deviceId, action[AlarmLinkAction::kChannel], &action, 0, 1, 1, nullptr, 0, 1);
  // Stored as kind 3, so the picture is tried again at the device's next login.
  if (result < 0) core_.SetAlarmVideoState(3, action);
  const int preset = action[AlarmLinkAction::kPreset];
  if (preset != kNoPreset) core_.PtzControl(window, kPtzGotoPreset, 0, preset, 0, 0);
}

// The key packs three numbers in decimal: 122034 is passed on as 12, 34 and 2. Alarm types outside
// 8449 to 8452 are ignored.
void CMainDlg::OnEmapAlarm(intptr_t alarmType, intptr_t key) {
  if (alarmType < 8449 || alarmType > 8452 || !panels_.bottomBar) return;
  panels_.bottomBar->FlashAlarmItem(static_cast<int>(key / 10000), static_cast<int>(key % 1000),
                                    static_cast<int>((key % 10000) / 1000));
}

// The low byte of state names the grid, the next byte is 1 for a closed window, and a separate
// flag asks for the text to be cleared. So 0x0102 means table 2, closed.
void CMainDlg::OnVideoState(intptr_t windowValue, intptr_t state) {
  const int window = static_cast<int>(windowValue);
  const int grid = static_cast<int>(state & 0xFF);
  const bool closed = ((state >> 8) & 0xFF) == 1;
  const bool clearText = (state & kWindowStateClearText) != 0;
  // A window's picture, its pressed tool buttons and its rectangle drawing let go.
  auto release = [window, closed](vistagrid::CVistagridctrl1& target) {
    // The picture is reset only on a close; on other state changes just the buttons and the
    // rectangle drawing are let go.
    if (closed) target.ResetWindow(window);
    for (int button : {kButtonRecord, kButtonZoom, kButtonSound}) {
      if (target.GetWindowState(window, button) != 0) target.SetWindowState(window, button, 0);
    }
    target.EnableRectSelect(window, 0);
  };
  if (grid == kTablePlayback) {
    if (vistagrid::CVistagridctrl1* playback = PlaybackGrid()) release(*playback);
    return;
  }
  if (grid == kTableEmap) {
    // The e-map video popup, while it has a window.
    CEmapVideoDlg* popup = panels_.bottomBar ? panels_.bottomBar->EmapVideoPopup() : nullptr;
    if (!popup) return;
    vistagrid::CVistagridctrl1& emap = popup->Grid();
    if (emap.GetWindowState(window, kButtonZoom) != 0) emap.SetWindowState(window, kButtonZoom, 0);
    emap.SetWindowOption(window, kEmapPopupOption, 0);
    emap.EnableRectSelect(window, 0);
    // Unlike the main and playback grids, the popup's window is reset on every state change,
    // closed or not.
    emap.ResetWindow(window);
    return;
  }
  if (grid == kTableAlarm) {
    if (panels_.alarmVideo) panels_.alarmVideo->OnWindowState(window, closed, clearText);
    return;
  }
  // From here on the message concerns the main grid; unknown table numbers stop here.
  if (grid != kTableMain || !videoDisplay_) return;
  vistagrid::CVistagridctrl1& live = videoDisplay_->Grid();
  release(live);
  if (panels_.rightBar) {
    // The colour page and the PTZ pad are told as if the selection had changed, because the window
    // they work on may have lost its picture.
    platform::PostAppMessage(panels_.rightBar->Colour().Receiver(), platform::WM_SELECTED_WINDOW_CHANGED, 0, 0);
    platform::PostAppMessage(panels_.rightBar->PtzPad().Receiver(), platform::WM_SELECTED_WINDOW_CHANGED, 0, 0);
  }
  if (clearText) live.SetWindowInfoText(window, "");
}

// kind names the table the id belongs to: 0 devices, 1 decoders, 2 servers. Only a lost device has
// its login retried here.
void CMainDlg::OnConnectionLost(intptr_t id, intptr_t kind) {
  switch (kind) {
    case 0: {
      // The second argument is 0 for a lost session, while the deliberate logout in
      // LogoutEverything passes 1.
      core_.LogoutDevice(static_cast<int>(id), 0);
      const DeviceInfo device = core_.GetDevice(static_cast<int>(id));
      if (device.id != 0) QueueDeviceLoginRetry(device);
      break;
    }
    case 1:
      core_.LogoutDecoder(static_cast<int>(id));
      break;
    case 2: {
      // The library waits up to 3000 ms for the lost session's logoff: not on this thread.
      auto* core = &core_;
      const int server = static_cast<int>(id);
      deviceCalls_->Post([core, server] { core->LogoutVornServer(server); });
      break;
    }
    default:
      break;
  }
}

void CMainDlg::OnFreeDiskSpace(intptr_t mode) {
  // Nothing in the program posts this message: the free-space check calls it, and a second
  // one arriving while a pass runs is dropped.
  if (deviceUpdateBusy_) return;
  deviceUpdateBusy_ = true;
  core_.ForceRecycle(mode == 1 ? 1 : 0);
  deviceUpdateBusy_ = false;
}

// An id without a record is not logged, as there would be no title to show.
void CMainDlg::OnDecoderLoginState(intptr_t id, intptr_t loggedIn, bool server) {
  std::string title;
  if (server) {
    const VornServerInfo record = core_.GetVornServer(static_cast<int>(id));
    if (record.id == 0) return;
    title = record.title;
  } else {
    const NvdDeviceInfo record = core_.GetDecoder(static_cast<int>(id));
    if (record.id == 0) return;
    title = record.title;
  }
  shellCore_.WriteAppLog(1, loggedIn == 1 ? 1012 : 1015,
                         Format3(Tr("Nvd Device"), title, Tr(loggedIn == 1 ? "Login" : "Logout"), "%s[%s]:%s"), "");
}

void CMainDlg::OnAlarmsArrived() {
  // While the screen lock or the exit prompt holds popups off, new alarms do not bring up the
  // alarm list.
  if (config_.Tavix_AutoShowAlarmInfoDlg != 1 || !platform::PopupsAllowed()) return;
  if (panels_.bottomBar) panels_.bottomBar->ShowAlarmRecordDlgIfHidden();
}

// The key is the device id times 10000 plus the channel: 70015 is device 7, channel 15. An event
// for an unknown device is dropped before the core or the operator hears of it.
void CMainDlg::OnStreamEvent(intptr_t channelKey, intptr_t kind) {
  const int deviceId = static_cast<int>(channelKey / 10000);
  const int channel = static_cast<int>(channelKey % 10000);
  const DeviceInfo device = core_.GetDevice(deviceId);
  if (device.id == 0) return;
  const std::string title = device.title;
  char text[512] = {};
  switch (kind) {
    case 1:
      // Goes through "%s" so that a percent sign in a channel name is not read as a format.
      std::snprintf(text, sizeof(text), "%s", PlayErrorText(device, channel).c_str());
      break;
    case 2:
      std::snprintf(text, sizeof(text), "[%s][%s]: %s", title.c_str(), Tr("MultiPlay").c_str(),
                    Tr("Play error!").c_str());
      break;
    case 3:
      std::snprintf(text, sizeof(text), "[%s]: %s", title.c_str(), Tr("Record play error!").c_str());
      break;
    case 4:
      std::snprintf(text, sizeof(text), "[%s]: %s", title.c_str(), Tr("Record download error!").c_str());
      break;
    default:
      break;
  }
  // The core is told of every kind, also those without a text above; only kinds 1 to 4 raise a
  // notice.
  core_.HandleStreamEvent(static_cast<int>(kind), deviceId, channel);
  if (text[0] != '\0') PopupNotice(Tr("Prompt:"), text, 0, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs, kNoticeSpare);
}

// Kind 1 shows the picture in the preview, 2 opens the file and 3 opens its folder. Kinds 2 and 3
// hand the path to the system, so the file must first pass the checks below.
void CMainDlg::OnNotifierClick(int kind, const std::string& text) {
  if (kind < 1 || kind > 3 || text.empty()) return;
  if (kind == 1) {
    ShowPicturePreview(text);
    return;
  }
  // Only files the program wrote are opened: below a configured recording or picture
  // folder, or listed in the recording index; and only pictures and recordings.
  static const char* const kTypes[] = {".bmp", ".jpg", ".jpeg", ".png", ".tvr", ".avi", ".mp4"};
  const std::string real = RealPathOf(text);
  bool known = false;
  if (!real.empty() && std::filesystem::is_regular_file(real) &&
      std::find(std::begin(kTypes), std::end(kTypes), LowerExtension(real)) != std::end(kTypes)) {
    // Both settings can name several folders separated by ';', and a file below one of them is
    // enough.
    std::vector<std::string> roots = SplitFolders(config_.RecordDefalutDir);
    for (const std::string& folder : SplitFolders(config_.CapturePicDefalutDir)) roots.push_back(folder);
    for (const std::string& root : roots) known = known || IsBelow(real, root);
    // The index is asked only when the folders did not match, for instance after the recording
    // folder was changed.
    if (!known) {
      std::vector<RecordFileRow> rows;
      core_.RecordList().QueryByPaths(rows, 8, {text});
      // Rows are compared by real path, so a different spelling of the same file still matches. A
      // row whose file is gone resolves to an empty path and cannot match, as real is not empty
      // here.
      for (const RecordFileRow& row : rows) known = known || RealPathOf(row.filePath) == real;
    }
  }
  if (!known) {
    TAVIX_LOG_WARN(std::string("notice click: not a file the program wrote, not opened: ") + text);
    return;
  }
  // Opens the resolved path that was checked, not the text that came with the click.
  platform::ShellOpen(kind == 3 ? GetFolderOfPath(real) : real);
}

void CMainDlg::ShowPicturePreview(const std::string& path) {
  // Built at the first picture and reused afterwards. It receives autoRun_ as it stands at that
  // moment, which may be null.
  if (!preview_) {
    preview_ = std::make_unique<CPreviewPicture>(
        [this](const BackupFileItem& item) { return core_.AddBackupFile(item); }, autoRun_.get(), this);
  }
  preview_->LoadPicture(path);
  CenterWindowOnMonitor(this, preview_.get());
  preview_->show();
  preview_->raise();
}

// Works like the recording branch of OnAlarmLinkAction, but the queued action keeps its own
// window, so the login later starts it with StartAlarmRecord.
void CMainDlg::OnAlarmRecordAction() {
  AlarmLinkAction action;
  if (core_.TakeAlarmListAction(action) != 0 || action.Empty()) return;
  const DeviceInfo device = core_.GetDevice(action[AlarmLinkAction::kDevice]);
  if (device.id != 0 && device.loggedIn == 1) {
    core_.StartAlarmRecord(action);
    return;
  }
  core_.SetAlarmVideoState(1, action);
  if (device.id != 0) QueueDeviceLoginRetry(device);
}

void CMainDlg::OnTrayCallback(intptr_t mouseMessage) {
  if (mouseMessage == kLeftButtonDown) {
    // This handler only sets trayShown_ to true, so the toggle depends on the flag being cleared
    // when the window goes away.
    if (!trayShown_) {
      showNormal();
      raise();
      activateWindow();
      trayShown_ = true;
    } else {
      Minimise();
    }
  } else if (mouseMessage == kRightButtonDown) {
    // The message carries only the mouse code, so the menu opens where the cursor is now.
    const QPoint at = QCursor::pos();
    ShowTrayMenu(at.x(), at.y(), this);
  }
}

}  // namespace tavix
