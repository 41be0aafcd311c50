/*
 * Small independent helpers that read or adjust a control passed in by the caller and keep no
 * state of their own. The public ones that take a pointer test it for null first and answer with a
 * fixed value. The two width helpers share WidestText, which measures with the parent's font.
 */
#include "ui/ControlUtils.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>
#include <algorithm>

#include "ui/base/DateRange.h"
#include "ui/base/ParseText.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ReportListView.h"

namespace tavix {

int SetDateRange2000To2020(ui::DateTimePicker* picker) {
  if (!picker) return -1;
  const QDateTime first(QDate(kFirstSupportedYear, 1, 1), QTime(0, 0, 0));
  const QDateTime last(QDate(kLastSupportedYear, 12, 31), QTime(23, 59, 59));
  return picker->SetRange(first, last) ? 0 : -1;
}

int IsDateTimeCtrlValid(ui::DateTimePicker* picker) {
  if (!picker || !picker->HasDate()) return 0;
  const QDate date = picker->GetDate().date();
  // The year test comes before the casts to unsigned: a year of -1 would otherwise turn into a
  // huge positive number.
  if (!date.isValid() || date.year() < 0) return 0;
  return IsDateInRange(static_cast<unsigned>(date.year()), static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()))
             ? 1
             : 0;
}

std::string GetComboText(QComboBox* combo) {
  if (!combo || combo->currentIndex() < 0) return {};
  return combo->itemText(combo->currentIndex()).toStdString();
}

int SelectComboText(QComboBox* combo, const std::string& text) {
  if (!combo) return -1;
  const QString wanted = QString::fromStdString(text);
  for (int i = 0; i < combo->count(); ++i) {
    if (combo->itemText(i) == wanted) {
      combo->setCurrentIndex(i);
      return i;
    }
  }
  return -1;
}

namespace {

template <class TextAt>
int WidestText(const QWidget* measureWith, int count, TextAt textAt) {
  const QFontMetrics metrics(measureWith->font());
  int widest = 0;
  for (int i = 0; i < count; ++i) widest = std::max(widest, metrics.horizontalAdvance(textAt(i)));
  return widest;
}

}  // namespace

int FitComboDropWidth(QComboBox* combo) {
  if (!combo) return -1;
  QWidget* parent = combo->parentWidget();
  if (!parent) return 0;
  const int widest = WidestText(parent, combo->count(), [combo](int i) { return combo->itemText(i); });
  // This is a minimum, not a fixed width: with items of 40 and 120 pixels the list may not shrink
  // below 120 but can be wider.
  combo->view()->setMinimumWidth(widest);
  return 0;
}

int FitListBoxExtent(QListWidget* list) {
  if (!list) return -1;
  QWidget* parent = list->parentWidget();
  if (!parent) return 0;
  const int widest = WidestText(parent, list->count(), [list](int i) { return list->item(i)->text(); });
  // Items as wide as the extent make the view's scroll range that wide.
  list->setTextElideMode(Qt::ElideNone);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  for (int i = 0; i < list->count(); ++i) {
    QListWidgetItem* item = list->item(i);
    // An explicit size hint from an earlier call would be returned by sizeHintForRow, so it is
    // cleared first to get the row's natural height; the width is then forced to the common
    // extent.
    item->setSizeHint(QSize());
    const int height = std::max(list->sizeHintForRow(i), 1);
    item->setSizeHint(QSize(widest, height));
  }
  return widest;
}

int ListCtrlHasText(ui::ReportListView* list, int column, const std::string& text, const std::string& currentText) {
  if (!list) return 0;
  for (int row = 0; row < list->GetItemCount(); ++row) {
    const std::string cell = list->GetItemText(row, column);
    if (cell != text) continue;
    // Here cell already equals text, so the skip applies only if text and currentText are the
    // same: looking for "A" with current "A" gives 0, while looking for "B" with current "A" gives
    // 1 when a row holds "B".
    if (!currentText.empty() && cell == currentText) continue;
    return 1;
  }
  return 0;
}

int SwapListRowTexts(ui::ReportListView* list, int column, int row1, int row2) {
  if (!list || column < 0 || column >= list->GetColumnCount()) return -1;
  const int count = list->GetItemCount();
  if (row1 < 0 || row1 >= count || row2 < 0 || row2 >= count) return -1;
  // A copy is kept because the next call overwrites row1's cell. Only this column's text moves;
  // the rows' other columns stay.
  const std::string first = list->GetItemText(row1, column);
  list->SetItemText(row1, column, list->GetItemText(row2, column));
  list->SetItemText(row2, column, first);
  return 0;
}

int EnsureMenuSeparator(ui::MenuModel& menu) {
  const int count = menu.GetMenuItemCount();
  // Checking the last item makes repeated calls harmless: a second call finds the separator and
  // adds nothing.
  if (count > 0 && !menu.IsSeparator(count - 1)) menu.AppendMenu(ui::MF_SEPARATOR);
  return 0;
}

int AppendMenuItem(ui::MenuModel& menu, const std::string& text, uint32_t id, uint32_t enableFlags) {
  // The flags go on the new item itself: an earlier item may carry the same id.
  menu.AppendMenu(ui::MF_STRING | (enableFlags & (ui::MF_GRAYED | ui::MF_DISABLED)), id, text);
  return 0;
}

}  // namespace tavix
