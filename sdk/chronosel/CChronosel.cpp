/*
 * Keeps the painted runs of a day and turns them into pixels. PaintRange appends to runs_,
 * StripRun writes a run into strip_, and paintEvent draws strip_ with the ticks and the mark on
 * top. runs_ is the lasting record and strip_ a cache for one bar width, which EnsureStrip
 * rebuilds when that width changes. Mouse and keyboard input both end in Pick, which moves the
 * mark and emits TimePicked.
 */
#include "sdk/chronosel/CChronosel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <atomic>

namespace tavix::chronosel {
namespace {

constexpr int kSideMargin = 6;
constexpr int kTopMargin = 3;
constexpr int kScaleHeight = 16;
constexpr int32_t kMinute = 60;
constexpr int32_t kHour = 3600;

std::atomic<int> g_live{0};

// The low byte is red, so 0x000000FF becomes (255, 0, 0).
QColor FromColourRef(uint32_t colour) {
  return QColor(static_cast<int>(colour & 0xFFu), static_cast<int>((colour >> 8) & 0xFFu),
                static_cast<int>((colour >> 16) & 0xFFu));
}

}  // namespace

CChronosel::CChronosel(QWidget* parent) : QWidget(parent) {
  ++g_live;
  setProperty("tavixClass", QStringLiteral("CChronoselctrl1"));
  setProperty("tavixNoTranslate", true);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(120, kScaleHeight + 12);
}

CChronosel::~CChronosel() { --g_live; }

int CChronosel::LiveInstances() { return g_live.load(); }

int32_t CChronosel::PaintRange(int32_t start, int32_t end, uint32_t colour) {
  // Logged before any check, so calls that are then ignored also show up with their raw arguments.
  calls_.push_back({ChronoselDispid::PaintRange, start, end, colour});
  const int32_t s = std::clamp(start, 0, kSecondsPerDay);
  const int32_t e = std::clamp(end, 0, kSecondsPerDay);
  if (e <= s) return 0;
  // Clearing the top byte keeps a painted colour from ever equalling kNoColour, which would make
  // the run invisible.
  runs_.push_back({s, e, colour & 0x00FFFFFFu});
  // Before the first layout the strip is empty; the run then waits in runs_ until EnsureStrip
  // replays it.
  if (!strip_.empty()) StripRun(runs_.back());
  update();
  return 1;
}

void CChronosel::Clear() {
  calls_.push_back({ChronoselDispid::Clear, 0, 0, 0});
  runs_.clear();
  // The strip keeps its size, so EnsureStrip sees a matching width and has nothing to replay.
  std::fill(strip_.begin(), strip_.end(), kNoColour);
  update();
}

void CChronosel::SetPosition(int32_t second) {
  calls_.push_back({ChronoselDispid::SetPosition, second, 0, 0});
  const int32_t at = std::clamp(second, 0, kSecondsPerDay - 1);
  if (at == mark_) return;
  mark_ = at;
  update();
}

QRect CChronosel::BarRect() const {
  // The minimum of one pixel keeps SecondAt from dividing by zero and gives StripRun a pixel to
  // fill.
  const int w = std::max(1, width() - 2 * kSideMargin);
  const int h = std::max(4, height() - kTopMargin - kScaleHeight);
  return QRect(kSideMargin, kTopMargin, w, h);
}

// The first second of the pixel under x; left of the bar the day's first, right of it
// the day's last.
int32_t CChronosel::SecondAt(int x) const {
  const QRect bar = BarRect();
  if (x < bar.left()) return 0;
  if (x > bar.right()) return kSecondsPerDay - 1;
  const int64_t offset = x - bar.left();
  // On a bar 1440 pixels wide, offset 90 gives 90 * 86400 / 1440 = 5400, that is 01:30:00.
  return static_cast<int32_t>(offset * kSecondsPerDay / bar.width());
}

// Pixel x covers seconds [x * day / width, (x + 1) * day / width): a run takes every pixel
// it touches, at least one.
void CChronosel::StripRun(const ChronoselRun& run) {
  const int64_t width = static_cast<int64_t>(strip_.size());
  int64_t first = static_cast<int64_t>(run.start) * width / kSecondsPerDay;
  // The end is rounded up while the start is rounded down: on 1440 pixels a run 30 .. 90 gives
  // first 0 and last 2, so pixels 0 and 1 are filled.
  int64_t last = (static_cast<int64_t>(run.end) * width + kSecondsPerDay - 1) / kSecondsPerDay;
  first = std::clamp<int64_t>(first, 0, width - 1);
  last = std::clamp<int64_t>(std::max(last, first + 1), 0, width);
  std::fill(strip_.begin() + first, strip_.begin() + last, run.colour);
}

void CChronosel::EnsureStrip() {
  const size_t width = static_cast<size_t>(BarRect().width());
  // Only the width matters here; a change of height alone leaves the strip valid.
  if (strip_.size() == width) return;
  strip_.assign(width, kNoColour);
  // Replayed in the order painted, so that later runs still cover earlier ones.
  for (const ChronoselRun& run : runs_) StripRun(run);
}

uint32_t CChronosel::PixelColour(int barX) {
  // Lets the colour be read before the control has been painted or resized.
  EnsureStrip();
  if (barX < 0 || static_cast<size_t>(barX) >= strip_.size()) return kNoColour;
  return strip_[static_cast<size_t>(barX)];
}

void CChronosel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  EnsureStrip();
}

void CChronosel::paintEvent(QPaintEvent*) {
  EnsureStrip();
  QPainter painter(this);
  painter.fillRect(rect(), QColor(48, 52, 58));
  const QRect bar = BarRect();
  painter.fillRect(bar, QColor(24, 26, 30));

  // The strip, one rectangle per stretch of equal pixels.
  const int width = static_cast<int>(strip_.size());
  for (int x = 0; x < width;) {
    const uint32_t colour = strip_[static_cast<size_t>(x)];
    int next = x + 1;
    while (next < width && strip_[static_cast<size_t>(next)] == colour) ++next;
    if (colour != kNoColour) painter.fillRect(bar.left() + x, bar.top(), next - x, bar.height(), FromColourRef(colour));
    x = next;
  }

  // Hour ticks, longer every six hours, with labels as often as they fit.
  painter.setPen(QColor(200, 204, 210));
  QFont font = painter.font();
  font.setPixelSize(10);
  painter.setFont(font);
  // Takes the smallest step that leaves 26 pixels between labels. A 288-pixel bar gives 12, 24 and
  // 36 pixels for steps 1, 2 and 3, so it labels every third hour.
  const int labelStep = [&] {
    for (int step : {1, 2, 3, 4, 6, 12}) {
      if (bar.width() * step / 24 >= 26) return step;
    }
    return 24;
  }();
  for (int hour = 0; hour <= 24; ++hour) {
    // Hour 24 would fall one pixel past the bar; the minimum puts its tick on the last pixel.
    const int x = bar.left() + std::min(bar.width() - 1, hour * bar.width() / 24);
    const int length = hour % 6 == 0 ? 6 : 3;
    painter.drawLine(x, bar.bottom() + 1, x, bar.bottom() + length);
    if (hour % labelStep == 0 && hour < 24) {
      painter.drawText(QRect(x - 12, bar.bottom() + 5, 24, kScaleHeight - 5), Qt::AlignCenter,
                       QString::number(hour).rightJustified(2, '0'));
    }
  }

  // The mark: a white line over the bar with a small head.
  const int markX = bar.left() + static_cast<int>(static_cast<int64_t>(mark_) * bar.width() / kSecondsPerDay);
  // The wider black line goes first and leaves a dark edge on both sides of the white one, so the
  // mark shows on any run colour.
  painter.setPen(QPen(QColor(0, 0, 0), 3));
  painter.drawLine(markX, bar.top(), markX, bar.bottom());
  painter.setPen(QPen(QColor(255, 255, 255), 1));
  painter.drawLine(markX, bar.top(), markX, bar.bottom());
  const QPoint head[3] = {QPoint(markX - 4, bar.top()), QPoint(markX + 4, bar.top()), QPoint(markX, bar.top() + 5)};
  painter.setBrush(QColor(255, 255, 255));
  painter.drawPolygon(head, 3);
  if (hasFocus()) {
    painter.setPen(QPen(QColor(120, 160, 220), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen reaches one pixel beyond the width and height, hence the
    // shrinking.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

// Clamps, so callers may pass a second outside the day. It emits even when the mark did not move,
// and last, so a handler already reads the new mark. Second 3661 is reported as 1, 1, 1.
void CChronosel::Pick(int32_t second) {
  mark_ = std::clamp(second, 0, kSecondsPerDay - 1);
  update();
  TimePicked.Emit(mark_ / kHour, mark_ / kMinute % 60, mark_ % kMinute);
}

void CChronosel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  Pick(SecondAt(static_cast<int>(event->position().x())));
}

void CChronosel::keyPressEvent(QKeyEvent* event) {
  int32_t target = mark_;
  switch (event->key()) {
    case Qt::Key_Left: target -= kMinute; break;
    case Qt::Key_Right: target += kMinute; break;
    case Qt::Key_PageUp: target -= kHour; break;
    case Qt::Key_PageDown: target += kHour; break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = kSecondsPerDay - 1; break;
    default:
      QWidget::keyPressEvent(event);
      // Returns before Pick, so other keys neither move the mark nor emit.
      return;
  }
  // A step over the edge stops there: Left at second 30 asks for -30 and Pick makes it 0.
  Pick(target);
}

}  // namespace tavix::chronosel
