#pragma once
// A report-style list view: rows of texts in columns, no tree decoration, optional check
// boxes in the first column, one pointer-sized value per row. Rows and columns are
// addressed by index from 0.
#include <QColor>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tavix::ui {

class ReportListView : public QTreeWidget {
 public:
  explicit ReportListView(QWidget* parent = nullptr);
  ~ReportListView() override;

  // Column alignment, as the classic list view's formats.
  static constexpr int kFormatLeft = 0;
  static constexpr int kFormatRight = 1;
  static constexpr int kFormatCenter = 2;
  static constexpr int kHeaderPadding = 4;  // pixels between a heading and its section's sides

  // The headings in these colours (the platform's when invalid), each section ended by a
  // line and its text kept kHeaderPadding off its sides.
  void SetHeadingColours(QColor text, QColor back);

  void SetCheckBoxes(bool on);
  bool HasCheckBoxes() const { return checkBoxes_; }

  // Inserts a column before `column` (clamped to the end); width -1 keeps the default.
  // Returns the new column's index.
  int InsertColumn(int column, const std::string& heading, int format = kFormatLeft, int width = -1);
  int GetColumnCount() const { return columnCount(); }
  // One column of a list's fixed set: its English heading, width and format.
  struct Column {
    const char* heading;
    int width;
    int format = kFormatCenter;
  };
  // Replaces every column with these, the headings passed through `tr`.
  void SetColumns(std::span<const Column> columns, const std::function<std::string(const std::string&)>& tr);
  std::string GetColumnText(int column) const;
  bool DeleteColumn(int column);

  // Inserts a row before `row` (clamped to the end) with the text of column 0; -1 when
  // the list has no column. Returns the new row's index.
  int InsertItem(int row, const std::string& text);
  int GetItemCount() const { return topLevelItemCount(); }
  bool DeleteItem(int row);
  void DeleteAllItems();

  bool SetItemText(int row, int column, const std::string& text);
  std::string GetItemText(int row, int column) const;  // "" when out of range

  // Widens (never narrows) each shown column from `firstColumn` on to its widest text and
  // its heading; rows above `firstRow` are not measured again (a list that only grew needs
  // its new rows measured).
  void WidenColumnsToTexts(int firstColumn = 1, int firstRow = 0);

  bool SetCheck(int row, bool checked);
  bool GetCheck(int row) const;

  bool SetItemData(int row, intptr_t value);
  intptr_t GetItemData(int row) const;  // 0 when out of range

  // The current (focused) row, or the first selected one; -1 when none.
  int GetSelectionMark() const;
  // Selects or deselects one row and makes it current; in a single-selection list selecting
  // a row deselects the others, in a multi-selection list the others keep their state.
  bool SetItemSelected(int row, bool selected);
  std::vector<int> GetSelectedRows() const;

 private:
  QTreeWidgetItem* Row(int row) const;

  bool checkBoxes_ = false;
};

}  // namespace tavix::ui
