// The daylight-saving dialog: what it shows of a record in each form, what switching the
// form carries over, and what OK and Cancel leave in the caller's record.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <cstring>

#include "controls/paramdesk/model/DstRuleModel.h"
#include "controls/paramdesk/pages/CDstDlg.h"
#include "platform/MessageBox.h"
#include "tests/support/PageDriving.h"
#include "ui/kit/DateTimePicker.h"

namespace tavix::paramdesk {
namespace dst_dlg_test {
namespace {

using D = CDstDlg;

// These tests drive the daylight-saving dialog directly, without a device or a control. Rule and
// Record build the caller's record, with marker bytes in the reserved fields, and SetRecord hands
// it to the dialog. The dialog works on its own state and derives one form from the other, so each
// test keeps an untouched copy and compares it with the record byte by byte until OK writes back.
// Mode 0 is the date form, where dayOrWeekDay is a day of the month. Mode 1 is the week-day form,
// where it counts from Sunday as 0.
DstRule Rule(int year, int month, int week, int dayOrWeekDay, int hour, int minute) {
  DstRule rule{};
  rule.year = year;
  rule.month = month;
  rule.hour = hour;
  rule.minute = minute;
  rule.weekOfMonth = week;
  rule.dayOrWeekDay = dayOrWeekDay;
  // A marker that the OK test looks for afterwards. A rule rebuilt from the dialog's fields
  // without its reserved bytes would lose it.
  rule.reserved24[0] = 0x5A;
  return rule;
}

DstRecord Record(int mode, const DstRule& start, const DstRule& end) {
  DstRecord record{};
  record.reserved0 = 0x01020304;
  record.dstMode = mode;
  record.dstStart = start;
  record.dstEnd = end;
  // The last of the 64 marked positions checked here, so a write-back that stops short of the
  // reserved area or clears it is noticed.
  record.reserved120[63] = 0xA5;
  return record;
}

QDate PickerDate(const D& dialog, int id) { return dialog.Item<ui::DateTimePicker>(id)->GetDate().date(); }
// Reads the value attached to the selected item, not its position. With nothing selected the
// invalid variant converts to 0.
int Data(const D& dialog, int id) { return dialog.Item<QComboBox>(id)->currentData().toInt(); }
// Goes through the common button base, so the same helper works for the radio buttons and for OK
// and Cancel.
void Click(D& dialog, int id) { dialog.Item<QAbstractButton>(id)->click(); }

// Showing the widget matters beyond the picture: isVisible() on a child is false until its window
// is shown, and the test without a form relies on that.
void Save(QWidget& widget, const std::string& name) {
  widget.show();
  tavix::test::KeepPicture(&widget, "paramdesk", name);
}

TEST(DstDlgTest, EachFormShowsTheRuleAndTheOtherFormIsDerived) {
  struct Case {
    const char* what;
    DstRecord record;
    QDate start, end;  // the date form
    int startMonth, startWeek, startWeekDay;  // the week-day form of the start
    int endWeek, endWeekDay;
  };
  // The expected weeks follow the day: 1 to 7 are week 1, 22 to 28 are week 4, and 29 onward is
  // the last week. So 30 April 2000, a Sunday, gives the last week and week day 0. Years are held
  // to 2000 to 2037, which turns 1999 into 2000 and 2040 into 2037.
  const Case cases[] = {
      {"by week day: last Sunday of March to last Sunday of October 2010",
       Record(1, Rule(2010, 3, dst::kLastWeek, 0, 2, 30), Rule(2010, 10, dst::kLastWeek, 0, 3, 0)),
       QDate(2010, 3, 28), QDate(2010, 10, 31), 3, dst::kLastWeek, 0, dst::kLastWeek, 0},
      {"by week day: week 9 is the last, week 0 the first",
       Record(1, Rule(2010, 3, 9, 0, 2, 0), Rule(2010, 3, 0, 0, 3, 0)),
       QDate(2010, 3, 28), QDate(2010, 3, 7), 3, dst::kLastWeek, 0, 1, 0},
      {"by date: 31 February 2009 is the 28th, week 4 Saturday; the 7th of March week 1",
       Record(0, Rule(2009, 2, 0, 31, 1, 15), Rule(2009, 3, 0, 7, 4, 45)),
       QDate(2009, 2, 28), QDate(2009, 3, 7), 2, 4, 6, 1, 6},
      {"by date: a year before 2000 is 2000, the 30th is in the last week",
       Record(0, Rule(1999, 4, 0, 30, 0, 0), Rule(2040, 12, 0, 1, 23, 59)),
       QDate(2000, 4, 30), QDate(2037, 12, 1), 4, dst::kLastWeek, 0, 1, 2},
  };
  for (const Case& c : cases) {
    // The dialog gets a copy, so the case itself stays as the reference for the comparison after
    // the checks.
    DstRecord record = c.record;
    D dialog(nullptr, PageContext{});
    ASSERT_TRUE(dialog.SetRecord(&record)) << c.what;
    EXPECT_EQ(dialog.Mode(), c.record.dstMode) << c.what;
    const bool byDate = c.record.dstMode == 0;
    EXPECT_EQ(dialog.IsDlgButtonChecked(D::kByDay), byDate ? 1 : 0) << c.what;
    EXPECT_EQ(dialog.IsDlgButtonChecked(D::kByWeekDay), byDate ? 0 : 1) << c.what;
    EXPECT_EQ(PickerDate(dialog, D::kStartDate), c.start) << c.what;
    EXPECT_EQ(PickerDate(dialog, D::kEndDate), c.end) << c.what;
    EXPECT_EQ(Data(dialog, D::kStartMonth), c.startMonth) << c.what;
    EXPECT_EQ(Data(dialog, D::kStartWeek), c.startWeek) << c.what;
    // The week-day list is compared by position, which equals the week day itself, while the month
    // and week lists are compared by their attached values.
    EXPECT_EQ(dialog.GetCurSel(D::kStartWeekDay), c.startWeekDay) << c.what;
    EXPECT_EQ(Data(dialog, D::kEndWeek), c.endWeek) << c.what;
    EXPECT_EQ(dialog.GetCurSel(D::kEndWeekDay), c.endWeekDay) << c.what;
    EXPECT_EQ(dialog.GetCurSel(D::kStartHour), c.record.dstStart.hour) << c.what;
    EXPECT_EQ(dialog.GetCurSel(D::kEndMinute), c.record.dstEnd.minute) << c.what;
    // Nothing reaches the caller before OK.
    EXPECT_EQ(std::memcmp(&record, &c.record, sizeof record), 0) << c.what;
  }
}

TEST(DstDlgTest, SwitchingTheFormKeepsTheTimeAndOkWritesTheChosenForm) {
  const DstRecord original = Record(0, Rule(2010, 3, 0, 14, 2, 30), Rule(2010, 11, 0, 7, 1, 45));
  DstRecord record = original;
  D dialog(nullptr, PageContext{});
  ASSERT_TRUE(dialog.SetRecord(&record));
  Save(dialog, "dst-by-day");
  // The hour is changed from the record's 2 to 5, so the checks after the switch can tell the
  // dialog's current value from the one first loaded.
  ASSERT_TRUE(dialog.SetCurSel(D::kStartHour, 5));

  Click(dialog, D::kByWeekDay);
  EXPECT_EQ(dialog.Mode(), 1);
  // isVisibleTo asks whether the control would show inside the dialog, whatever the state of the
  // dialog's own window.
  EXPECT_TRUE(dialog.Item<QWidget>(D::kStartWeek)->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.Item<QWidget>(D::kStartDate)->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.GetCurSel(D::kStartHour), 5);
  EXPECT_EQ(dialog.GetCurSel(D::kStartMinute), 30);
  // 14 March 2010 is the second Sunday.
  EXPECT_EQ(Data(dialog, D::kStartWeek), 2);
  EXPECT_EQ(dialog.GetCurSel(D::kStartWeekDay), 0);
  Save(dialog, "dst-by-week-day");

  // The last Saturday of November 2010 is the 27th.
  ASSERT_TRUE(dialog.SetCurSel(D::kEndWeek, 4));
  ASSERT_TRUE(dialog.SetCurSel(D::kEndWeekDay, 6));
  Click(dialog, D::kByDay);
  // The Saturdays of November 2010 are the 6th, 13th, 20th and 27th, so the last week and the
  // fourth week name the same day here.
  EXPECT_EQ(PickerDate(dialog, D::kEndDate), QDate(2010, 11, 27));
  EXPECT_EQ(dialog.GetCurSel(D::kStartHour), 5);
  EXPECT_EQ(dialog.GetCurSel(D::kEndMinute), 45);

  // Cancel leaves the record; OK writes the day form with the record's other bytes.
  Click(dialog, platform::IDCANCEL);
  EXPECT_EQ(std::memcmp(&record, &original, sizeof record), 0);
  // The dialog object keeps its edits after Cancel, so the test continues from them. Going back to
  // the week-day form derives the week from the 27th, which turns the last week chosen earlier
  // into week 4.
  Click(dialog, D::kByWeekDay);
  Click(dialog, platform::IDOK);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(record.dstMode, 1);
  EXPECT_EQ(record.dstStart.weekOfMonth, 2);
  EXPECT_EQ(record.dstStart.dayOrWeekDay, 0);
  EXPECT_EQ(record.dstStart.hour, 5);
  EXPECT_EQ(record.dstEnd.weekOfMonth, 4);  // the 27th, read back as a date, is week 4
  EXPECT_EQ(record.dstEnd.dayOrWeekDay, 6);
  // The reserved fields must come through the write-back unchanged, both in the record and inside
  // its end rule.
  EXPECT_EQ(record.reserved0, original.reserved0);
  EXPECT_EQ(record.reserved120[63], 0xA5);
  EXPECT_EQ(record.dstEnd.reserved24[0], 0x5A);
}

TEST(DstDlgTest, ARecordOfAnotherModeOpensWithNoFormAndOkDoesNothing) {
  const DstRecord original = Record(2, Rule(2010, 3, 0, 14, 2, 30), Rule(2010, 11, 0, 7, 1, 45));
  DstRecord record = original;
  D dialog(nullptr, PageContext{});
  // Mode 2 is neither form, so SetRecord reports failure and yet leaves a dialog that can be
  // shown.
  EXPECT_FALSE(dialog.SetRecord(&record));
  EXPECT_EQ(dialog.Mode(), D::kNoMode);
  // This shows the dialog, without which the controls below would count as invisible for the wrong
  // reason.
  Save(dialog, "dst-no-mode");
  for (int id : {D::kStartDate, D::kEndDate, D::kStartMonth, D::kStartWeek, D::kEndWeekDay, D::kMonthLabel}) {
    EXPECT_FALSE(dialog.Item<QWidget>(id)->isVisible()) << id;
  }
  // The time controls belong to both forms and stay visible even when no form is chosen.
  EXPECT_TRUE(dialog.Item<QWidget>(D::kStartHour)->isVisible());
  // With no form there is nothing to write, so Confirm refuses, the dialog stays open and the
  // record keeps its bytes.
  EXPECT_FALSE(dialog.Confirm());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(std::memcmp(&record, &original, sizeof record), 0);
  // Choosing a form starts from nothing read and then saves that form.
  Click(dialog, D::kByDay);
  EXPECT_TRUE(dialog.Confirm());
  EXPECT_EQ(record.dstMode, 0);
}

}  // namespace
}  // namespace dst_dlg_test
}  // namespace tavix::paramdesk
