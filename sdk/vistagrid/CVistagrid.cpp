/*
 * Lays out up to kMaxWindows video windows in a grid, paints the strips and frames around them,
 * and turns mouse input into signals. The control draws the title strip, buttons and frames
 * itself, while each picture area is a child CVistagridWindow that reads the shared looks_ and
 * tick_ through pointers. An index names a place in the grid, and windows_[i] is the object now
 * sitting there, so exchanging two windows swaps pointers and lays out again. Relayout turns the
 * split, the full-screen flag and the selection into cells_, which painting and hit testing both
 * read. A left press picks a Gesture, moves may advance it, and the release consumes it and emits
 * the result.
 */
#include "sdk/vistagrid/CVistagrid.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>
#include <atomic>

#include "platform/Log.h"
#include "sdk/vistagrid/VistagridLayout.h"
#include "sdk/vistagrid/VistagridPalette.h"

namespace tavix::vistagrid {

namespace {

std::atomic<int> g_liveInstances{0};

constexpr int kStripHeight = 18;
constexpr int kButtonSize = 16;
constexpr int kButtonGap = 2;
constexpr int kBorder = 1;  // the soft line around each window
// The strip's buttons from left to right.
constexpr int32_t kStripButtons[] = {kButtonSound, kButtonSnapshot, kButtonRecord, kButtonZoom, kButtonClose};

// Decides what a click reports: these buttons ask for the opposite of their current state, the
// others report 1 each time.
bool IsToggle(int32_t button) { return button == kButtonSound || button == kButtonRecord || button == kButtonZoom; }

// Draws on a 16 x 16 design grid that pt() scales to r. paintEvent passes a 14 pixel wide
// rectangle, so s is 0.875 and design point (8, 8) lands 7 pixels in from the left and top. The
// save and restore pair keeps the pen, brush and antialiasing from leaking into the rest of the
// painting.
void DrawIcon(QPainter& p, int32_t button, const QRectF& r, const QColor& colour) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(colour, 1.4);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const QPointF c = r.center();
  const double s = r.width() / 16.0;
  auto pt = [&](double x, double y) { return QPointF(r.left() + x * s, r.top() + y * s); };
  switch (button) {
    case kButtonSound: {
      QPainterPath body;
      body.moveTo(pt(3, 6));
      body.lineTo(pt(6, 6));
      body.lineTo(pt(9, 3));
      body.lineTo(pt(9, 13));
      body.lineTo(pt(6, 10));
      body.lineTo(pt(3, 10));
      body.closeSubpath();
      p.setBrush(colour);
      p.drawPath(body);
      p.setBrush(Qt::NoBrush);
      // Qt takes arc angles in sixteenths of a degree: this one starts at -60 degrees and sweeps
      // 120, so it bulges to the right, away from the speaker body.
      p.drawArc(QRectF(pt(8, 5), pt(12, 11)), -60 * 16, 120 * 16);
      p.drawArc(QRectF(pt(8, 3), pt(14, 13)), -60 * 16, 120 * 16);
      break;
    }
    case kButtonSnapshot:
      p.drawRoundedRect(QRectF(pt(2, 5), pt(14, 13)), 1.5 * s, 1.5 * s);
      p.drawRect(QRectF(pt(5, 3), pt(9, 5)));
      p.drawEllipse(QPointF(c.x(), r.top() + 9 * s), 2.5 * s, 2.5 * s);
      break;
    case kButtonRecord:
      p.setBrush(colour);
      p.drawEllipse(c, 4 * s, 4 * s);
      break;
    case kButtonZoom:
      p.drawEllipse(QPointF(r.left() + 7 * s, r.top() + 7 * s), 4 * s, 4 * s);
      p.drawLine(pt(10, 10), pt(14, 14));
      p.drawLine(pt(5, 7), pt(9, 7));
      p.drawLine(pt(7, 5), pt(7, 9));
      break;
    case kButtonClose:
      p.drawLine(pt(4, 4), pt(12, 12));
      p.drawLine(pt(12, 4), pt(4, 12));
      break;
    default:
      break;
  }
  p.restore();
}

}  // namespace

// tick_ gets a callback that repaints the waiting windows of this control, so it must not fire
// once the windows list is gone.
CVistagrid::CVistagrid(QWidget* parent) : QWidget(parent), tick_(this, [this] { return RepaintWaitingWindows(); }) {
  ++g_liveInstances;
  setProperty("tavixClass", QStringLiteral("CVistagridctrl1"));
  setProperty("tavixNoTranslate", true);
  // Qt no longer clears the background with this set, so paintEvent has to cover the whole control
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, move events arrive only while a button is held, which is all the gestures
  // need.
  setMouseTracking(false);
  looks_.back = palette::kVideo;
  // Creates the windows before the split is set, because SetSplitCount limits its count to the
  // windows that exist.
  SetMaxWindowCount(16);
  SetSplitCount(4);
}

CVistagrid::~CVistagrid() {
  // The windows unregister their surfaces before the tick they wake goes.
  for (CVistagridWindow* w : windows_) delete w;
  windows_.clear();
  --g_liveInstances;
}

int CVistagrid::LiveInstances() { return g_liveInstances.load(); }

// ---- methods ----

int32_t CVistagrid::SetSplitCount(int32_t count) {
  if (count < 1) return 0;
  // The request is capped first: asking for 25 with 16 windows gives Fit(16).
  shown_ = VistagridLayout::Fit(std::min(count, WindowCount()));
  // A selection must lie inside the shown grid. Going from 16 to 4 shown windows drops a selection
  // of 4 or higher.
  if (selected_ >= shown_) selected_ = -1;
  Relayout();
  return 1;
}

void CVistagrid::SetWindowTitle(int32_t window, const std::string& text) {
  if (!Valid(window)) return;
  windows_[static_cast<size_t>(window)]->title = text;
  // The title is painted by the control in its strip, not by the child window, so the control's
  // own cell is what needs the repaint.
  update(WindowRect(window));
}

int32_t CVistagrid::SetWindowOption(int32_t window, int32_t code, int32_t on) {
  if (!Valid(window)) return 0;
  // Any code is accepted and stored as true or false; nothing is repainted here.
  windows_[static_cast<size_t>(window)]->options[code] = on != 0;
  return 1;
}

void CVistagrid::SetWindowState(int32_t window, int32_t button, int16_t pressed) {
  if (!Valid(window)) return;
  // Stored as exactly 0 or 1, because painting and the toggle logic compare with 1. The state
  // lives in the window object and so moves with it when windows are exchanged.
  windows_[static_cast<size_t>(window)]->buttonState[button] = pressed != 0 ? 1 : 0;
  update(WindowRect(window));
}

int16_t CVistagrid::GetWindowState(int32_t window, int32_t button) const {
  if (!Valid(window)) return 0;
  const auto& states = windows_[static_cast<size_t>(window)]->buttonState;
  // Looked up with find so that a button never set reads as 0 without adding an entry.
  auto it = states.find(button);
  return it == states.end() ? int16_t{0} : it->second;
}

void CVistagrid::SetFullScreen(int32_t on) {
  // Full screen here means one window filling the control's own area. shown_ is left alone, so
  // switching it off brings the former grid back.
  fullScreen_ = on != 0;
  Relayout();
}

void CVistagrid::GetScreenInfo(int32_t* fullScreen, int16_t* windowsShown) const {
  if (fullScreen) *fullScreen = fullScreen_ ? 1 : 0;
  // This is the split, not the number of visible cells: with a split of 4 it stays 4 in full
  // screen, where one window is visible. Either pointer may be null.
  if (windowsShown) *windowsShown = static_cast<int16_t>(shown_);
}

int32_t CVistagrid::GetSelectedWindow() const { return selected_; }

int32_t CVistagrid::SelectWindow(int32_t window) {
  // The limit is the shown grid, not the window count: with 4 of 16 windows shown, index 4 is
  // refused.
  if (window < 0 || window >= shown_) return 0;
  Select(window);
  return 1;
}

intptr_t CVistagrid::GetWindowHandle(int32_t window) const {
  // The handle belongs to the window object, so after two windows are exchanged the same index
  // gives the other handle.
  return Valid(window) ? windows_[static_cast<size_t>(window)]->Handle() : 0;
}

int32_t CVistagrid::SetBackColor(uint32_t colour) {
  // Red is in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The windows share
  // looks_, so they only need a repaint to pick it up.
  looks_.back = QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                       static_cast<int>((colour >> 16) & 0xFF));
  for (CVistagridWindow* w : windows_) w->update();
  update();
  return 1;
}

int16_t CVistagrid::GetRectSelect(int32_t window) const {
  return Valid(window) && windows_[static_cast<size_t>(window)]->rectSelect ? int16_t{1} : int16_t{0};
}

int32_t CVistagrid::SetSkinPath(const std::string& folder) {
  // Only remembered for SkinPath(); the drawing here takes its colours from the palette constants,
  // so nothing is repainted.
  skinPath_ = folder;
  return 1;
}

void CVistagrid::EnableRectSelect(int32_t window, int16_t on) {
  if (!Valid(window)) return;
  CVistagridWindow* w = windows_[static_cast<size_t>(window)];
  w->rectSelect = on != 0;
  if (!w->rectSelect) w->SetRubberBand(QRect());
  // Switching it off in the middle of a drawn rectangle swallows the gesture, so the coming
  // release reports neither a rectangle nor a click.
  if (gesture_ == Gesture::Rect && pressWindow_ == window && !w->rectSelect) gesture_ = Gesture::Swallow;
}

void CVistagrid::ResetWindow(int32_t window) {
  if (!Valid(window)) return;
  windows_[static_cast<size_t>(window)]->Reset();
  // The strip shows data held by the window but is painted by the control, so its cell is
  // repainted too.
  update(WindowRect(window));
}

void CVistagrid::SetMaxWindowCount(int16_t count) {
  const int wanted = std::clamp<int>(count, 1, kMaxWindows);
  // A gesture in progress holds pressWindow_, which may index a window about to be deleted. Move
  // and release use that index unchecked, so the gesture is swallowed first.
  if (gesture_ != Gesture::None) gesture_ = Gesture::Swallow;
  while (WindowCount() > wanted) {
    delete windows_.back();
    windows_.pop_back();
  }
  while (WindowCount() < wanted) windows_.push_back(new CVistagridWindow(this, &looks_, &tick_));
  // Refits only when the grid no longer fits or was never set. On the first call shown_ is 0,
  // which becomes Fit(1).
  if (shown_ > wanted || shown_ < 1) shown_ = VistagridLayout::Fit(std::min(std::max(shown_, 1), wanted));
  if (selected_ >= shown_) selected_ = -1;
  Relayout();
}

void CVistagrid::SetWindowInfoText(int32_t window, const std::string& text) {
  if (!Valid(window)) return;
  windows_[static_cast<size_t>(window)]->infoText = text;
  windows_[static_cast<size_t>(window)]->update();
}

int32_t CVistagrid::SetWindowMode(int32_t window, int32_t mode) {
  // Success is 0 and a bad index -1 here, unlike the setters that answer 1 and 0.
  if (!Valid(window)) return -1;
  windows_[static_cast<size_t>(window)]->mode = mode;
  return 0;
}

int32_t CVistagrid::SetBackImage(const std::string& path, int32_t width, int32_t height) {
  // An empty path removes the idle picture. A file that cannot be read returns 0 and leaves the
  // former picture and size in place.
  if (path.empty()) {
    looks_.idle = QImage();
  } else {
    QImage image(QString::fromStdString(path));
    if (image.isNull()) {
      TAVIX_LOG_WARN("video grid: cannot read the idle picture " + path);
      return 0;
    }
    looks_.idle = std::move(image);
  }
  // Unless both sides are positive the size is stored as an invalid QSize.
  looks_.idleSize = width > 0 && height > 0 ? QSize(width, height) : QSize();
  for (CVistagridWindow* w : windows_) w->update();
  return 1;
}

int32_t CVistagrid::MoveWindowInfo(int32_t from, int32_t to) {
  if (!Valid(from) || !Valid(to)) return -1;
  if (from == to) return 0;
  // The pressed index would mean a different window after the swap, so a running gesture must not
  // finish.
  if (gesture_ != Gesture::None) gesture_ = Gesture::Swallow;
  // Swapping the pointers carries title, button states and handle along; Relayout then gives each
  // widget its new cell. selected_ stays on its index, unlike after a drag by the operator.
  std::swap(windows_[static_cast<size_t>(from)], windows_[static_cast<size_t>(to)]);
  Relayout();
  return 0;
}

// ---- geometry ----

int32_t CVistagrid::WindowAt(const QPoint& point) const {
  // Hidden windows have null cells and are passed over, so in full screen only the single enlarged
  // window can be hit.
  for (size_t i = 0; i < cells_.size(); ++i) {
    if (!cells_[i].isNull() && cells_[i].contains(point)) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t CVistagrid::WindowAtGlobal(const QPoint& globalPoint) const { return WindowAt(mapFromGlobal(globalPoint)); }

QRect CVistagrid::WindowRect(int32_t window) const {
  return Valid(window) && static_cast<size_t>(window) < cells_.size() ? cells_[static_cast<size_t>(window)] : QRect();
}

CVistagridWindow* CVistagrid::Window(int32_t window) const {
  return Valid(window) ? windows_[static_cast<size_t>(window)] : nullptr;
}

// The strip appears from a cell height of 54 pixels (3 x 18); a lower cell gives all its height to
// the picture.
int CVistagrid::StripHeight(const QRect& cell) const { return cell.height() >= 3 * kStripHeight ? kStripHeight : 0; }

std::vector<int32_t> CVistagrid::VisibleButtons(const QRect& cell) const {
  std::vector<int32_t> buttons;
  // Five buttons of 16 + 2 pixels plus 24 spare make 114. A narrower cell shows no buttons at all
  // rather than some of them.
  const int needed = static_cast<int>(std::size(kStripButtons)) * (kButtonSize + kButtonGap) + 24;
  if (StripHeight(cell) == 0 || cell.width() < needed) return buttons;
  buttons.assign(std::begin(kStripButtons), std::end(kStripButtons));
  return buttons;
}

QRect CVistagrid::ButtonRect(int32_t window, int32_t button) const {
  const QRect cell = WindowRect(window);
  if (cell.isNull()) return {};
  const std::vector<int32_t> buttons = VisibleButtons(cell);
  auto it = std::find(buttons.begin(), buttons.end(), button);
  if (it == buttons.end()) return {};
  const int fromRight = static_cast<int>(buttons.end() - it);  // 1 for the last
  // Counts back from the right edge. In a cell with left 0 and width 200, right() is 199, so the
  // last button starts at 181 and ends at 196, leaving the 2 pixel gap and the 1 pixel border.
  const int x = cell.right() - kBorder - fromRight * (kButtonSize + kButtonGap) + 1;
  const int y = cell.top() + kBorder + (kStripHeight - kButtonSize) / 2;
  return QRect(x, y, kButtonSize, kButtonSize);
}

int32_t CVistagrid::ButtonAt(int32_t window, const QPoint& point) const {
  const QRect cell = WindowRect(window);
  if (cell.isNull()) return 0;
  // Tests the same rectangles that paintEvent draws, so what is seen and what can be pressed stay
  // in step.
  for (int32_t button : VisibleButtons(cell)) {
    if (ButtonRect(window, button).contains(point)) return button;
  }
  return 0;
}

// Converts control pixels to the window's client pixels and clamps them to the picture, so a drag
// that leaves the window ends at its edge: in a 198 pixel wide picture, x stays within 0 to 197.
QPoint CVistagrid::ToWindow(int32_t window, const QPoint& point) const {
  CVistagridWindow* w = Window(window);
  if (!w) return point;
  const QPoint local = point - w->geometry().topLeft();
  return QPoint(std::clamp(local.x(), 0, std::max(0, w->width() - 1)), std::clamp(local.y(), 0, std::max(0, w->height() - 1)));
}

// Must run after each change to windows_, shown_ or fullScreen_, and after a new selection in full
// screen. It keeps cells_ as long as windows_, which paintEvent relies on when it indexes both
// with one counter.
void CVistagrid::Relayout() {
  cells_.assign(windows_.size(), QRect());
  if (fullScreen_) {
    // With nothing selected, window 0 fills the control.
    const int32_t alone = selected_ >= 0 && selected_ < WindowCount() ? selected_ : 0;
    if (!windows_.empty()) cells_[static_cast<size_t>(alone)] = rect();
  } else {
    const std::vector<QRect> rects = VistagridLayout::Rects(shown_, rect());
    for (size_t i = 0; i < rects.size() && i < cells_.size(); ++i) cells_[i] = rects[i];
  }
  for (size_t i = 0; i < windows_.size(); ++i) {
    CVistagridWindow* w = windows_[i];
    const QRect cell = cells_[i];
    if (cell.isNull()) {
      w->hide();
      continue;
    }
    // A 200 x 150 cell at (0, 0) leaves a picture of 198 x 130 at (1, 19).
    const QRect picture = cell.adjusted(kBorder, kBorder + StripHeight(cell), -kBorder, -kBorder);
    // A cell too small to hold a picture still gets a 1 x 1 widget instead of an invalid geometry.
    w->setGeometry(picture.isValid() ? picture : QRect(cell.topLeft(), QSize(1, 1)));
    w->show();
  }
  update();
}

void CVistagrid::Select(int32_t window) {
  if (selected_ == window) return;
  selected_ = window;
  // In full screen the selection decides which window is visible, so a repaint alone would leave
  // the old one showing.
  if (fullScreen_) {
    Relayout();
  } else {
    update();
  }
}

// ---- painting ----

int CVistagrid::RepaintWaitingWindows() {
  int repainted = 0;
  // Asks each window in turn and counts those that had a picture waiting; tick_ receives that
  // count.
  for (CVistagridWindow* w : windows_) repainted += w->RepaintIfWaiting() ? 1 : 0;
  return repainted;
}

void CVistagrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette::kBase);
  QFont font = p.font();
  font.setPixelSize(12);
  p.setFont(font);
  for (size_t i = 0; i < cells_.size(); ++i) {
    const QRect cell = cells_[i];
    if (cell.isNull()) continue;
    const auto index = static_cast<int32_t>(i);
    const CVistagridWindow* w = windows_[i];
    p.setPen(palette::kBorderSoft);
    p.setBrush(Qt::NoBrush);
    // A one pixel pen draws its right and bottom lines at x + width and y + height, so the
    // rectangle is shrunk by one to stay inside the cell.
    p.drawRect(cell.adjusted(0, 0, -1, -1));
    const int strip = StripHeight(cell);
    if (strip > 0) {
      const QRect stripRect(cell.left() + kBorder, cell.top() + kBorder, cell.width() - 2 * kBorder, strip);
      p.fillRect(stripRect, palette::kSurface);
      const std::vector<int32_t> buttons = VisibleButtons(cell);
      int textRight = stripRect.right() - 4;
      for (int32_t button : buttons) {
        const QRect b = ButtonRect(index, button);
        // Ends up 4 pixels left of the leftmost button, so the title never runs under the buttons.
        textRight = std::min(textRight, b.left() - 4);
        const bool latched = GetWindowState(index, button) == 1;
        // The held look lasts only while the press gesture does; the latched look comes from
        // SetWindowState.
        const bool held = gesture_ == Gesture::Button && pressWindow_ == index && pressButton_ == button;
        if (latched || held) {
          p.fillRect(b, palette::kPressed);
          p.setPen(palette::kAccent);
          p.drawRect(b.adjusted(0, 0, -1, -1));
        }
        // A held button's icon keeps its size and moves down one pixel.
        DrawIcon(p, button, QRectF(b).adjusted(1, held ? 2 : 1, -1, held ? 0 : -1),
                 latched ? palette::kAccentBright : palette::kIcon);
      }
      // The strip mark: a small accent bar before the title of the selected window.
      int textLeft = stripRect.left() + 6;
      if (index == selected_) {
        p.fillRect(QRect(stripRect.left() + 3, stripRect.top() + 4, 3, strip - 8), palette::kAccent);
        textLeft += 4;
      }
      if (!w->title.empty() && textRight > textLeft) {
        const QRect textRect(textLeft, stripRect.top(), textRight - textLeft, strip);
        p.setPen(palette::kText);
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(QString::fromStdString(w->title), Qt::ElideRight, textRect.width()));
      }
    }
    if (index == selected_) {
      p.setPen(QPen(palette::kAccent, 2));
      p.drawRect(QRectF(cell).adjusted(1, 1, -1, -1));
    }
    // Marks the window a drag would drop on, but not the one it started from.
    if (gesture_ == Gesture::Drag && index == dropWindow_ && index != pressWindow_) {
      p.setPen(QPen(palette::kAccentBright, 2, Qt::DashLine));
      p.drawRect(QRectF(cell).adjusted(1, 1, -1, -1));
    }
  }
}

void CVistagrid::resizeEvent(QResizeEvent*) { Relayout(); }

// ---- input ----

void CVistagrid::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const int32_t window = WindowAt(pos);
  if (event->button() == Qt::RightButton) {
    // The right press only selects; RightClick follows on release.
    if (window >= 0) Select(window);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  gesture_ = Gesture::None;
  pressWindow_ = window;
  pressPoint_ = pos;
  dropWindow_ = -1;
  // A press outside the cells leaves the gesture at None, so its release reports nothing.
  if (window < 0) return;
  // Selecting comes before the hit test because it may lay the cells out again.
  Select(window);
  pressButton_ = ButtonAt(window, pos);
  if (pressButton_ != 0) {
    gesture_ = Gesture::Button;
    update(WindowRect(window));
  } else if (windows_[static_cast<size_t>(window)]->rectSelect && windows_[static_cast<size_t>(window)]->geometry().contains(pos)) {
    gesture_ = Gesture::Rect;
  } else {
    gesture_ = Gesture::Click;
  }
}

void CVistagrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  // The distance is |dx| + |dy|: with a drag distance of 10, moving 6 across and 4 down is enough.
  const bool far = (pos - pressPoint_).manhattanLength() >= QApplication::startDragDistance();
  switch (gesture_) {
    case Gesture::Click:
      if (!far) break;
      // Once a drag, the gesture stays one, even if the pointer comes back to where it started.
      gesture_ = Gesture::Drag;
      [[fallthrough]];
    case Gesture::Drag: {
      const int32_t target = WindowAt(pos);
      // Repaints only when the target changes, not on each move; outside the cells it is -1 and no
      // window is marked.
      if (target != dropWindow_) {
        dropWindow_ = target;
        update();
      }
      break;
    }
    case Gesture::Rect:
      if (far) {
        CVistagridWindow* w = windows_[static_cast<size_t>(pressWindow_)];
        w->SetRubberBand(QRect(ToWindow(pressWindow_, pressPoint_), ToWindow(pressWindow_, pos)));
      }
      break;
    default:
      break;
  }
}

void CVistagrid::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    const int32_t window = WindowAt(pos);
    // Outside the cells the selected window is reported, which is -1 when there is none.
    RightClick.Emit(window >= 0 ? window : selected_, pos.x(), pos.y());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  const Gesture gesture = gesture_;
  const int32_t from = pressWindow_;
  // Cleared before anything is emitted, so a handler that calls back into the control finds no
  // gesture in progress.
  gesture_ = Gesture::None;
  dropWindow_ = -1;
  const bool far = (pos - pressPoint_).manhattanLength() >= QApplication::startDragDistance();
  switch (gesture) {
    case Gesture::Button: {
      const int32_t button = pressButton_;
      update(WindowRect(from));
      // Sliding off the button before letting go cancels it.
      if (ButtonAt(from, pos) != button) break;
      // A sound button now at 1 reports 0, while the close button reports 1. The stored state is
      // not touched; the host confirms it through SetWindowState.
      const int16_t state = IsToggle(button) ? static_cast<int16_t>(GetWindowState(from, button) == 1 ? 0 : 1) : int16_t{1};
      ToolButton.Emit(from, button, state);
      break;
    }
    case Gesture::Click:
      Click.Emit();
      break;
    case Gesture::Drag: {
      update();
      const int32_t to = WindowAt(pos);
      // Dropping outside the cells or back on the same window reports nothing, not even a Click.
      if (to < 0 || to == from) break;
      if (event->modifiers() & Qt::ControlModifier) {
        WindowsExchanged.Emit(from, to);
      } else {
        // The exchange is complete before the signal goes out, so a handler that asks for the
        // handle at `to` already gets the dragged window, and the selection has followed it.
        std::swap(windows_[static_cast<size_t>(from)], windows_[static_cast<size_t>(to)]);
        selected_ = to;
        Relayout();
        WindowDragged.Emit(from, to);
      }
      break;
    }
    case Gesture::Rect: {
      CVistagridWindow* w = windows_[static_cast<size_t>(from)];
      // The band is removed whether this ends as a rectangle or as a click.
      w->SetRubberBand(QRect());
      // Only the distance between press and release counts: a rectangle drawn out and brought back
      // to its start is a Click.
      if (!far) {
        Click.Emit();
        break;
      }
      const QPoint a = ToWindow(from, pressPoint_);
      const QPoint b = ToWindow(from, pos);
      // The corners are passed in drawing order, not sorted: from (120, 80) to (40, 20) emits 120,
      // 80, 40, 20 with flag 1. A purely vertical drag gives flag 0.
      RectDrawn.Emit(from, a.x(), a.y(), b.x(), b.y(), static_cast<int16_t>(b.x() < a.x() ? 1 : 0));
      break;
    }
    default:
      break;
  }
}

void CVistagrid::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends this event in place of the second press, so it is passed on as a press to keep the
  // selection working.
  if (event->button() == Qt::RightButton) {
    mousePressEvent(event);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  const QPoint pos = event->position().toPoint();
  const int32_t window = WindowAt(pos);
  // Without this, every second click of a fast series on a button would be lost.
  if (window >= 0 && ButtonAt(window, pos) != 0) {  // a quick second press of a tool button
    mousePressEvent(event);
    return;
  }
  // The second press of a double click: its release reports nothing more.
  gesture_ = Gesture::Swallow;
  DblClick.Emit();
}

}  // namespace tavix::vistagrid
