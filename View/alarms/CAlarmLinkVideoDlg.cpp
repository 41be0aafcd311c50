/*
 * Shows the core's alarm windows in one grid control and carries the user's clicks on them back to
 * the core. An alarm enters through OnAlarm and goes to the window choice, which calls back into
 * the private host methods at the end of the code to open, close, swap or queue videos. A one
 * second timer drives that choice and keeps the captions current. Create must succeed before any
 * of this is useful, since it makes the control, the output queue and the running timer. The core
 * holds the streams and the control holds button states and titles, so most operations have to
 * touch both. Sending windows to a decoder display runs on a separate queue with a copy of the
 * window list.
 */
#include "View/alarms/CAlarmLinkVideoDlg.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <future>
#include <cstdio>
#include <utility>

#include "config/CClientConfig.h"
#include "core/IAlarmVideoCore.h"
#include "core/alarms/CAlarmLinkVideoOutput.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "sdk/vistagrid/VistagridIds.h"
#include "ui/ResizeLayout.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/CDialogControls.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ModalService.h"

namespace tavix {

namespace {

constexpr int32_t kSound = vistagrid::kButtonSound;
constexpr int32_t kSnapshot = vistagrid::kButtonSnapshot;
constexpr int32_t kRecord = vistagrid::kButtonRecord;
constexpr int32_t kZoom = vistagrid::kButtonZoom;
constexpr int32_t kCloseButton = vistagrid::kButtonClose;
constexpr int kPtzGotoPreset = 10;
// Upper bound for both the core's window count and the configured split, so loops and window
// checks stay within 0 to 35.
constexpr int kMaxAlarmWindows = 36;
constexpr int32_t kAlarmWindowClosed = 258;  // alarm table (2) + reset (256)

// Only the words are carried over; whatever else an AlarmLinkAction may hold keeps its default.
// ToItem is the reverse, so a round trip preserves the words.
AlarmLinkAction ToAction(const AlarmVideoItem& item) {
  AlarmLinkAction action;
  action.words = item.words;
  return action;
}

AlarmVideoItem ToItem(const AlarmLinkAction& action) {
  AlarmVideoItem item;
  item.words = action.words;
  return item;
}

}  // namespace

CAlarmLinkVideoDlg::CAlarmLinkVideoDlg(IAlarmVideoCore& core, CClientConfig& config, IAlarmVideoDlgHost& host,
                                       QWidget* parent)
    : CSkinDialog({}, parent), core_(core), config_(config), host_(host), choice_(*this) {
  setObjectName(QStringLiteral("CAlarmLinkVideoDlg"));
  setWindowTitle(QString::fromStdString(Tr("Alarm Link Video")));
  SetResizableTitleStrip(17.5);
  timer_.setInterval(kTimerMs);
  // The timer is only wired here. It starts at the end of Create, so no tick reaches a dialog that
  // has no control.
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
}

// The order matters: the timer stops first so no tick opens a window again, then the output runner
// is taken away before its queue closes. The core's windows are closed last, while the grid whose
// handles they were opened with still exists.
CAlarmLinkVideoDlg::~CAlarmLinkVideoDlg() {
  timer_.stop();
  if (outputQueue_) {
    // The runner given out posts to this queue: the output sends at once from here on.
    core_.AlarmLinkVideoOutput().SetRunner({});
    outputQueue_->Close();
  }
  for (int w = 0; w < WindowCount(); ++w) core_.CloseAlarmWindow(w, 0);
}

// Calling it again after success changes nothing and returns true. If the control cannot be made
// it returns false, with no output queue and the timer not started.
bool CAlarmLinkVideoDlg::Create() {
  if (grid_.Control() != nullptr) return true;
  BindSkin(skin_, config_.TitleInfo.MainSettings, 0, config_.LogoPath);
  // A skin that leaves the dialog narrower than 64 or lower than 80 gets a usable 720 by 560
  // instead.
  if (width() < 64 || height() < 80) resize(720, 560);
  vistagrid::CVistagrid* control = grid_.Create(this);
  if (control == nullptr) return false;
  control->setProperty("tavixControlId", kGridId);
  control->ToolButton.Connect([this](int32_t w, int32_t b, int16_t s) { OnToolButton(w, b, s); });
  control->RectDrawn.Connect(
      [this](int32_t w, int32_t l, int32_t t, int32_t r, int32_t b, int16_t) { OnRectDrawn(w, l, t, r, b); });
  control->RightClick.Connect([this](int32_t, int32_t, int32_t) { OnContextMenu(); });
  control->Click.Connect([this] { OnClick(); });
  control->DblClick.Connect([this] { OnDblClick(); });

  // Centres on the primary screen's free area. With an area of 1920 by 1040 at the origin the
  // centre is 959,519, so a 720 by 560 dialog moves to 599,239.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  // Leaves 16 pixels at each side, 40 above and 20 below: a 720 by 560 dialog gives a control of
  // 688 by 500. The max calls keep the size from going negative.
  control->setGeometry(16, 40, std::max(0, width() - 32), std::max(0, height() - 60));
  CWndResizeInfo& layout = ResizeInfo();
  layout.items.clear();
  // The base size has to be the one the control was just laid out for, because the resize items
  // are registered against it.
  layout.baseWidth = width();
  layout.baseHeight = height();
  for (int id : {kClose, kSizeSwitch}) {
    if (ui::CDialogControls::FindControl(this, id)) AddResizeItemById(this, id, 1, 0, 0, 1, 0, 0, layout.items);
  }
  AddResizeItemByWnd(this, control, 1, 1, 1, 1, 0, 0, layout.items);
  FitTitleStrip();
  SetDraggable(true);
  SetDragMargins(30, 10, 10, 10);
  SetUpControl();
  outputQueue_ = std::make_unique<DeviceCallQueue>("alarm video output");
  timer_.start();
  return true;
}

void CAlarmLinkVideoDlg::SetUpControl() {
  const std::string& back = config_.MainLayoutLook.VideoCtlBGColor;
  unsigned r = 27, g = 27, b = 27;
  // A text with fewer than three numbers keeps 27 for the components it does not reach.
  if (!back.empty()) std::sscanf(back.c_str(), "%u,%u,%u", &r, &g, &b);
  // Red goes in the lowest byte: "10,20,30" becomes 0x1E140A. The masks keep an oversized
  // component from spilling into its neighbour.
  grid_.SetBackColor(static_cast<uint32_t>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16)));
  const int language = config_.DefaultLanguage;
  // The language number counts from 1, so language 2 takes SkinFileDir[1]. Zero, a negative number
  // or one past the list falls back to the current skin folder.
  const std::string skinFolder = language >= 1 && static_cast<size_t>(language) <= config_.SkinFileDir.size()
                                     ? config_.SkinFileDir[static_cast<size_t>(language - 1)]
                                     : config_.CurSkinFileDir;
  grid_.SetDisplayString(skinFolder);
  if (!config_.Tavix_WndPic.empty()) {
    int w = 0, h = 0;
    std::sscanf(config_.Tavix_WndPic_Size.c_str(), "%d,%d", &w, &h);
    grid_.SetBackImage(config_.Tavix_WndPic, w, h);
  }
  const int count = WindowCount();
  grid_.SetShortOption(static_cast<int16_t>(std::max(count, 1)));
  for (int w = 0; w < count; ++w) {
    grid_.SetWindowOption(w, 12, 0);
    grid_.GetWindowOption(w, 0);
  }
  grid_.SetSplitCount(std::clamp(config_.Tavix_AlarmVideoSubWndCount, 1, kMaxAlarmWindows));
}

void CAlarmLinkVideoDlg::LayOutInside() {}

void CAlarmLinkVideoDlg::OnCommand(int id, int code) {
  if (id == kClose) {
    hide();
  } else if (id == kSizeSwitch) {
    ToggleSize();
  } else {
    CSkinDialog::OnCommand(id, code);
  }
}

// Ignoring the event stops Qt from closing the widget. Hiding leaves the timer and the core's
// alarm windows running, so stays go on being counted.
void CAlarmLinkVideoDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
}

bool CAlarmLinkVideoDlg::InUse() { return core_.ExclusiveAlarmWindow() == 1; }

void CAlarmLinkVideoDlg::OnAlarm(const AlarmLinkAction& action) {
  choice_.OnAlarm(ToItem(action), config_.Tavix_AlarmLinkVideoStackOrder == 1);
}

// Hiding first makes show act even on a dialog that is already visible. Unlike ShowDialog, this
// does not ask the host whether popups are allowed.
void CAlarmLinkVideoDlg::ShowAgain() {
  hide();
  show();
  raise();
}

// Brings the control in line with a window state reported from outside. It does not close anything
// in the core or tell the window choice, which the close button does.
void CAlarmLinkVideoDlg::OnWindowState(int window, bool closed, bool clearText) {
  if (window < 0 || window >= WindowCount()) return;
  if (closed) {
    ReleaseWindow(window);
    UpdateCaption(window);
  }
  if (clearText) grid_.SetWindowInfoText(window, std::string());
}

// Resets the control's side of one window only. Buttons are written just where they are on, and
// rectangle drawing is switched off so a leftover zoom cannot act on the next video.
void CAlarmLinkVideoDlg::ReleaseWindow(int window) {
  grid_.ResetWindow(window);
  for (int32_t button : {kRecord, kZoom, kSound}) {
    if (grid_.GetWindowState(window, button) != 0) grid_.SetWindowState(window, button, 0);
  }
  grid_.EnableRectSelect(window, 0);
}

// ---- the timer ----

void CAlarmLinkVideoDlg::OnTimer() {
  // Captions are written again after the tick because the choice can close or swap windows through
  // host methods that do not touch titles. Without the second pass such a title would lag by a
  // second.
  for (int w = 0; w < WindowCount(); ++w) UpdateCaption(w);
  choice_.Tick();
  for (int w = 0; w < WindowCount(); ++w) UpdateCaption(w);
}

// Builds the title from the window's first picture. If the core cannot give the window's
// information, the old title stays.
void CAlarmLinkVideoDlg::UpdateCaption(int window) {
  VideoWndInfo info;
  if (core_.GetAlarmWindowInfo(window, info) != 0) return;
  const SubWndInfo& picture = info.pictures[0];
  const bool shows = picture.HasStream();
  const DeviceInfo device = shows ? core_.GetDevice(picture.deviceId) : DeviceInfo{};
  const int channel = picture.channel;
  // The channel must lie below both the device's own count and the array size before its name is
  // read. With 16 channels, channel 16 yields an empty name.
  const std::string channelName =
      device.id != 0 && channel >= 0 && channel < device.channelCount && channel < kMaxDeviceChannels
          ? GetText(device.channels[static_cast<size_t>(channel)].name)
          : std::string();
  grid_.SetWindowTitle(window, AlarmVideoCaption(shows, device.id != 0, GetText(device.title), channel,
                                                 device.channelCount, channelName, Tr("MultiPlay")));
}

// ---- window buttons, rectangle, clicks ----

bool CAlarmLinkVideoDlg::ShowsVideo(int window) {
  VideoWndInfo info;
  return core_.GetAlarmWindowInfo(window, info) == 0 && info.pictures[0].HasStream();
}

// Clears the button, the rectangle drawing and the core's region together. The last argument is 0
// here to take the region off, where OnRectDrawn passes 1 to set one.
void CAlarmLinkVideoDlg::ZoomOff(int window) {
  grid_.SetWindowState(window, kZoom, 0);
  grid_.EnableRectSelect(window, 0);
  const PlaySdkRect off{1, 1, 1, 1};
  core_.SetAlarmWindowDisplayRegion(window, 0, off, off, grid_.GetWindowHandle(window), 0);
}

void CAlarmLinkVideoDlg::OnToolButton(int32_t window, int32_t button, int16_t state) {
  if (window < 0 || window >= WindowCount()) return;
  switch (button) {
    case kSound:
      if (state == 1) {
        // The button lights up only once the core has accepted the sound, so a failure leaves it
        // as it was.
        if (core_.SetAlarmWindowSound(window, 1) == 0) grid_.SetWindowState(window, kSound, 1);
      } else {
        // Window -1 with 0 silences the alarm windows' sound as a whole, the same call
        // ApplySoundRule uses.
        core_.SetAlarmWindowSound(-1, 0);
        grid_.SetWindowState(window, kSound, 0);
      }
      break;
    case kSnapshot: {
      const std::string path = core_.CaptureAlarmWindowPicture(window);
      if (!path.empty()) {
        host_.PopupNotice(Tr("Capture Pic:"), path, config_.PreviewPictureMode != 0 ? 2 : 1, 10, 1000, 10, 10);
      } else {
        host_.PopupNotice("Capture Pic:", Tr("Capture Pic Fail"), 0, 10, 1000, 10, 10);
      }
      break;
    }
    case kZoom:
      // Zoom is ignored without a stream, as there is no picture to cut a region from.
      if (!ShowsVideo(window)) break;
      if (state == 1) {
        grid_.SetWindowState(window, kZoom, 1);
        grid_.EnableRectSelect(window, 1);
      } else {
        ZoomOff(window);
      }
      break;
    case kCloseButton:
      // The core drops the stream before the control is reset, and the window choice is told only
      // when both are done. UpdateCaption then sets the title for the empty window; if it gets no
      // information, the blank title set here remains.
      core_.CloseAlarmWindow(window, 0);
      grid_.ResetWindow(window);
      grid_.SetWindowTitle(window, std::string());
      grid_.SetWindowInfoText(window, std::string());
      for (int32_t b : {kRecord, kZoom, kSound}) grid_.SetWindowState(window, b, 0);
      grid_.EnableRectSelect(window, 0);
      choice_.OnWindowClosed(window);
      UpdateCaption(window);
      break;
    default:
      break;
  }
}

void CAlarmLinkVideoDlg::OnRectDrawn(int32_t window, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (window < 0 || window >= WindowCount() || grid_.GetWindowState(window, kZoom) != 1) return;
  // A drag may run in either direction. One from 200,150 to 80,40 becomes left 80, top 40, right
  // 200, bottom 150.
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  // A plain click gives no area and is dropped. Rectangle drawing stays enabled, so the user can
  // try again.
  if (right == left || bottom == top) return;
  const vistagrid::CVistagrid* control = grid_.Control();
  const QWidget* picture = control != nullptr ? control->Window(window) : nullptr;
  if (picture == nullptr || picture->width() <= 0 || picture->height() <= 0) return;
  const PlaySdkRect region{left, top, right, bottom};
  // The region is in the picture widget's pixels, so its full size goes along as the reference for
  // scaling.
  const PlaySdkRect client{0, 0, picture->width(), picture->height()};
  core_.SetAlarmWindowDisplayRegion(window, 0, region, client, grid_.GetWindowHandle(window), 1);
  // One rectangle per zoom: drawing ends but the zoom button stays on, which is how the next right
  // click knows to leave the zoom.
  grid_.EnableRectSelect(window, 0);
}

// Sound follows the selected window: it plays if that window's button is on, otherwise sound goes
// off. Button states are not changed, so selecting the window again brings its sound back. The
// range check also covers having no window selected.
void CAlarmLinkVideoDlg::ApplySoundRule(int window) {
  if (window < 0 || window >= WindowCount() || grid_.GetWindowState(window, kSound) != 1) {
    core_.SetAlarmWindowSound(-1, 0);
    return;
  }
  core_.SetAlarmWindowSound(window, 1);
}

void CAlarmLinkVideoDlg::OnClick() { ApplySoundRule(grid_.GetSelectedWindow()); }

void CAlarmLinkVideoDlg::OnDblClick() {
  int32_t full = 0;
  int16_t shown = 0;
  grid_.GetScreenInfo(&full, &shown);
  // Toggles: a control that reports full screen gets 0, otherwise 1.
  grid_.SetAllWindowsFlag(full != 0 ? 0 : 1);
}

// ---- the context menu ----

void CAlarmLinkVideoDlg::AddDecoderMenus(ui::MenuModel& menu) {
  // Adds one submenu for each logged-in decoder and server that has displays. Each entry's command
  // comes from targets_, which remembers the device and the display index for the lookup after the
  // menu closes.
  CAlarmLinkVideoOutput& output = core_.AlarmLinkVideoOutput();
  const std::string display = Tr("Display");
  for (const AlarmOutputDecoder& decoder : output.GetDecoders()) {
    if (!decoder.loggedIn || decoder.displayCount < 1) continue;
    auto sub = std::make_shared<ui::MenuModel>();
    for (int d = 0; d < decoder.displayCount; ++d) {
      const uint32_t command = targets_.Add(CAlarmLinkVideoOutput::kDecoder, decoder.id, d);
      // A command of 0 means no number was left for this target, so the entry is omitted. Labels
      // count from 1 while the target keeps the index from 0: index 0 reads "Display 1".
      if (command != 0) sub->AppendMenu(ui::MF_STRING, command, display + " " + std::to_string(d + 1));
    }
    if (sub->GetMenuItemCount() > 0) menu.AppendPopup(ui::MF_POPUP, sub, decoder.name);
  }
  for (const AlarmOutputServer& server : output.GetServers()) {
    if (!server.loggedIn || server.displayCount < 1) continue;
    auto sub = std::make_shared<ui::MenuModel>();
    for (int d = 0; d < server.displayCount; ++d) {
      const uint32_t command = targets_.Add(CAlarmLinkVideoOutput::kDecoderServer, server.id, d);
      // The list of names may be shorter than the display count; a display without a name falls
      // back to the numbered label.
      const std::string name = static_cast<size_t>(d) < server.displayNames.size() ? server.displayNames[d] : "";
      if (command != 0) {
        sub->AppendMenu(ui::MF_STRING, command, name.empty() ? display + " " + std::to_string(d + 1) : name);
      }
    }
    if (sub->GetMenuItemCount() > 0) menu.AppendPopup(ui::MF_POPUP, sub, server.name);
  }
}

void CAlarmLinkVideoDlg::OnContextMenu() {
  const int window = grid_.GetSelectedWindow();
  if (window < 0 || window >= WindowCount()) return;
  ApplySoundRule(window);
  // On a zoomed window the right click only ends the zoom; the menu needs a second one.
  if (grid_.GetWindowState(window, kZoom) == 1) {
    ZoomOff(window);
    return;
  }
  ui::MenuModel menu;
  // Targets of the previous menu must go first, or an old command number could lead to a wrong
  // display.
  targets_.Clear();
  const bool shows = ShowsVideo(window);
  if (shows) menu.AppendMenu(ui::MF_STRING, kCmdCopyVideoInfo, Tr("Copy Video Info"));
  host_.AppendExtScreenMenus(menu, window);
  if (shows) AddDecoderMenus(menu);
  // Kept because the selection in the control can change while the menu is open; the command still
  // applies to the window it was opened for.
  menuWindow_ = window;
  if (menu.GetMenuItemCount() == 0) return;
  const uint32_t command = ui::ModalTrackMenu(menu, QCursor::pos(), this);
  if (command == 0) return;
  if (command == kCmdCopyVideoInfo) {
    // Read again after the menu, since the video may have changed or ended while it was open.
    VideoWndInfo info;
    if (core_.GetAlarmWindowInfo(window, info) == 0) {
      core_.SetCopiedVideoHead(info.pictures[0].deviceId, info.pictures[0].channel);
    }
    return;
  }
  using H = IAlarmVideoDlgHost;
  // The offset from the first command is the screen index, so kExtAllFirst + 2 means screen 2.
  // This range passes -1 for the window, while the next one passes the window the menu was opened
  // on.
  if (command >= H::kExtAllFirst && command < H::kExtAllFirst + H::kExtAllCount) {
    host_.OutputToExtScreen(static_cast<int>(command - H::kExtAllFirst), -1);
    return;
  }
  if (command >= H::kExtCurrentFirst && command < H::kExtCurrentFirst + H::kExtCurrentCount) {
    host_.OutputToExtScreen(static_cast<int>(command - H::kExtCurrentFirst), menuWindow_);
    return;
  }
  AlarmVideoMenuTargets::Target target;
  // A command that belongs to no target is ignored.
  if (targets_.Find(command, target)) OutputTo(target, menuWindow_);
}

void CAlarmLinkVideoDlg::OutputTo(const AlarmVideoMenuTargets::Target& target, int window) {
  CAlarmLinkVideoOutput* output = &core_.AlarmLinkVideoOutput();
  // The window list is copied on the UI thread before posting, so the queued call works on the
  // state at the moment of the click. The call captures no dialog pointer, only the core's output
  // object, which must outlive the queue.
  std::vector<AlarmOutputWindow> windows = output->SnapshotWindows();
  if (!outputQueue_) return;
  outputQueue_->Post([output, target, window, windows = std::move(windows)] {
    output->OutputWindows(target.type, target.deviceId, target.display, window, true, windows);
  });
}

// Ask for the runner after Create: one taken earlier refuses every call for good, even once the
// queue exists. A later one holds a bare pointer to the queue, which is why the destructor removes
// the installed runner before closing it.
std::function<bool(std::function<void()>)> CAlarmLinkVideoDlg::OutputRunner() {
  DeviceCallQueue* queue = outputQueue_.get();
  if (!queue) return [](std::function<void()>) { return false; };
  return [queue](std::function<void()> call) { return queue->Post(std::move(call)); };
}

void CAlarmLinkVideoDlg::FlushOutput() {
  if (!outputQueue_) return;
  // The promise is shared because the marker call may still run after the ten second wait has
  // given up; it must not refer to this stack frame.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ran = done->get_future();
  if (outputQueue_->Post([done] { done->set_value(); })) ran.wait_for(std::chrono::seconds(10));
}

// ---- the window choice's host ----

int CAlarmLinkVideoDlg::WindowCount() { return std::clamp(core_.AlarmWindowCount(), 0, kMaxAlarmWindows); }

// A window without a stream counts as having no item: the result is false and out is left
// untouched.
bool CAlarmLinkVideoDlg::WindowItem(int window, AlarmVideoItem& out) {
  VideoWndInfo info;
  if (core_.GetAlarmWindowInfo(window, info) != 0 || !info.pictures[0].HasStream()) return false;
  out = ToItem(info.alarmAction);
  return true;
}

bool CAlarmLinkVideoDlg::DeviceLoggedIn(int deviceId) { return core_.GetDevice(deviceId).loggedIn != 0; }

void CAlarmLinkVideoDlg::QueueDeviceLogin(int deviceId) {
  const DeviceInfo device = core_.GetDevice(deviceId);
  // An id of 0 means the device is not known, and nothing is queued for it.
  if (device.id != 0) host_.QueueDeviceLoginRetry(device);
}

void CAlarmLinkVideoDlg::QueuePending(const AlarmVideoItem& item, bool front) {
  ActiveAlarmAction entry;
  entry.action = ToAction(item);
  // RemovePending uses the same kind, 3, so the two must change together.
  entry.kind = 3;
  entry.timeMs = platform::MonotonicMs();
  core_.QueueAlarmVideo(entry, front ? 1 : 0);
}

void CAlarmLinkVideoDlg::RemovePending(const AlarmVideoItem& item) { core_.RemoveAlarmVideo(3, ToAction(item)); }

bool CAlarmLinkVideoDlg::TakePending(AlarmVideoItem& out) {
  ActiveAlarmAction entry;
  if (core_.TakeAlarmVideo(-1, entry) != 0) return false;
  out = ToItem(entry.action);
  return true;
}

// The window number is not used; the core is given the action alone.
void CAlarmLinkVideoDlg::RenewWindow(int, const AlarmVideoItem& item) {
  const AlarmLinkAction action = ToAction(item);
  core_.RefreshAlarmWindow(&action);
}

bool CAlarmLinkVideoDlg::LinkPriority(int alarmType) { return core_.GetAlarmLinkPriority(alarmType) != 0; }

// The control and the core must swap together, or a picture would no longer match the window
// record, sound and buttons at its position.
void CAlarmLinkVideoDlg::SwapWindows(int a, int b) {
  grid_.Invoke42(a, b);
  core_.SwapAlarmWindows(a, b);
}

// The caption is refreshed after a failed open as well. Any result other than kOpenDone counts as
// failure and returns -1.
int CAlarmLinkVideoDlg::OpenWindow(int window, const AlarmVideoItem& item) {
  const OpenResult result = core_.OpenAlarmWindowVideo(window, grid_.GetWindowHandle(window), ToAction(item));
  UpdateCaption(window);
  return result == kOpenDone ? 0 : -1;
}

// Closes the core's window only; the control's buttons and texts are not reset here, unlike with
// the close button.
void CAlarmLinkVideoDlg::CloseWindow(int window) { core_.CloseAlarmWindow(window, 0); }

void CAlarmLinkVideoDlg::GotoPreset(int window, int preset) {
  core_.AlarmWindowPtzControl(window, kPtzGotoPreset, 0, preset, 0, 0);
}

void CAlarmLinkVideoDlg::AnnounceClosed(int window) {
  platform::PostToMainWindow(platform::WM_VIDEO_STATE, window, kAlarmWindowClosed);
}

void CAlarmLinkVideoDlg::ShowDialog() {
  // Where popups are not allowed the dialog stays hidden, but the alarm's video has its window all
  // the same. A dialog already showing is not raised again.
  if (isVisible() || !host_.PopupsAllowed()) return;
  show();
  raise();
}

int64_t CAlarmLinkVideoDlg::NowMs() { return platform::MonotonicMs(); }

}  // namespace tavix
