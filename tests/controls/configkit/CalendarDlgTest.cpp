// The calendar dialog: the month grid's layout, clicks on days, arrows and the month
// picker, and the masks that go back only on OK.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <functional>
#include <vector>

#include "controls/configkit/CCalendarDlg.h"
#include "controls/configkit/CCalendarView.h"
#include "controls/configkit/CMonthPickerWnd.h"
#include "platform/MessageBox.h"
#include "tests/controls/configkit/KitFixture.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::configkit {
namespace {

using test::Press;
using test::Release;

// The day numbers of the 42 cells (0: not a day), with a '*' for marked ones as negatives.
std::vector<int> Cells(const CMonthGrid& grid) {
  std::vector<int> days;
  for (int i = 0; i < CMonthGrid::kCells; ++i) {
    const auto& cell = grid.CellAt(i);
    days.push_back(cell.state == CMonthGrid::kNotADay ? 0 : (cell.state == CMonthGrid::kMarked ? -cell.day : cell.day));
  }
  return days;
}

QPoint CentreOfDay(const CMonthGrid& grid, int day) {
  for (int i = 0; i < CMonthGrid::kCells; ++i) {
    if (grid.CellAt(i).state != CMonthGrid::kNotADay && grid.CellAt(i).day == day) return grid.CellAt(i).rect.center();
  }
  return {-1, -1};
}

QPoint CentreOfArrow(const CCalendarArrows& arrows, int type) {
  for (const auto& item : arrows.Items()) {
    if (item.type == type) return item.rect.center();
  }
  return {-1, -1};
}

TEST(CalendarDlgTest, MonthGridLayout) {
  struct Case {
    int year, month;
    uint32_t mask;
    int firstCell, days;
    std::vector<int> markedDays;
  };
  const std::vector<Case> cases = {
      {2016, 2, 0x1u | (1u << 28), 1, 29, {1, 29}},     // starts on a Monday, leap year
      {2017, 1, 0, 0, 31, {}},                          // starts on a Sunday: no empty cells in row 0
      {2015, 2, 0, 0, 28, {}},                          // Sunday, 28 days: rows 4 and 5 empty
      {2100, 2, 1u << 28, 1, 28, {}},                   // not a leap year: bit 28 has no cell
      {2026, 8, 1u << 30, 6, 31, {31}},                 // starts on a Saturday, six rows
      {2026, 9, 1u << 30, 2, 30, {}},                   // 30 days: no cell 31
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month);
    CMonthGrid grid;
    grid.SetPosition(0, 0);
    grid.Layout(c.year, c.month, c.mask);
    std::vector<int> expected(CMonthGrid::kCells, 0);
    for (int d = 1; d <= c.days; ++d) expected[c.firstCell + d - 1] = d;
    for (int d : c.markedDays) expected[c.firstCell + d - 1] = -d;
    EXPECT_EQ(Cells(grid), expected);
    const auto& first = grid.CellAt(c.firstCell);
    EXPECT_EQ(first.rect, QRect(9 + 23 * c.firstCell, 46, 19, 18));
    EXPECT_EQ(grid.HitTest(QPoint(9, 46)), c.firstCell == 0 ? 0 : -1);
  }
}

struct Calendar {
  Calendar() : dlg(nullptr, QDate(2016, 2, 10)) {
    dlg.SetData(&block);
    dlg.show();
  }
  CCalendarView* View() const { return dlg.View(); }
  void ClickDay(int day) {
    const QPoint at = CentreOfDay(View()->Grid(), day);
    Press(View(), at);
    Release(View(), at);
  }
  void ClickArrow(int type) {
    const QPoint at = CentreOfArrow(View()->Arrows(), type);
    Press(View(), at);
    Release(View(), at);
  }
  CCalendarDlg::Block block{1u, 0x2u, 0, 0, 0, 0, 0, 0, 1u << 30, 0, 0, 1u << 30};
  CCalendarDlg dlg;
};

TEST(CalendarDlgTest, ClicksArrowsAndOkGiveTheMasks) {
  ui::ScriptedModalService script;
  ui::ScopedModalService scoped(&script);
  Calendar cal;
  EXPECT_EQ(cal.View()->Header().Text(), QString("2016-2"));
  script.QueueDialogDriver([&cal](QDialog*) {
    cal.ClickDay(1);  // February: 1 unmarked -> marked; 2 marked -> unmarked
    cal.ClickDay(2);
    cal.ClickArrow(CCalendarArrows::kLeft);
    cal.ClickArrow(CCalendarArrows::kLeft);  // back from January: December of 2015
    EXPECT_EQ(cal.View()->Header().Text(), QString("2015-12"));
    EXPECT_EQ(Cells(cal.View()->Grid())[32], -31);  // 2015-12-01 is a Tuesday
    cal.ClickArrow(CCalendarArrows::kRight);
    EXPECT_EQ(cal.View()->Header().Text(), QString("2016-1"));
    cal.ClickDay(1);  // January 1 was marked
    // September's bit 30 (day 31) stays while September is not shown.
    cal.dlg.Item<QAbstractButton>(platform::IDOK)->click();
    return cal.dlg.result();
  });
  EXPECT_EQ(cal.dlg.DoModal(), platform::IDOK);
  const CCalendarDlg::Block expected{0, 0x1u, 0, 0, 0, 0, 0, 0, 1u << 30, 0, 0, 1u << 30};
  EXPECT_EQ(cal.block, expected);
}

TEST(CalendarDlgTest, StoringAMonthRebuildsItsMaskFromItsDays) {
  Calendar cal;
  cal.View()->ShowMonth(2016, 9);  // 30 days: bit 30 has no cell
  cal.View()->ShowMonth(2016, 10);
  CCalendarDlg::Block masks{};
  cal.View()->GetMonthMasks(&masks);
  EXPECT_EQ(masks[8], 0u);
  EXPECT_EQ(masks[11], 1u << 30);  // December never shown: kept
}

TEST(CalendarDlgTest, CancelLeavesTheBlock) {
  ui::ScriptedModalService script;
  ui::ScopedModalService scoped(&script);
  Calendar cal;
  const CCalendarDlg::Block before = cal.block;
  script.QueueDialogDriver([&cal](QDialog*) {
    for (int d = 1; d <= 29; ++d) cal.ClickDay(d);
    cal.ClickArrow(CCalendarArrows::kRight);
    cal.ClickDay(3);
    cal.dlg.Item<QAbstractButton>(platform::IDCANCEL)->click();
    return cal.dlg.result();
  });
  EXPECT_EQ(cal.dlg.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(cal.block, before);
}

TEST(CalendarDlgTest, MonthPicker) {
  Calendar cal;
  CMonthPickerWnd* picker = cal.View()->Picker();
  EXPECT_TRUE(picker->isHidden());
  cal.ClickArrow(CCalendarArrows::kMiddle);
  ASSERT_TRUE(picker->isVisible());
  EXPECT_EQ(picker->Year(), 2016);
  test::Shot(&cal.dlg, "calendar_picker");
  // A right click only hides it.
  Press(picker, {40, 60}, Qt::RightButton);
  EXPECT_TRUE(picker->isHidden());
  EXPECT_EQ(cal.View()->Header().Text(), QString("2016-2"));
  // The right arrow steps the year; a month cell shows that month and hides the picker.
  cal.ClickArrow(CCalendarArrows::kMiddle);
  const QPoint next = CentreOfArrow(picker->Arrows(), CCalendarArrows::kRight);
  Press(picker, next);
  Release(picker, next);
  EXPECT_EQ(picker->Year(), 2017);
  const QPoint may = picker->Picker().CellAt(4).rect.center();
  test::MoveTo(picker, may, Qt::NoButton);
  EXPECT_EQ(picker->Hovered(), 4);
  Press(picker, may);
  Release(picker, may);
  EXPECT_TRUE(picker->isHidden());
  EXPECT_EQ(cal.View()->Header().Text(), QString("2017-5"));
  EXPECT_EQ(cal.View()->Month(), 5);
  // The masks belong to the month: February's day 2 is marked in any year.
  cal.View()->ShowMonth(2030, 2);
  EXPECT_EQ(Cells(cal.View()->Grid())[6], -2);  // 2030-02-01 is a Friday
}

TEST(CalendarDlgTest, Picture) {
  Calendar cal;
  cal.ClickDay(14);
  const QImage image = test::Shot(&cal.dlg, "calendar");
  // A marked day's fill, a plain day on white and the header's blue.
  EXPECT_EQ(test::Rgb(image, 45 + CentreOfDay(cal.View()->Grid(), 14).x() - 7, 20 + CentreOfDay(cal.View()->Grid(), 14).y()),
            0xD3EBF6u);
  EXPECT_EQ(test::Rgb(image, 45 + 140, 20 + 4), 0x66BFEEu);
}

}  // namespace
}  // namespace tavix::configkit
