// The shared period dialog under each control's rule: the days it takes, the day boxes "All
// Week" reaches, what OK copies and writes back, the period each layout checks, and what a
// dialog without a day edits.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <array>

#include "controls/configkit/CPeriodDlg.h"
#include "controls/configkit/PeriodRows.h"
#include "controls/configkit/WeekSheet.h"
#include "platform/MessageBox.h"
#include "tests/support/ScriptedModalService.h"
#include "ui/kit/ModalService.h"

namespace tavix::configkit {
namespace period_dlg_test {
namespace {

using period::Row;
using period::Section;
using Layout = PeriodOptions::Layout;

// A plain coding: whole hours, the flags word 1 when the first box is checked.
PeriodOptions Options(Layout layout) {
  PeriodOptions o;
  o.layout = layout;
  // Days count from 0, so the type columns take an eighth day, 7, which the enable-box layout
  // refuses.
  o.lastDay = layout == Layout::TypeColumns ? 7 : 6;
  o.unsetDayEditsFirst = layout == Layout::TypeColumns;
  o.skipSpontaneousShow = layout == Layout::EnableBox;
  o.show = [](const Section& s, int) {
    Row r;
    r.begin = int(s.beginHour) * 3600;
    r.end = int(s.endHour) * 3600;
    r.boxes.regular = s.flags == 1;
    return r;
  };
  // The inverse of show, with hours cut by integer division: 86399 seconds, or 23:59:59, is stored
  // as hour 23.
  o.store = [](Section& s, const Row& r, int) {
    s.beginHour = uint32_t(r.begin / 3600);
    s.endHour = uint32_t(r.end / 3600);
    s.flags = r.boxes.regular ? 1u : 0u;
  };
  // The number passed in counts from 1, so the period at index 2 is reported as "bad 3".
  o.periodError = [](int k) { return "bad " + std::to_string(k); };
  return o;
}

using Block = std::array<Section, period::kMaxRows * period::kPeriods>;

// The block is flat: period k of day d is at d * kPeriods + k. Giving all periods the same hours
// makes any changed one stand out.
Block Week(uint32_t beginHour, uint32_t endHour) {
  Block block{};
  for (Section& s : block) s = Section{0, beginHour, 0, 0, endHour, 0, 0};
  return block;
}

void Click(CPeriodDlg& dialog, int id) {
  // A failed ASSERT leaves this helper but not the calling test, which carries on with the failure
  // recorded.
  auto* button = dialog.Item<QAbstractButton>(id);
  ASSERT_NE(button, nullptr) << id;
  button->click();
}

class PeriodDlgTest : public ::testing::Test {
 protected:
  // Message boxes go to the scripted service while a test runs. The previous one must be put back
  // in TearDown, because modal_ is destroyed with the fixture.
  void SetUp() override { previous_ = ui::SetModalService(&modal_); }
  void TearDown() override { ui::SetModalService(previous_); }
  ui::ScriptedModalService modal_;
  ui::IModalService* previous_ = nullptr;
};

TEST_F(PeriodDlgTest, EachControlsRuleForDaysAndTheCopyOfADay) {
  struct Case {
    Layout layout;
    int rows;
    int lastDay;      // the last day SetDay takes
    int dayBoxes;     // the boxes "All Week" checks
    int copiedRows;   // rows OK copies the day into
  };
  const Case cases[] = {
      {Layout::TypeColumns, 8, 7, 8, 8},
      {Layout::TypeColumns, 7, 7, 8, 7},  // "Hol." checked, no holiday row to copy to
      {Layout::EnableBox, 7, 6, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    CPeriodDlg dialog(nullptr, Options(c.layout));
    EXPECT_FALSE(dialog.SetDay(c.lastDay + 1));
    EXPECT_FALSE(dialog.SetDay(-1));
    EXPECT_TRUE(dialog.SetDay(c.lastDay));
    ASSERT_TRUE(dialog.SetDay(2));
    Block block = Week(1, 2);
    // Day 2, the day being edited, is made to differ from the rest in its first period, so a
    // copied row shows flags 1 and hour 6.
    block[2 * period::kPeriods] = Section{1, 6, 0, 0, 7, 0, 0};
    // With 8 rows this 9 is overwritten by day 2's hour 1, which shows that later periods are
    // copied too. With 7 rows it must survive, although the box for that day is checked.
    block[7 * period::kPeriods + 5].beginHour = 9;  // past the rows bound when rows is 7
    dialog.SetSections(block.data(), c.rows);
    dialog.show();
    Click(dialog, CPeriodDlg::kAllWeek);
    for (int d = 0; d < c.dayBoxes; ++d) EXPECT_EQ(dialog.IsDlgButtonChecked(CPeriodDlg::kFirstDay + d), 1) << d;
    // The id after the last day box must belong to no control, so the layout has exactly the
    // expected number of boxes.
    EXPECT_EQ(dialog.GetDlgItem(CPeriodDlg::kFirstDay + c.dayBoxes), nullptr);
    Click(dialog, platform::IDOK);
    EXPECT_FALSE(dialog.isVisible());
    for (int d = 0; d < c.copiedRows; ++d) {
      EXPECT_EQ(block[size_t(d * period::kPeriods)].flags, 1u) << d;
      EXPECT_EQ(block[size_t(d * period::kPeriods)].beginHour, 6u) << d;
      EXPECT_EQ(block[size_t(d * period::kPeriods + 5)].beginHour, 1u) << d;
    }
    if (c.rows == 7) {
      EXPECT_EQ(block[7 * period::kPeriods + 5].beginHour, 9u);
    }
  }
}

TEST_F(PeriodDlgTest, APeriodThatDoesNotBeginBeforeItEndsKeepsTheDialogAndTheBlock) {
  struct Case {
    Layout layout;
    int mode;
    bool blocked;  // period 3 of 00:00-00:00 blocks OK
  };
  const Case cases[] = {
      {Layout::TypeColumns, period::kNewTypes, true},
      {Layout::TypeColumns, period::kTwoPeriods, false},  // periods 3..6 hidden, not checked
      {Layout::EnableBox, period::kOldTypes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The service is shared by all the cases, so a box recorded in an earlier one would be counted
    // again.
    modal_.ClearCalls();
    CPeriodDlg dialog(nullptr, Options(c.layout));
    dialog.SetDay(0);
    dialog.SetMode(c.mode, false);
    Block block = Week(1, 2);
    // Period 3 now begins and ends at 00:00, which fails the check wherever that period is shown.
    block[2] = Section{0, 0, 0, 0, 0, 0, 0};
    dialog.SetSections(block.data(), 7);
    dialog.show();
    // A valid edit in period 1 makes any write visible: its end hour becomes 5 if OK stores, and
    // stays 2 if the check on period 3 stops it first.
    SetPickerSeconds(dialog, CPeriodDlg::EndId(1), 5 * 3600);
    modal_.QueueMessageBoxAnswer(platform::IDOK);
    Click(dialog, platform::IDOK);
    const auto boxes = modal_.CallsOf(ui::ModalKind::MessageBox);
    if (c.blocked) {
      EXPECT_TRUE(dialog.isVisible());
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, "bad 3");
      EXPECT_EQ(block[0].endHour, 2u) << "nothing written before every period is good";
      continue;
    }
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(block[0].endHour, 5u);
    EXPECT_EQ(block[2].endHour, 0u);
  }
}

TEST_F(PeriodDlgTest, WithoutADayOnlyTheTypeColumnsEditTheFirstRow) {
  for (Layout layout : {Layout::TypeColumns, Layout::EnableBox}) {
    const bool edits = layout == Layout::TypeColumns;
    CPeriodDlg dialog(nullptr, Options(layout));
    Block block = Week(1, 2);
    dialog.SetSections(block.data(), 7);
    dialog.show();
    // No SetDay call was made. The type columns then show the first row, whose hour 1 is 3600
    // seconds, while the enable-box layout shows 0.
    EXPECT_EQ(PickerSeconds(dialog, CPeriodDlg::BeginId(1)), edits ? 3600 : 0);
    Click(dialog, layout == Layout::TypeColumns ? int(CPeriodDlg::kDefaultTime) : int(CPeriodDlg::kEnableDefaultTime));
    Click(dialog, platform::IDOK);
    // The default-time button gives hours 0 to 23 in the type columns. In the other layout OK
    // leaves the dialog open and the block at its 1 and 2.
    EXPECT_EQ(dialog.isVisible(), !edits);
    EXPECT_EQ(block[0].beginHour, edits ? 0u : 1u);
    EXPECT_EQ(block[0].endHour, edits ? 23u : 2u);
  }
}

}  // namespace
}  // namespace period_dlg_test
}  // namespace tavix::configkit
