#pragma once
// The row list of the wireless pages: a report list whose rows it draws itself. A selected
// row is highlighted across the whole width whether or not the list has the focus, and a
// cell text that does not fit its column is cut and ended with "..." (then drawn
// left-aligned; a whole text keeps its column's alignment).
#include <QStyledItemDelegate>

#include "ui/kit/ReportListView.h"

namespace tavix::extrapages {

class CRowListCtrl : public QStyledItemDelegate {
 public:
  // Draws the list's rows from now on; owned by the list.
  explicit CRowListCtrl(ui::ReportListView* list);

  // The text to draw in a column of that width: whole when it fits with the offset, else
  // cut by whole characters from its end until it fits with "..." added (at least one
  // character stays).
  static QString ShortenText(const QFontMetrics& metrics, const QString& text, int columnWidth, int offset);
  // Cell insets and shortening offsets: the first column, then the others.
  static constexpr int kFirstInset = 2;
  static constexpr int kFirstOffset = 4;
  static constexpr int kInset = 6;
  static constexpr int kOffset = 12;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  ui::ReportListView* list_;
};

}  // namespace tavix::extrapages
