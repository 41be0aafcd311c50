// The alarm information output page: the check tree, rules added, updated and deleted in
// the page's copy, the template editor and the other-type switch.
#include "core/alarms/AlarmConfigRules.h"
#include "View/alarms/CAlarmOutputDlg.h"
#include "tests/View/alarms/AlarmConfigFixture.h"
#include "ui/kit/ReportListView.h"

namespace tavix::test {
namespace {

// Checks the output page in two steps: the check tree alone as plain numbers, then the page that
// turns checked sources and the typed text into list rows. On the page, checks are set first, Add
// makes or updates one rule for each checked source, and Delete removes the selected rows. These
// edits stay in the page's copy; core.rules is read again only after SaveConfig().
TEST(AlarmOutputChecksRules, ParentsFollowTheirChildren) {
  AlarmOutputChecks checks;
  // Device 1001 has two channels and one input, device 1003 one channel, which makes four leaves.
  // A device's channels come before its inputs, so leaf 2 of the first device is its input, {1001,
  // 1, 0}.
  checks.Reset({{1001, 2, 1}, {1003, 1, 0}});
  checks.ToggleLeaf(0, 0);
  EXPECT_EQ(checks.CheckedCount(), 1);
  EXPECT_FALSE(checks.DeviceChecked(0));
  checks.ToggleLeaf(0, 1);
  checks.ToggleLeaf(0, 2);
  EXPECT_TRUE(checks.DeviceChecked(0));
  EXPECT_FALSE(checks.RootChecked());
  checks.ToggleDevice(1);
  EXPECT_TRUE(checks.RootChecked());
  EXPECT_EQ(checks.Checked(), (std::vector<CheckedSource>{{1001, 0, 0}, {1001, 0, 1}, {1001, 1, 0}, {1003, 0, 0}}));
  // The root is checked here, so the first toggle clears all four leaves and the second sets them
  // again.
  checks.ToggleRoot();
  EXPECT_EQ(checks.CheckedCount(), 0);
  EXPECT_FALSE(checks.DeviceChecked(0));
  checks.ToggleRoot();
  EXPECT_EQ(checks.CheckedCount(), 4);
  // Clearing one leaf is enough to uncheck both its device and the root, while the other three
  // leaves stay checked.
  checks.ToggleLeaf(1, 0);
  EXPECT_FALSE(checks.RootChecked());
  EXPECT_FALSE(checks.DeviceChecked(1));
  checks.ToggleLeaf(7, 0);  // out of range: nothing
  checks.ToggleLeaf(0, 9);
  EXPECT_EQ(checks.CheckedCount(), 3);
}

class AlarmOutputPageTest : public AlarmConfigFixture {
 protected:
  CAlarmOutputDlg& Page() {
    CAlarmConfigDlg& d = Open();
    d.ShowPage(CAlarmConfigDlg::kOutput);
    return d.OutputPage();
  }
};

TEST_F(AlarmOutputPageTest, AddUpdatesInPlaceAndDeleteRenumbers) {
  CAlarmOutputDlg& page = Page();
  // -1 names the device item itself, so its 4 + 2 = 6 sources are checked at once.
  page.ToggleCheck(0, -1);  // Gate: 4 channels, 2 inputs
  EXPECT_EQ(page.CheckedCount(), 6);
  EXPECT_TRUE(page.GetDlgItem(CAlarmOutputDlg::kAdd)->isEnabled());
  page.SetItemText(CAlarmOutputDlg::kPlusInfo, "first");
  Click(&page, CAlarmOutputDlg::kAdd);
  // Add clears the checks, which also disables the button until something is checked again.
  EXPECT_EQ(page.CheckedCount(), 0);
  EXPECT_FALSE(page.GetDlgItem(CAlarmOutputDlg::kAdd)->isEnabled());
  ui::ReportListView* list = page.List();
  ASSERT_EQ(list->GetItemCount(), 6);
  // Rows 0 to 3 are the four channels, so row 4 is the first input.
  EXPECT_EQ(list->GetItemText(4, 2), "In1");
  // This channel already has a rule from the first Add. The count has to stay at 6, and row 1
  // keeps its number "2" and only takes the new text.
  page.ToggleCheck(0, 1);
  page.SetItemText(CAlarmOutputDlg::kPlusInfo, "second");
  Click(&page, CAlarmOutputDlg::kAdd);
  ASSERT_EQ(list->GetItemCount(), 6);
  EXPECT_EQ(list->GetItemText(1, 0), "2");
  EXPECT_EQ(list->GetItemText(1, 3), "second");
  list->clearSelection();
  list->SetItemSelected(5, true);
  Click(&page, CAlarmOutputDlg::kDelete);
  ASSERT_EQ(list->GetItemCount(), 5);
  EXPECT_EQ(list->GetSelectedRows(), std::vector<int>{4});  // the new last row
  list->clearSelection();
  for (int r = 0; r < 5; ++r) list->topLevelItem(r)->setSelected(true);
  Click(&page, CAlarmOutputDlg::kDelete);
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_FALSE(page.GetDlgItem(CAlarmOutputDlg::kDelete)->isEnabled());
  EXPECT_EQ(core.rules.RuleCount(), 0u);  // only the copy changed
}

TEST_F(AlarmOutputPageTest, TemplateAndOtherTypeText) {
  CAlarmOutputDlg& page = Page();
  // The rule text the faked template editor hands back; it has to be set before the click that
  // opens the editor.
  host.nextRule = "{DEVNM}-{ALARMINFO}";
  Click(&page, CAlarmOutputDlg::kEditRule);
  EXPECT_EQ(host.lastEnables[8], 0);  // no record type
  EXPECT_EQ(page.GetItemText(CAlarmOutputDlg::kRuleText), "{DEVNM}-{ALARMINFO}");
  page.SetItemText(CAlarmOutputDlg::kOtherInfo, "kept");
  // Sets the box from code so that the click below starts from 1 and ends at 0.
  page.CheckDlgButton(CAlarmOutputDlg::kOtherEnable, 1);
  Click(&page, CAlarmOutputDlg::kOtherEnable);  // unchecked again
  EXPECT_FALSE(page.GetDlgItem(CAlarmOutputDlg::kOtherInfo)->isEnabled());
  ASSERT_EQ(page.SaveConfig(std::string()), 0);
  // Switch and text are saved separately: the text survives although the switch is stored as 0.
  EXPECT_EQ(core.rules.GetOtherPlusInfo(), "kept");
  EXPECT_EQ(core.rules.GetOtherEnable(), 0);
  EXPECT_EQ(core.rules.GetRuleText(), "{DEVNM}-{ALARMINFO}");
  // A save that cannot write reports it.
  EXPECT_NE(page.SaveConfig((Folder() / "missing" / "x.xml").string()), 0);
}

}  // namespace
}  // namespace tavix::test
