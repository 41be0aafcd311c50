/*
 * Plays queued notices one at a time as a skinned window that slides in, stays and slides out.
 * QueueMessage and StartWorker call Schedule, which arms a one-shot timer for dueMs_; RunDueSteps
 * then takes the next notice through Show or advances the current one through Step, and arms the
 * timer again. PlaceWindow turns the picture's position into the window's geometry, mask and paint
 * offset. The skin has to be set before a notice starts, because the size of background_ gives
 * both the starting point and the distance to travel.
 */
#include "ui/CTaskbarNotifier.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "ui/base/ImageFiles.h"

namespace tavix {

namespace {

// Steps run by one call at most: a clock that jumped far cannot hold the UI thread.
constexpr int kMaxStepsPerRun = 4096;

QFont MakeFont(const std::string& face, int tenthsOfPoint, int style) {
  QFont font(QString::fromStdString(face));
  // A size of 105 gives 10.5 points; zero or less leaves the size QFont chose by itself.
  if (tenthsOfPoint > 0) font.setPointSizeF(tenthsOfPoint / 10.0);
  font.setWeight((style & CTaskbarNotifier::kBold) ? QFont::Bold : QFont::Normal);
  font.setItalic((style & CTaskbarNotifier::kItalic) != 0);
  font.setUnderline((style & CTaskbarNotifier::kUnderline) != 0);
  return font;
}

// Word-wrapped, left-aligned from the top, like a multi-line edit: a last line that
// would show only in part is left out.
void DrawWrapped(QPainter& painter, const QRect& rect, const std::string& text, const QFont& font, QColor colour) {
  if (rect.width() <= 0 || rect.height() <= 0 || text.empty()) return;
  QString shown = QString::fromStdString(text);
  // QTextLayout breaks at QChar::LineSeparator, not at '\n'. The pair "\r\n" goes first, or its
  // '\r' would stay behind in the text.
  shown.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
  shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(shown, font, painter.device());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  std::vector<QTextLine> lines;
  qreal y = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(rect.width());
    // With a height of 40 and lines of 16, the lines at 0 and 16 fit, but the third would end at
    // 48 and stops the loop. It stays in the layout, so the lines that fit are collected and drawn
    // one by one.
    if (y + line.height() > rect.height()) break;
    line.setPosition(QPointF(0, y));
    y += line.height();
    lines.push_back(line);
  }
  layout.endLayout();
  painter.setPen(colour);
  for (const QTextLine& line : lines) line.draw(&painter, rect.topLeft());
}

// Spreads a slide's time over its steps in whole milliseconds: 500 ms over 58 steps gives 8. A
// quotient of 0, as from 30 ms over 58 steps, takes the default delay, and so does a total of zero
// or less.
int StepDelay(int32_t totalMs, int steps) {
  const int delay = totalMs > 0 ? totalMs / std::max(1, steps) : 0;
  return delay == 0 ? CTaskbarNotifier::kDefaultStepDelayMs : delay;
}

}  // namespace

CTaskbarNotifier::CTaskbarNotifier() {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { RunDueSteps(); });
  setAttribute(Qt::WA_ShowWithoutActivating);
  setCursor(Qt::PointingHandCursor);
}

CTaskbarNotifier::~CTaskbarNotifier() {
  timer_.stop();
  running_ = false;
  if (!queue_.empty()) TAVIX_LOG_INFO("notifier closed with " + std::to_string(queue_.size()) + " notices unshown");
  queue_.clear();
}

bool CTaskbarNotifier::Create(QWidget* parent) {
  parent_ = parent;
  // Placed by itself, not by the window manager: each step's place and size then change
  // together, so the sliding window never stands for a moment at one with the other's old value.
  setParent(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                        Qt::X11BypassWindowManagerHint);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setGeometry(0, 0, 0, 0);
  return true;
}

// Scans row by row for runs of pixels off the key colour. Both sides get a full top byte, so only
// red, green and blue are compared. With K for the key, a row K K A A K A gives runs at x 2 (width
// 2) and x 5 (width 1).
QRegion CTaskbarNotifier::RegionFromKeyColour(const QImage& image, QRgb key) {
  const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  const QRgb wanted = key | 0xFF000000u;
  QList<QRect> runs;
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width();) {
      while (x < pixels.width() && (row[x] | 0xFF000000u) == wanted) ++x;
      const int begin = x;
      while (x < pixels.width() && (row[x] | 0xFF000000u) != wanted) ++x;
      if (x > begin) runs.append(QRect(begin, y, x - begin, 1));
    }
  }
  QRegion region;
  // QRegion::setRects needs rectangles that do not overlap, sorted by y and then by x; the scan
  // above yields them in that order.
  region.setRects(runs.constData(), static_cast<int>(runs.size()));
  return region;
}

int CTaskbarNotifier::SetSkin(const std::string& path, int16_t red, int16_t green, int16_t blue) {
  const QImage image = LoadImageFile(path);
  if (image.isNull()) return 0;
  return SetSkinImage(image, red, green, blue);
}

int CTaskbarNotifier::SetSkinImage(const QImage& image, int16_t red, int16_t green, int16_t blue) {
  if (image.isNull()) return 0;
  background_ = image.convertToFormat(QImage::Format_RGB32);
  // A new skin resets the text rectangle, so SetTextRect has to come after it. The title rectangle
  // is left as it was.
  textRect_ = QRect(QPoint(0, 0), background_.size());
  if (red != -1 && green != -1 && blue != -1) {
    region_ = RegionFromKeyColour(background_, qRgb(red & 0xFF, green & 0xFF, blue & 0xFF));
    setMask(region_);
  } else {
    region_ = QRegion();
    clearMask();
  }
  update();
  return 1;
}

void CTaskbarNotifier::SetTitleFont(const std::string& face, int tenthsOfPoint, int style) {
  titleFont_ = MakeFont(face, tenthsOfPoint, style);
}

void CTaskbarNotifier::SetTextFont(const std::string& face, int tenthsOfPoint, int style, int hoveredStyle) {
  textFont_ = MakeFont(face, tenthsOfPoint, style);
  hoveredFont_ = MakeFont(face, tenthsOfPoint, hoveredStyle);
}

void CTaskbarNotifier::SetTitleColor(QColor colour) {
  titleColour_ = colour;
  repaint();
}

void CTaskbarNotifier::SetTextColor(QColor colour, QColor hoveredColour) {
  textColour_ = colour;
  hoveredColour_ = hoveredColour;
  repaint();
}

void CTaskbarNotifier::QueueMessage(const std::string& title, const std::string& text, int32_t userValue,
                                    int32_t appearMs, int32_t stayMs, int32_t disappearMs, int32_t spare) {
  if (queue_.size() >= kMaxQueued) {
    queue_.pop_front();
    ++dropped_;
    TAVIX_LOG_WARN("notifier: " + std::to_string(kMaxQueued) + " notices waiting, the oldest dropped (" +
                   std::to_string(dropped_) + " dropped so far)");
  }
  queue_.push_back({title, text, userValue, appearMs, stayMs, disappearMs, spare});
  // While a notice is on show, dueMs_ belongs to its next step and must not move. After an idle
  // time it lies in the past: with dueMs_ at 5000 and the clock at 65000, a minute of steps would
  // be due at once and a short notice would be over before it was seen.
  if (state_ == kHidden) {
    const int64_t now = platform::MonotonicMs();
    if (dueMs_ < now) dueMs_ = now;
  }
  Schedule();
}

int CTaskbarNotifier::StartWorker() {
  if (running_) return 0;
  running_ = true;
  dueMs_ = std::max(dueMs_, platform::MonotonicMs());
  Schedule();
  return 0;
}

int CTaskbarNotifier::StopWorker() {
  running_ = false;
  timer_.stop();
  // The notice on show is not put back in the queue, so a later StartWorker goes on with the next
  // waiting one.
  if (state_ != kHidden) Hide();
  return 1;
}

void CTaskbarNotifier::SetScreenAreas(const QRect& screen, const QRect& workArea) {
  screenArea_ = screen.isEmpty() ? std::nullopt : std::optional<QRect>(screen);
  workArea_ = workArea.isEmpty() ? std::nullopt : std::optional<QRect>(workArea);
}

void CTaskbarNotifier::Areas(QRect& screen, QRect& work) const {
  const QScreen* primary = QGuiApplication::primaryScreen();
  screen = screenArea_ ? *screenArea_ : (primary ? primary->geometry() : QRect());
  work = workArea_ ? *workArea_ : (primary ? primary->availableGeometry() : QRect());
}

void CTaskbarNotifier::Show(const std::string& title, const std::string& text, int32_t userValue, int32_t appearMs,
                            int32_t stayMs, int32_t disappearMs, int32_t spare) {
  currentNotice_ = {title, text, userValue, appearMs, stayMs, disappearMs, spare};
  // The step delays and the direction are set only below, so a running slide keeps its pace and
  // path; the new stayMs still counts if the stay has not begun.
  if (state_ != kHidden) return;  // the running animation goes on with the new texts

  QRect screen;
  QRect work;
  Areas(screen, work);
  const int w = background_.width();
  const int h = background_.height();
  const int left = work.x();
  const int top = work.y();
  const int right = work.x() + work.width();
  const int bottom = work.y() + work.height();
  const int horizontalSteps = std::max(1, w / kPixelStep);
  const int verticalSteps = std::max(1, h / kPixelStep);
  const bool panelBeside = work.width() < screen.width();
  const bool panelAboveOrBelow = work.height() < screen.height();
  // The side is read from how the work area differs from the screen. On a 1920 by 1080 screen, a
  // work area 1880 wide at x 0 leaves the panel on the right, so the pop-up enters leftwards from
  // x 1880. With no panel, or one at the bottom, the last branch slides it up.
  if (panelBeside && work.x() == screen.x()) {  // panel on the right
    appearDelay_ = StepDelay(appearMs, horizontalSteps);
    disappearDelay_ = StepDelay(disappearMs, horizontalSteps);
    start_ = QPoint(right, bottom - h);
    direction_ = kLeft;
  } else if (panelBeside) {  // on the left
    appearDelay_ = StepDelay(appearMs, horizontalSteps);
    disappearDelay_ = StepDelay(disappearMs, horizontalSteps);
    start_ = QPoint(left - w, bottom - h);
    direction_ = kRight;
  } else if (panelAboveOrBelow && work.y() != screen.y()) {  // at the top
    appearDelay_ = StepDelay(appearMs, verticalSteps);
    disappearDelay_ = StepDelay(disappearMs, verticalSteps);
    start_ = QPoint(right - w, top - h);
    direction_ = kDown;
  } else {
    appearDelay_ = StepDelay(appearMs, verticalSteps);
    disappearDelay_ = StepDelay(disappearMs, verticalSteps);
    start_ = QPoint(right - w, bottom);
    direction_ = kUp;
  }
  current_ = start_;
  state_ = kAppearing;
  stayStarted_ = false;
  hovered_ = false;
  slideArea_ = work;
  PlaceWindow();
}

void CTaskbarNotifier::Hide() {
  setGeometry(0, 0, 0, 0);
  QWidget::hide();
  pictureOffset_ = QPoint();
  // PlaceWindow may have left a shifted and clipped mask; the skin's full shape is put back.
  if (!region_.isEmpty()) setMask(region_);
  state_ = kHidden;
  hovered_ = false;
}

void CTaskbarNotifier::PlaceWindow() {
  // The window is the part of the sliding picture inside the work area; the picture moves
  // within it, so no part of the pop-up ever lies past the screen's edge or under a panel.
  const QRect picture(current_, background_.size());
  const QRect inside = slideArea_.isEmpty() ? picture : picture.intersected(slideArea_);
  if (inside.isEmpty()) {
    if (isVisible()) QWidget::hide();
    return;
  }
  // Sliding down from a work area top of 30 with a picture height of 100, the first step puts the
  // picture at y -68. The window then covers y 30 and 31, and the offset of -98 brings the
  // picture's last two rows into it.
  pictureOffset_ = picture.topLeft() - inside.topLeft();
  setGeometry(inside);
  if (!region_.isEmpty()) setMask(region_.translated(pictureOffset_).intersected(QRect(QPoint(0, 0), inside.size())));
  if (!isVisible()) QWidget::show();
  update();
}

void CTaskbarNotifier::Step() {
  const int w = background_.width();
  const int h = background_.height();
  switch (state_) {
    case kAppearing: {
      const int travelled = (direction_ == kDown || direction_ == kUp) ? std::abs(current_.y() - start_.y())
                                                                      : std::abs(current_.x() - start_.x());
      const int distance = (direction_ == kDown || direction_ == kUp) ? h : w;
      // The test comes before the move, so the pass that ends the slide-in only changes the state.
      // Travel grows by kPixelStep, so a height of 117 ends at 118.
      if (travelled >= distance) {
        state_ = kStaying;
      } else {
        switch (direction_) {
          case kDown: current_.ry() += kPixelStep; break;
          case kRight: current_.rx() += kPixelStep; break;
          case kLeft: current_.rx() -= kPixelStep; break;
          default: current_.ry() -= kPixelStep; break;
        }
      }
      PlaceWindow();
      dueMs_ += appearDelay_;
      break;
    }
    case kStaying:
      // The stay runs as one wait; when it is over the slide-out starts at once.
      if (!stayStarted_) {
        stayStarted_ = true;
        // The wait is added to dueMs_ in one piece, and a negative stay counts as 0. The pass that
        // ends the stay adds nothing.
        dueMs_ += std::max<int32_t>(0, currentNotice_.stayMs);
      } else {
        stayStarted_ = false;
        state_ = kDisappearing;
      }
      break;
    case kDisappearing: {
      const QPoint back = start_ - current_;
      const auto toward = [](int remaining) {
        // Moves by at most kPixelStep and never past the start, so the test for equality below is
        // sure to be met in the end.
        return remaining > 0 ? std::min(remaining, kPixelStep) : std::max(remaining, -kPixelStep);
      };
      current_ += QPoint(toward(back.x()), toward(back.y()));
      if (current_ == start_) {
        Hide();
      } else {
        PlaceWindow();
      }
      dueMs_ += disappearDelay_;
      break;
    }
    case kHidden:
      break;
  }
}

void CTaskbarNotifier::RunDueSteps() {
  if (!running_) return;
  const int64_t now = platform::MonotonicMs();
  // dueMs_ grows by the delay of each step, not from the present time, so a late timer is caught
  // up: 20 ms late at 8 ms a step runs three steps here. At the cap, Schedule arms a timer with no
  // wait, and the event loop gets a turn before the rest.
  for (int steps = 0; steps < kMaxStepsPerRun && dueMs_ <= now; ++steps) {
    if (state_ == kHidden) {
      if (queue_.empty()) break;
      // A copy, because pop_front destroys the element that a reference would point to.
      const Notice next = queue_.front();
      queue_.pop_front();
      Show(next.title, next.text, next.userValue, next.appearMs, next.stayMs, next.disappearMs, next.spare);
      continue;
    }
    Step();
  }
  Schedule();
}

void CTaskbarNotifier::Schedule() {
  if (!running_ || (state_ == kHidden && queue_.empty())) {
    timer_.stop();
    return;
  }
  const int64_t wait = std::max<int64_t>(0, dueMs_ - platform::MonotonicMs());
  // The cap of one day keeps the wait within int. If the timer then fires early, nothing is due
  // yet and RunDueSteps arms it again.
  timer_.start(static_cast<int>(std::min<int64_t>(wait, 24 * 3600 * 1000)));
}

void CTaskbarNotifier::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The title and text rectangles are thus relative to the picture, not to its visible part, and
  // slide along with it.
  painter.translate(pictureOffset_);
  painter.drawImage(0, 0, background_);
  if (titleRect_.width() > 0 && titleRect_.height() > 0 && !currentNotice_.title.empty()) {
    DrawWrapped(painter, titleRect_, currentNotice_.title, titleFont_, titleColour_);
  }
  DrawWrapped(painter, textRect_, currentNotice_.text, hovered_ ? hoveredFont_ : textFont_,
              hovered_ ? hoveredColour_ : textColour_);
}

void CTaskbarNotifier::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (!hovered_) {
    hovered_ = true;
    repaint();
  }
}

void CTaskbarNotifier::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (hovered_) {
    hovered_ = false;
    repaint();
  }
}

void CTaskbarNotifier::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // parent_ is a QPointer and turns null when the parent is destroyed, so no message is posted to
  // it after that.
  if (event->button() != Qt::LeftButton || !parent_) return;
  platform::PostAppMessage(parent_, platform::WM_NOTIFIER_CLICK, 0, currentNotice_.userValue,
                           std::make_unique<std::string>(currentNotice_.text));
}

}  // namespace tavix
