#pragma once
// The picture manager's list: a report list whose rows can be disabled. A disabled row is
// drawn in the grey-text colour and mouse presses and double clicks on it (any button) do
// not reach the list. The flags run parallel to the rows: a new row starts enabled, a
// removed row takes its flag with it, emptying the list empties them.
#include <QModelIndex>
#include <cstdint>
#include <vector>

#include "ui/kit/ReportListView.h"

class QMouseEvent;

namespace tavix::atlaseditor {

class CListCtrlEx : public ui::ReportListView {
 public:
  struct ITEMDATA {
    int32_t bEnabled = 1;  // non-zero: enabled
  };

  explicit CListCtrlEx(QWidget* parent = nullptr);
  ~CListCtrlEx() override;

  // The first selected row in row order; -1 when none.
  int GetFirstSelectedItem() const;
  // Sets the row's flag and redraws the row; nothing for a row that does not exist.
  void SetItemEnabled(int index, bool enabled);
  // The row's flag; false for a row that does not exist.
  bool IsItemEnabled(int index) const;
  size_t FlagCount() const { return items_.size(); }

 protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // True when the row under the point has a flag and it is zero.
  bool IsDisabledAt(const QPoint& point) const;

  std::vector<ITEMDATA> items_;
};

}  // namespace tavix::atlaseditor
