/*
 * Shows a map picture in a list widget that moves inside a smaller canvas: the list's negated
 * position is the scroll offset, and its size is what the overview scales by. Mouse events enter
 * through the list, which hit-tests the icons, arms a drag on a press and hands the rest to the
 * canvas. A drag runs from BeginIconDrag through DragMove to EndIconDrag or CancelIconDrag, and
 * both ends report through the sink's OnDrop. The canvas does not move the dropped icon itself;
 * that is left to the sink. The overview window reads the same items and scroll position and turns
 * clicks back into ScrollTo calls.
 */
#include "controls/atlaseditor/CMapView.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <algorithm>

#include "controls/atlaseditor/CMemDC.h"
#include "controls/atlaseditor/MapPicture.h"
#include "platform/Log.h"

namespace tavix::atlaseditor {


namespace {

// The one icon drag of the process.
CMapView* g_dragging = nullptr;

constexpr int kCaptionLines = 2;

// Painting and hit testing both take the caption box from here, so the clickable area matches what
// is drawn. A text 50 pixels wide gives a box of 54, set in by (76 - 54) / 2 = 11 and placed 34
// pixels below the icon's top.
QRect CaptionRect(const QFontMetrics& metrics, const std::string& caption, int x, int y) {
  const QRect bound = metrics.boundingRect(QRect(0, 0, CMapView::kCellWidth, metrics.height() * kCaptionLines),
                                           Qt::AlignHCenter | Qt::TextWordWrap, QString::fromStdString(caption));
  const int w = std::min(CMapView::kCellWidth, bound.width() + 4);
  return QRect(x + (CMapView::kCellWidth - w) / 2, y + CMapView::kIconSize + 2, w,
               std::min(bound.height(), metrics.height() * kCaptionLines) + 2);
}

}  // namespace

// ---- the overview ----

CMapGuiderWnd::CMapGuiderWnd(CMapView* view) : view_(view) {
  setObjectName(QStringLiteral("MapGuiderWnd"));
  // Qt does not clear the background of an opaque widget, so paintEvent has to cover the whole
  // area; the filled CMemDC surface does that.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CMapGuiderWnd::Create(const QRect& rect, QWidget* parent, int controlId) {
  setParent(parent);
  setProperty("controlId", controlId);
  setGeometry(rect);
  show();
  // Must be set before Refresh, since SetBitmap does nothing until the window is created.
  created_ = true;
  Refresh();
  return true;
}

// Scales a picture to the current window size. A null source leaves the held bitmap as it is and
// just repaints; clearing is done by Refresh.
void CMapGuiderWnd::SetBitmap(const QImage& source) {
  if (!created_) return;
  if (!source.isNull()) CopyBitmapScaled(source, &bitmap_, size());
  update();
}

void CMapGuiderWnd::Refresh() {
  if (view_->GetPicturePath().empty()) {
    bitmap_ = QImage();
    update();
    return;
  }
  // The canvas already holds the decoded picture: no second load of the same file.
  SetBitmap(view_->list_.bitmap);
}

// Turns the point into a fraction of the overview and scrolls so that this spot lies mid-canvas.
// With a 180 pixel overview, a 2000 pixel picture and an 800 pixel canvas, x = 90 gives 0.5, then
// 1000 - 400 = 600. Points near a border give values out of range, which ScrollTo clamps.
void CMapGuiderWnd::CenterOn(QPoint point) {
  if (view_->GetPicturePath().empty() || width() <= 0 || height() <= 0) return;
  const double fx = static_cast<double>(point.x()) / width();
  const double fy = static_cast<double>(point.y()) / height();
  const QSize canvas = view_->size();
  view_->ScrollTo(QPoint(static_cast<int>(view_->GetPictureWidth() * fx) - canvas.width() / 2,
                         static_cast<int>(view_->GetPictureHeight() * fy) - canvas.height() / 2));
}

void CMapGuiderWnd::paintEvent(QPaintEvent*) {
  QPainter target(this);
  const QRect client = rect();
  // Declared after the target painter, so it is destroyed first and can still copy its surface to
  // the target.
  CMemDC mem(target, client, QColor(CMapView::kListBackground));
  QPainter& p = mem.Painter();
  // At least 1, because both sizes are divisors below.
  const int listW = std::max(1, view_->GetPictureWidth());
  const int listH = std::max(1, view_->GetPictureHeight());
  const float rx = static_cast<float>(width()) / static_cast<float>(listW);
  const float ry = static_cast<float>(height()) / static_cast<float>(listH);
  if (!bitmap_.isNull()) p.drawImage(QPoint(0, 0), bitmap_);
  // Markers are square, an icon's 32 pixels scaled by the smaller ratio and never below one pixel.
  // With ratios 0.1 and 0.2 the side is min(3, 6) = 3.
  const int side = std::min(std::max(1, static_cast<int>(rx * 32.0f)), std::max(1, static_cast<int>(ry * 32.0f)));
  CMapView::EventSink* sink = view_->sink_;
  for (int i = 0; i < view_->GetItemCount(); ++i) {
    const CMapView::ITEMDATA& item = view_->items_[static_cast<size_t>(i)];
    QColor colour(255, 0, 0);
    // State 2 marks the selected icon and 0 the others. The colour goes in preset to red, so a
    // sink that leaves it alone keeps red.
    if (sink) sink->OnGetGuideItemColor(i, i == view_->selected_ ? 2 : 0, colour);
    p.fillRect(QRect(static_cast<int>(static_cast<float>(item.x) * rx), static_cast<int>(static_cast<float>(item.y) * ry), side, side),
               colour);
  }
  // The visible part of the picture, pulled one pixel inside the overview.
  const QPoint scroll = view_->ScrollPosition();
  QRect frame(static_cast<int>(static_cast<float>(scroll.x()) * rx), static_cast<int>(static_cast<float>(scroll.y()) * ry),
              static_cast<int>(static_cast<float>(view_->width()) * rx), static_cast<int>(static_cast<float>(view_->height()) * ry));
  // Right and bottom are computed from the size because QRect::right() and bottom() lie one pixel
  // short of left + width and top + height.
  int left = frame.left(), top = frame.top(), right = left + frame.width(), bottom = top + frame.height();
  if (left <= 0) left = 1;
  if (top <= 0) top = 1;
  if (right >= width()) right = width() - 1;
  if (bottom >= height()) bottom = height() - 1;
  QColor frameColour(0, 128, 128);
  if (sink) sink->OnGetGuideFrameColor(frameColour);
  p.setPen(frameColour);
  p.setBrush(Qt::NoBrush);
  // A one-pixel pen makes drawRect cover one pixel more than the rectangle's size, so the outline
  // ends exactly on right and bottom.
  p.drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

void CMapGuiderWnd::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) CenterOn(event->position().toPoint());
}

void CMapGuiderWnd::mouseMoveEvent(QMouseEvent* event) {
  // Moving with the left button held keeps recentring, so the visible area can be dragged about
  // the overview.
  if (event->buttons() & Qt::LeftButton) CenterOn(event->position().toPoint());
}

// ---- the icon list ----

CBmpListCtrl::CBmpListCtrl(CMapView* view) : QWidget(view), view_(view) {
  setObjectName(QStringLiteral("MapIconList"));
  setProperty("controlId", CMapView::kListId);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves arrive just while a button is down, which is enough to start a drag;
  // BeginIconDrag turns tracking on for its duration.
  setMouseTracking(false);
}

// Paints in layers: the picture or plain ground, the icons in index order, then the dragged icon
// on top. HitTest relies on this order and walks it backwards.
void CBmpListCtrl::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  if (bitmap.isNull()) {
    p.fillRect(event->rect(), QColor(CMapView::kListBackground));
  } else {
    // Drawn unscaled from the corner; SetPicture has given the list the picture's size, so the
    // image fills it.
    p.drawImage(QPoint(0, 0), bitmap);
  }
  const QFontMetrics metrics(font());
  for (int i = 0; i < view_->GetItemCount(); ++i) {
    const CMapView::ITEMDATA& item = view_->items_[static_cast<size_t>(i)];
    const QRect box = view_->ItemRect(i);
    if (!box.intersects(event->rect())) continue;
    // The icon is centred in its cell: (76 - 32) / 2 puts it 22 pixels right of item.x.
    const QRect iconRect(item.x + (CMapView::kCellWidth - CMapView::kIconSize) / 2, item.y, CMapView::kIconSize,
                         CMapView::kIconSize);
    const bool selected = i == view_->selected_;
    // An image number outside the list, or no list at all, leaves the icon out but still draws the
    // caption.
    if (view_->images_ && item.image >= 0 && item.image < static_cast<int>(view_->images_->size())) {
      p.drawImage(iconRect, (*view_->images_)[static_cast<size_t>(item.image)]);
    }
    const QRect caption = CaptionRect(metrics, item.caption, item.x, item.y);
    if (selected) p.fillRect(caption, palette().color(QPalette::Highlight));
    else p.fillRect(caption, QColor(255, 255, 255, 200));
    // Disabled is tested before selected, so a disabled icon keeps its grey text even when it is
    // selected.
    const QColor text = !item.bEnabled ? palette().color(QPalette::Disabled, QPalette::Text)
                        : selected      ? palette().color(QPalette::HighlightedText)
                                        : QColor(20, 24, 30);
    p.setPen(text);
    p.drawText(caption.adjusted(2, 1, -2, -1), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               QString::fromStdString(item.caption));
  }
  // The dragged icon follows the cursor.
  if (view_->dragIndex_ >= 0 && view_->dragCursor_.x() >= 0 && view_->images_) {
    const CMapView::ITEMDATA& item = view_->items_[static_cast<size_t>(view_->dragIndex_)];
    if (item.image >= 0 && item.image < static_cast<int>(view_->images_->size())) {
      p.setOpacity(0.6);
      // Subtracting the grab offset keeps the ghost under the cursor at the spot where the icon
      // was picked up.
      const QPoint at = view_->dragCursor_ - view_->grabOffset_;
      p.drawImage(QRect(at.x() + (CMapView::kCellWidth - CMapView::kIconSize) / 2, at.y(), CMapView::kIconSize,
                        CMapView::kIconSize),
                  (*view_->images_)[static_cast<size_t>(item.image)]);
    }
  }
}

bool CBmpListCtrl::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = view_->HitTest(help->pos());
    const std::string tip = index >= 0 ? view_->InfoTip(index) : std::string();
    if (tip.empty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), QString::fromStdString(tip), this);
    // Handled even with an empty tip, so the event does not go on to the parent.
    return true;
  }
  // A drag ends without a drop when the window loses the mouse.
  const QEvent::Type type = event->type();
  if (view_->Dragging() && (type == QEvent::UngrabMouse || type == QEvent::WindowDeactivate || type == QEvent::Hide)) {
    view_->CancelIconDrag();
  }
  return QWidget::event(event);
}

// A press on empty ground gives index -1, which clears the selection and is still reported to the
// sink.
void CBmpListCtrl::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const int index = view_->HitTest(point);
  // Presses on a disabled icon reach neither the list nor the sink.
  if (index >= 0 && !view_->IsItemEnabled(index)) return;
  if (event->button() == Qt::LeftButton) {
    view_->SelectItem(index);
    // Arms a drag without starting it; mouseMoveEvent starts it once the cursor has moved far
    // enough from this point.
    view_->pressedItem_ = index;
    view_->pressPoint_ = point;
    if (view_->sink_) view_->sink_->OnItemClick(index);
  } else if (event->button() == Qt::RightButton) {
    view_->SelectItem(index);
    if (view_->sink_) view_->sink_->OnItemRClick(index);
  }
}

// Qt sends this in place of the second press, so a double click neither changes the selection nor
// arms a drag.
void CBmpListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  const int index = view_->HitTest(event->position().toPoint());
  if (index >= 0 && !view_->IsItemEnabled(index)) return;
  if (!view_->sink_) return;
  if (event->button() == Qt::LeftButton) view_->sink_->OnItemDblClick(index);
  else if (event->button() == Qt::RightButton) view_->sink_->OnItemRDblClick(index);
}

void CBmpListCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint screen = event->globalPosition().toPoint();
  if (view_->Dragging()) {
    // The button came up where the list did not see it: no drop.
    if (!(event->buttons() & Qt::LeftButton)) view_->CancelIconDrag();
    else view_->DragMove(screen);
    return;
  }
  if (view_->pressedItem_ < 0 || !(event->buttons() & Qt::LeftButton)) return;
  if ((event->position().toPoint() - view_->pressPoint_).manhattanLength() < QApplication::startDragDistance()) return;
  const int index = view_->pressedItem_;
  // Disarmed before the attempt, so a drag the sink refuses is not asked for again on each further
  // move.
  view_->pressedItem_ = -1;
  // Passes the point of the press, not the current one, so the distance already moved does not
  // shift the icon against the cursor.
  view_->BeginIconDrag(index, view_->pressPoint_);
}

// Any button's release disarms a waiting drag, but a running drag ends just with the left one.
void CBmpListCtrl::mouseReleaseEvent(QMouseEvent* event) {
  view_->pressedItem_ = -1;
  if (event->button() == Qt::LeftButton && view_->Dragging()) view_->EndIconDrag(event->globalPosition().toPoint());
}

// ---- the canvas ----

CMapView::CMapView(QWidget* parent) : QWidget(parent), guider_(new CMapGuiderWnd(this)), list_(this) {
  setObjectName(QStringLiteral("MapView"));
  guider_->setParent(nullptr);
  // The overview stays a hidden window without a parent until its own Create puts it into one.
  guider_->hide();
  edgeTimer_.setInterval(10);
  // A cursor resting at the screen border sends no more move events, so the timer keeps the
  // scrolling going: one step every 10 ms while a drag runs.
  connect(&edgeTimer_, &QTimer::timeout, this, [this] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && Dragging()) EdgeScroll(QCursor::pos(), screen->size());
  });
}

CMapView::~CMapView() {
  // Frees the process-wide drag slot; otherwise no other canvas could start a drag.
  if (g_dragging == this) g_dragging = nullptr;
  // The overview's parent may have deleted it already. The QPointer is null then, and deleting
  // null does nothing.
  delete guider_.data();
}

bool CMapView::Create(const QRect& rect, QWidget* parent, int controlId) {
  if (parent && parent != parentWidget()) setParent(parent);
  setProperty("controlId", controlId);
  setGeometry(rect);
  // Until a picture is set the list just fills the canvas.
  list_.setGeometry(0, 0, rect.width(), rect.height());
  show();
  list_.show();
  return true;
}

// Hands back the former sink so that a caller can restore it. Null is allowed: the canvas tests
// the sink before each call.
CMapView::EventSink* CMapView::SetEventSink(EventSink* sink) {
  EventSink* previous = sink_;
  sink_ = sink;
  return previous;
}

// Replaces the picture and drops all icons first, even when the path is unchanged or loading then
// fails. A null path removes the picture. False means the file gave no picture, and the list is
// then left without one.
bool CMapView::SetPicture(const char* path) {
  DeleteAllItems();
  // The same path with a decoded picture in hand needs no second load; the scroll position is kept
  // too.
  if (path && picturePath_ == path && !list_.bitmap.isNull()) return true;
  list_.bitmap = QImage();
  if (path) {
    QImage picture = LoadMapPicture(path);
    if (picture.isNull()) {
      list_.update();
      return false;
    }
    list_.bitmap = std::move(picture);
    // Sizing the list to the picture makes GetPictureWidth and GetPictureHeight correct, and
    // position 0, 0 resets the scroll.
    list_.setGeometry(0, 0, list_.bitmap.width(), list_.bitmap.height());
    picturePath_ = path;
    if (guider_) guider_->SetBitmap(list_.bitmap);
  } else {
    list_.setGeometry(0, 0, width(), height());
    picturePath_.clear();
    if (guider_) guider_->Refresh();
  }
  list_.update();
  update();
  return true;
}

// Returns the place the icon really got, or -1 while there is no picture. The index is clamped:
// with three icons, 10 appends at 3 and -5 inserts at 0. Negative coordinates are raised to 0.
int CMapView::InsertItem(int index, const std::string& caption, int image, int x, int y, quintptr value) {
  if (list_.bitmap.isNull()) return -1;
  index = std::clamp(index, 0, GetItemCount());
  ITEMDATA item;
  item.caption = caption;
  item.image = image;
  item.x = std::max(0, x);
  item.y = std::max(0, y);
  item.data = value;
  items_.insert(items_.begin() + index, item);
  // Keeps the selection on the same icon: with 2 selected, an insert at 2 moves it to 3. The -1
  // for none never shifts, as index is at least 0.
  if (selected_ >= index) ++selected_;
  if (dragIndex_ >= index) ++dragIndex_;
  list_.update();
  if (guider_) guider_->update();
  return index;
}

bool CMapView::DeleteItem(int index) {
  if (index < 0 || index >= GetItemCount()) return false;
  // Cancelled before the erase, so the index passed to OnDrop still names the dragged icon.
  if (dragIndex_ == index) CancelIconDrag();
  items_.erase(items_.begin() + index);
  if (selected_ == index) selected_ = -1;
  else if (selected_ > index) --selected_;
  // A drag of another icon goes on: with 4 dragged, deleting 1 makes it 3.
  if (dragIndex_ > index) --dragIndex_;
  list_.update();
  if (guider_) guider_->update();
  return true;
}

void CMapView::DeleteAllItems() {
  // The sink hears of the cancelled drag while the items still exist.
  if (Dragging()) CancelIconDrag();
  items_.clear();
  selected_ = -1;
  list_.update();
  if (guider_) guider_->update();
}

bool CMapView::SetItemPosition(int index, int x, int y) {
  if (index < 0 || index >= GetItemCount()) return false;
  items_[static_cast<size_t>(index)].x = x;
  items_[static_cast<size_t>(index)].y = y;
  // Both the old and the new box need painting, so the whole list is updated.
  list_.update();
  if (guider_) guider_->update();
  return true;
}

bool CMapView::SetItemImage(int index, int image) {
  if (index < 0 || index >= GetItemCount()) return false;
  items_[static_cast<size_t>(index)].image = image;
  // The image does not affect the box, so repainting that box is enough; a new caption can change
  // its size, hence the full update in SetItemText.
  list_.update(ItemRect(index));
  return true;
}

bool CMapView::SetItemText(int index, const std::string& caption) {
  if (index < 0 || index >= GetItemCount()) return false;
  items_[static_cast<size_t>(index)].caption = caption;
  list_.update();
  return true;
}

quintptr CMapView::GetItemData(int index) const {
  return index < 0 || index >= GetItemCount() ? 0 : items_[static_cast<size_t>(index)].data;
}

// The pointer leads into the vector, so inserting or deleting icons can make it invalid.
const CMapView::ITEMDATA* CMapView::Item(int index) const {
  return index < 0 || index >= GetItemCount() ? nullptr : &items_[static_cast<size_t>(index)];
}

// Icons with value 0 are skipped, so the callback is never given one. Returns -1 when nothing
// matches or no callback is given.
int CMapView::FindItemById(int32_t id, int32_t (*deviceIdOf)(quintptr value)) const {
  for (int i = 0; i < GetItemCount(); ++i) {
    const quintptr held = items_[static_cast<size_t>(i)].data;
    if (held && deviceIdOf && deviceIdOf(held) == id) return i;
  }
  return -1;
}

int CMapView::GetPictureWidth() const { return list_.width(); }
int CMapView::GetPictureHeight() const { return list_.height(); }

// Intersecting both rectangles leaves out the part of the picture scrolled out of view as well as
// canvas ground beside a small picture.
bool CMapView::OverList(QPoint screen) const {
  if (!isVisible()) return false;
  const QRect canvas(mapToGlobal(QPoint(0, 0)), size());
  const QRect listRect(list_.mapToGlobal(QPoint(0, 0)), list_.size());
  return canvas.intersected(listRect).contains(screen);
}

bool CMapView::OverGuider(QPoint screen) const {
  return guider_ && guider_->isVisible() && QRect(guider_->mapToGlobal(QPoint(0, 0)), guider_->size()).contains(screen);
}

bool CMapView::IsOverMap(QPoint screen) const { return OverList(screen) || OverGuider(screen); }

QPoint CMapView::GuiderToMap(QPoint guiderPoint) const {
  const int gw = std::max(1, guider_->width());
  const int gh = std::max(1, guider_->height());
  // Multiplies in 64 bits before dividing, so large sizes do not overflow: 90 on a 180 pixel
  // overview of a 2000 pixel picture gives 180000 / 180 = 1000.
  return QPoint(static_cast<int>(static_cast<int64_t>(guiderPoint.x()) * list_.width() / gw),
                static_cast<int>(static_cast<int64_t>(guiderPoint.y()) * list_.height() / gh));
}

// Converts in place, trying the list before the overview. A point over neither stays in screen
// coordinates, so callers that need to know must ask IsOverMap first.
void CMapView::ScreenToMap(QPoint& point) const {
  if (OverList(point)) {
    point = list_.mapFromGlobal(point);
  } else if (OverGuider(point)) {
    point = GuiderToMap(guider_->mapFromGlobal(point));
  }
}

void CMapView::ScrollTo(QPoint point) {
  // The outer max makes 0 win when the picture is smaller than the canvas. A 2000 pixel picture in
  // an 800 pixel canvas scrolls from 0 to 1200.
  int x = std::max(std::min(point.x(), list_.width() - width()), 0);
  int y = std::max(std::min(point.y(), list_.height() - height()), 0);
  list_.move(-x, -y);
  list_.update();
  if (guider_) guider_->update();
}

void CMapView::ScrollBy(int dx, int dy) { ScrollTo(ScrollPosition() + QPoint(dx, dy)); }

void CMapView::SetItemEnabled(int index, bool enabled) {
  if (index < 0 || index >= GetItemCount()) return;
  items_[static_cast<size_t>(index)].bEnabled = enabled ? 1 : 0;
  list_.update(ItemRect(index));
}

// False for an index out of range as well, so the mouse handlers test for -1 first to let clicks
// on empty ground through.
bool CMapView::IsItemEnabled(int index) const {
  return index >= 0 && index < GetItemCount() && items_[static_cast<size_t>(index)].bEnabled != 0;
}

// An index out of range clears the selection. The sink is not told; the mouse handlers do that
// themselves.
void CMapView::SelectItem(int index) {
  selected_ = index >= 0 && index < GetItemCount() ? index : -1;
  list_.update();
  if (guider_) guider_->update();
}

QRect CMapView::ItemRect(int index) const {
  const ITEMDATA* item = Item(index);
  if (!item) return {};
  const QRect icon(item->x + (kCellWidth - kIconSize) / 2, item->y, kIconSize, kIconSize);
  return icon.united(CaptionRect(QFontMetrics(list_.font()), item->caption, item->x, item->y));
}

int CMapView::HitTest(QPoint listPoint) const {
  // The icon drawn last lies on top.
  for (int i = GetItemCount() - 1; i >= 0; --i) {
    if (ItemRect(i).contains(listPoint)) return i;
  }
  return -1;
}

std::string CMapView::InfoTip(int index) {
  std::string text;
  if (sink_ && index >= 0) sink_->OnGetInfoTip(index, text);
  // The limit counts bytes of the string, not characters.
  if (text.size() > 1023) text.resize(1023);  // the list's tip buffer
  return text;
}

void CMapView::BeginIconDrag(int index, QPoint listGrab) {
  // Refuses a second drag anywhere in the process.
  if (index < 0 || index >= GetItemCount() || g_dragging) return;
  bool allow = true;
  // Asked before any state changes, so a refusal leaves nothing to undo.
  if (sink_) sink_->OnBeginDrag(index, allow);
  if (!allow) return;
  const ITEMDATA& item = items_[static_cast<size_t>(index)];
  dragIndex_ = index;
  g_dragging = this;
  // With the icon at 100, 50 and the press at 110, 60 the offset is 10, 10; a drop at list point
  // 300, 200 then reports 290, 190.
  grabOffset_ = listGrab - QPoint(item.x, item.y);
  dragCursor_ = listGrab;
  list_.setMouseTracking(true);  // a move without the button tells of a release elsewhere
  // The grab brings moves and the release to the list even when the cursor is outside it.
  list_.grabMouse();
  edgeTimer_.start();
  list_.update();
}

void CMapView::DragMove(QPoint screen) {
  if (!Dragging()) return;
  bool canDrop = false;
  // The sink can accept places off the map through canDrop, which affects the cursor shape alone.
  if (sink_) sink_->OnDragOver(dragIndex_, screen.x(), screen.y(), canDrop);
  const bool over = IsOverMap(screen);
  list_.setCursor(over || canDrop ? Qt::ArrowCursor : Qt::ForbiddenCursor);
  // A negative x tells paintEvent to draw no ghost, as over the overview or outside the canvas.
  dragCursor_ = OverList(screen) ? list_.mapFromGlobal(screen) : QPoint(-1, -1);
  list_.update();
}

void CMapView::EndIconDrag(QPoint screen) {
  if (!Dragging()) return;
  const int index = dragIndex_;
  // The drag state is cleared before the mouse is released and before the sink is called, so
  // neither a lost-grab event nor a sink that deletes icons finds a drag to cancel.
  dragIndex_ = -1;
  g_dragging = nullptr;
  dragCursor_ = QPoint(-1, -1);
  edgeTimer_.stop();
  list_.releaseMouse();
  list_.setMouseTracking(false);
  list_.unsetCursor();
  if (sink_) {
    if (OverList(screen)) {
      const QPoint point = list_.mapFromGlobal(screen) - grabOffset_;
      sink_->OnDrop(index, point.x(), point.y(), true);
    } else if (OverGuider(screen)) {
      // On the overview the cursor's own map point is reported; the grab offset is in list pixels
      // and is not applied here.
      const QPoint point = GuiderToMap(guider_->mapFromGlobal(screen));
      sink_->OnDrop(index, point.x(), point.y(), true);
    } else {
      // Off the map the sink gets screen coordinates, marked by the false flag.
      sink_->OnDrop(index, screen.x(), screen.y(), false);
    }
  }
  list_.update();
}

void CMapView::CancelIconDrag() {
  if (!Dragging()) return;
  const int index = dragIndex_;
  dragIndex_ = -1;
  g_dragging = nullptr;
  dragCursor_ = QPoint(-1, -1);
  edgeTimer_.stop();
  list_.releaseMouse();
  list_.setMouseTracking(false);
  list_.unsetCursor();
  TAVIX_LOG_INFO("e-map editor: icon drag ended without a drop");
  // Reported like a drop off the map, with 0, 0 as the point, so the sink can finish the drag it
  // allowed.
  if (sink_) sink_->OnDrop(index, 0, 0, false);
  list_.update();
}

// On a 1920 pixel wide screen x = 0 scrolls left and x = 1919, the last column, scrolls right, ten
// pixels a step; a corner scrolls both ways.
bool CMapView::EdgeScroll(QPoint screen, QSize screenSize) {
  int dx = 0, dy = 0;
  if (screen.x() <= 0) dx = -10;
  else if (screen.x() >= screenSize.width() - 1) dx = 10;
  if (screen.y() <= 0) dy = -10;
  else if (screen.y() >= screenSize.height() - 1) dy = 10;
  if (dx == 0 && dy == 0) return false;
  const QPoint before = ScrollPosition();
  ScrollBy(dx, dy);
  // ScrollTo clamps, so at the picture's border the position stays the same and the result is
  // false.
  return ScrollPosition() != before;
}

void CMapView::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.fillRect(event->rect(), QColor(kCanvasBackground));
}

void CMapView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Without a picture the list follows the canvas; with one it must keep the picture's size.
  if (list_.bitmap.isNull()) list_.setGeometry(0, 0, width(), height());
  if (guider_) guider_->update();
}

}  // namespace tavix::atlaseditor
