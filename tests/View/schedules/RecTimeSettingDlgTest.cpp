// The record time setting dialog driven through its controls: which devices and channels
// it offers, what it locks, the day templates it assigns and what OK hands back.
#include <QLineEdit>

#include "View/schedules/CRecTimeSettingDlg.h"
#include "View/schedules/CTimeTemplateEditDlg.h"
#include "core/schedules/PlanTexts.h"
#include "tests/View/schedules/PlanWindowsFixture.h"

namespace tavix::test {
namespace {

using D = CRecTimeSettingDlg;
using Strings = std::vector<std::string>;

// Runs the record time dialog modally over the fixture's devices and checks its lists, its locks
// and the plan it hands back. Run gives the dialog the existing plans and the plan to edit, queues
// a driver, then enters DoModal, which calls the driver to work the controls and press OK or
// Cancel. The dialog is built on first use and kept for the whole test, so a test with several
// runs also checks that reopening it starts afresh.
class RecTimeSettingDlgTest : public PlanWindowsFixture {
 public:
  // Rack appears in none of the expected device lists, so each comparison of those lists also
  // checks that it is left out.
  RecTimeSettingDlgTest() { core.AddDevice(1003, "Rack", {"Disk"}, "NVR"); }
  D& Dlg() {
    if (!dlg_) dlg_ = std::make_unique<D>(core.records, core, Config());
    return *dlg_;
  }
  int Run(RecordTaskInfo& plan, bool adding, const std::vector<RecordTaskInfo>& existing,
          std::function<void(D&)> work) {
    Dlg().SetExistingChannels(existing);
    Dlg().SetPlan(&plan, adding);
    // The driver has to be queued before DoModal, which does not return until the dialog is
    // closed. work is captured by value because it runs later than this statement.
    Script().QueueDialogDriver([this, work](QDialog* dialog) {
      work(Dlg());
      return Outcome(dialog);
    });
    return Dlg().DoModal();
  }
  static RecordTaskInfo Plan(int device, int channel) {
    RecordTaskInfo p;
    p.deviceId = device;
    p.channelIndex = channel;
    return p;
  }
  Strings DayTexts() {
    Strings texts;
    // The seven day edits have consecutive ids, so the index here is the same day index as in
    // dayTemplate.
    for (int d = 0; d < 7; ++d) texts.push_back(Dlg().GetItemText(D::kFirstDayEdit + d));
    return texts;
  }
  bool AssignEnabled() {
    for (int id = D::kFirstAssign; id <= D::kAssignAll; ++id) {
      // One disabled button is enough for false, so EXPECT_FALSE on this result does not prove
      // that the whole group is disabled.
      if (!Dlg().GetDlgItem(id)->isEnabled()) return false;
    }
    return true;
  }

 private:
  std::unique_ptr<D> dlg_;
};

TEST_F(RecTimeSettingDlgTest, OffersChannelsWithoutAPlanWhenAddingAndOnlyItsOwnWhenModifying) {
  struct Case {
    const char* name;
    RecordTaskInfo plan;
    bool adding;
    std::vector<RecordTaskInfo> existing;
    int choose;  // device picked by the operator, 0 none
    Strings devices;
    Strings channels;
    bool deviceEnabled;
    bool channelEnabled;
  };
  // In the first case Gate's channels 1 and 3 have plans, which leaves Door (0) and Yard (2); the
  // plan on 1002 does not matter to Gate. The fourth case presets channel 2 with channel 1 taken,
  // so Door, Yard and Lane remain and both combos are locked. Device 1009 does not exist, so
  // nothing is preset and both combos stay open with no channels listed.
  const std::vector<Case> cases = {
      {"adding", Plan(0, 0), true, {Plan(1001, 1), Plan(1001, 3), Plan(1002, 0)}, 1001, {"Gate", "Hall"},
       {"Door", "Yard"}, true, true},
      {"adding on another device", Plan(0, 0), true, {Plan(1001, 1)}, 1002, {"Gate", "Hall"}, {"Lobby", "Stairs"},
       true, true},
      {"modifying", Plan(1002, 1), false, {Plan(1002, 0), Plan(1002, 1)}, 0, {"Hall"}, {"Stairs"}, false, false},
      {"adding for a channel", Plan(1001, 2), true, {Plan(1001, 1)}, 0, {"Gate", "Hall"}, {"Door", "Yard", "Lane"}, false,
       false},
      {"adding for a device that is gone", Plan(1009, 0), true, {}, 0, {"Gate", "Hall"}, {}, true, true},
  };
  for (const Case& c : cases) {
    RecordTaskInfo plan = c.plan;
    Run(plan, c.adding, c.existing, [&](D& d) {
      // Zero leaves the device as SetPlan preset it.
      if (c.choose != 0) Choose(d, D::kDevice, c.choose);
      EXPECT_EQ(ComboTexts(d, D::kDevice), c.devices) << c.name;
      EXPECT_EQ(ComboTexts(d, D::kChannel), c.channels) << c.name;
      EXPECT_EQ(d.GetDlgItem(D::kDevice)->isEnabled(), c.deviceEnabled) << c.name;
      EXPECT_EQ(d.GetDlgItem(D::kChannel)->isEnabled(), c.channelEnabled) << c.name;
      Click(d, D::kCancel);
    });
    // Cancel must leave the caller's plan untouched, even after another device was picked.
    EXPECT_EQ(plan, c.plan) << c.name;
  }
}

TEST_F(RecTimeSettingDlgTest, APresetChannelIsChosenAndLockedAndOkNeedsNothingMore) {
  RecordTaskInfo plan = Plan(1001, 2);
  const int result = Run(plan, true, {}, [&](D& d) {
    EXPECT_EQ(d.Item<QComboBox>(D::kDevice)->currentText().toStdString(), "Gate");
    EXPECT_EQ(d.Item<QComboBox>(D::kChannel)->currentData().toInt(), 2);
    Click(d, D::kOk);
  });
  EXPECT_EQ(result, platform::IDOK);
  EXPECT_EQ(plan.deviceId, 1001);
  EXPECT_EQ(plan.channelIndex, 2);
  // No day was given a template, so the plan is accepted but comes back switched off.
  EXPECT_EQ(plan.enable, 0);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(RecTimeSettingDlgTest, AssigningToAllDaysSetsTheDayFlagsByTheTemplate) {
  struct Case {
    const char* item;
    int32_t id;
    int flag;
  };
  // Both items are real templates with ids of their own; only the full-day one turns the day flags
  // on.
  const Case cases[] = {{"Full Day Templet", kFullDayTempletId, 1}, {"Empty Templet", kEmptyTempletId, 0}};
  for (const Case& c : cases) {
    RecordTaskInfo plan;
    const int result = Run(plan, true, {}, [&](D& d) {
      // On the second pass this also checks that the tree choice of the first run is gone, since
      // both runs use the same dialog.
      EXPECT_FALSE(AssignEnabled());  // nothing chosen in the tree yet
      Choose(d, D::kDevice, 1002);
      Choose(d, D::kChannel, 1);
      ClickTreeItem(d.Tree(), c.item);
      EXPECT_TRUE(AssignEnabled());
      Click(d, D::kAssignAll);
      EXPECT_EQ(DayTexts(), Strings(7, c.item));
      Click(d, D::kOk);
    });
    EXPECT_EQ(result, platform::IDOK) << c.item;
    EXPECT_EQ(plan.deviceId, 1002);
    EXPECT_EQ(plan.channelIndex, 1);
    for (int day = 0; day < 7; ++day) {
      EXPECT_EQ(plan.dayTemplate[static_cast<size_t>(day)], c.id) << c.item << day;
      EXPECT_EQ(plan.dayEnable[static_cast<size_t>(day)], c.flag) << c.item << day;
    }
    // The plan's own flag follows its days: seven days at 1 give 1, seven at 0 give 0.
    EXPECT_EQ(plan.enable, c.flag) << c.item;
  }
}

TEST_F(RecTimeSettingDlgTest, OneDayTakesTheChosenTemplateAndARenameShowsInItsEdit) {
  const int32_t work = StoreTemplate("Work", OnePeriod(8, 0, 9, 0));
  RecordTaskInfo plan = Plan(1001, 0);
  // Day 3 already uses the template, so the rename below has to reach both a stored day and a
  // newly assigned one.
  plan.dayTemplate[3] = work;
  const int result = Run(plan, false, {plan}, [&](D& d) {
    EXPECT_EQ(DayTexts(), (Strings{"", "", "", "Work", "", "", ""}));
    ClickTreeItem(d.Tree(), "Work");
    Click(d, D::kFirstAssign + 1);
    // The embedded editor renames the template; the days that show it follow.
    Script().QueueDialogDriver([&](QDialog* editor) {
      CTimeTemplateEditDlg& e = d.TemplateEditor();
      ClickTreeItem(e.Tree(), "Work");
      Type(e, CTimeTemplateEditDlg::kTitle, "Office");
      Click(e, CTimeTemplateEditDlg::kModify);
      Click(e, CTimeTemplateEditDlg::kOk);
      return Outcome(editor);
    });
    Click(d, D::kEditTemplates);
    EXPECT_EQ(DayTexts(), (Strings{"", "Office", "", "Office", "", "", ""}));
    // Returning from the editor leaves no template chosen in the tree, so one must be picked again
    // before assigning.
    EXPECT_FALSE(AssignEnabled());
    Click(d, D::kOk);
  });
  EXPECT_EQ(result, platform::IDOK);
  // The plan refers to the template by id, so renaming it to "Office" leaves the stored value
  // unchanged.
  EXPECT_EQ(plan.dayTemplate[1], work);
  // Day 3 was not assigned in this run, yet its flag is set: OK works out the flags from the
  // template ids of all seven days.
  EXPECT_EQ(plan.dayEnable, (std::array<int32_t, 7>{0, 1, 0, 1, 0, 0, 0}));
  EXPECT_EQ(plan.enable, 1);
}

TEST_F(RecTimeSettingDlgTest, AddingWithoutAChannelIsRefusedAndHandsNothingBack) {
  RecordTaskInfo plan;
  const int result = Run(plan, true, {}, [&](D& d) {
    Choose(d, D::kDevice, 1001);
    ClickTreeItem(d.Tree(), "Full Day Templet");
    Click(d, D::kAssignAll);
    // The refused OK keeps the dialog running, so the driver has to cancel it for DoModal to
    // return.
    Click(d, D::kOk);
    EXPECT_TRUE(d.isVisible());
    Click(d, D::kCancel);
  });
  EXPECT_EQ(result, platform::IDCANCEL);
  EXPECT_EQ(Boxes(), (Strings{Tr(plan_texts::kChannelEmpty)}));
  // The device and the seven assigned days stayed in the dialog; the caller's plan still equals a
  // default one.
  EXPECT_EQ(plan, RecordTaskInfo{});
}

TEST_F(RecTimeSettingDlgTest, Picture) {
  StoreTemplate("Work", OnePeriod(8, 0, 9, 0));
  RecordTaskInfo plan = Plan(1001, 0);
  plan.dayTemplate[1] = 3;
  Run(plan, false, {plan}, [&](D& d) {
    ClickTreeItem(d.Tree(), "Work");
    Shot(d, "RecTimeSettingDlg");
    Click(d, D::kCancel);
  });
}

}  // namespace
}  // namespace tavix::test
