// The report list, the date picker with a no-date state and the address box.
#include <gtest/gtest.h>

#include "ui/kit/DateTimePicker.h"
#include "ui/kit/IpAddressEdit.h"
#include "ui/kit/ReportListView.h"

namespace tavix::ui {
namespace {

// Exercises three widgets directly through their own calls: a list of rows and columns with
// checks, row data and selection, a date picker that guards its range, and an edit box that turns
// dotted text into a 32-bit number and back. Steps within a test build on each other, so their
// order matters: inserting or deleting a row or column shifts the indexes that later lines use.
// Refused calls are checked both for their return value and for leaving the old state alone.
TEST(ReportListViewTest, RowsColumnsAndTexts) {
  ReportListView list;
  EXPECT_EQ(list.InsertItem(0, "no columns yet"), -1);
  EXPECT_EQ(list.InsertColumn(0, "Name"), 0);
  EXPECT_EQ(list.InsertColumn(5, "Port"), 1);  // clamped to the end
  EXPECT_EQ(list.InsertItem(0, "Gate"), 0);
  // Row positions are clamped like column positions: with one row present, 9 becomes 1.
  EXPECT_EQ(list.InsertItem(9, "Yard"), 1);
  EXPECT_EQ(list.InsertItem(0, "Hall"), 0);
  ASSERT_EQ(list.GetItemCount(), 3);
  // Row 1 is Gate by now, because Hall went in at 0 and pushed it down.
  EXPECT_TRUE(list.SetItemText(1, 1, "8000"));
  // A column inserted in the middle moves the later texts right.
  EXPECT_EQ(list.InsertColumn(1, "Address"), 1);
  EXPECT_EQ(list.GetColumnCount(), 3);
  EXPECT_EQ(list.GetColumnText(1), "Address");
  EXPECT_EQ(list.GetColumnText(2), "Port");
  EXPECT_EQ(list.GetItemText(1, 0), "Gate");
  // The cells of a newly inserted column read as empty text.
  EXPECT_EQ(list.GetItemText(1, 1), "");
  EXPECT_EQ(list.GetItemText(1, 2), "8000");
  EXPECT_TRUE(list.DeleteColumn(1));
  EXPECT_EQ(list.GetItemText(1, 1), "8000");

  struct Bad {
    int row;
    int column;
  };
  // With three rows and two columns, these are the positions just before the start and just past
  // the end in each direction. Reading there gives an empty text, writing gives false.
  for (const Bad& b : std::vector<Bad>{{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
    EXPECT_FALSE(list.SetItemText(b.row, b.column, "x")) << b.row << "," << b.column;
    EXPECT_EQ(list.GetItemText(b.row, b.column), "") << b.row << "," << b.column;
  }
  EXPECT_TRUE(list.DeleteItem(0));
  EXPECT_FALSE(list.DeleteItem(5));
  EXPECT_EQ(list.GetItemText(0, 0), "Gate");
  list.DeleteAllItems();
  EXPECT_EQ(list.GetItemCount(), 0);
  // Clearing the rows leaves the columns; two remain after Address was deleted.
  EXPECT_EQ(list.GetColumnCount(), 2);
}

TEST(ReportListViewTest, ChecksDataAndSelection) {
  ReportListView list;
  list.InsertColumn(0, "Channel");
  list.InsertItem(0, "One");
  list.InsertItem(1, "Two");
  EXPECT_FALSE(list.SetCheck(0, true));  // no check boxes yet
  EXPECT_FALSE(list.GetCheck(0));
  list.SetCheckBoxes(true);
  // Rows inserted before the boxes were switched on can be checked too, and start unchecked.
  EXPECT_TRUE(list.SetCheck(1, true));
  EXPECT_TRUE(list.GetCheck(1));
  EXPECT_FALSE(list.GetCheck(0));
  list.InsertItem(2, "Three");
  EXPECT_FALSE(list.GetCheck(2));
  EXPECT_TRUE(list.SetCheck(2, true));

  // Needs 37 bits, so a list that kept only 32 bits of the row data would fail here on a 64-bit
  // build.
  const intptr_t big = static_cast<intptr_t>(0x123456789ALL);
  EXPECT_TRUE(list.SetItemData(0, big));
  EXPECT_TRUE(list.SetItemData(1, -5));
  EXPECT_EQ(list.GetItemData(0), big);
  EXPECT_EQ(list.GetItemData(1), -5);
  EXPECT_EQ(list.GetItemData(2), 0);
  // 0 comes back both for a row without data and for a row that does not exist; only the result of
  // SetItemData tells them apart.
  EXPECT_EQ(list.GetItemData(7), 0);
  EXPECT_FALSE(list.SetItemData(7, 1));

  EXPECT_EQ(list.GetSelectionMark(), -1);
  EXPECT_TRUE(list.SetItemSelected(2, true));
  EXPECT_EQ(list.GetSelectionMark(), 2);
  EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{2});
  EXPECT_TRUE(list.SetItemSelected(2, false));
  // Deselecting the only selected row takes the mark back to -1, the value for no selection.
  EXPECT_EQ(list.GetSelectionMark(), -1);
  EXPECT_FALSE(list.SetItemSelected(3, true));
}

TEST(ReportListViewTest, SelectingARowKeepsTheOthersOnlyInAMultiSelectionList) {
  struct Case {
    QAbstractItemView::SelectionMode mode;
    std::vector<int> selected;
  };
  // Rows 0 and 2 are selected in turn. Single selection drops 0 when 2 is selected, the other
  // modes keep both, and the mark is 2, the later row, in all three.
  for (const Case& c : std::vector<Case>{{QAbstractItemView::SingleSelection, {2}},
                                         {QAbstractItemView::ExtendedSelection, {0, 2}},
                                         {QAbstractItemView::MultiSelection, {0, 2}}}) {
    ReportListView list;
    list.setSelectionMode(c.mode);
    list.InsertColumn(0, "Name");
    for (int i = 0; i < 3; ++i) list.InsertItem(i, "row");
    ASSERT_TRUE(list.SetItemSelected(0, true));
    ASSERT_TRUE(list.SetItemSelected(2, true));
    EXPECT_EQ(list.GetSelectedRows(), c.selected) << c.mode;
    EXPECT_EQ(list.GetSelectionMark(), 2) << c.mode;
  }
}

TEST(ReportListViewTest, WideningFromARowMeasuresOnlyTheRowsFromThere) {
  ReportListView list;
  list.InsertColumn(0, "N");
  list.InsertColumn(1, "Name");
  list.InsertItem(0, "1");
  list.SetItemText(0, 1, std::string(60, 'W'));
  list.InsertItem(1, "2");
  list.SetItemText(1, 1, "short");
  list.setColumnWidth(1, 10);
  list.WidenColumnsToTexts(1, 1);
  // Saved before the next call, which widens the same column. From row 1 only "short" is measured;
  // without the second argument the 60 letters of row 0 count as well.
  const int fromSecond = list.columnWidth(1);
  list.WidenColumnsToTexts(1);
  EXPECT_GT(list.columnWidth(1), fromSecond) << "the long first row was not measured from row 1";
  EXPECT_GT(fromSecond, 10);
}

class DatePickerTest : public ::testing::Test {
 protected:
  const QDateTime min{QDate(2000, 1, 1), QTime(0, 0, 0)};
  const QDateTime max{QDate(2037, 12, 31), QTime(23, 59, 59)};
};

TEST_F(DatePickerTest, RangeRefusesDatesOutsideAndKeepsTheValue) {
  DateTimePicker picker;
  ASSERT_TRUE(picker.SetRange(min, max));
  EXPECT_EQ(picker.RangeMin(), min);
  EXPECT_EQ(picker.RangeMax(), max);
  ASSERT_TRUE(picker.SetDate(QDateTime(QDate(2021, 6, 1), QTime(8, 30, 0))));
  struct Case {
    QDateTime value;
    bool accepted;
  };
  // Both ends of the range are accepted. The two dates outside miss it by one second each, and an
  // invalid date is refused like them.
  const std::vector<Case> cases = {
      {min, true},
      {max, true},
      {QDateTime(QDate(2038, 1, 1), QTime(0, 0, 0)), false},
      {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), false},
      {QDateTime(), false},
  };
  for (const Case& c : cases) {
    // Read afresh for each case, since accepted values change it: once max is accepted, the three
    // refusals must leave max in place.
    const QDateTime before = picker.GetDate();
    EXPECT_EQ(picker.SetDate(c.value), c.accepted) << c.value.toString().toStdString();
    EXPECT_EQ(picker.GetDate(), c.accepted ? c.value : before);
  }
  // Reversed ends or an invalid one are refused, and the earlier range stays in force.
  EXPECT_FALSE(picker.SetRange(max, min));
  EXPECT_FALSE(picker.SetRange(QDateTime(), max));
  EXPECT_EQ(picker.RangeMin(), min);
  // Without a no-date state the picker always holds a date.
  EXPECT_FALSE(picker.SetNoDate());
  EXPECT_TRUE(picker.HasDate());
}

TEST_F(DatePickerTest, NoDateState) {
  DateTimePicker picker(true);
  ASSERT_TRUE(picker.SetRange(min, max));
  // Allowing the no-date state does not start the picker in it.
  EXPECT_TRUE(picker.HasDate());
  EXPECT_TRUE(picker.SetNoDate());
  EXPECT_FALSE(picker.HasDate());
  // Without a date an invalid QDateTime comes back, not the last date held.
  EXPECT_FALSE(picker.GetDate().isValid());
  EXPECT_EQ(picker.text(), QStringLiteral("--"));
  // A new range keeps the no-date state.
  ASSERT_TRUE(picker.SetRange(min.addYears(1), max));
  EXPECT_FALSE(picker.HasDate());
  const QDateTime value(QDate(2030, 2, 3), QTime(4, 5, 6));
  EXPECT_TRUE(picker.SetDate(value));
  EXPECT_TRUE(picker.HasDate());
  EXPECT_EQ(picker.GetDate(), value);
}

TEST(IpAddressEditTest, AddressesInAndOut) {
  IpAddressEdit edit;
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  };
  const std::vector<Case> cases = {
      {"192.168.1.10", true, 0xC0A8010Au}, {"0.0.0.0", true, 0},     {"255.255.255.254", true, 0xFFFFFFFEu},
      {"10.0.0", false, 0},                {"256.1.1.1", false, 0}, {"1.2.3.4.5", false, 0},
      {"1..3.4", false, 0},                {"a.b.c.d", false, 0},   {"", false, 0},
  };
  for (const Case& c : cases) {
    edit.setText(c.text);
    // Starts as the opposite of the expected flag, so the check fails if GetAddress leaves it
    // unset.
    bool ok = !c.ok;
    EXPECT_EQ(edit.GetAddress(&ok), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  edit.SetAddress(0x7F000001u);
  EXPECT_EQ(edit.text(), QStringLiteral("127.0.0.1"));
  EXPECT_FALSE(edit.IsBlank());
  edit.ClearAddress();
  EXPECT_TRUE(edit.IsBlank());
  // Dots with no digit between them count as blank too.
  edit.setText("...");
  EXPECT_TRUE(edit.IsBlank());
}

TEST(IpAddressEditTest, TypingIsLimitedToADottedQuad) {
  IpAddressEdit edit;
  edit.insert("192.168");
  EXPECT_EQ(edit.text(), QStringLiteral("192.168"));
  edit.insert("9");  // 1689 is no field
  EXPECT_EQ(edit.text(), QStringLiteral("192.168"));
  // Refused as a whole because 300 is above 255; not even the valid ".1." in front is kept.
  edit.insert(".1.300");
  EXPECT_EQ(edit.text(), QStringLiteral("192.168"));
  edit.insert(".1.30");
  EXPECT_EQ(edit.text(), QStringLiteral("192.168.1.30"));
}

TEST(IpAddressEditTest, ANarrowedFirstFieldRefusesWhatItsRangeLeavesOut) {
  IpAddressEdit edit;
  edit.SetFirstFieldRange(0, 223);
  // Inserted key by key as in typing: 2 and 22 fit, 224 would pass the limit of 223.
  for (const char* key : {"2", "2", "4"}) edit.insert(key);
  EXPECT_EQ(edit.text(), QStringLiteral("22"));  // the 4 is refused
  edit.clear();
  // The upper limit itself is accepted, and 255 still fits the second field.
  edit.insert("223.255.0.1");
  EXPECT_EQ(edit.text(), QStringLiteral("223.255.0.1"));
  edit.clear();
  edit.insert("0.1.1.1");
  EXPECT_EQ(edit.text(), QStringLiteral("0.1.1.1"));
  edit.clear();
  edit.insert("1.25");
  // Would make the second field 256.
  edit.insert("6");  // the other fields keep 0-255
  EXPECT_EQ(edit.text(), QStringLiteral("1.25"));
}

}  // namespace
}  // namespace tavix::ui
