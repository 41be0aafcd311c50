// The linkage page: the editor checks, the window list, and adding, modifying and
// deleting policies in the page's copy.
#include <QComboBox>

#include "core/alarms/AlarmConfigRules.h"
#include "core/alarms/AlarmConfigTexts.h"
#include "View/alarms/CAlarmLinkPage.h"
#include "tests/View/alarms/AlarmConfigFixture.h"
#include "ui/kit/ReportListView.h"

namespace tavix::test {
namespace {

// Checks linkage policies at two levels: first the rule functions on literal rows, then the page
// driven through its dialog. In the page tests Page() selects an alarm source, Edit() fills the
// editors, a click on Add, Modify or Delete changes the page's store, and Motion() reads the
// result back. Seeded devices and policies go into the core before Page(), and message box answers
// are queued before the click that raises the box. English() returns its text unchanged, so the
// rule tests can compare with plain English messages.
std::string English(const std::string& text) { return text; }

// Action 0 is a show policy and 1 a record policy; fields not set here keep the defaults of
// AlarmLinkEntry.
AlarmLinkEntry Policy(const std::string& camera, uint8_t window, int32_t action) {
  AlarmLinkEntry e;
  e.cameraId = camera;
  e.second = window;
  e.policyAction = action;
  return e;
}

TEST(AlarmLinkRules, EditorChecks) {
  // The two rows differ in action, which decides what collides. A show candidate is refused for
  // its window, a record candidate for its camera among record rows. Camera 10030000 may therefore
  // be shown again in window 1, and may be recorded although row 0 already shows it.
  const std::vector<AlarmLinkEntry> rows = {Policy("10030000", 0, 0), Policy("10030001", 0, 1)};
  struct Case {
    const char* stay;
    const char* preset;
    int action, window, camera;
    PresetBounds bounds;
    // Index of the row left out of the collision checks while it is modified; -1 leaves out none.
    int skip;
    std::string expected;
  };
  const std::string stayRange = "The stay time should be between 5 seconds and 43200 seconds(12 hours)";
  // Both ranges include their ends: 5 and 43200 pass, 4 and 43201 do not. An empty preset is
  // allowed, but "0" counts as a value and is refused when the lower bound is 1. Preset 200 passes
  // only because its case widens the bounds to 10..200.
  const std::vector<Case> cases = {
      {"", "", 0, 1, 10030000, {1, 128}, -1, "Stay time can't be empty!"},
      {"4", "", 0, 1, 10030000, {1, 128}, -1, stayRange},
      {"43201", "", 0, 1, 10030000, {1, 128}, -1, stayRange},
      {"5", "", 0, 1, 10030000, {1, 128}, -1, ""},
      {"43200", "", 0, 1, 10030000, {1, 128}, -1, ""},
      {"10", "0", 0, 1, 10030000, {1, 128}, -1, "The preset must be between 1 and 128!"},
      {"10", "129", 0, 1, 10030000, {1, 128}, -1, "The preset must be between 1 and 128!"},
      {"10", "200", 0, 1, 10030000, {10, 200}, -1, ""},
      {"10", "9", 0, 1, 10030000, {10, 200}, -1, "The preset must be between 10 and 200!"},
      {"10", "", 0, -1, 10030000, {1, 128}, -1, "Please select the window number!"},
      {"10", "", 0, 0, 10030001, {1, 128}, -1, "Current window exists!"},
      {"10", "", 0, 0, 10030001, {1, 128}, 0, ""},  // the row being modified
      {"10", "", 1, 0, 10030001, {1, 128}, -1, "Current camera exists!"},
      {"10", "", 1, 0, 10030000, {1, 128}, -1, ""},  // one record row and one show row
  };
  for (const Case& c : cases) {
    LinkEditorValues v{c.stay, c.preset, c.action, c.window, c.camera};
    EXPECT_EQ(CheckLinkEditors(rows, c.skip, v, c.bounds, &English), c.expected) << c.stay << "/" << c.preset;
  }
}

TEST(AlarmLinkRules, WindowCount) {
  // Type -1 takes the count passed in, here 16. The types 1, 9 and 144 are their own count, while
  // 0, 10 and 145 fall back to 4.
  const std::vector<std::pair<int, int>> cases = {{-1, 16}, {1, 1}, {9, 9}, {10, 4}, {144, 144}, {0, 4}, {145, 4}};
  for (const auto& [type, expected] : cases) EXPECT_EQ(LinkWindowCount(type, 16), expected) << type;
  // Window 5 is dropped because the action is record, and the empty preset is stored as 255.
  const AlarmLinkEntry record = PolicyFromEditors("1", {"30", "", 1, 5, 1});
  EXPECT_EQ(record.second, 0);  // a record policy has no window
  EXPECT_EQ(record.first, 255);
}

class AlarmLinkPageTest : public AlarmConfigFixture {
 protected:
  CAlarmLinkPage& Page() {
    CAlarmConfigDlg& d = Open();
    // The source chosen here, device 1001 with channel 0, is the one Motion() later looks up as
    // "10010000".
    d.SelectLinkSource(2, 1001, 0, 0);
    return d.LinkPage();
  }
  void Edit(CAlarmLinkPage& page, int camera, int window, const std::string& preset, const std::string& stay) {
    auto* cameras = page.Item<QComboBox>(CAlarmLinkPage::kCamera);
    // The camera is found by its item data, so the order of the list does not matter. An unknown
    // camera gives -1, which clears the selection. The action is not touched, so a test that wants
    // a record policy calls SetAction() after Edit().
    cameras->setCurrentIndex(cameras->findData(camera));
    page.SetCurSel(CAlarmLinkPage::kWindow, window);
    page.SetItemText(CAlarmLinkPage::kPreset, preset);
    page.SetItemText(CAlarmLinkPage::kStay, stay);
  }
  const AlarmLinkTypeConfig* Motion(CAlarmLinkPage& page) {
    AlarmLinkDevice* entry = page.Store().FindDevice("10010000");
    // Null until the device has an entry. The tests dereference the result directly, so they may
    // call this only once a policy has been added.
    return entry ? entry->GetTypeConfig(3) : nullptr;
  }
};

// A record row (window 0) and a show row in window "1" of the same camera: Modify and
// Delete of one never touch the other.
TEST_F(AlarmLinkPageTest, RecordAndShowRowsOfOneCameraStayApart) {
  CAlarmLinkPage& page = Page();
  Edit(page, 10030000, 0, "", "10");
  Click(&page, CAlarmLinkPage::kAdd);
  Edit(page, 10030000, 3, "", "10");
  page.SetAction(1);
  Click(&page, CAlarmLinkPage::kAdd);
  ASSERT_EQ(page.Rows().size(), 2u);
  EXPECT_EQ(page.Rows()[1].policyAction, 1);
  EXPECT_EQ(page.Rows()[1].second, 0);
  EXPECT_EQ(page.Action(), 0);  // the editors return to show

  // The second argument chooses modify mode; with false the row is only loaded into the editors,
  // which is enough for Delete below.
  page.LoadRow(1, true);  // the record row, modify mode
  EXPECT_EQ(page.Action(), 1);
  page.SetItemText(CAlarmLinkPage::kStay, "99");
  Click(&page, CAlarmLinkPage::kModify);
  ASSERT_EQ(Motion(page)->Policies().size(), 2u);
  // Both rows hold camera 10030000, so a search by camera alone would have changed this first row
  // instead of the record row.
  EXPECT_EQ(Motion(page)->Policies()[0].stay, 10);  // the show row kept its stay
  EXPECT_EQ(Motion(page)->Policies()[1].stay, 99);
  EXPECT_EQ(page.List()->GetItemText(1, 6), "99");

  page.LoadRow(1, false);
  Script().QueueMessageBoxAnswer(platform::IDYES);
  Click(&page, CAlarmLinkPage::kDelete);
  ASSERT_EQ(Motion(page)->Policies().size(), 1u);
  EXPECT_EQ(Motion(page)->Policies()[0].policyAction, 0);
  EXPECT_EQ(page.Action(), 0);
}

TEST_F(AlarmLinkPageTest, CollisionsAreRefusedWithTheirMessages) {
  CAlarmLinkPage& page = Page();
  Edit(page, 10030000, 0, "", "10");
  Click(&page, CAlarmLinkPage::kAdd);
  // Another camera in the same window, so only the window can be the reason for the refusal.
  Edit(page, 10030001, 0, "", "10");
  Script().QueueMessageBoxAnswer(platform::IDOK);
  Click(&page, CAlarmLinkPage::kAdd);
  EXPECT_EQ(LastBox(), Tr("Current window exists!"));
  // The window is free this time, which leaves preset 0 as the only fault.
  Edit(page, 10030001, 1, "0", "10");
  Script().QueueMessageBoxAnswer(platform::IDOK);
  Click(&page, CAlarmLinkPage::kAdd);
  EXPECT_EQ(LastBox(), "The preset must be between 1 and 128!");  // the pseudo-free English skin
  // The bounds change while the page is open and the editors still hold the refused values, so
  // this click passes only if Add reads the bounds anew.
  Config().SpecialSettings.PresetMinValue = 0;
  Click(&page, CAlarmLinkPage::kAdd);
  EXPECT_EQ(page.Rows().size(), 2u);
  // Preset 0 is stored as a real 0, distinct from the 255 that stands for no preset.
  EXPECT_EQ(Motion(page)->Policies()[1].first, 0);
}

// A policy whose camera's device is gone shows only its number and can still be deleted.
TEST_F(AlarmLinkPageTest, StalePolicyCanBeDeleted) {
  AlarmLinkDevice* entry = core.link.AddDevice("10010000");
  entry->AddTypeConfig(3)->AddPolicy(Policy("99990001", 2, 0));
  CAlarmLinkPage& page = Page();
  ASSERT_EQ(page.List()->GetItemCount(), 1);
  EXPECT_EQ(page.List()->GetItemText(0, 0), "1");
  EXPECT_EQ(page.List()->GetItemText(0, 2), "");
  // The leaf shows image 6 while its source has a policy and goes back to 5 once the last one is
  // deleted.
  EXPECT_EQ(page.LeafImage(1001, 0, 0), 6);
  page.List()->SetItemSelected(0, true);
  page.List()->setCurrentItem(page.List()->topLevelItem(0));
  Script().QueueMessageBoxAnswer(platform::IDYES);
  Click(&page, CAlarmLinkPage::kDelete);
  EXPECT_TRUE(Motion(page)->Policies().empty());
  EXPECT_EQ(page.LeafImage(1001, 0, 0), 5);
}

TEST_F(AlarmLinkPageTest, ResetReturnsToAddModeAndShowAction) {
  CAlarmLinkPage& page = Page();
  Edit(page, 10030000, 2, "7", "30");
  page.SetAction(1);
  Click(&page, CAlarmLinkPage::kAdd);
  page.LoadRow(0, true);
  EXPECT_FALSE(page.GetDlgItem(CAlarmLinkPage::kAdd)->isEnabled());
  EXPECT_FALSE(page.GetDlgItem(CAlarmLinkPage::kCamera)->isEnabled());
  Click(&page, CAlarmLinkPage::kCancel);
  EXPECT_TRUE(page.GetDlgItem(CAlarmLinkPage::kAdd)->isEnabled());
  EXPECT_FALSE(page.GetDlgItem(CAlarmLinkPage::kModify)->isEnabled());
  // The default stay of 20 comes back, not the 30 of the loaded row, and preset 7 is cleared as
  // well.
  EXPECT_EQ(page.GetItemText(CAlarmLinkPage::kStay), "20");
  EXPECT_EQ(page.GetItemText(CAlarmLinkPage::kPreset), "");
  EXPECT_EQ(page.Action(), 0);
}

TEST_F(AlarmLinkPageTest, ExcludedDeviceTypesAndFlags) {
  // The last argument matches the excluded type set below, so the device has to be absent from the
  // camera list and from the source tree, where -1 means no leaf. Camera 0 of device 1009 has the
  // key 1009 * 10000 + 0 = 10090000.
  core.AddAlarmDevice(1009, "Decoder Box", 2, 0, "NVD");
  Config().SpecialSettings.DonotAlarmCfgDevType = {"NVD"};
  CAlarmLinkPage& page = Page();
  EXPECT_EQ(page.Item<QComboBox>(CAlarmLinkPage::kCamera)->findData(10090000), -1);
  EXPECT_EQ(page.LeafImage(1009, 0, 0), -1);
  // Flags need an alarm source; they create its entry.
  Config().Tavix_ExclusiveWndForAlarmVideo = 0;
  // The page is reloaded after the switch has changed, and the source is chosen only after that.
  page.Reload(0);
  page.SelectSource(1001, 1, 0);
  Click(&page, CAlarmLinkPage::kShowInfo);
  ASSERT_NE(page.Store().FindDevice("10010001"), nullptr);
  // The flag lands under "10010001", channel 1 of the device, since each channel has an entry of
  // its own.
  EXPECT_EQ(page.Store().FindDevice("10010001")->GetTypeConfig(3)->view, 1);
}

}  // namespace
}  // namespace tavix::test
