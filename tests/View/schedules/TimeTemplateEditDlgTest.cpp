// The time template editor driven through its controls over a real store: the built-ins
// are locked, new templates start from a built-in's periods, fields clamp, wrong periods
// and used templates are refused, the limit is kept at Add, and only a saved OK counts.
#include <QLineEdit>

#include "View/schedules/CTimeTemplateEditDlg.h"
#include "core/schedules/PeriodCheck.h"
#include "core/schedules/PlanTexts.h"
#include "tests/View/schedules/PlanWindowsFixture.h"

namespace tavix::test {
namespace time_template_dlg_test {
namespace {

using D = CTimeTemplateEditDlg;

// Each test seeds the store first and then works the dialog inside Run(), so what it stored is
// there when the dialog is built.
class TimeTemplateEditDlgTest : public PlanWindowsFixture {
 public:
  D& Dlg() {
    // The dialog is made on first use and kept for the rest of the test, so Field() and Run() work
    // on the same object.
    if (!dlg_) dlg_ = std::make_unique<D>(core.records, Config());
    return *dlg_;
  }
  // Runs the editor with the driver working it; the modal result.
  int Run(std::function<void(D&)> work) {
    // The driver is queued before DoModal(), which returns only once the dialog has ended. All
    // clicks and checks on the open dialog therefore belong in work, and checks of the result come
    // after Run().
    Script().QueueDialogDriver([this, work](QDialog* dialog) {
      work(Dlg());
      return Outcome(dialog);
    });
    return Dlg().DoModal();
  }
  // Rows 0 to 5 are the periods of a template. Fields 0 to 3 are begin hour, begin minute, end
  // hour and end minute.
  QLineEdit* Field(int row, int field) { return Dlg().Item<QLineEdit>(D::kPeriodIds[row][field]); }
  bool FieldEnabled(int row, int field) { return Field(row, field)->isEnabled(); }
  std::vector<RecordPlanTemplet> StoreTemplates() {
    std::vector<RecordPlanTemplet> all;
    // An empty name filters nothing, so the list includes the two built-ins.
    core.records.GetTemplates(std::string(), all);
    return all;
  }
  void EnterPeriod(int row, int fromHour, int fromMinute, int toHour, int toMinute) {
    const int values[4] = {fromHour, fromMinute, toHour, toMinute};
    // The values go through the edit fields like typed text, so they are subject to the same
    // clamping.
    for (int f = 0; f < 4; ++f) Type(Field(row, f), std::to_string(values[f]));
  }

 private:
  // As a member of the derived class the dialog is destroyed before the fixture's core, whose
  // records it was given.
  std::unique_ptr<D> dlg_;
};

TEST_F(TimeTemplateEditDlgTest, BuiltInsAreListedFirstAndLocked) {
  StoreTemplate("Work", OnePeriod(8, 0, 9, 0));
  struct Case {
    const char* item;
    bool locked;
  };
  const Case cases[] = {{"Empty Templet", true}, {"Full Day Templet", true}, {"Work", false}};
  Run([&](D& d) {
    EXPECT_EQ(TreeTexts(d.Tree()), (std::vector<std::string>{"Empty Templet", "Full Day Templet", "Work"}));
    for (const Case& c : cases) {
      ClickTreeItem(d.Tree(), c.item);
      EXPECT_EQ(d.GetItemText(D::kTitle), c.item);
      EXPECT_EQ(d.GetDlgItem(D::kModify)->isEnabled(), !c.locked) << c.item;
      EXPECT_EQ(d.GetDlgItem(D::kDelete)->isEnabled(), !c.locked) << c.item;
      for (int row = 0; row < 6; ++row) {
        for (int f = 0; f < 4; ++f) EXPECT_EQ(FieldEnabled(row, f), !c.locked) << c.item << row << f;
      }
    }
    // Selecting a template fills the fields from it: the stored 8:00 to 9:00 puts "8" in field 0
    // and "9" in field 2 of the first row.
    ClickTreeItem(d.Tree(), "Work");
    EXPECT_EQ(Field(0, 0)->text(), "8");
    EXPECT_EQ(Field(0, 2)->text(), "9");
    Click(d, D::kCancel);
  });
}

TEST_F(TimeTemplateEditDlgTest, ANewTitleOnFullDayAddsATemplateOfWholeDays) {
  const int result = Run([&](D& d) {
    ClickTreeItem(d.Tree(), "Full Day Templet");
    // The periods stay those of the built-in while the title changes, so Add makes a copy of the
    // full day under a new name.
    Type(d, D::kTitle, "Night");
    EXPECT_TRUE(FieldEnabled(0, 0));  // a new title unlocks the built-in's periods
    Click(d, D::kAdd);
    EXPECT_EQ(TreeTexts(d.Tree()).back(), "Night");
    Click(d, D::kOk);
  });
  EXPECT_EQ(result, platform::IDOK);
  // With the two built-ins in the store, the first template added gets id 3.
  const RecordPlanTemplet night = core.records.GetTemplateById(3);
  EXPECT_EQ(night.name, "Night");
  // All periods are compared, not just the first, since the full day built-in fills every row with
  // 0:00 to 23:59.
  for (const RecordPeriod& p : night.periods) EXPECT_EQ(p, (RecordPeriod{0, 0, 23, 59}));
  EXPECT_TRUE(Boxes().empty());
  // Saved: a fresh store reads it back.
  CRecordScheme reread;
  ASSERT_EQ(reread.LoadFile(PlanFile()), 0);
  EXPECT_EQ(reread.GetTemplateById(3), night);
}

TEST_F(TimeTemplateEditDlgTest, FieldsShowTheirLimitAtOnce) {
  struct Case {
    int field;
    const char* typed;
    const char* shown;
  };
  // Hours stop at 23 and minutes at 59, values within range stay as typed, and an emptied field
  // shows 0.
  const Case cases[] = {{0, "25", "23"}, {1, "75", "59"}, {2, "24", "23"}, {3, "60", "59"}, {0, "7", "7"}, {3, "", "0"}};
  StoreTemplate("Work", OnePeriod(8, 0, 9, 0));
  Run([&](D& d) {
    ClickTreeItem(d.Tree(), "Work");
    for (const Case& c : cases) {
      // All cases type into row 2, which the stored period in row 0 does not use, and each
      // replaces what the case before left.
      Type(Field(2, c.field), c.typed);
      EXPECT_EQ(Field(2, c.field)->text().toStdString(), c.shown) << c.field << " " << c.typed;
    }
    EXPECT_TRUE(d.Editor().Modified());
    Click(d, D::kCancel);
  });
}

TEST_F(TimeTemplateEditDlgTest, WrongPeriodsNameTheHighestRow) {
  const int32_t work = StoreTemplate("Work", OnePeriod(8, 0, 9, 0));
  Run([&](D& d) {
    ClickTreeItem(d.Tree(), "Empty Templet");
    Type(d, D::kTitle, "Split");
    // Rows 2 and 4 both end before they begin. One message comes, and it names row 4, so the check
    // reports the highest wrong row rather than the first.
    EnterPeriod(2, 10, 0, 9, 0);
    EnterPeriod(4, 10, 0, 9, 0);
    EnterPeriod(5, 9, 0, 9, 0);  // a begin equal to its end is fine
    Click(d, D::kAdd);
    // OK applies a changed stored template first: the same check, and the dialog stays.
    ClickTreeItem(d.Tree(), "Work");
    EnterPeriod(4, 10, 0, 9, 0);
    Click(d, D::kOk);
    EXPECT_TRUE(d.isVisible());
    Click(d, D::kCancel);
  });
  // One box comes from Add and one from OK. Cancel adds none.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{PeriodErrorMessage(4), PeriodErrorMessage(4)}));
  // The row index counts from 0 but the text from 1, so index 4 reads "Period05".
  EXPECT_NE(PeriodErrorMessage(4).find("Period05"), std::string::npos) << PeriodErrorMessage(4);
  EXPECT_FALSE(core.records.TemplateNameExists("Split"));
  // The 10:00 to 9:00 typed into row 4 of "Work" must not have reached the store.
  EXPECT_EQ(core.records.GetTemplateById(work).periods, OnePeriod(8, 0, 9, 0));
}

TEST_F(TimeTemplateEditDlgTest, ATemplateAPlanUsesIsNotDeleted) {
  const int32_t work = StoreTemplate("Work", OnePeriod(8, 0, 9, 0));
  StoreTemplate("Spare", OnePeriod(1, 0, 2, 0));
  RecordTaskInfo plan;
  // The plan refers to the template by id, and a single day's use is enough to block the delete.
  plan.dayTemplate[1] = work;
  ASSERT_EQ(core.records.AddChannelPlan(1001, 1, plan), 0);
  const int result = Run([&](D& d) {
    ClickTreeItem(d.Tree(), "Work");
    Click(d, D::kDelete);
    ClickTreeItem(d.Tree(), "Spare");
    Click(d, D::kDelete);
    // The refused "Work" stays in the tree while the unused "Spare" is gone, and the title is
    // empty because the deleted template was the selected one.
    EXPECT_EQ(TreeTexts(d.Tree()), (std::vector<std::string>{"Empty Templet", "Full Day Templet", "Work"}));
    EXPECT_EQ(d.GetItemText(D::kTitle), "");
    Click(d, D::kOk);
  });
  EXPECT_EQ(result, platform::IDOK);
  // The message names the template in brackets on a second line, so the operator sees which one is
  // in use.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{Tr(plan_texts::kTemplateUsed) + "\r\n(" + Tr(plan_texts::kTemplet) +
                                               ":Work)"}));
  EXPECT_EQ(core.records.GetTemplateById(work).name, "Work");
  EXPECT_FALSE(core.records.TemplateNameExists("Spare"));
}

TEST_F(TimeTemplateEditDlgTest, TheTwentyFirstTemplateIsRefusedAtAdd) {
  // 18 templates and the two built-ins make 20, the limit. The last period, for i = 17, runs from
  // 17:00 to 18:00, so all of them are valid.
  for (int i = 0; i < 18; ++i) StoreTemplate("T" + std::to_string(10 + i), OnePeriod(i, 0, i + 1, 0));
  ASSERT_EQ(StoreTemplates().size(), 20u);
  const int result = Run([&](D& d) {
    ClickTreeItem(d.Tree(), "Full Day Templet");
    Type(d, D::kTitle, "Extra");
    Click(d, D::kAdd);
    // The refusal comes at Add, so the tree never shows a 21st entry, and the OK that follows has
    // nothing wrong to report and succeeds.
    EXPECT_EQ(d.Tree()->topLevelItemCount(), 20);
    Click(d, D::kOk);
  });
  EXPECT_EQ(result, platform::IDOK);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{Tr(plan_texts::kTemplateLimit)}));
  EXPECT_EQ(StoreTemplates().size(), 20u);
  EXPECT_FALSE(core.records.TemplateNameExists("Extra"));
}

TEST_F(TimeTemplateEditDlgTest, CancelLeavesTheStoreAsItWas) {
  StoreTemplate("Work", OnePeriod(8, 0, 9, 0));
  const std::vector<RecordPlanTemplet> before = StoreTemplates();
  const int result = Run([&](D& d) {
    ClickTreeItem(d.Tree(), "Work");
    Type(d, D::kTitle, "Office");
    EnterPeriod(0, 7, 30, 17, 0);
    // Modify, Add and Delete all take effect before Cancel, so the test fails if any of them
    // writes straight through to the store.
    Click(d, D::kModify);
    ClickTreeItem(d.Tree(), "Full Day Templet");
    Type(d, D::kTitle, "Night");
    Click(d, D::kAdd);
    Click(d, D::kDelete);
    Click(d, D::kCancel);
  });
  EXPECT_EQ(result, platform::IDCANCEL);
  EXPECT_EQ(StoreTemplates(), before);
  // Storing "Work" in the test does not write the plan file, so a file here would have come from
  // the dialog.
  EXPECT_FALSE(fs::exists(PlanFile()));
}

TEST_F(TimeTemplateEditDlgTest, AFailedSaveKeepsTheDialogOpenAndTheStoreAsItWas) {
  StoreTemplate("Work", OnePeriod(8, 0, 9, 0));
  const std::vector<RecordPlanTemplet> before = StoreTemplates();
  // Writes are refused only after the template is in place and the copy is taken, so the dialog's
  // save is the step that fails.
  RefuseWrites();
  const int result = Run([&](D& d) {
    ClickTreeItem(d.Tree(), "Full Day Templet");
    Type(d, D::kTitle, "Night");
    Click(d, D::kAdd);
    Click(d, D::kOk);
    EXPECT_TRUE(d.isVisible());
    // The failed OK leaves the dialog running, so Cancel is needed to end it, and the result is
    // IDCANCEL.
    Click(d, D::kCancel);
  });
  EXPECT_EQ(result, platform::IDCANCEL);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{Tr(plan_texts::kSaveFailed)}));
  // "Night" had been added in the editor, so equality shows that a failed save leaves no trace of
  // it in the store's memory either.
  EXPECT_EQ(StoreTemplates(), before);
}

TEST_F(TimeTemplateEditDlgTest, Picture) {
  StoreTemplate("Work", OnePeriod(8, 0, 9, 0));
  Run([&](D& d) {
    // A template of the user's own is selected so that the picture shows unlocked fields with a
    // period in them.
    ClickTreeItem(d.Tree(), "Work");
    Shot(d, "TimeTemplateEditDlg");
    Click(d, D::kCancel);
  });
}

}  // namespace
}  // namespace time_template_dlg_test
}  // namespace tavix::test
