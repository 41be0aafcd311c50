#include "ui/CMyTreeCtrl.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "platform/AppMessages.h"
#include "platform/ObjectHandles.h"

namespace tavix {

namespace {

// The combo box or edit box the widget belongs to (the widget itself, the edit inside a
// combo or spin box, the viewport of a text edit); null for any other widget.
QWidget* TextBoxOf(QWidget* widget) {
  for (QWidget* p = widget; p; p = p->isWindow() ? nullptr : p->parentWidget()) {
    if (qobject_cast<QComboBox*>(p)) return p;
  }
  if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(line->parentWidget())) return spin;
    return line;
  }
  for (QWidget* p : {widget, widget->parentWidget()}) {
    if (qobject_cast<QTextEdit*>(p) || qobject_cast<QPlainTextEdit*>(p)) return p;
  }
  return nullptr;
}

// The innermost visible widget at the point, as the window system sees windows: widgets
// that let the mouse through to their parent still count (a video picture inside the
// grid that takes the mouse).
QWidget* WidgetUnder(QPoint globalPoint) {
  QWidget* widget = QApplication::widgetAt(globalPoint);
  for (bool deeper = widget != nullptr; deeper;) {
    deeper = false;
    const QObjectList& children = widget->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      auto* child = qobject_cast<QWidget*>(*it);
      if (!child || child->isWindow() || !child->isVisible()) continue;
      if (child->rect().contains(child->mapFromGlobal(globalPoint))) {
        widget = child;
        deeper = true;
        break;
      }
    }
  }
  return widget;
}

void SendValueTo(QObject* window, intptr_t value) {
  platform::AppMessageEvent message(platform::WM_TREE_DROP_ON_CONTROL, value, 0);
  QCoreApplication::sendEvent(window, &message);
}

void SendIdTo(QObject* window, uint32_t id) { SendValueTo(window, static_cast<intptr_t>(id)); }

}  // namespace

void CMyTreeCtrl::SetItemData(QTreeWidgetItem* item, uint32_t tag) {
  if (item) item->setData(0, kTagRole, QVariant::fromValue<uint32_t>(tag));
}

uint32_t CMyTreeCtrl::GetItemData(const QTreeWidgetItem* item) {
  return item ? item->data(0, kTagRole).value<uint32_t>() : 0;
}

CMyTreeCtrl::DragRule CMyTreeCtrl::RuleForKind(uint32_t kind, bool nvrShown) {
  switch (kind) {
    case 2:  // device channel
    case 7:  // multi-play channel range
      return {true, true};
    case 9:  // server channel
      return {nvrShown, false};
    case 10:  // extended screens
    case 11:  // extended screen
      return {true, false};
    default:  // devices, alarm outputs, displays, multi-play devices, servers
      return {false, false};
  }
}

CMyTreeCtrl::CMyTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  setMouseTracking(true);
  setDragEnabled(false);
  // A narrow panel: a small indent, and names shown whole with a horizontal scroll bar
  // rather than cut short.
  setIndentation(14);
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setTextElideMode(Qt::ElideNone);
  // A new selection shows at once.
  connect(this, &QTreeWidget::currentItemChanged, this, [this] { viewport()->update(); });
}

CMyTreeCtrl::~CMyTreeCtrl() { StopDragging(); }

void CMyTreeCtrl::SetItemClassifier(std::function<DragItem(const QTreeWidgetItem*)> classify) {
  classify_ = std::move(classify);
}

void CMyTreeCtrl::SetDeviceTypeShown(std::function<bool(const char* type)> shown) {
  deviceTypeShown_ = std::move(shown);
}

QTreeWidgetItem* CMyTreeCtrl::DraggedItem() const { return dragged_.isValid() ? itemFromIndex(dragged_) : nullptr; }

QTreeWidgetItem* CMyTreeCtrl::DropTarget() const {
  return dropTarget_.isValid() ? itemFromIndex(dropTarget_) : nullptr;
}

bool CMyTreeCtrl::BeginDrag(QTreeWidgetItem* item, QPoint point) {
  textDropRefused_ = false;
  if (!item || item->treeWidget() != this || dragging_) return false;
  DragItem described;
  if (classify_) {
    described = classify_(item);
  } else {
    const bool nvrShown = !deviceTypeShown_ || deviceTypeShown_("NVR");
    described = {RuleForKind(TagKind(GetItemData(item)), nvrShown), static_cast<intptr_t>(GetItemData(item))};
  }
  if (!described.rule.draggable) return false;
  textDropRefused_ = described.rule.textDropRefused;
  dropValue_ = described.dropValue;

  dragged_ = indexFromItem(item);
  SetDropTarget(nullptr);
  // The drag image: the item's icon and text on a framed, half transparent plate.
  const QRect row = visualItemRect(item);
  if (row.isEmpty()) return false;
  const QPixmap image = MakeDragImage(item, row.height());
  if (image.isNull()) return false;
  dragging_ = true;
  dragImage_ = new QLabel(window());
  dragImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
  dragImage_->setPixmap(image);
  dragImage_->resize(image.size());
  hotSpot_ = point - row.topLeft();
  if (hotSpot_.x() > image.width()) hotSpot_.setX(image.width() / 2);
  MoveDragImage(point);
  dragImage_->show();
  dragImage_->raise();
  // The viewport reads the moves: a grab on the scroll area itself would swallow them
  // and the release, and the drag would never end.
  if (isVisible()) viewport()->grabMouse();
  return true;
}

QPixmap CMyTreeCtrl::MakeDragImage(const QTreeWidgetItem* item, int height) const {
  const QFontMetrics metrics(font());
  const QSize icon = iconSize().isValid() ? iconSize() : QSize(16, 16);
  const QString text = item->text(0);
  const int width = 4 + icon.width() + 6 + metrics.horizontalAdvance(text) + 6;
  QPixmap image(width, height);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setOpacity(0.8);
  painter.fillRect(image.rect(), palette().color(QPalette::Base));
  painter.setOpacity(1.0);
  painter.setPen(palette().color(QPalette::Highlight));
  painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
  item->icon(0).paint(&painter, QRect(QPoint(4, (height - icon.height()) / 2), icon));
  painter.setPen(palette().color(QPalette::Text));
  painter.setFont(font());
  painter.drawText(QRect(4 + icon.width() + 6, 0, width, height), Qt::AlignLeft | Qt::AlignVCenter, text);
  return image;
}

void CMyTreeCtrl::MoveDragImage(QPoint point) {
  if (!dragImage_) return;
  const QPoint inWindow = viewport()->mapTo(window(), point);
  dragImage_->move(inWindow - hotSpot_);
}

void CMyTreeCtrl::SetDropTarget(QTreeWidgetItem* item) {
  const QPersistentModelIndex next = item ? QPersistentModelIndex(indexFromItem(item)) : QPersistentModelIndex();
  if (next == dropTarget_) return;
  dropTarget_ = next;
  viewport()->update();
}

void CMyTreeCtrl::StopDragging() {
  const bool wasDragging = dragging_;
  dragging_ = false;
  delete dragImage_.data();
  dragImage_ = nullptr;
  if (wasDragging && mouseGrabber() == viewport()) viewport()->releaseMouse();
  if (dropTarget_.isValid()) {
    dropTarget_ = QPersistentModelIndex();
    viewport()->update();
  }
  dragged_ = QPersistentModelIndex();
}

void CMyTreeCtrl::EndDrag() { StopDragging(); }

bool CMyTreeCtrl::DeleteAllItems() {
  StopDragging();
  pressed_ = QPersistentModelIndex();
  clear();
  viewport()->update();
  return true;
}

bool CMyTreeCtrl::NotifyDropTarget(QObject* window) {
  const uint32_t id = TagId(GetItemData(DraggedItem()));
  if (!window || !dragging_ || id == 0) return false;
  SendIdTo(window, id);
  return true;
}

void CMyTreeCtrl::UpdateToolTip(QPoint point) {
  QTreeWidgetItem* item = itemAt(point);
  if (!item || TagId(GetItemData(item)) == 0) return;
  QString text = toolTipText_ ? toolTipText_(item) : QString();
  if (text.isEmpty()) text = item->text(0);
  if (item->toolTip(0) != text) item->setToolTip(0, text);
}

void CMyTreeCtrl::TrackDrag(QPoint point) {
  MoveDragImage(point);
  if (QTreeWidgetItem* hit = itemAt(point)) SetDropTarget(hit);  // empty space keeps the last one
  const QSize area = viewport()->size();
  if (point.x() < kEdgeMargin || point.x() > area.width() - kEdgeMargin || point.y() > area.height() - kEdgeMargin ||
      point.y() < kEdgeMargin) {
    SetDropTarget(nullptr);
  }
}

void CMyTreeCtrl::FinishDrag(QPoint globalPoint) {
  QTreeWidgetItem* dragged = DraggedItem();
  QTreeWidgetItem* target = DropTarget();
  const uint32_t tag = GetItemData(dragged);
  const intptr_t dropValue = dropValue_;
  StopDragging();
  if (!dragged || target == dragged) return;
  if (target) {
    target->setExpanded(true);  // a drop inside the tree only opens the item
    return;
  }
  // Only widgets of this program can be under the point; elsewhere nothing happens.
  QWidget* widget = WidgetUnder(globalPoint);
  if (!widget) return;
  if (QWidget* box = TextBoxOf(widget)) {
    QWidget* owner = box->parentWidget();
    if (!owner) return;
    if (!textDropRefused_) {
      if (TagId(tag) != 0) SendIdTo(owner, TagId(tag));
    } else if (owner->property(kTakesChannels).toBool() && dropValue != 0) {
      SendValueTo(owner, dropValue);
    }
    return;
  }
  QWidget* targetWidget = widget;
  if (auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget()); area && area->viewport() == widget) {
    targetWidget = area;
  }
  if (targetWidget->isWindow()) return;
  platform::PostToMainWindow(platform::WM_TREE_DROP_ON_WINDOW, dropValue, platform::ObjectHandle(targetWidget));
}

void CMyTreeCtrl::mousePressEvent(QMouseEvent* event) {
  // A press while dragging: the drag's release was lost; the drag ends without a drop.
  if (dragging_) EndDrag();
  QTreeWidget::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) {
    pressPoint_ = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(pressPoint_);
    pressed_ = item ? QPersistentModelIndex(indexFromItem(item)) : QPersistentModelIndex();
  }
}

void CMyTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  UpdateToolTip(point);
  if (!dragging_ && (event->buttons() & Qt::LeftButton) && pressed_.isValid() &&
      (point - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
    QTreeWidgetItem* item = itemFromIndex(pressed_);
    pressed_ = QPersistentModelIndex();
    BeginDrag(item, pressPoint_);
  }
  if (dragging_ && !(event->buttons() & Qt::LeftButton)) {
    // The button is up but no release came (the grab was lost): no drop, nothing held.
    EndDrag();
    event->accept();
    return;
  }
  if (dragging_) {
    TrackDrag(point);
    event->accept();
    return;
  }
  QTreeWidget::mouseMoveEvent(event);
}

void CMyTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
  QTreeWidget::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  pressed_ = QPersistentModelIndex();
  if (dragging_) FinishDrag(event->globalPosition().toPoint());
}

void CMyTreeCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (dropTarget_.isValid() && index.row() == dropTarget_.row() && index.parent() == dropTarget_.parent()) {
    QStyleOptionViewItem highlighted(option);
    highlighted.state |= QStyle::State_Selected;
    painter->fillRect(option.rect, palette().color(QPalette::Highlight));
    QTreeWidget::drawRow(painter, highlighted, index);
    return;
  }
  QTreeWidget::drawRow(painter, option, index);
}

}  // namespace tavix
