// The arm and disarm page: rows per device size, the 256-row limit of the store,
// select-all, type arming and the grid's scrolling.
#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>

#include "core/alarms/AlarmConfigRules.h"
#include "core/alarms/AlarmConfigTexts.h"
#include "View/alarms/CAlarmEnablePage.h"
#include "tests/View/alarms/AlarmConfigFixture.h"

namespace tavix::test {
namespace {

using E = CAlarmEnablePage;
using G = CAlarmEnableSubPage;

// With a maximum of 1000 and a page of 300 the last position is 700, and each result is clamped to
// 0..700: LineDown from 690 gives 710, so 700. Track drops to a whole step before the clamp, 437
// becoming 420, while an unrelated code leaves 55 alone, even though it is no multiple of 20.
TEST(AlarmArmRules, ScrollPositions) {
  // max 1000, page 300, step 20.
  struct Case {
    ScrollCode code;
    int pos, track, expected;
  };
  const std::vector<Case> cases = {
      {ScrollCode::LineUp, 10, 0, 0},     {ScrollCode::LineUp, 100, 0, 80},
      {ScrollCode::PageUp, 200, 0, 0},    {ScrollCode::LineDown, 100, 0, 120},
      {ScrollCode::LineDown, 690, 0, 700}, {ScrollCode::PageDown, 300, 0, 600},
      {ScrollCode::PageDown, 500, 0, 700}, {ScrollCode::Track, 0, 437, 420},
      {ScrollCode::Track, 0, 999, 700},   {ScrollCode::Other, 55, 0, 55},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArmScrollPosition(c.code, c.pos, 1000, 300, 20, c.track), c.expected) << static_cast<int>(c.code) << "/" << c.pos;
  }
  EXPECT_EQ(ArmRows(600), 256);
  EXPECT_EQ(ArmRows(-3), 0);
  // A column without rows does not count as all set, although none of its rows is clear. The
  // second argument limits the check to the first rows, so the trailing 0 matters for 3 rows but
  // not for 2.
  EXPECT_FALSE(ColumnAllSet({1, 1, 1}, 0));
  EXPECT_TRUE(ColumnAllSet({1, 1, 0}, 2));
  EXPECT_FALSE(ColumnAllSet({1, 1, 0}, 3));
}

class AlarmArmPageTest : public AlarmConfigFixture {
 protected:
  // Clearing the table first makes the new device row 0, the one selected below. The dialog is
  // built once per test, so a second call returns the same page reloaded, and references from an
  // earlier call then show the new device.
  E& Page(int channels, int inputs) {
    core.devices.clear();
    core.AddAlarmDevice(1001, "Gate", channels, inputs);
    CAlarmConfigDlg& d = Open();
    d.ShowPage(CAlarmConfigDlg::kEnable);
    d.EnablePage().SelectDeviceRow(0);
    return d.EnablePage();
  }
  // Visibility is asked relative to the grid, so boxes scrolled out of view still count. Probing
  // 512 ids, twice the row limit, lets a box beyond the limit raise the count.
  static int ShownBoxes(G& grid, int base) {
    int shown = 0;
    for (int i = 0; i < 512; ++i) {
      QWidget* box = grid.GetDlgItem(base + i);
      if (box && box->isVisibleTo(&grid)) ++shown;
    }
    return shown;
  }
};

TEST_F(AlarmArmPageTest, RowsFollowTheDeviceUpToTheStoreLimit) {
  struct Case {
    int channels, inputs;
    int shownChannels, shownInputs, created;
    bool scroll, note;
  };
  // The note depends on the device exceeding 256 rows, not on boxes being left out: 200 inputs
  // show only 128 boxes and give no note, while 600 inputs show the same 128 and do.
  const std::vector<Case> cases = {
      {4, 0, 4, 0, 16, false, false},   {20, 2, 20, 2, 20, true, false},  {255, 0, 255, 0, 255, true, false},
      {2, 200, 2, 128, 255, true, false}, {2, 600, 2, 128, 255, true, true}, {300, 0, 256, 0, 256, true, true},
  };
  for (const Case& c : cases) {
    E& page = Page(c.channels, c.inputs);
    G& grid = page.Grid();
    EXPECT_EQ(ShownBoxes(grid, G::kMotionBase), c.shownChannels) << c.channels;
    EXPECT_EQ(ShownBoxes(grid, G::kInputBase), c.shownInputs) << c.inputs;
    // Only a lower bound can be checked, because the dialog and its grid live on from one case to
    // the next and may already hold more rows than this device needs.
    EXPECT_GE(grid.CreatedChannelRows(), std::min(c.created, 256)) << c.channels;
    EXPECT_LE(grid.CreatedChannelRows(), 256);
    EXPECT_EQ(grid.GetDlgItem(G::kMotionBase + 256), nullptr);  // never past the store
    EXPECT_EQ(page.ScrollBar()->isVisibleTo(&page), c.scroll) << c.channels << "/" << c.inputs;
    EXPECT_EQ(page.GetDlgItem(E::kLimitNote)->isVisibleTo(&page), c.note) << c.channels << "/" << c.inputs;
    if (c.note) {
      EXPECT_EQ(page.GetItemText(E::kLimitNote), Tr(alarmtexts::kArmRowLimit));
    }
  }
}

TEST_F(AlarmArmPageTest, SelectAllCoversEveryRowAndFollowsClicks) {
  E& page = Page(4, 0);
  page.Grid().GetDlgItem(G::kMotionBase);
  // Three of four channels leave the select-all box clear; the fourth click must set it without
  // the box itself being touched.
  for (int i = 0; i < 3; ++i) Click(&page.Grid(), G::kMotionBase + i);
  EXPECT_EQ(page.IsDlgButtonChecked(E::kSelectAll[0]), 0);
  Click(&page.Grid(), G::kMotionBase + 3);
  EXPECT_EQ(page.IsDlgButtonChecked(E::kSelectAll[0]), 1);
  EXPECT_EQ(page.IsDlgButtonChecked(E::kSelectAll[3]), 0);  // no inputs: never all set
  Click(&page, E::kSelectAll[1]);
  const AlarmEnableDevice* record = page.Store().FindDevice("1001");
  ASSERT_NE(record, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(record->Channel(i).lost, 1) << i;
  // Channel 4 is the first index past a four-channel device, so the select-all must stop at the
  // device's own count.
  EXPECT_EQ(record->Channel(4).lost, 0);
  // 200 inputs: the select-all reaches all of them, past the 128 rows shown.
  E& big = Page(2, 200);
  Click(&big, E::kSelectAll[3]);
  const AlarmEnableDevice* bigRecord = big.Store().FindDevice("1001");
  EXPECT_EQ(bigRecord->InputArmed(199), 1);
  EXPECT_EQ(bigRecord->InputArmed(200), 0);
  // Selecting the row again makes the page work out the box from the stored record, which must
  // agree with what the click set.
  big.SelectDeviceRow(0);
  EXPECT_EQ(big.IsDlgButtonChecked(E::kSelectAll[3]), 1);
  EXPECT_EQ(core.saves, 0);
}

TEST_F(AlarmArmPageTest, TypeArmingFillsEmptyDaysWithTheFullDayTemplate) {
  // The day is set in the running store before the dialog opens, because opening copies that store
  // into the page. The arguments are type, template and day, with day 3 being Tuesday.
  core.enable.SetTypeDay(1, 7, 3);  // Tuesday on template 7
  E& page = Page(4, 0);
  Click(&page, E::kLostType);
  EXPECT_EQ(page.Store().IsTypeEnabled(1), 1);
  Click(&page, E::kLostType);
  EXPECT_EQ(page.Store().IsTypeEnabled(1), 0);
  // The days are read after the type was switched off again: arming filled the six empty days with
  // template 2 and left Tuesday on 7, and disarming clears none of them.
  for (int day = 1; day <= 7; ++day) {
    int value = 0;
    page.Store().GetTypeDay(1, day, value);
    EXPECT_EQ(value, day == 3 ? 7 : 2) << day;
  }
}

TEST_F(AlarmArmPageTest, ScrollingMovesTheGridInWholeRows) {
  E& page = Page(40, 0);
  QScrollBar* bar = page.ScrollBar();
  const int step = page.Grid().RowStep();
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(bar->value(), step);
  // The grid is moved as a whole inside the page, so its top is always the negated bar value.
  EXPECT_EQ(page.Grid().geometry().top(), -step);
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  bar->setValue(bar->maximum());
  EXPECT_EQ(page.Grid().geometry().top(), -bar->maximum());
  // The last page ends at the last row.
  EXPECT_EQ(bar->maximum() + E::kPageRows * step, 40 * step);
  SaveShot(page, "alarmconfig_enable_scrolled");
  // Choosing a device, even the one already shown, returns the list to its first row.
  page.SelectDeviceRow(0);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(page.Grid().geometry().top(), 0);
}

}  // namespace
}  // namespace tavix::test
