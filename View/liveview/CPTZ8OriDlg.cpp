/*
 * Moves the selected window's camera while a pad button is held. The event filter on the direction
 * and lens buttons calls Press, which posts the start command and records it in held_; Release
 * posts the same command with the stop flag and clears held_. Because held_ carries all that the
 * stop needs, anything that interrupts a press can call Release, and with nothing held it does
 * nothing. The rest docks the pad in the right bar or floats it in container_. Create has to run
 * first, as it binds the skin and installs the filters.
 */
#include "View/liveview/CPTZ8OriDlg.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHideEvent>
#include <QMouseEvent>
#include <cstdlib>

#include "View/liveview/CVideoDisplay.h"
#include "View/liveview/PtzCommands.h"
#include "config/CClientConfig.h"
#include "config/OperatorRights.h"
#include "core/ILiveCore.h"
#include "ui/LookSettings.h"

namespace tavix {

namespace {

constexpr int kDefaultSpeed = 3;
constexpr int kSpeedSteps = 8;
constexpr int kStartSpeedIndex = 3;  // "4"

}  // namespace

// Takes its size from the pad's own MainWindow_Size, width in x and height in y, so the pad fills
// it. It has no frame to drag by; the pad's mouse handlers move it.
CPTZ8ParentDlg::CPTZ8ParentDlg(const CClientConfig& config, QWidget* parent) : CSkinDialog({}, parent) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setObjectName(QStringLiteral("CPTZ8ParentDlg"));
  const CPoint size = CLoadBmp::ParsePosition(config.PtzPadLook.MainWindow_Size);
  setGeometry(0, 0, size.x, size.y);
}

CPTZ8ParentDlg::~CPTZ8ParentDlg() = default;

CPTZ8OriDlg::CPTZ8OriDlg(ILiveCore& core, CClientConfig& config, CVideoDisplay& grid, DeviceCallQueue& calls,
                         QWidget* dockParent)
    : CSkinDialog({}, dockParent),
      core_(core),
      config_(config),
      grid_(grid),
      calls_(calls),
      dockParent_(dockParent),
      container_(config, dockParent),
      receiver_([this](uint32_t message, intptr_t, intptr_t) {
        // Refresh itself ends a held movement only when the newly selected window is no PTZ
        // target.
        if (message == platform::WM_SELECTED_WINDOW_CHANGED) Refresh();
      }) {
  setWindowFlags(Qt::Widget);
  setObjectName(QStringLiteral("CPTZ8OriDlg"));
}

// Members are destroyed after this body, container_ among them. While the pad floats it is a child
// of container_, so the link has to be cut here.
CPTZ8OriDlg::~CPTZ8OriDlg() {
  // The container must not delete the pad with itself.
  if (!docked_) setParent(nullptr);
}

bool CPTZ8OriDlg::Create() {
  BindSkin(skin_, WithTitleColours(MaskedPicturesOf(config_.PtzPadLook), config_), 0, config_.LogoPath);
  skin_.stepList.clear();
  for (int i = 1; i <= kSpeedSteps; ++i) skin_.stepList.addItem(QString::number(i));
  // Index 3 shows "4", so the pad starts at speed 4, not at the fallback of 3.
  if (skin_.stepList.count() > kStartSpeedIndex) skin_.stepList.setCurrentIndex(kStartSpeedIndex);
  for (CxSkinButton* b : skin_.Directions()) b->installEventFilter(this);
  for (CxSkinButton* b : skin_.Lenses()) b->installEventFilter(this);
  Refresh();
  return true;
}

int CPTZ8OriDlg::Speed() const {
  // atoi also gives 0 for empty or non-numeric text, so the fallback covers those too.
  const int speed = std::atoi(skin_.stepList.currentText().toStdString().c_str());
  return speed == 0 ? kDefaultSpeed : speed;
}

// Straight moves carry the speed in the second parameter only, diagonals in both: at speed 4, up
// gives 0 and 4, left-up gives 4 and 4. Lens commands send 1 whatever the speed. Other ids give no
// move, and Press then sends nothing.
std::optional<CPTZ8OriDlg::Move> CPTZ8OriDlg::MoveOf(int id, int speed) {
  namespace id_ = ptzpad;
  switch (id) {
    case id_::kUp: return Move{ptzcmd::kUp, 0, speed};
    case id_::kDown: return Move{ptzcmd::kDown, 0, speed};
    case id_::kLeft: return Move{ptzcmd::kLeft, 0, speed};
    case id_::kRight: return Move{ptzcmd::kRight, 0, speed};
    case id_::kLeftUp: return Move{ptzcmd::kLeftUp, speed, speed};
    case id_::kRightUp: return Move{ptzcmd::kRightUp, speed, speed};
    case id_::kLeftDown: return Move{ptzcmd::kLeftDown, speed, speed};
    case id_::kRightDown: return Move{ptzcmd::kRightDown, speed, speed};
    case id_::kAddZoom: return Move{ptzcmd::kZoomIn, 0, 1};
    case id_::kReduceZoom: return Move{ptzcmd::kZoomOut, 0, 1};
    case id_::kAddFocus: return Move{ptzcmd::kFocusNear, 0, 1};
    case id_::kReduceFocus: return Move{ptzcmd::kFocusFar, 0, 1};
    case id_::kAddAperture: return Move{ptzcmd::kIrisOpen, 0, 1};
    case id_::kReduceAperture: return Move{ptzcmd::kIrisClose, 0, 1};
    default: return std::nullopt;
  }
}

void CPTZ8OriDlg::Press(int id) {
  Release();  // one movement at a time
  const std::optional<Move> move = MoveOf(id, Speed());
  const int window = grid_.Grid().GetSelectedWindow();
  if (!move || window < 0) return;
  PostPtzControl(calls_, core_, window, move->command, move->param1, move->param2, 0, 0);
  // Window and speed are stored as they were sent, so a later change of selection or speed list
  // does not alter the stop command.
  held_ = Held{window, id, *move};
}

void CPTZ8OriDlg::Release() {
  if (!held_) return;
  const Held held = *held_;
  // Cleared before the stop is posted, so a further Release finds nothing held and the stop goes
  // out once.
  held_.reset();
  PostPtzControl(calls_, core_, held.window, held.move.command, held.move.param1, held.move.param2, 0, 1);
}

bool CPTZ8OriDlg::eventFilter(QObject* watched, QEvent* event) {
  auto* button = qobject_cast<QWidget*>(watched);
  const int id = button ? ui::CDialogControls::ControlId(button) : 0;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt reports the second press of a quick pair as a double click; without this case that press
    // would not move the camera.
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && button->isEnabled()) Press(id);
      break;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && held_ && held_->button == id) Release();
      break;
    // No button release may follow these events, so waiting for one could leave the camera moving.
    case QEvent::UngrabMouse:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
      if (held_ && held_->button == id) Release();
      break;
    case QEvent::EnabledChange:
      if (held_ && held_->button == id && !button->isEnabled()) Release();
      break;
    // Focus that moves for other reasons, such as the Tab key, does not interrupt the movement.
    case QEvent::FocusOut: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (held_ && held_->button == id && (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)) {
        Release();
      }
      break;
    }
    default:
      break;
  }
  // The cases above do not consume the event; the base class decides, so the button can still
  // react to the mouse itself.
  return CSkinDialog::eventFilter(watched, event);
}

void CPTZ8OriDlg::hideEvent(QHideEvent* event) {
  Release();
  CSkinDialog::hideEvent(event);
}

void CPTZ8OriDlg::Refresh() {
  const int window = grid_.Grid().GetSelectedWindow();
  VideoWndInfo info;
  if (window < 0 || !PtzTargetInfo(core_, window, info)) {
    // Greying the held button stops it too; say so plainly for the case it was not greyed.
    Release();
    skin_.EnablePad(false, false);
    return;
  }
  // The second flag is read from the grid for this window, so changing windows shows each one's
  // own rectangle selection setting.
  skin_.EnablePad(true, grid_.Grid().GetRectSelect(window) != 0);
}

void CPTZ8OriDlg::OnCentreButton() {
  const int window = grid_.Grid().GetSelectedWindow();
  if (window < 0 || core_.GetWindowVideoState(window) != kPictureLive) return;
  // Holds the new state, not the present one: a stored 0 makes it true, and the window is then set
  // to 1.
  const bool on = grid_.Grid().GetRectSelect(window) == 0;
  grid_.Grid().EnableRectSelect(window, on ? 1 : 0);
  skin_.EnablePad(true, on);
}

void CPTZ8OriDlg::MoveInto(QWidget* parent) {
  Release();
  // setParent hides the widget, so show() is needed afterwards even if the pad was visible.
  // Qt::Widget keeps it an embedded child in either parent.
  setParent(parent, Qt::Widget);
  move(0, 0);
  show();
}

void CPTZ8OriDlg::OnToggleDock() {
  if (!HasRight(RIGHT_PTZ_COMMAND)) return;
  docked_ = !docked_;
  if (docked_) {
    // The pad leaves the container before the container is hidden, and enters it before it is
    // shown.
    MoveInto(dockParent_);
    container_.hide();
  } else {
    MoveInto(&container_);
    container_.show();
  }
  skin_.deploy.setEnabled(docked_);
  if (expand_) expand_(kPanelId, collapsed_);
}

// Asks for no right, unlike OnToggleDock, so a floating pad can be brought back whoever is logged
// on. Does nothing when already docked.
void CPTZ8OriDlg::Dock() {
  if (docked_) return;
  docked_ = true;
  MoveInto(dockParent_);
  container_.hide();
  skin_.deploy.setEnabled(true);
  if (expand_) expand_(kPanelId, collapsed_);
}

void CPTZ8OriDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  switch (id) {
    case ptzpad::kLock:
      OnToggleDock();
      break;
    case ptzpad::kDeploy:
      // collapsed_ doubles as the expand flag: 1 means collapsed now, and passing 1 asks the bar
      // to expand.
      if (docked_ && expand_) expand_(kPanelId, collapsed_);
      break;
    case ptzpad::kSit:
      OnCentreButton();
      break;
    default:
      break;
  }
}

void CPTZ8OriDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    CSkinDialog::mousePressEvent(event);
    return;
  }
  if (docked_) {
    const CRect title = CLoadBmp::ParseRectText(config_.PtzPadLook.TiltleInfo.Position);
    const int y = event->position().toPoint().y();
    // Both bounds are exclusive: a title from 0 to 20 answers to y from 1 to 19.
    if (y > title.top && y < title.bottom && expand_) expand_(kPanelId, collapsed_);
  } else {
    // Keeps the grabbed point under the pointer: pressed at (500, 300) with the container at (420,
    // 260), the offset is (80, 40), and a pointer at (510, 305) puts the container at (430, 265).
    dragOffset_ = event->globalPosition().toPoint() - container_.frameGeometry().topLeft();
  }
  event->accept();
}

void CPTZ8OriDlg::mouseMoveEvent(QMouseEvent* event) {
  if (dragOffset_ && (event->buttons() & Qt::LeftButton)) {
    container_.move(event->globalPosition().toPoint() - *dragOffset_);
    event->accept();
    return;
  }
  CSkinDialog::mouseMoveEvent(event);
}

void CPTZ8OriDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (dragOffset_ && event->button() == Qt::LeftButton) {
    dragOffset_.reset();
    event->accept();
    return;
  }
  CSkinDialog::mouseReleaseEvent(event);
}

}  // namespace tavix
