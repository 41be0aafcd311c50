/*
 * Gives a QTreeWidget the index-based calls of a flat list, with each row a top-level item. Row
 * turns an index into its item or null, and the row methods built on it answer a bad index with
 * false, 0 or an empty text. Columns can only be added or dropped at the end, so inserting or
 * deleting one elsewhere moves headings, alignments and cell texts by hand. The header item holds
 * each column's alignment, which later rows copy, and checkBoxes_ decides whether present and
 * later rows carry a check state.
 */
#include "ui/kit/ReportListView.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <algorithm>

namespace tavix::ui {
namespace {

// A role of its own keeps the row's value apart from the text and check state, which also sit in
// column 0.
constexpr int kDataRole = Qt::UserRole + 1;

Qt::Alignment AlignmentOf(int format) {
  switch (format) {
    case ReportListView::kFormatRight:
      return Qt::AlignRight | Qt::AlignVCenter;
    case ReportListView::kFormatCenter:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

}  // namespace

ReportListView::ReportListView(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setColumnCount(0);
  header()->setStretchLastSection(false);
  SetHeadingColours({}, {});
}

void ReportListView::SetHeadingColours(QColor text, QColor back) {
  // A right-aligned heading then never runs into a left-aligned one beside it.
  const QString colour = text.isValid() ? text.name() : QStringLiteral("palette(button-text)");
  const QString ground = back.isValid() ? back.name() : QStringLiteral("palette(button)");
  // The line's colour comes from the ground: below lightness 128 it is 1.9 times as bright,
  // otherwise the brightness is divided by 1.4. A grey of 64 gives a line of about 121, a grey of
  // 210 one of 150.
  const QString line = back.isValid() ? (back.lightness() < 128 ? back.lighter(190) : back.darker(140)).name()
                                      : QStringLiteral("palette(shadow)");
  // The first arg call fills %1 to %3 in one go; the second then fills %4, the lowest marker left.
  header()->setStyleSheet(QStringLiteral("QHeaderView::section { color: %1; background: %2; border: none;"
                                         " border-right: 1px solid %3; border-bottom: 1px solid %3; padding: 1px %4px; }")
                              .arg(colour, ground, line)
                              .arg(kHeaderPadding));
}

ReportListView::~ReportListView() = default;

void ReportListView::SetCheckBoxes(bool on) {
  checkBoxes_ = on;
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = topLevelItem(i);
    if (on) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      // Only rows without a state get one, so switching the boxes on a second time keeps the
      // ticks.
      if (item->data(0, Qt::CheckStateRole).isNull()) item->setCheckState(0, Qt::Unchecked);
    } else {
      item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
      // The view draws a box wherever a check state is set, so clearing the flag alone would leave
      // it visible. The ticks are lost with the state.
      item->setData(0, Qt::CheckStateRole, QVariant());
    }
  }
}

int ReportListView::InsertColumn(int column, const std::string& heading, int format, int width) {
  const int count = columnCount();
  column = std::clamp(column, 0, count);
  // Qt has no column insertion: grow by one and shift the texts right of the new column.
  QTreeWidgetItem* head = headerItem();
  setColumnCount(count + 1);
  // Runs from the right so that each column is read before it is overwritten. Inserting at 1 into
  // A, B, C copies C to 3, then B to 2, and leaves 1 for the new column. Check states and row
  // values stay in column 0, since only texts and alignments move in the rows.
  for (int c = count; c > column; --c) {
    head->setText(c, head->text(c - 1));
    head->setTextAlignment(c, Qt::Alignment::fromInt(head->textAlignment(c - 1)));
    setColumnWidth(c, columnWidth(c - 1));
    for (int i = 0; i < topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = topLevelItem(i);
      item->setText(c, item->text(c - 1));
      item->setTextAlignment(c, Qt::Alignment::fromInt(item->textAlignment(c - 1)));
    }
  }
  head->setText(column, QString::fromStdString(heading));
  head->setTextAlignment(column, AlignmentOf(format));
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = topLevelItem(i);
    // After the shift this position still holds the text of the column that moved right, so it is
    // blanked.
    item->setText(column, QString());
    item->setTextAlignment(column, AlignmentOf(format));
  }
  if (width >= 0) setColumnWidth(column, width);
  return column;
}

std::string ReportListView::GetColumnText(int column) const {
  if (column < 0 || column >= columnCount()) return {};
  return headerItem()->text(column).toStdString();
}

// Rows are not removed: they stay in the list with blank cells, because InsertColumn blanks the
// new column in each row. Adding at the current count keeps the order of the given columns.
void ReportListView::SetColumns(std::span<const Column> columns,
                                const std::function<std::string(const std::string&)>& tr) {
  while (GetColumnCount() > 0) DeleteColumn(0);
  for (const Column& c : columns) InsertColumn(GetColumnCount(), tr(c.heading), c.format, c.width);
}

bool ReportListView::DeleteColumn(int column) {
  const int count = columnCount();
  if (column < 0 || column >= count) return false;
  QTreeWidgetItem* head = headerItem();
  // Runs from the left, the reverse of InsertColumn, for the same reason. Deleting 1 from A, B, C
  // copies C to 1, and the last column is then cut off.
  for (int c = column; c + 1 < count; ++c) {
    head->setText(c, head->text(c + 1));
    head->setTextAlignment(c, Qt::Alignment::fromInt(head->textAlignment(c + 1)));
    for (int i = 0; i < topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = topLevelItem(i);
      item->setText(c, item->text(c + 1));
      item->setTextAlignment(c, Qt::Alignment::fromInt(item->textAlignment(c + 1)));
    }
  }
  setColumnCount(count - 1);
  return true;
}

int ReportListView::InsertItem(int row, const std::string& text) {
  if (columnCount() == 0) return -1;
  row = std::clamp(row, 0, topLevelItemCount());
  auto* item = new QTreeWidgetItem();
  // Replaces Qt's default item flags, which would also allow ticking and drag and drop.
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled |
                 (checkBoxes_ ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
  item->setText(0, QString::fromStdString(text));
  // Qt does not pass a heading's alignment on to the cells, so each new row copies it.
  for (int c = 0; c < columnCount(); ++c) item->setTextAlignment(c, Qt::Alignment::fromInt(headerItem()->textAlignment(c)));
  if (checkBoxes_) item->setCheckState(0, Qt::Unchecked);
  insertTopLevelItem(row, item);
  return row;
}

bool ReportListView::DeleteItem(int row) {
  QTreeWidgetItem* item = Row(row);
  if (!item) return false;
  // Taking the item out of the tree hands its ownership to the caller, so it has to be deleted
  // here.
  delete takeTopLevelItem(row);
  return true;
}

void ReportListView::DeleteAllItems() { clear(); }

bool ReportListView::SetItemText(int row, int column, const std::string& text) {
  QTreeWidgetItem* item = Row(row);
  if (!item || column < 0 || column >= columnCount()) return false;
  item->setText(column, QString::fromStdString(text));
  return true;
}

std::string ReportListView::GetItemText(int row, int column) const {
  QTreeWidgetItem* item = Row(row);
  if (!item || column < 0 || column >= columnCount()) return {};
  return item->text(column).toStdString();
}

bool ReportListView::SetCheck(int row, bool checked) {
  QTreeWidgetItem* item = Row(row);
  // Refused while the boxes are off, since setting a state would make a box appear on this row.
  if (!item || !checkBoxes_) return false;
  item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  return true;
}

bool ReportListView::GetCheck(int row) const {
  QTreeWidgetItem* item = Row(row);
  return item && checkBoxes_ && item->checkState(0) == Qt::Checked;
}

bool ReportListView::SetItemData(int row, intptr_t value) {
  QTreeWidgetItem* item = Row(row);
  if (!item) return false;
  item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(value)));
  return true;
}

intptr_t ReportListView::GetItemData(int row) const {
  QTreeWidgetItem* item = Row(row);
  if (!item) return 0;
  // A row that was never given a value holds an empty variant, which converts to 0.
  return static_cast<intptr_t>(item->data(0, kDataRole).toLongLong());
}

int ReportListView::GetSelectionMark() const {
  // The current row counts only while it is selected. If row 2 is current but deselected and rows
  // 4 and 6 are selected, the answer is 4.
  if (QTreeWidgetItem* current = currentItem()) {
    const int row = indexOfTopLevelItem(current);
    if (row >= 0 && current->isSelected()) return row;
  }
  const std::vector<int> rows = GetSelectedRows();
  return rows.empty() ? -1 : rows.front();
}

bool ReportListView::SetItemSelected(int row, bool selected) {
  QTreeWidgetItem* item = Row(row);
  if (!item) return false;
  if (selected) {
    const bool single = selectionMode() == QAbstractItemView::SingleSelection;
    // In a multi-selection list NoUpdate moves the current row without touching the selection, and
    // setSelected then adds the row. With 1 and 3 selected, selecting 5 gives 1, 3 and 5, with 5
    // current.
    setCurrentItem(item, 0, single ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
    item->setSelected(true);
  } else {
    item->setSelected(false);
  }
  return true;
}

std::vector<int> ReportListView::GetSelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < topLevelItemCount(); ++i) {
    if (topLevelItem(i)->isSelected()) rows.push_back(i);
  }
  return rows;
}

QTreeWidgetItem* ReportListView::Row(int row) const {
  if (row < 0 || row >= topLevelItemCount()) return nullptr;
  return topLevelItem(row);
}

void ReportListView::WidenColumnsToTexts(int firstColumn, int firstRow) {
  constexpr int kPadding = 12;
  const QFontMetrics metrics(font());
  for (int c = std::max(0, firstColumn); c < GetColumnCount(); ++c) {
    // A hidden column reports a width of 0, which any text would exceed.
    if (isColumnHidden(c)) continue;
    int need = header()->sectionSizeHint(c);
    for (int row = std::max(0, firstRow); row < GetItemCount(); ++row) {
      // With a widest text of 80 pixels the column needs 92: one of 70 is widened to 92, one of
      // 100 stays.
      need = std::max(need, metrics.horizontalAdvance(QString::fromStdString(GetItemText(row, c))) + kPadding);
    }
    if (need > columnWidth(c)) setColumnWidth(c, need);
  }
}

}  // namespace tavix::ui
