/*
 * Hosts the video grid control and turns its clicks, tool buttons, drawn rectangles and drags into
 * calls on the core and the host. Create makes the control, connects its events and lets
 * Initialise apply the look, the window limit and the split mode. The button handlers act on the
 * window record read from the core and then bring the grid's button states and titles into line.
 * Selection changes are posted to the PTZ pad, the colour panel and the attribute popup, which
 * follow the selected window that way.
 */
#include "View/liveview/CVideoDisplay.h"

#include <QCursor>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cstdint>

#include "View/liveview/IVideoDisplayHost.h"
#include "config/CClientConfig.h"
#include "core/ILiveCore.h"
#include "platform/AppMessages.h"
#include "platform/ObjectHandles.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "sdk/vistagrid/VistagridIds.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ParseText.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ModalService.h"

namespace tavix {

namespace {

using vistagrid::kButtonClose;
using vistagrid::kButtonRecord;
using vistagrid::kButtonSnapshot;
using vistagrid::kButtonSound;
using vistagrid::kButtonZoom;

// Must stay in ascending order: SetSplitMode takes the first as the smallest layout and the last
// one that fits as the largest.
constexpr std::array kSplitModes = {1, 4, 6, 7, 8, 9, 13, 16, 20, 25, 36, 49, 64, 81, 100, 121, 144};
constexpr int kDefaultSplitMode = 4;

// The notices' slide-in, stay and slide-out times and spare value.
constexpr int kNoticeAppearMs = 10;
constexpr int kNoticeStayMs = 1000;
constexpr int kNoticeDisappearMs = 10;
constexpr int kNoticeSpare = 10;

// Notice kinds: what a click on the notice does.
constexpr int kNoticePlain = 0;
constexpr int kNoticePictureOpen = 1;
constexpr int kNoticePicturePreview = 2;
constexpr int kNoticeRecording = 3;

}  // namespace

CVideoDisplay::CVideoDisplay(ILiveCore& core, CClientConfig& config, IVideoDisplayHost& host, QWidget* parent)
    : QWidget(parent), core_(core), config_(config), host_(host), attrDlg_(&core, [this] { return grid_.GetSelectedWindow(); }) {
  setObjectName(QStringLiteral("CVideoDisplay"));
  setProperty("tavixTemplateId", kTemplateId);
}

CVideoDisplay::~CVideoDisplay() {
  // The popup's window goes before the dialog's own.
  attrDlg_.Destroy();
}

// A repeated call keeps the control and only applies the settings again. Connecting the events a
// second time would run each handler twice.
bool CVideoDisplay::Create() {
  if (grid_.Control() == nullptr) {
    vistagrid::CVistagrid* control = grid_.Create(this);
    if (control == nullptr) return false;
    control->setProperty("tavixControlId", kGridControlId);
    control->setGeometry(rect());
    ConnectEvents();
  }
  Initialise();
  return true;
}

void CVideoDisplay::ConnectEvents() {
  vistagrid::CVistagrid* control = grid_.Control();
  control->RightClick.Connect([this](int32_t, int32_t, int32_t) { OnRightClick(); });
  control->Event2.Connect([](int32_t, int32_t, int32_t) {});
  control->ToolButton.Connect([this](int32_t w, int32_t b, int16_t s) { OnToolButton(w, b, s); });
  control->WindowDragged.Connect([this](int32_t from, int32_t to) { OnWindowDragged(from, to); });
  control->RectDrawn.Connect([this](int32_t w, int32_t l, int32_t t, int32_t r, int32_t b, int16_t f) {
    OnRectDrawn(w, l, t, r, b, f);
  });
  control->Event8.Connect([](int32_t*, int32_t) {});
  control->Event9.Connect([](int32_t, int16_t, int16_t) {});
  control->Event10.Connect([](int16_t, int32_t) {});
  control->WindowsExchanged.Connect([this](int32_t a, int32_t b) { OnExchangeWindows(a, b); });
  control->Click.Connect([this] { OnClick(); });
  control->DblClick.Connect([this] { OnDblClick(); });
}

void ApplyGridLook(vistagrid::CVistagridctrl1& grid, const CClientConfig& config) {
  const std::string& back = config.MainLayoutLook.VideoCtlBGColor;
  grid.SetBackColor(ParseColor(back.empty() ? std::string("27,27,27") : back));
  // The language is a 1-based index: 2 picks SkinFileDir[1]. Zero, a negative value or one past
  // the list falls back to the current skin folder.
  const int language = config.DefaultLanguage;
  const std::string skinFolder = language >= 1 && static_cast<size_t>(language) <= config.SkinFileDir.size()
                                     ? config.SkinFileDir[static_cast<size_t>(language - 1)]
                                     : config.CurSkinFileDir;
  grid.SetSkinPath(skinFolder);
  if (!config.Tavix_WndPic.empty()) {
    const CPoint size = ParsePoint(config.Tavix_WndPic_Size);
    grid.SetBackImage(config.Tavix_WndPic, size.x, size.y);
  }
}

void CVideoDisplay::Initialise() {
  ApplyGridLook(grid_, config_);
  // At least one window and no more than the main window table holds. A configured split mode of
  // -1 means not set and gives the default of four.
  grid_.SetMaxWindowCount(static_cast<int16_t>(std::clamp(core_.WindowCount(), 1, int{kMainWindowTableSize})));
  SetSplitMode(config_.Tavix_WndType == -1 ? kDefaultSplitMode : config_.Tavix_WndType);
}

// ---- window messages ----

void CVideoDisplay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRegion outside(rect());
  // The control paints its own area, so only what lies outside it is filled.
  if (const vistagrid::CVistagrid* control = grid_.Control()) outside -= QRegion(control->geometry());
  for (const QRect& part : outside) painter.fillRect(part, Qt::black);
}

void CVideoDisplay::resizeEvent(QResizeEvent*) {
  if (vistagrid::CVistagrid* control = grid_.Control()) control->setGeometry(rect());
}

// ---- helpers ----

void CVideoDisplay::PostSelectionChanged(int window) {
  const intptr_t value = window;
  platform::PostAppMessage(host_.PtzPadReceiver(), platform::WM_SELECTED_WINDOW_CHANGED, value, 0);
  platform::PostAppMessage(host_.ColourReceiver(), platform::WM_SELECTED_WINDOW_CHANGED, value, 0);
  platform::PostAppMessage(attrDlg_.Receiver(), platform::WM_SELECTED_WINDOW_CHANGED, value, 0);
}

// Sound moves to the window only if its own sound button is on. Otherwise the core gets window -1
// with 0, the same call that switching the button off makes.
void CVideoDisplay::SoundFollows(int window) {
  if (grid_.GetWindowState(window, kButtonSound) == 1) {
    core_.SetWindowSound(window, 1);
  } else {
    core_.SetWindowSound(-1, 0);
  }
}

bool CVideoDisplay::WindowInfo(int window, VideoWndInfo& out) { return core_.GetWindowInfo(window, out) == 0; }

// Snapshot and recording need an undivided window whose single picture has a stream.
bool CVideoDisplay::ShowsOneLivePicture(int window, VideoWndInfo& out) {
  return WindowInfo(window, out) && out.pictureCount == 1 && out.pictures[0].HasStream();
}

bool CVideoDisplay::FullScreen() const {
  int32_t full = 0;
  grid_.GetScreenInfo(&full, nullptr);
  return full != 0;
}

// A window the control does not have gives 0 by 0, which OnRectDrawn takes as no area.
QSize CVideoDisplay::ClientSize(int window) const {
  const vistagrid::CVistagrid* control = grid_.Control();
  const QWidget* picture = control != nullptr ? control->Window(window) : nullptr;
  return picture != nullptr ? picture->size() : QSize(0, 0);
}

void CVideoDisplay::Notice(const std::string& title, const std::string& text, int kind) {
  host_.PopupNotice(title, text, kind, kNoticeAppearMs, kNoticeStayMs, kNoticeDisappearMs, kNoticeSpare);
}

// Resets only what the grid shows; closing the video in the core is left to the caller.
void CVideoDisplay::ReleaseWindowLooks(int window) {
  grid_.ResetWindow(window);
  grid_.SetWindowTitle(window, "");
  grid_.SetWindowInfoText(window, "");
  grid_.SetWindowState(window, kButtonRecord, 0);
  grid_.SetWindowState(window, kButtonZoom, 0);
  grid_.SetWindowState(window, kButtonSound, 0);
  grid_.EnableRectSelect(window, 0);
}

int CVideoDisplay::WindowsInView() const { return std::min(core_.WindowCount(), splitMode_); }

// ---- split mode and selection ----

void CVideoDisplay::SetSplitMode(int mode) {
  int selected = grid_.GetSelectedWindow();
  // A mode the grid has no layout for, such as 5, becomes 4.
  if (std::find(kSplitModes.begin(), kSplitModes.end(), mode) == kSplitModes.end()) mode = kDefaultSplitMode;
  // The control cannot show more windows than the core has main windows: the largest
  // layout that fits (a single window at least).
  if (mode > core_.WindowCount()) {
    mode = kSplitModes.front();
    // With 10 main windows and 16 asked for, the loop ends at 9.
    for (const int layout : kSplitModes) {
      if (layout <= core_.WindowCount()) mode = layout;
    }
  }
  // Leaving full screen starts again at window 0; otherwise the present selection is set again
  // before the layout changes.
  if (FullScreen()) {
    grid_.SetFullScreen(0);
    grid_.SelectWindow(0);
    selected = 0;
  } else if (selected > 0) {
    grid_.SelectWindow(selected);
  }
  if (mode != splitMode_) {
    grid_.SetSplitCount(mode);
    splitMode_ = mode;
  }
  // A selection beyond the windows now shown was dropped by the control.
  if (grid_.GetSelectedWindow() != selected) selected = grid_.GetSelectedWindow();
  // Posted even when neither the mode nor the selection changed.
  PostSelectionChanged(selected);
}

// Returns the index of the window found and selects it, or -1 if the key matches none. A message
// is posted only if the selection really moves.
int CVideoDisplay::SelectWindowByKey(intptr_t key) {
  // The key names a window's picture or a widget inside it.
  QObject* named = key > 0 && key <= INT32_MAX ? platform::ObjectFromHandle(static_cast<int32_t>(key)) : nullptr;
  const auto inside = [named](intptr_t handle) {
    QObject* picture = handle > 0 && handle <= INT32_MAX ? platform::ObjectFromHandle(static_cast<int32_t>(handle)) : nullptr;
    // Climbs from the named widget through its parents, so a key for a control deep inside a
    // picture still finds the window.
    for (QObject* o = named; o != nullptr && picture != nullptr; o = o->parent()) {
      if (o == picture) return true;
    }
    return false;
  };
  for (int window = 0; window < core_.WindowCount(); ++window) {
    const intptr_t handle = grid_.GetWindowHandle(window);
    if (handle != key && !inside(handle)) continue;
    if (grid_.GetSelectedWindow() == window) return window;
    grid_.SelectWindow(window);
    PostSelectionChanged(window);
    return window;
  }
  return -1;
}

void CVideoDisplay::SelectNextWindow() {
  int32_t full = 0;
  int16_t shown = 0;
  grid_.GetScreenInfo(&full, &shown);
  const int selected = grid_.GetSelectedWindow();
  // Stops at the last window shown without wrapping: with four shown, 3 stays 3. In full screen
  // the selection does not move.
  if (full == 0 && selected + 1 < shown) grid_.SelectWindow(selected + 1);
  PostSelectionChanged(grid_.GetSelectedWindow());
}

void CVideoDisplay::GetViewState(int& splitMode, int& fullScreen, int& windowShown) {
  int32_t full = 0;
  int16_t shown = 0;
  grid_.GetScreenInfo(&full, &shown);
  splitMode = splitMode_;
  fullScreen = full;
  windowShown = shown;
}

void CVideoDisplay::OnClick() {
  const int selected = grid_.GetSelectedWindow();
  PostSelectionChanged(selected);
  if (selected >= 0) SoundFollows(selected);
}

void CVideoDisplay::OnDblClick() {
  // Read before the switch, so that the same window can be selected again once full screen is on.
  const int selected = grid_.GetSelectedWindow();
  const bool enter = !FullScreen();
  grid_.SetFullScreen(enter ? 1 : 0);
  if (enter && selected >= 0) grid_.SelectWindow(selected);
  PostSelectionChanged(selected);
}

// ---- tool buttons ----

void CVideoDisplay::OnToolButton(int32_t window, int32_t button, int16_t state) {
  // Pressing a button in a window counts as a selection for the panels that follow it.
  PostSelectionChanged(window);
  switch (button) {
    case kButtonSound:
      if (state == 1) {
        // The button lights up only after the core has accepted the sound, which it reports with
        // 0.
        if (core_.SetWindowSound(window, 1) == 0) grid_.SetWindowState(window, kButtonSound, 1);
      } else {
        core_.SetWindowSound(-1, 0);
        grid_.SetWindowState(window, kButtonSound, 0);
      }
      break;
    case kButtonSnapshot:
      OnSnapshot(window);
      break;
    case kButtonRecord:
      OnLocalRecord(window);
      break;
    case kButtonZoom:
      OnZoomButton(window, state);
      break;
    case kButtonClose:
      OnCloseButton(window);
      break;
    default:
      break;
  }
}

void CVideoDisplay::OnSnapshot(int window) {
  VideoWndInfo info;
  if (!ShowsOneLivePicture(window, info)) return;
  // An empty path is the core's sign of failure; otherwise the path itself is the notice's text.
  const std::string path = core_.CapturePicture(window);
  if (path.empty()) {
    Notice(Tr("Capture Pic:"), Tr("Capture Pic Fail"), kNoticePlain);
    return;
  }
  Notice(Tr("Capture Pic:"), path, config_.PreviewPictureMode != 0 ? kNoticePicturePreview : kNoticePictureOpen);
}

// Toggles by the recording state in the core's record and not by the button, so the button cannot
// decide wrongly after the two have drifted apart.
void CVideoDisplay::OnLocalRecord(int window) {
  VideoWndInfo info;
  if (!ShowsOneLivePicture(window, info)) return;
  std::string path;
  if (!info.pictures[0].IsRecording()) {
    // Only a negative result is a failure. The core fills in path, which the notice then shows.
    if (core_.SetLocalRecord(window, "Record", 1, path) < 0) {
      Notice(Tr("Prompt:"), Tr("Record Fail"), kNoticePlain);
      return;
    }
    grid_.SetWindowState(window, kButtonRecord, 1);
    Notice(Tr("Prompt:"), path, kNoticeRecording);
  } else {
    grid_.SetWindowState(window, kButtonRecord, 0);
    core_.SetLocalRecord(window, "", 0, path);
  }
}

// Switching on only allows a rectangle to be drawn; OnRectDrawn does the zooming. Switching off
// also passes empty rectangles and a final 0 to the core to drop the region.
void CVideoDisplay::OnZoomButton(int window, int16_t state) {
  VideoWndInfo info;
  if (!WindowInfo(window, info) || info.pictureCount != 1 || info.pictures[0].kind == kPictureEmpty) return;
  if (state == 1) {
    grid_.SetWindowState(window, kButtonZoom, 1);
    grid_.EnableRectSelect(window, 1);
  } else {
    grid_.SetWindowState(window, kButtonZoom, 0);
    grid_.EnableRectSelect(window, 0);
    core_.SetWindowDisplayRegion(window, 0, PlaySdkRect{}, PlaySdkRect{}, grid_.GetWindowHandle(window), 0);
  }
}

void CVideoDisplay::OnCloseButton(int window) {
  VideoWndInfo info;
  if (!WindowInfo(window, info)) return;
  // -1 stands for all pictures of the window. It stays so for a window with at most one picture,
  // where no menu is shown, and for the close-all choice.
  int picture = -1;
  if (info.pictureCount > 1) {
    ui::MenuModel menu;
    for (int n = 0; n < info.pictureCount && n < kPicturesPerWindow; ++n) {
      menu.AppendMenu(ui::MF_STRING, kCmdClosePictureFirst + static_cast<uint32_t>(n), Tr("SubWnd") + std::to_string(n + 1));
    }
    menu.AppendMenu(ui::MF_STRING, kCmdCloseAll, Tr("CloseAll"));
    const uint32_t chosen = ui::ModalTrackMenu(menu, QCursor::pos(), this);
    if (chosen == 0) return;
    // Relies on the close-all id being above the picture ids. The third picture's entry, first id
    // plus 2, gives picture 2.
    if (chosen < kCmdCloseAll) {
      if (chosen < kCmdClosePictureFirst) return;
      picture = static_cast<int>(chosen - kCmdClosePictureFirst);
    }
  }
  core_.RemoveWindowBindingsOf(window, picture);
  core_.CloseVideo(window, picture, 0);
  ReleaseWindowLooks(window);
  // The record was read before the close, so it still holds the window's former maximum picture
  // count to set again.
  if (picture == -1 && host_.MonitorTaskRunning()) core_.SetWindowStreamCount(window, info.maxPictureCount);
}

// ---- rectangles and dragging ----

void CVideoDisplay::OnRectDrawn(int32_t window, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                int16_t flag) {
  PostSelectionChanged(window);
  const QSize client = ClientSize(window);
  const int64_t width = client.width();
  const int64_t height = client.height();
  // A window without area gives no rectangle to scale by.
  if (width <= 0 || height <= 0) return;
  // With zoom on, the rectangle is the part of the picture to enlarge. Its corners are put in
  // order because it can be drawn in any direction, and one without width or height is ignored.
  if (grid_.GetWindowState(window, kButtonZoom) == 1) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (right - left == 0 || bottom - top == 0) return;
    const PlaySdkRect region{left, top, right, bottom};
    const PlaySdkRect reference{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    core_.SetWindowDisplayRegion(window, 0, region, reference, grid_.GetWindowHandle(window), 1);
    // One rectangle per press: drawing is switched off again while the zoom button stays on.
    grid_.EnableRectSelect(window, 0);
    return;
  }
  // PTZ positioning: the centre's offset in 1/16384 of the picture, and the zoom factor.
  const int64_t cx = width / 2;
  const int64_t cy = height / 2;
  // Widened to 64 bits so that adding two coordinates cannot overflow.
  const int64_t rx = (int64_t{left} + right) / 2;
  const int64_t ry = (int64_t{top} + bottom) / 2;
  // In an 800 by 600 window, a rectangle from (500, 100) to (700, 250) has its centre at (600,
  // 175). That is 200 right of the middle and 125 above it, giving dx = 4096 and dy = -3413.
  const auto dx = static_cast<int32_t>((rx - cx) * 16384 / width);
  const auto dy = static_cast<int32_t>((ry - cy) * 16384 / height);
  const int64_t rw = int64_t{right} - left;
  const int64_t rh = int64_t{bottom} - top;
  // The factor is the ratio of the areas: 480000 / 30000 = 16 for that rectangle, or -16 when the
  // flag is set. A rectangle without area gives 0 instead of a division by zero.
  int64_t zoom = rw != 0 && rh != 0 ? width * height / (rw * rh) : 0;
  if ((static_cast<uint16_t>(flag) & 0xFFFFu) != 0) zoom = -zoom;
  core_.PtzControl(window, 51, dx, dy, static_cast<int32_t>(std::clamp<int64_t>(zoom, INT32_MIN, INT32_MAX)), 0);
}

void CVideoDisplay::OnWindowDragged(int32_t from, int32_t to) { core_.SwapWindows(from, to, 0); }

// Swaps two windows by closing both and opening each one's channel in the other. It does nothing
// unless both hold exactly one picture.
void CVideoDisplay::OnExchangeWindows(int32_t a, int32_t b) {
  VideoWndInfo first;
  VideoWndInfo second;
  if (!WindowInfo(a, first) || !WindowInfo(b, second)) return;
  if (first.pictureCount != 1 || second.pictureCount != 1) return;
  const SubWndInfo& pa = first.pictures[0];
  const SubWndInfo& pb = second.pictures[0];
  // pa and pb refer to the local copies of the records, so the device, channel and stream type
  // survive the closes. The last argument is 1 when the other window has a stream to move here.
  core_.CloseVideo(a, -1, pb.HasStream() ? 1 : 0);
  core_.CloseVideo(b, -1, pa.HasStream() ? 1 : 0);
  host_.OpenChannelVideo(a, pb.deviceId, pb.channel, nullptr, pb.streamType, 1, 1, this, 1, 0);
  host_.OpenChannelVideo(b, pa.deviceId, pa.channel, nullptr, pa.streamType, 1, 1, this, 1, 0);
  // Titles, button states and rectangle drawing belonged to the former pictures, so both windows
  // are reset.
  ReleaseWindowLooks(a);
  ReleaseWindowLooks(b);
}

}  // namespace tavix
