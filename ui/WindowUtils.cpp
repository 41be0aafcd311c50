/*
 * Finds the screen a window lies on, places windows there, and covers smaller jobs: masks, hit
 * tests, posted mouse points and message boxes. Both centring functions first ask for a work area,
 * which comes from the nearest screen, and move nothing when there is none. They then share
 * CenteredTopLeft and work in global coordinates, using frame sizes for top-level windows so that
 * title bars and borders count.
 */
#include "ui/WindowUtils.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <limits>

#include "platform/AppMessages.h"
#include "ui/kit/CDialogControls.h"
#include "ui/kit/ModalService.h"

namespace tavix {
namespace {

// Squared distance from a point to a rectangle (0 inside).
long long DistanceSquared(const QRect& rect, QPoint point) {
  // QRect's right() and bottom() are the last pixels inside, so with a right() of 1919 an x of
  // 1919 gives 0, while 1925 gives 6, adding 36 to the result.
  const long long dx = point.x() < rect.left() ? rect.left() - point.x()
                       : point.x() > rect.right() ? point.x() - rect.right() : 0;
  const long long dy = point.y() < rect.top() ? rect.top() - point.y()
                       : point.y() > rect.bottom() ? point.y() - rect.bottom() : 0;
  return dx * dx + dy * dy;
}

QRect OuterRect(QWidget* window) {
  QWidget* top = window->window();
  return top->frameGeometry();
}

// A screen that contains the window's centre scores 0; otherwise the closest one wins, and the
// strict comparison keeps the first listed on a tie. Without a GUI application object there are no
// screens to ask, hence the null result.
QScreen* NearestScreen(QWidget* window) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  if (!window) return QGuiApplication::primaryScreen();
  const QPoint center = OuterRect(window).center();
  QScreen* best = nullptr;
  long long bestDistance = std::numeric_limits<long long>::max();
  for (QScreen* screen : QGuiApplication::screens()) {
    const long long distance = DistanceSquared(screen->geometry(), center);
    if (distance < bestDistance) {
      best = screen;
      bestDistance = distance;
    }
  }
  if (!best) best = window->screen();
  return best ? best : QGuiApplication::primaryScreen();
}

int ScreenArea(QWidget* window, QRect& area, bool workArea) {
  QScreen* screen = NearestScreen(window);
  if (!screen) {
    area = QRect(0, 0, 0, 0);
    return -1;
  }
  area = workArea ? screen->availableGeometry() : screen->geometry();
  return 0;
}

}  // namespace

int GetMonitorArea(QWidget* window, QRect& area) { return ScreenArea(window, area, false); }

int GetMonitorWorkArea(QWidget* window, QRect& area) { return ScreenArea(window, area, true); }

QPoint CenteredTopLeft(QRect workArea, QSize windowSize) {
  // A window larger than the area gets a negative offset: width 1201 in an area of 1000 from left
  // 0 gives -201 / 2 = -100, so it sticks out on both sides.
  return QPoint(workArea.left() + (workArea.width() - windowSize.width()) / 2,
                workArea.top() + (workArea.height() - windowSize.height()) / 2);
}

int CenterWindowOnMonitor(QWidget* reference, QWidget* window) {
  if (!window) return -1;
  QRect work;
  if (GetMonitorWorkArea(reference ? reference : window, work) != 0) return -1;
  const QSize size = window->isWindow() ? window->frameGeometry().size() : window->size();
  const QPoint topLeft = CenteredTopLeft(work, size);
  if (window->isWindow() || !window->parentWidget()) {
    window->move(topLeft);
  } else {
    // The corner is in global coordinates, but a child's move() expects its parent's, so it is
    // mapped first.
    window->move(window->parentWidget()->mapFromGlobal(topLeft));
  }
  return 0;
}

int CenterWindowOnOwner(QWidget* owner, QWidget* window) {
  if (!window || !owner) return -1;
  QRect work;
  if (GetMonitorWorkArea(owner, work) != 0) return -1;
  QWidget* top = owner->window();
  // A hidden owner has no place on screen worth centring on, so the work area stands in for it.
  const QRect ownerArea = top->isVisible() ? top->frameGeometry() : work;
  const QSize size = window->frameGeometry().size();
  QPoint topLeft = CenteredTopLeft(ownerArea, size);
  // The + 1 makes up for the inclusive right(): a work area of 0 to 1919 and a width of 400 allow
  // x up to 1520. The inner max keeps the upper bound from falling below the lower, which
  // std::clamp requires; an oversized window therefore starts at the left edge.
  topLeft.setX(std::clamp(topLeft.x(), work.left(), std::max(work.left(), work.right() + 1 - size.width())));
  topLeft.setY(std::clamp(topLeft.y(), work.top(), std::max(work.top(), work.bottom() + 1 - size.height())));
  window->move(topLeft);
  return 0;
}

void ApplyRoundedMask(QWidget* window, double radius) {
  if (!window) return;
  QPainterPath path;
  path.addRoundedRect(QRectF(window->rect()), radius, radius);
  const QRegion region(path.toFillPolygon().toPolygon());
  if (!region.isEmpty() && window->mask() != region) window->setMask(region);
}

bool InTitleStrip(QPoint point, int windowWidth) { return point.y() < 30 && point.x() < windowWidth - 55; }

int OffsetDlgItem(QWidget* dialog, int id, int dx, int dy) {
  QWidget* item = ui::CDialogControls::FindControl(dialog, id);
  if (!item) return -1;
  item->move(item->pos() + QPoint(dx, dy));
  item->update();
  return 0;
}

intptr_t MakePointParam(QPoint point) {
  // Masking keeps the low 16 bits of negative coordinates, which occur on screens left of or above
  // the primary: (-5, 10) packs to 0x000AFFFB. A reader must sign-extend each half to get -5 back.
  const uint32_t packed = (static_cast<uint32_t>(point.x()) & 0xFFFFu) |
                          ((static_cast<uint32_t>(point.y()) & 0xFFFFu) << 16);
  return static_cast<intptr_t>(packed);
}

bool PostMessageIfOutside(QWidget* window, QPoint clientPoint, int top, int left, int bottom, int right,
                          uint32_t message, intptr_t wParam) {
  if (!window) return false;
  const QSize outer = window->isWindow() ? window->frameGeometry().size() : window->size();
  const int x = clientPoint.x();
  const int y = clientPoint.y();
  const bool outside = x < left || x > outer.width() - right || y < top || y > outer.height() - bottom;
  if (!outside) return false;
  return platform::PostAppMessage(window, message, wParam, MakePointParam(window->mapToGlobal(clientPoint)));
}

int ShowMessageBox(QWidget* owner, const std::string& text, uint32_t type, const std::string& caption) {
  return ui::ModalMessageBox(owner, text, caption, type);
}

}  // namespace tavix
