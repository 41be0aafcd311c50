/*
 * Plays one channel in a one-window grid and lets the operator zoom into it with a drawn
 * rectangle. Create must succeed before PlayChannel, which hands the grid's window handle to the
 * core. The zoom button's state in the grid is the zoom mode itself: pressing it allows drawing, a
 * drawn rectangle goes to the core as the display region, and releasing it or a right click
 * restores the whole picture.
 */
#include "View/liveview/CEmapVideoDlg.h"

#include <QMouseEvent>
#include <algorithm>
#include <utility>

#include "View/liveview/EmapDialogFrame.h"
#include "config/CClientConfig.h"
#include "core/IEmapCore.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "sdk/vistagrid/VistagridIds.h"

namespace tavix {

namespace {
constexpr int32_t kZoomButton = vistagrid::kButtonZoom;
}  // namespace

CEmapVideoDlg::CEmapVideoDlg(IEmapCore& core, CClientConfig& config, QWidget* parent)
    : CEmapFrameDialog(kClose, kSizeSwitch, parent), core_(core), config_(config) {
  setObjectName(QStringLiteral("CEmapVideoDlg"));
}

CEmapVideoDlg::~CEmapVideoDlg() = default;

bool CEmapVideoDlg::Create() {
  // The grid's control tells whether setup was done, so calling this before every play costs
  // nothing after the first success.
  if (grid_.Control() != nullptr) return true;
  BindSkin(skin_, config_.EmapVideoDlg.MainSettings, 0, config_.LogoPath);
  if (width() < 64 || height() < 80) resize(720, 520);
  vistagrid::CVistagrid* control = grid_.Create(this);
  if (control == nullptr) return false;
  control->setProperty("tavixControlId", kGridId);
  control->ToolButton.Connect([this](int32_t w, int32_t b, int16_t s) { OnToolButton(w, b, s); });
  control->RectDrawn.Connect([this](int32_t w, int32_t l, int32_t t, int32_t r, int32_t b, int16_t f) {
    OnRectDrawn(w, l, t, r, b, f);
  });
  control->RightClick.Connect([this](int32_t, int32_t, int32_t) { OnRightClick(); });
  SetUpEmapFrame(this, control, {kClose, kSizeSwitch}, ResizeInfo());
  FitTitleStrip();
  SetDraggable(true);
  ApplyWindowOptions();
  return true;
}

void CEmapVideoDlg::ApplyWindowOptions() {
  const int language = config_.DefaultLanguage;
  // Languages count from 1 and the folder list from 0: language 2 takes the second folder, at
  // index 1. Zero, a negative number or one beyond the list falls back to the current skin folder.
  const std::string skinFolder = language >= 1 && static_cast<size_t>(language) <= config_.SkinFileDir.size()
                                     ? config_.SkinFileDir[static_cast<size_t>(language - 1)]
                                     : config_.CurSkinFileDir;
  grid_.SetSkinPath(skinFolder);
  if (!config_.Tavix_WndPic.empty()) {
    const CPoint size = ParsePoint(config_.Tavix_WndPic_Size);
    grid_.SetBackImage(config_.Tavix_WndPic, size.x, size.y);
  }
  grid_.SetMaxWindowCount(1);
  grid_.SetSplitCount(1);
  grid_.SetWindowOption(0, 32, 1);
  grid_.SetWindowOption(0, 95, 0);
  grid_.SetWindowMode(0, 0);
}

int CEmapVideoDlg::PlayChannel(int deviceId, int channel, int streamType) {
  const int result = core_.OpenEmapWindowVideo(grid_.GetWindowHandle(0), 0, deviceId, channel, streamType);
  // The options are set again after a successful open; after a failure the window is left as it
  // is.
  if (result == kEmapOpenDone) ApplyWindowOptions();
  return result;
}

void CEmapVideoDlg::CloseVideo() {
  // The core lets go of the window first, then the zoom state is cleared so that the next channel
  // starts without it. No display region is sent, since the video is closed already.
  core_.CloseEmapWindowVideo(0);
  grid_.SetWindowState(0, kZoomButton, 0);
  grid_.EnableRectSelect(0, 0);
  hide();
}

bool CEmapVideoDlg::ShowsOnePicture(int32_t window) {
  VideoWndInfo info;
  // The call's result is tested first, so info is read after the core has filled it.
  return core_.GetEmapWindowInfo(window, info) == 0 && info.pictureCount == 1 &&
         info.pictures[0].kind != kPictureEmpty;
}

void CEmapVideoDlg::ResetZoom(int32_t window) {
  grid_.SetWindowState(window, kZoomButton, 0);
  grid_.EnableRectSelect(window, 0);
  // The last argument 0 switches the region off, where OnRectDrawn passes 1 to set one.
  core_.SetEmapWindowDisplayRegion(window, 0, PlaySdkRect{1, 1, 1, 1}, PlaySdkRect{}, grid_.GetWindowHandle(window), 0);
}

void CEmapVideoDlg::OnToolButton(int32_t window, int32_t button, int16_t pressed) {
  // Zoom needs exactly one picture in the window; otherwise the press is ignored and the button's
  // state is not touched.
  if (button != kZoomButton || !ShowsOnePicture(window)) return;
  if (pressed == 1) {
    grid_.SetWindowState(window, kZoomButton, 1);
    grid_.EnableRectSelect(window, 1);
  } else {
    ResetZoom(window);
  }
}

void CEmapVideoDlg::OnRectDrawn(int32_t window, int32_t left, int32_t top, int32_t right, int32_t bottom, int16_t) {
  if (grid_.GetWindowState(window, kZoomButton) != 1) return;
  // A rectangle may be drawn in any direction: from (300, 200) to (100, 50) it becomes left 100,
  // top 50, right 300, bottom 200.
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  // A plain click has no area. It is dropped with drawing still allowed, so the operator can try
  // again.
  if (right == left || bottom == top) return;
  const vistagrid::CVistagrid* control = grid_.Control();
  const QWidget* picture = control != nullptr ? control->Window(window) : nullptr;
  if (picture == nullptr || picture->width() <= 0 || picture->height() <= 0) return;
  const PlaySdkRect region{left, top, right, bottom};
  // The region is in pixels of the picture's window, so that window's present size goes along as
  // its reference.
  const PlaySdkRect reference{0, 0, picture->width(), picture->height()};
  core_.SetEmapWindowDisplayRegion(window, 0, region, reference, grid_.GetWindowHandle(window), 1);
  // Drawing ends after one rectangle, but the button stays pressed, which is what lets a release
  // or a right click reset the zoom.
  grid_.EnableRectSelect(window, 0);
}

void CEmapVideoDlg::OnRightClick() {
  if (grid_.GetWindowState(0, kZoomButton) == 1) ResetZoom(0);
}

}  // namespace tavix
