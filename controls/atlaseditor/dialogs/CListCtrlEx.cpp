/*
 * Keeps an enabled flag for each top-level row of a report list and applies it to painting and
 * mouse input. The constructor ties items_ to the model's insert, remove and reset signals, so
 * callers add and delete rows as usual and the flags follow. SetItemEnabled changes a flag by row
 * number; drawRow and IsDisabledAt read it, the latter for both mouse handlers.
 */
#include "controls/atlaseditor/dialogs/CListCtrlEx.h"

#include <QAbstractItemModel>
#include <QMouseEvent>
#include <QPalette>
#include <QStyleOptionViewItem>
#include <algorithm>

namespace tavix::atlaseditor {

CListCtrlEx::CListCtrlEx(QWidget* parent) : ui::ReportListView(parent) {
  QAbstractItemModel* rows = model();
  connect(rows, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parentIndex, int first, int last) {
    // Child rows carry no flag; counting them would shift the flags of the top-level rows.
    if (parentIndex.isValid()) return;
    const size_t at = std::min(items_.size(), static_cast<size_t>(first));
    // Both ends are inclusive: first 1 and last 2 insert two enabled flags, and the old flag 1
    // moves to position 3.
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), static_cast<size_t>(last - first + 1), ITEMDATA{});
  });
  connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          [this](const QModelIndex& parentIndex, int first, int last) {
            if (parentIndex.isValid() || static_cast<size_t>(first) >= items_.size()) return;
            // With four flags, first 1 and last 5, end becomes min(4, 6) = 4 and flags 1 to 3 go.
            const size_t end = std::min(items_.size(), static_cast<size_t>(last) + 1);
            items_.erase(items_.begin() + first, items_.begin() + static_cast<std::ptrdiff_t>(end));
          });
  // A model reset does not announce its rows one by one, so the flags are dropped here.
  connect(rows, &QAbstractItemModel::modelReset, this, [this] { items_.clear(); });
}

CListCtrlEx::~CListCtrlEx() = default;

int CListCtrlEx::GetFirstSelectedItem() const {
  const std::vector<int> rows = GetSelectedRows();
  return rows.empty() ? -1 : rows.front();
}

void CListCtrlEx::SetItemEnabled(int index, bool enabled) {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return;
  items_[static_cast<size_t>(index)].bEnabled = enabled ? 1 : 0;
  if (QTreeWidgetItem* row = topLevelItem(index)) {
    const QRect area = visualItemRect(row);
    // Repaints a strip across the whole viewport, because the grey text covers every column of the
    // row.
    viewport()->update(QRect(0, area.top(), viewport()->width(), area.height()));
  }
}

bool CListCtrlEx::IsItemEnabled(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return false;
  return items_[static_cast<size_t>(index)].bEnabled != 0;
}

void CListCtrlEx::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // A child's row number counts within its parent and would pick the flag of an unrelated
  // top-level row, so children take the normal path.
  const int row = index.parent().isValid() ? -1 : index.row();
  if (row < 0 || static_cast<size_t>(row) >= items_.size() || items_[static_cast<size_t>(row)].bEnabled != 0) {
    ui::ReportListView::drawRow(painter, option, index);
    return;
  }
  QStyleOptionViewItem grey = option;
  // The colour comes from the palette's disabled group but is set for all groups, so the row is
  // grey whether or not the list is active.
  const QColor greyText = option.palette.color(QPalette::Disabled, QPalette::Text);
  grey.palette.setColor(QPalette::Text, greyText);
  grey.palette.setColor(QPalette::WindowText, greyText);
  ui::ReportListView::drawRow(painter, grey, index);
}

bool CListCtrlEx::IsDisabledAt(const QPoint& point) const {
  const QModelIndex index = indexAt(point);
  if (!index.isValid() || index.parent().isValid()) return false;
  const size_t row = static_cast<size_t>(index.row());
  // A row without a flag counts as not disabled here, whereas IsItemEnabled answers false for it.
  return row < items_.size() && items_[row].bEnabled == 0;
}

void CListCtrlEx::mousePressEvent(QMouseEvent* event) {
  if (IsDisabledAt(event->position().toPoint())) {
    event->accept();
    return;
  }
  ui::ReportListView::mousePressEvent(event);
}

void CListCtrlEx::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt delivers a double click as its own event, so the check in mousePressEvent does not cover
  // it.
  if (IsDisabledAt(event->position().toPoint())) {
    event->accept();
    return;
  }
  ui::ReportListView::mouseDoubleClickEvent(event);
}

}  // namespace tavix::atlaseditor
