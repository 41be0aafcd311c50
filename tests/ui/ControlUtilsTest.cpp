// Date pickers, combo boxes, list boxes, report lists and menu helpers.
#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "ui/ControlUtils.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using ui::DateTimePicker;

// Checks small helpers that act on pickers, combo boxes, lists and menus the caller already has.
// Most tests walk a table of inputs and look at both the return value and the state left in the
// control, since a refused request must not disturb it. For a null control, the helpers that
// change something return -1, and those that only read return 0 or an empty text.
TEST(DateRangeTest, PickerTakesTheSharedRangeAndRefusesLaterDates) {
  DateTimePicker picker(true);
  ASSERT_EQ(SetDateRange2000To2020(&picker), 0);
  EXPECT_EQ(picker.RangeMin(), QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)));
  // The range runs to the last second of 2037, whatever the function's name suggests. Both ends
  // are inclusive, as the cases below show.
  EXPECT_EQ(picker.RangeMax(), QDateTime(QDate(2037, 12, 31), QTime(23, 59, 59)));
  EXPECT_EQ(picker.maximumDateTime(), picker.RangeMax());
  struct Case {
    QDateTime value;
    bool accepted;
    int valid;  // IsDateTimeCtrlValid after the attempt
  };
  const std::vector<Case> cases = {
      // Today's dates: the old limit of 2020-12-01 refused these.
      {QDateTime(QDate(2021, 6, 1), QTime(12, 0, 0)), true, 1},
      {QDateTime(QDate(2020, 12, 2), QTime(0, 0, 0)), true, 1},
      {QDateTime(QDate(2037, 12, 31), QTime(23, 59, 59)), true, 1},
      {QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)), true, 1},
      {QDateTime(QDate(2038, 1, 1), QTime(0, 0, 0)), false, 1},
      {QDateTime(QDate(1999, 12, 31), QTime(12, 0, 0)), false, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(picker.SetDate(c.value), c.accepted) << c.value.toString().toStdString();
    // A refused date does not make the picker invalid: after 2038-01-01 is turned down it still
    // holds a date inside the range.
    EXPECT_EQ(IsDateTimeCtrlValid(&picker), c.valid) << c.value.toString().toStdString();
    EXPECT_LE(picker.GetDate(), picker.RangeMax());
  }
  // Validity is about having a date at all, so clearing the date is what turns the answer to 0.
  picker.SetNoDate();
  EXPECT_EQ(IsDateTimeCtrlValid(&picker), 0);
  EXPECT_EQ(IsDateTimeCtrlValid(nullptr), 0);
  EXPECT_EQ(SetDateRange2000To2020(nullptr), -1);
}

// "Main" and "main" differ only in case, so a lookup that ignores case would stop at index 0 where
// 2 is expected. The parent widget owns the combo box and deletes it.
class ComboTest : public ::testing::Test {
 protected:
  ComboTest() : combo(new QComboBox(&parent)) {
    combo->addItems({"Main", "Sub", "main"});
    // QComboBox selects the first item by itself when an empty box is filled, so the selection is
    // cleared to start each test with none.
    combo->setCurrentIndex(-1);
  }
  QWidget parent;
  QComboBox* combo;
};

TEST_F(ComboTest, TextOfTheSelectedItem) {
  EXPECT_EQ(GetComboText(combo), "");
  combo->setCurrentIndex(1);
  EXPECT_EQ(GetComboText(combo), "Sub");
  // In an editable box currentText() follows the edit line, so this tells it apart from the text
  // of the item at the current index.
  combo->setEditable(true);
  combo->setEditText("typed");
  EXPECT_EQ(GetComboText(combo), "Sub");  // the item, not the edit text
  EXPECT_EQ(GetComboText(nullptr), "");
}

// The selection carries over from case to case: "main" moves it from 1 to 2, "Main" to 0, the
// three misses leave it at 0, and "Sub" moves it to 1. An empty text counts as a miss.
TEST_F(ComboTest, SelectComboTextIsExactAndKeepsTheSelectionWhenUnknown) {
  combo->setCurrentIndex(1);
  struct Case {
    std::string text;
    int result;
    int selected;
  };
  const std::vector<Case> cases = {
      {"main", 2, 2}, {"Main", 0, 0}, {"MAIN", -1, 0}, {"Mai", -1, 0}, {"", -1, 0}, {"Sub", 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SelectComboText(combo, c.text), c.result) << c.text;
    EXPECT_EQ(combo->currentIndex(), c.selected) << c.text;
  }
  EXPECT_EQ(SelectComboText(nullptr, "Main"), -1);
}

// The parent's font is enlarged first, so a width measured in the application's default font would
// come out too small.
TEST_F(ComboTest, DropWidthFitsTheWidestTextInTheParentsFont) {
  QFont font = parent.font();
  font.setPointSize(font.pointSize() + 6);
  parent.setFont(font);
  combo->addItem("A considerably longer stream profile name");
  ASSERT_EQ(FitComboDropWidth(combo), 0);
  const QFontMetrics metrics(parent.font());
  EXPECT_EQ(combo->view()->minimumWidth(), metrics.horizontalAdvance("A considerably longer stream profile name"));

  // Without a parent there is no font to measure with: the call still returns 0 but sets no width.
  // A null box gives -1.
  QComboBox orphan;
  orphan.addItem("Long long long long text");
  EXPECT_EQ(FitComboDropWidth(&orphan), 0);
  EXPECT_EQ(orphan.view()->minimumWidth(), 0);
  EXPECT_EQ(FitComboDropWidth(nullptr), -1);
}

// The box is 60 pixels wide and the path far wider, so the full text can be reached only by
// scrolling sideways.
TEST(ListBoxExtentTest, ScrollExtentIsTheWidestText) {
  QWidget parent;
  auto* list = new QListWidget(&parent);
  list->setGeometry(0, 0, 60, 80);
  const QString longText = QStringLiteral("D:/records/2024/camera-entrance-north/stream-main");
  list->addItems({"short", longText, "mid length"});
  const int widest = QFontMetrics(parent.font()).horizontalAdvance(longText);
  EXPECT_EQ(FitListBoxExtent(list), widest);
  // Each item takes the widest width, "short" included, not the width of its own text.
  for (int i = 0; i < list->count(); ++i) EXPECT_EQ(list->item(i)->sizeHint().width(), widest);
  parent.show();
  // Forces the layout now; otherwise the scroll bar's range might not be computed yet when it is
  // read.
  list->doItemsLayout();
  EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);

  QListWidget orphan;
  orphan.addItem("x");
  EXPECT_EQ(FitListBoxExtent(&orphan), 0);
  EXPECT_EQ(FitListBoxExtent(nullptr), -1);
}

// Fills two columns with three rows. "Cam A" and "cam a" differ only in case, and each address
// occurs once, so a wrong match or a wrong row shows.
class ReportListTest : public ::testing::Test {
 protected:
  ReportListTest() {
    list.InsertColumn(0, "Name");
    list.InsertColumn(1, "Address");
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Cam A", "10.0.0.1"}, {"Cam B", "10.0.0.2"}, {"cam a", "10.0.0.3"}};
    for (size_t i = 0; i < rows.size(); ++i) {
      list.InsertItem(static_cast<int>(i), rows[i].first);
      list.SetItemText(static_cast<int>(i), 1, rows[i].second);
    }
  }
  ui::ReportListView list;
};

// Only the named column is searched, so "Cam A" is not found in column 1. An empty text and a
// column that does not exist count as not found, not as errors.
TEST_F(ReportListTest, HasTextIsExactAndIgnoresTheEntryBeingEdited) {
  struct Case {
    int column;
    std::string text;
    std::string current;
    int result;
  };
  const std::vector<Case> cases = {
      {0, "Cam A", "", 1},
      {0, "cam A", "", 0},
      {0, "Cam A", "Cam A", 0},  // the entry being edited does not clash with itself
      {0, "Cam A", "Cam B", 1},
      {1, "10.0.0.3", "", 1},
      {1, "Cam A", "", 0},
      {0, "", "", 0},
      {5, "Cam A", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListCtrlHasText(&list, c.column, c.text, c.current), c.result)
        << c.column << " '" << c.text << "' '" << c.current << "'";
  }
  ui::ReportListView empty;
  empty.InsertColumn(0, "Name");
  EXPECT_EQ(ListCtrlHasText(&empty, 0, "Cam A", ""), 0);
  EXPECT_EQ(ListCtrlHasText(nullptr, 0, "Cam A", ""), 0);
}

// Swaps the addresses of rows 0 and 2 and leaves the names in place. Valid rows are 0 to 2 and
// valid columns 0 to 1, so row 3 and column 2 each give -1.
TEST_F(ReportListTest, SwapExchangesOneColumnOnly) {
  ASSERT_EQ(SwapListRowTexts(&list, 1, 0, 2), 0);
  EXPECT_EQ(list.GetItemText(0, 1), "10.0.0.3");
  EXPECT_EQ(list.GetItemText(2, 1), "10.0.0.1");
  EXPECT_EQ(list.GetItemText(0, 0), "Cam A");
  EXPECT_EQ(list.GetItemText(2, 0), "cam a");
  EXPECT_EQ(SwapListRowTexts(&list, 1, 0, 3), -1);
  EXPECT_EQ(SwapListRowTexts(&list, 2, 0, 1), -1);
  EXPECT_EQ(SwapListRowTexts(nullptr, 0, 0, 1), -1);
}

// A separator is added only after a last item that is not one itself. With "Logoff" in the menu
// the next call makes two entries, and the one after it adds nothing.
TEST(MenuHelpersTest, EnsureSeparatorAppendsAtMostOne) {
  ui::MenuModel menu;
  EXPECT_EQ(EnsureMenuSeparator(menu), 0);
  EXPECT_EQ(menu.GetMenuItemCount(), 0);  // an empty menu gets none
  AppendMenuItem(menu, "Logoff", 6255, ui::MF_ENABLED);
  EnsureMenuSeparator(menu);
  EnsureMenuSeparator(menu);
  ASSERT_EQ(menu.GetMenuItemCount(), 2);
  EXPECT_TRUE(menu.IsSeparator(1));
}

// Flags outside the enable state are masked off: MF_GRAYED | MF_CHECKED leaves MF_GRAYED alone.
TEST(MenuHelpersTest, AppendMenuItemAppliesTheEnableFlagsToTheNewItem) {
  struct Case {
    uint32_t enableFlags;
    uint32_t flags;
  };
  const std::vector<Case> cases = {
      {ui::MF_ENABLED, 0},
      {ui::MF_GRAYED, ui::MF_GRAYED},
      {ui::MF_DISABLED, ui::MF_DISABLED},
      {ui::MF_GRAYED | ui::MF_CHECKED, ui::MF_GRAYED},  // only enable flags count
  };
  ui::MenuModel menu;
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(AppendMenuItem(menu, "Item", 7000, cases[i].enableFlags), 0);
    // All items share the id 7000, so the new one is fetched by position. Flags applied by id
    // could land on an earlier item and would fail here.
    const ui::MenuItem* item = menu.GetItem(static_cast<int>(i));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->id, 7000u);
    EXPECT_EQ(item->text, "Item");
    EXPECT_EQ(item->flags, cases[i].flags) << i;
    EXPECT_TRUE(item->iconPath.empty());
  }
}

}  // namespace
}  // namespace tavix
