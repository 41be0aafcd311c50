/*
 * A tree with its own mouse selection, item looks and drag start, reporting through callbacks. A
 * press selects at once or, on an item already selected, waits for the release; moving too far in
 * between starts a drag instead. While code changes the selection, selectionComplete_ is false so
 * that currentItemChanged stays quiet, and a single notice follows where one is due. Fonts and
 * colours are kept in a map keyed by item pointer, so items must go through DeleteItem or
 * DeleteAllItems to leave no stale entries.
 */
#include "controls/atlaseditor/CTreeCtrlEx.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace tavix::atlaseditor {

namespace {
// Value, image number and bold flag are stored in the item itself under these roles and so vanish
// with it, unlike the entries in looks_.
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kBoldRole = Qt::UserRole + 3;
}  // namespace

// Draws each item in its looks: its own font and colour, bold items heavy and red.
class TreeLooks : public QStyledItemDelegate {
 public:
  explicit TreeLooks(CTreeCtrlEx* tree) : QStyledItemDelegate(tree), tree_(tree) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    // The base call fills the option from the model, so it has to come before the overrides.
    QStyledItemDelegate::initStyleOption(option, index);
    const QTreeWidgetItem* item = tree_->itemFromIndex(index);
    if (!item) return;
    option->font = tree_->ItemFont(item);
    const QColor colour = tree_->ItemTextColor(item);
    option->palette.setColor(QPalette::Text, colour);
    // Bold items keep their colour while selected; the others switch to the palette's highlighted
    // text.
    option->palette.setColor(QPalette::HighlightedText, CTreeCtrlEx::GetItemBold(item) ? colour : option->palette.color(QPalette::HighlightedText));
  }

 private:
  CTreeCtrlEx* tree_;
};

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent, int controlId) : QTreeWidget(parent), id_(controlId) {
  setObjectName(QStringLiteral("tree%1").arg(controlId));
  setProperty("controlId", controlId);
  setHeaderHidden(true);
  setColumnCount(1);
  // The handlers below set the selection themselves; this mode lets several items be selected at
  // once.
  setSelectionMode(QAbstractItemView::MultiSelection);
  setIconSize(QSize(16, 16));
  setItemDelegate(new TreeLooks(this));
  // Qt's own drag stays off because mouseMoveEvent reports the start of a drag through
  // onBeginDrag.
  setDragEnabled(false);
  setExpandsOnDoubleClick(true);
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
    // Selection changes of the keyboard; the mouse reports its own when complete.
    if (selectionComplete_ && onSelChanged && !pressed_) onSelChanged(item);
  });
}

// Creates the item with its data and image set before it joins the tree. It goes to the front or
// the end of the parent's children, or of the top level for a null parent, and the tree then owns
// it.
QTreeWidgetItem* CTreeCtrlEx::InsertItem(const QString& text, int image, QTreeWidgetItem* parent, bool first,
                                         quintptr value) {
  auto* item = new QTreeWidgetItem;
  item->setText(0, text);
  SetItemData(item, value);
  SetItemImage(item, image);
  if (parent) {
    if (first) parent->insertChild(0, item);
    else parent->addChild(item);
  } else if (first) {
    insertTopLevelItem(0, item);
  } else {
    addTopLevelItem(item);
  }
  return item;
}

void CTreeCtrlEx::DeleteAllItems() {
  const bool wasComplete = selectionComplete_;
  selectionComplete_ = false;  // no selection notice while the items go
  // The map and the kept pointers are emptied before clear() frees the items they refer to.
  looks_.clear();
  pressed_ = anchor_ = dropTarget_ = nullptr;
  clear();
  // Restores the former value instead of true, so a call made during another suppressed change
  // stays quiet.
  selectionComplete_ = wasComplete;
}

void CTreeCtrlEx::DeleteItem(QTreeWidgetItem* item) {
  if (!item) return;
  // Deleting an item also deletes its children, so the whole subtree is forgotten first. A
  // std::function is used because the lambda calls itself.
  const std::function<void(QTreeWidgetItem*)> forget = [&](QTreeWidgetItem* it) {
    looks_.erase(it);
    if (pressed_ == it) pressed_ = nullptr;
    if (anchor_ == it) anchor_ = nullptr;
    if (dropTarget_ == it) dropTarget_ = nullptr;
    for (int i = 0; i < it->childCount(); ++i) forget(it->child(i));
  };
  forget(item);
  const bool wasComplete = selectionComplete_;
  selectionComplete_ = false;
  delete item;
  selectionComplete_ = wasComplete;
}

quintptr CTreeCtrlEx::GetItemData(const QTreeWidgetItem* item) {
  return item ? item->data(0, kDataRole).value<quintptr>() : 0;
}

void CTreeCtrlEx::SetItemData(QTreeWidgetItem* item, quintptr value) {
  if (item) item->setData(0, kDataRole, QVariant::fromValue(value));
}

int CTreeCtrlEx::GetItemImage(const QTreeWidgetItem* item) { return item ? item->data(0, kImageRole).toInt() : -1; }

void CTreeCtrlEx::SetItemImage(QTreeWidgetItem* item, int image) {
  if (!item) return;
  // The number is stored even when no icon matches it, so GetItemImage returns what was set; the
  // item then shows an empty icon.
  item->setData(0, kImageRole, image);
  const bool has = icons_ && image >= 0 && image < static_cast<int>(icons_->size());
  item->setIcon(0, has ? (*icons_)[static_cast<size_t>(image)] : QIcon());
}

bool CTreeCtrlEx::SetItemBold(QTreeWidgetItem* item, bool bold) {
  if (!item) return false;
  item->setData(0, kBoldRole, bold);
  return true;
}

bool CTreeCtrlEx::GetItemBold(const QTreeWidgetItem* item) { return item && item->data(0, kBoldRole).toBool(); }

// The colour is read as 0xRRGGBB; a negative value means none of its own. It is stored outside the
// model, so the view has to be told to repaint.
void CTreeCtrlEx::SetItemColor(QTreeWidgetItem* item, int64_t color) {
  if (!item) return;
  looks_[item].color = color;
  viewport()->update();
}

int64_t CTreeCtrlEx::GetItemColor(QTreeWidgetItem* item) const {
  const auto it = looks_.find(item);
  return it == looks_.end() ? -1 : it->second.color;
}

void CTreeCtrlEx::SetItemFont(QTreeWidgetItem* item, const QFont& font) {
  if (!item) return;
  Color_Font& looks = looks_[item];
  looks.font = font;
  // A font without a family name takes the item's own font away again.
  looks.hasFont = !font.family().isEmpty();
  viewport()->update();
}

// False means the item uses the tree's font, and the output is left untouched. The pointer may be
// null to ask just whether a font is set.
bool CTreeCtrlEx::GetItemFont(QTreeWidgetItem* item, QFont* font) const {
  const auto it = looks_.find(item);
  if (it == looks_.end() || !it->second.hasFont) return false;
  if (font) *font = it->second.font;
  return true;
}

QFont CTreeCtrlEx::ItemFont(const QTreeWidgetItem* item) const {
  const auto it = looks_.find(item);
  QFont font = it != looks_.end() && it->second.hasFont ? it->second.font : this->font();
  // Applied last, so bold also overrides the weight of an item's own font.
  if (GetItemBold(item)) font.setWeight(QFont::Black);  // weight 900
  return font;
}

QColor CTreeCtrlEx::ItemTextColor(const QTreeWidgetItem* item) const {
  const auto it = looks_.find(item);
  // An own colour goes before the red of bold items. 0xFF8000, for example, splits into 255, 128,
  // 0.
  if (it != looks_.end() && it->second.color >= 0) {
    const auto c = static_cast<uint32_t>(it->second.color);
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
  }
  return GetItemBold(item) ? QColor(255, 0, 0) : palette().color(QPalette::WindowText);
}

// Searches below the parent but not the parent itself. Depth 0 covers its direct children, 1 their
// children too. Each child's branch is searched before the next sibling, and the first match wins.
QTreeWidgetItem* CTreeCtrlEx::FindItemByData(quintptr value, QTreeWidgetItem* parent, int depth) const {
  if (!parent) return nullptr;
  for (int i = 0; i < parent->childCount(); ++i) {
    QTreeWidgetItem* child = parent->child(i);
    if (GetItemData(child) == value) return child;
    if (depth > 0) {
      if (QTreeWidgetItem* found = FindItemByData(value, child, depth - 1)) return found;
    }
  }
  return nullptr;
}

QTreeWidgetItem* CTreeCtrlEx::GetNextItemEx(QTreeWidgetItem* item, int code) const {
  if (!item) return nullptr;
  // Top-level items have no parent, so their place and count come from the tree.
  auto nextSibling = [this](QTreeWidgetItem* it) -> QTreeWidgetItem* {
    QTreeWidgetItem* parent = it->parent();
    const int index = parent ? parent->indexOfChild(it) : indexOfTopLevelItem(it);
    const int count = parent ? parent->childCount() : topLevelItemCount();
    if (index < 0 || index + 1 >= count) return nullptr;
    return parent ? parent->child(index + 1) : topLevelItem(index + 1);
  };
  switch (code) {
    case TVGN_NEXT: return nextSibling(item);
    case TVGN_CHILD: return item->childCount() > 0 ? item->child(0) : nullptr;
    case TVGN_PARENT: return item->parent();
    // Walks the tree in depth-first order, collapsed branches included: the first child, else the
    // next sibling of the item or of its nearest ancestor that has one. With A holding B and C,
    // followed by D, the order is A, B, C, D, then null.
    case TVGN_NEXTANY: {
      if (item->childCount() > 0) return item->child(0);
      for (QTreeWidgetItem* it = item; it; it = it->parent()) {
        if (QTreeWidgetItem* next = nextSibling(it)) return next;
      }
      return nullptr;
    }
    default: return nullptr;
  }
}

// Lists the rows from top to bottom. Items in collapsed branches are missing, and so are not seen
// by the selection methods built on this list.
std::vector<QTreeWidgetItem*> CTreeCtrlEx::VisibleItems() const {
  std::vector<QTreeWidgetItem*> items;
  for (QTreeWidgetItem* it = topLevelItemCount() > 0 ? topLevelItem(0) : nullptr; it; it = itemBelow(it)) {
    items.push_back(it);
  }
  return items;
}

QTreeWidgetItem* CTreeCtrlEx::GetFirstSelectedItem() const {
  for (QTreeWidgetItem* it : VisibleItems()) {
    if (it->isSelected()) return it;
  }
  return nullptr;
}

QTreeWidgetItem* CTreeCtrlEx::GetNextSelectedItem(QTreeWidgetItem* item) const {
  bool after = false;
  for (QTreeWidgetItem* it : VisibleItems()) {
    // Tested before the start item is recognised, so that item is not returned itself. An item
    // that is not in a visible row gives null.
    if (after && it->isSelected()) return it;
    if (it == item) after = true;
  }
  return nullptr;
}

void CTreeCtrlEx::ClearSelection() {
  for (QTreeWidgetItem* it : VisibleItems()) {
    if (it->isSelected()) it->setSelected(false);
  }
}

void CTreeCtrlEx::SelectRange(QTreeWidgetItem* a, QTreeWidgetItem* b) {
  const std::vector<QTreeWidgetItem*> items = VisibleItems();
  int ia = -1, ib = -1;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    if (items[static_cast<size_t>(i)] == a) ia = i;
    if (items[static_cast<size_t>(i)] == b) ib = i;
  }
  // Both ends must be visible rows; otherwise the selection stays as it is.
  if (ia < 0 || ib < 0) return;
  // NoUpdate moves the focus without touching the selection, which the loop below sets.
  setCurrentItem(b, 0, QItemSelectionModel::NoUpdate);
  const int lo = std::min(ia, ib), hi = std::max(ia, ib);
  // Also deselects the visible rows outside the range. Ends at rows 5 and 2 select 2 to 5, so the
  // direction does not matter.
  for (int i = 0; i < static_cast<int>(items.size()); ++i) items[static_cast<size_t>(i)]->setSelected(i >= lo && i <= hi);
}

// Makes the item the sole selection and the anchor for later Shift clicks. Null clears the
// selection, and the callback is then called with null.
void CTreeCtrlEx::SelectItem(QTreeWidgetItem* item) {
  const bool wasComplete = selectionComplete_;
  selectionComplete_ = false;
  clearSelection();
  if (item) {
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    item->setSelected(true);
    anchor_ = item;
  }
  selectionComplete_ = wasComplete;
  if (onSelChanged) onSelChanged(item);
}

void CTreeCtrlEx::SetDropTarget(QTreeWidgetItem* item) {
  // The former target loses its mark first, so one item at most is marked; null just removes it.
  if (dropTarget_) dropTarget_->setBackground(0, QBrush());
  dropTarget_ = item;
  if (dropTarget_) dropTarget_->setBackground(0, palette().color(QPalette::Highlight).lighter(150));
}

bool CTreeCtrlEx::OnItemLabel(QTreeWidgetItem* item, QPoint point) const {
  if (!item) return false;
  const QRect row = visualItemRect(item);
  // The icon and the label: right of the indentation and the expand button.
  return row.contains(point);
}

// Shift selects from the anchor to the item, Control toggles the item, and a plain click selects
// it alone.
void CTreeCtrlEx::ApplyMouseSelection(QTreeWidgetItem* item, Qt::KeyboardModifiers keys) {
  if (!item) return;
  selectionComplete_ = false;
  // Read before setCurrentItem moves the focus, as the Shift and Control branches need the earlier
  // item.
  QTreeWidgetItem* focused = currentItem();
  if (keys & Qt::ShiftModifier) {
    // An existing anchor stays, so repeated Shift clicks all measure from the same row.
    if (!anchor_) anchor_ = focused ? focused : item;
    SelectRange(anchor_, item);
  } else if (keys & Qt::ControlModifier) {
    if (onSelChanging) onSelChanging(item);
    // Read after onSelChanging, so a change made by that callback counts.
    const bool wasSelected = item->isSelected();
    const bool focusedSelected = focused && focused->isSelected();
    if (wasSelected) {
      item->setSelected(false);
    } else {
      setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
      item->setSelected(true);
    }
    // Puts the earlier focused item back to its state from before the toggle.
    if (focused && focused != item) focused->setSelected(focusedSelected);
    if (!anchor_) anchor_ = item;
  } else {
    clearSelection();
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    item->setSelected(true);
    anchor_ = item;
  }
  selectionComplete_ = true;
  // Called last, so the handler sees the finished selection.
  if (onSelChanged && (pressed_ || item)) onSelChanged(pressed_ ? pressed_ : item);
}

void CTreeCtrlEx::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QTreeWidget::mousePressEvent(event);
    return;
  }
  const QPoint point = event->position().toPoint();
  QTreeWidgetItem* item = itemAt(point);
  if (!item || !OnItemLabel(item, point)) {
    QTreeWidget::mousePressEvent(event);
    return;
  }
  // The base handler is not called on this path, so the focus is set here.
  setFocus(Qt::MouseFocusReason);
  pressed_ = item;
  pressPoint_ = point;
  if (item->isSelected()) {
    // The change waits for the release: a plain press on one of three selected items would
    // otherwise reduce the selection to that one before they could be dragged together.
    selectionPending_ = true;
  } else {
    ApplyMouseSelection(item, event->modifiers());
    selectionPending_ = false;
  }
  event->accept();
}

void CTreeCtrlEx::mouseReleaseEvent(QMouseEvent* event) {
  // Uses the keys held at the release and runs while pressed_ is still set. After a drag has
  // started nothing is pending, so the selection survives.
  if (selectionPending_ && pressed_) ApplyMouseSelection(pressed_, event->modifiers());
  selectionPending_ = false;
  pressed_ = nullptr;
  QTreeWidget::mouseReleaseEvent(event);
}

void CTreeCtrlEx::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) {
    QTreeWidget::mouseMoveEvent(event);
    return;
  }
  const QPoint point = event->position().toPoint();
  const int threshold = QApplication::startDragDistance();
  // Small movements are swallowed and not passed to the base class, which could change the
  // selection while the button is down.
  if (std::abs(point.x() - pressPoint_.x()) <= threshold && std::abs(point.y() - pressPoint_.y()) <= threshold) return;
  selectionPending_ = false;
  QTreeWidgetItem* item = pressed_;
  // Cleared before the callback, so one press starts at most one drag and the next moves go to the
  // base class.
  pressed_ = nullptr;
  if (dragAllowed && onBeginDrag) onBeginDrag(item, point);
}

void CTreeCtrlEx::mouseDoubleClickEvent(QMouseEvent* event) {
  // Looked up before the base handler, which may expand or collapse the item and move the rows.
  QTreeWidgetItem* item = itemAt(event->position().toPoint());
  QTreeWidget::mouseDoubleClickEvent(event);
  if (item && onDoubleClick) onDoubleClick(item);
}

void CTreeCtrlEx::focusInEvent(QFocusEvent* event) {
  QTreeWidget::focusInEvent(event);
  // Repaints all rows, so selected ones are drawn with the new focus state.
  viewport()->update();
}

void CTreeCtrlEx::focusOutEvent(QFocusEvent* event) {
  QTreeWidget::focusOutEvent(event);
  viewport()->update();
}

}  // namespace tavix::atlaseditor
