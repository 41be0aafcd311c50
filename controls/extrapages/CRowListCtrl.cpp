/*
 * Paints the cells of a report list so that a selected row is highlighted across its columns and
 * long texts end in dots. The constructor installs the object as the list's delegate. For each
 * cell the view calls paint, which fills the background, has ShortenText fit the text to the
 * column and draws the result.
 */
#include "controls/extrapages/CRowListCtrl.h"

#include <QHeaderView>
#include <QPainter>
#include <QTreeWidget>

namespace tavix::extrapages {

// setItemDelegate does not take ownership; the list deletes the delegate because it is also its
// parent.
CRowListCtrl::CRowListCtrl(ui::ReportListView* list) : QStyledItemDelegate(list), list_(list) {
  list->setItemDelegate(this);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setAllColumnsShowFocus(true);
  // The highlight reaches the client width: the last column takes the rest of the row.
  list->header()->setStretchLastSection(true);
}

// Drops characters from the end until the rest, the offset and the dots fit. With 10 pixels a
// character, dots of 12, an offset of 6 and a width of 60, "ABCDEFGH" becomes "ABCD..." (58). At
// least one character stays, so in a very narrow column the result can still be too wide.
QString CRowListCtrl::ShortenText(const QFontMetrics& metrics, const QString& text, int columnWidth, int offset) {
  if (text.isEmpty() || metrics.horizontalAdvance(text) + offset <= columnWidth) return text;
  const QString dots = QStringLiteral("...");
  const int dotsWidth = metrics.horizontalAdvance(dots);
  QString cut = text;
  while (cut.size() > 1) {
    int drop = 1;
    // A surrogate pair is one character in two units; removing only half would leave an invalid
    // one.
    if (cut.size() >= 2 && cut.at(cut.size() - 1).isLowSurrogate() && cut.at(cut.size() - 2).isHighSurrogate()) drop = 2;
    if (cut.size() - drop < 1) break;
    cut.chop(drop);
    if (metrics.horizontalAdvance(cut) + offset + dotsWidth <= columnWidth) break;
  }
  return cut + dots;
}

void CRowListCtrl::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  painter->save();
  const QPalette& palette = option.palette;
  // A selected row shows as selected also while the list has no focus.
  const bool highlighted = option.state & QStyle::State_Selected;
  // The Active colours are used whatever the focus, as the option's own group would grey the row.
  painter->fillRect(option.rect, highlighted ? palette.brush(QPalette::Active, QPalette::Highlight)
                                             : palette.brush(QPalette::Active, QPalette::Base));
  painter->setPen(highlighted ? palette.color(QPalette::Active, QPalette::HighlightedText)
                              : palette.color(QPalette::Active, QPalette::Text));
  painter->setFont(option.font);
  const bool first = index.column() == 0;
  const int inset = first ? kFirstInset : kInset;
  const int offset = first ? kFirstOffset : kOffset;
  const QString text = index.data(Qt::DisplayRole).toString();
  const QString shown = ShortenText(option.fontMetrics, text, option.rect.width(), offset);
  Qt::Alignment align = Qt::AlignLeft;
  // Only a text shown whole follows the item's alignment; a shortened one stays left, so that its
  // beginning is what the reader sees.
  if (shown == text) {
    const QVariant stored = index.data(Qt::TextAlignmentRole);
    if (stored.isValid()) align = Qt::Alignment(stored.toInt()) & Qt::AlignHorizontal_Mask;
  }
  const QRect area = option.rect.adjusted(inset, 0, -inset, 0);
  painter->drawText(area, static_cast<int>(align | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip), shown);
  painter->restore();
}

}  // namespace tavix::extrapages
