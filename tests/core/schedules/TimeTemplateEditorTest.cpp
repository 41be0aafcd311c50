/*
 * Drives a CTimeTemplateEditor over a CRecordScheme kept in a temporary XML file and checks both
 * what the editor shows and what reaches the store. Add, Modify and Delete work on the editor's
 * own list of items; the store and its file change only when Apply succeeds in passing that list
 * on. Delete acts on the current selection and Modify on the selected entry, so tests call Select
 * or Add first. The expected ids rest on the order in which templates are stored, which the
 * fixture fixes before each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/schedules/CRecordScheme.h"
#include "core/schedules/CTimeTemplateEditor.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace time_template_editor_test {
namespace {

namespace fs = std::filesystem;
using Result = CTimeTemplateEditor::Result;
using Item = CTimeTemplateEditor::Item;

RecordDayPeriods Same(const RecordPeriod& period) {
  RecordDayPeriods periods{};
  periods.fill(period);
  return periods;
}

// Sets the first period of the day only; the others stay value-initialised, which makes them
// 00:00-00:00.
RecordDayPeriods OnePeriod(const RecordPeriod& period) {
  RecordDayPeriods periods{};
  periods[0] = period;
  return periods;
}

// An empty name asks the store for all its templates. The result reads like "Office#3, Spare#4",
// so one string comparison covers names, ids and order together.
std::string Names(CRecordScheme& store) {
  std::vector<RecordPlanTemplet> all;
  store.GetTemplates("", all);
  std::string out;
  for (const RecordPlanTemplet& t : all) out += (out.empty() ? "" : ", ") + t.name + "#" + std::to_string(t.id);
  return out;
}

// A store on a fresh file with the built-ins and "Office" (id 3, 08:00-18:00), which a
// plan of device 1001 uses on Monday, and "Spare" (id 4), used by nothing.
class TimeTemplateEditorTest : public ::testing::Test {
 protected:
  // The order matters. Id 0 asks the store for a new id, and the two built-ins hold 1 and 2, so
  // "Office" gets 3 and "Spare" 4; the plan then refers to 3. Save comes before Open so that the
  // file already matches the store when a test begins.
  void SetUp() override {
    path_ = test::MakeTempDir("templates") / "RecordPlan.xml";
    ASSERT_EQ(store_.LoadFile(path_.string()), 0);
    ASSERT_EQ(store_.SetTemplate(RecordPlanTemplet{0, "Office", OnePeriod({8, 0, 18, 0})}), 0);
    ASSERT_EQ(store_.SetTemplate(RecordPlanTemplet{0, "Spare", OnePeriod({1, 0, 2, 0})}), 0);
    RecordTaskInfo plan;
    plan.dayTemplate[1] = 3;
    ASSERT_EQ(store_.AddChannelPlan(1001, 0, plan), 0);
    ASSERT_EQ(store_.Save(), 0);
    editor_.Open();
  }
  // Matches the whole text and gives -1 when no entry has it. Tests look entries up by name
  // because adding, deleting or renaming may move them.
  int IndexOf(const std::string& text) {
    for (size_t i = 0; i < editor_.Items().size(); ++i) {
      if (editor_.Items()[i].text == text) return static_cast<int>(i);
    }
    return -1;
  }

  fs::path path_;
  // Must stay declared above the editor, which is constructed from it: members are initialised in
  // the order of their declaration.
  CRecordScheme store_;
  CTimeTemplateEditor editor_{store_};
};

TEST_F(TimeTemplateEditorTest, OpensWithTheStoreTemplatesAndLocksTheBuiltIns) {
  EXPECT_EQ(editor_.Items(),
            (std::vector<Item>{{"Empty Templet", 1}, {"Full Day Templet", 2}, {"Office", 3}, {"Spare", 4}}));
  EXPECT_EQ(editor_.Selected(), 0);
  struct Case {
    int index;
    bool locked;
    Result modify, remove;
  };
  // The entry that can be deleted comes last. The refused deletions leave the list alone, so index
  // 3 is still "Spare" when its turn comes, and the four entries end as three.
  const std::vector<Case> cases = {
      {0, true, Result::BuiltIn, Result::BuiltIn},
      {1, true, Result::BuiltIn, Result::BuiltIn},
      {3, false, Result::Ok, Result::Ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const std::string text = editor_.Items()[static_cast<size_t>(c.index)].text;
    const auto shown = editor_.Select(c.index);
    EXPECT_EQ(shown.title, text);
    EXPECT_EQ(shown.periodsLocked, c.locked);
    EXPECT_EQ(editor_.Modify(text, shown.periods), c.modify);
    EXPECT_EQ(editor_.Delete(), c.remove);
  }
  EXPECT_EQ(editor_.Items().size(), 3u);
  // Index -1 stands for no selection and shows an empty title.
  EXPECT_EQ(editor_.Select(-1).title, "");
}

TEST_F(TimeTemplateEditorTest, NewTitleOnFullDayStartsATemplateFromItsPeriods) {
  const int full = IndexOf("Full Day Templet");
  const auto shown = editor_.Select(full);
  // Typing a new title unlocks the periods; typing the name back locks and reloads them.
  EXPECT_EQ(editor_.TitleChanged("Night").lock, CTimeTemplateEditor::TitleEffect::Lock::Unlock);
  const auto back = editor_.TitleChanged("Full Day Templet");
  EXPECT_EQ(back.lock, CTimeTemplateEditor::TitleEffect::Lock::Lock);
  ASSERT_TRUE(back.periods.has_value());
  EXPECT_EQ(*back.periods, Same({0, 0, 23, 59}));
  EXPECT_FALSE(editor_.Modified());

  ASSERT_EQ(editor_.Add("Night", shown.periods), Result::Ok);
  // Id 0 marks an entry the store has not numbered yet; the new entry goes to the end of the list
  // and becomes the selection.
  EXPECT_EQ(editor_.Items().back(), (Item{"Night", 0}));
  EXPECT_EQ(editor_.Selected(), static_cast<int>(editor_.Items().size()) - 1);
  // Starts at a value other than 0, so the 0 checked below must have been written by Apply.
  int saved = -1;
  ASSERT_EQ(editor_.Apply("Night", shown.periods, &saved), Result::Ok);
  EXPECT_EQ(saved, 0);
  std::vector<RecordPlanTemplet> night;
  ASSERT_EQ(store_.GetTemplates("Night", night), 0);
  // Ids 1 to 4 are taken by the built-ins and the fixture, so the first new template gets 5.
  EXPECT_EQ(night[0].id, 5);
  EXPECT_EQ(night[0].periods, Same({0, 0, 23, 59}));
  // A second store reads the file back, which shows that Apply saved to disk and did not just
  // change the store in memory.
  CRecordScheme reread;
  ASSERT_EQ(reread.Load(path_.string()), 0);
  EXPECT_EQ(Names(reread), Names(store_));
}

TEST_F(TimeTemplateEditorTest, AddAndModifyRefusals) {
  struct Case {
    const char* what;
    std::string title;
    RecordDayPeriods periods;
    Result add;
    const char* message;
  };
  // Rows 3 and 5 (indexes 2 and 4) both begin at 10:00 and end at 09:00. The message expected
  // names Period05, so the last wrong row is the one reported, counted from 1 with two digits.
  RecordDayPeriods rows3and5{};
  rows3and5[2] = {10, 0, 9, 0};
  rows3and5[4] = {10, 0, 9, 0};
  const std::vector<Case> cases = {
      {"begin after end", "Late", rows3and5, Result::PeriodWrong, "Period05   error!Begin time is over end time!"},
      {"empty title", "", OnePeriod({9, 0, 9, 0}), Result::TitleEmpty, "Title is empty!"},
      {"title of an entry", "Office", OnePeriod({9, 0, 9, 0}), Result::TitleExists, "Title was already existed!"},
      {"stored name of a built-in", "Empty Templet", {}, Result::TitleExists, "Title was already existed!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(editor_.Add(c.title, c.periods), c.add);
    // Message receives only the result code, so the row number in its text comes from what the
    // editor kept of the refused Add. It has to be asked before another call changes that.
    EXPECT_EQ(editor_.Message(c.add), c.message);
    EXPECT_EQ(editor_.Items().size(), 4u);
  }
  // Modify refuses the title of another entry but keeps its own.
  editor_.Select(IndexOf("Spare"));
  // A refused Modify leaves "Spare" selected, so the next two calls still act on it.
  EXPECT_EQ(editor_.Modify("Office", OnePeriod({1, 0, 2, 0})), Result::TitleExists);
  EXPECT_EQ(editor_.Modify("Spare", rows3and5), Result::PeriodWrong);
  EXPECT_EQ(editor_.Modify("Spare", OnePeriod({1, 0, 3, 0})), Result::Ok);
  EXPECT_EQ(editor_.TemplateAt(IndexOf("Spare")).periods[0], (RecordPeriod{1, 0, 3, 0}));
}

TEST_F(TimeTemplateEditorTest, UsedTemplateIsRefusedByName) {
  // The Monday plan from SetUp refers to this template's id, which is why the deletion is refused
  // and the entry stays listed.
  editor_.Select(IndexOf("Office"));
  ASSERT_EQ(editor_.Delete(), Result::TemplateUsed);
  EXPECT_EQ(editor_.Message(Result::TemplateUsed), "Can not delete this templet!\r\n(Templet:Office)");
  EXPECT_NE(IndexOf("Office"), -1);
  // A template added since opening has no id and is deleted without asking the store.
  ASSERT_EQ(editor_.Add("Fresh", OnePeriod({5, 0, 6, 0})), Result::Ok);
  // Add selected "Fresh", so Delete removes it without a Select; afterwards nothing is selected.
  ASSERT_EQ(editor_.Delete(), Result::Ok);
  EXPECT_EQ(IndexOf("Fresh"), -1);
  EXPECT_EQ(editor_.Selected(), -1);
  // With no selection and no pending edit, the empty title is not refused. The store ends as it
  // began, since "Fresh" came and went inside the editor.
  ASSERT_EQ(editor_.Apply("", {}), Result::Ok);
  EXPECT_EQ(Names(store_), "Empty Templet#1, Full Day Templet#2, Office#3, Spare#4");
}

TEST_F(TimeTemplateEditorTest, RenameKeepsTheIdSoPlansFollow) {
  editor_.Select(IndexOf("Office"));
  ASSERT_EQ(editor_.Modify("Work", OnePeriod({7, 0, 19, 0})), Result::Ok);
  // Modify changes the text but keeps id 3, so Apply updates the stored template instead of adding
  // a second one.
  EXPECT_EQ(editor_.Items()[static_cast<size_t>(editor_.Selected())], (Item{"Work", 3}));
  ASSERT_EQ(editor_.Apply("Work", OnePeriod({7, 0, 19, 0})), Result::Ok);
  EXPECT_EQ(store_.GetTemplateById(3).name, "Work");
  EXPECT_EQ(store_.TemplateNameExists("Office"), 0);
  std::vector<RecordTaskInfo> plans;
  store_.GetAllPlans(plans);
  // Day 1 of the plan names template 3, so its first period follows the template's new 07:00-19:00
  // although the plan itself was never edited.
  EXPECT_EQ(plans[0].periods[1][0], (RecordPeriod{7, 0, 19, 0}));
}

TEST_F(TimeTemplateEditorTest, OkAppliesUnsavedChangesOfTheSelectedTemplate) {
  editor_.Select(IndexOf("Spare"));
  // Stands for an edit of the period fields that was not confirmed with Modify. Apply then takes
  // the title and periods passed to it for the selected entry.
  editor_.MarkModified();
  ASSERT_EQ(editor_.Apply("Spare", OnePeriod({3, 0, 4, 5})), Result::Ok);
  EXPECT_EQ(store_.GetTemplateById(4).periods[0], (RecordPeriod{3, 0, 4, 5}));
  // A wrong period keeps the dialog open and the store as it was.
  CTimeTemplateEditor again(store_);
  again.Open();
  again.Select(3);
  // The changed title is a pending edit, so Apply checks the fields first; 05:00-04:00 fails and
  // neither the new name nor the periods reach the store.
  again.TitleChanged("Spare!");
  EXPECT_EQ(again.Apply("Spare!", OnePeriod({5, 0, 4, 0})), Result::PeriodWrong);
  EXPECT_EQ(store_.GetTemplateById(4).name, "Spare");
}

TEST_F(TimeTemplateEditorTest, TheTwentyFirstTemplateIsRefusedAtAdd) {
  // The four entries of the fixture and these sixteen make 20, the most the editor accepts.
  for (int i = 0; i < 16; ++i) {
    ASSERT_EQ(editor_.Add("T" + std::to_string(i), OnePeriod({1, 0, 2, 0})), Result::Ok) << i;
  }
  ASSERT_EQ(editor_.Items().size(), 20u);
  EXPECT_EQ(editor_.Add("T16", OnePeriod({1, 0, 2, 0})), Result::TemplateLimit);
  EXPECT_EQ(editor_.Message(Result::TemplateLimit), "Templet count is in the max count!");
  EXPECT_EQ(editor_.Items().size(), 20u);
  // Every template listed is stored at OK.
  ASSERT_EQ(editor_.Apply("", {}), Result::Ok);
  std::vector<RecordPlanTemplet> all;
  store_.GetTemplates("", all);
  EXPECT_EQ(all.size(), 20u);
  // Names sort as text: T0 and T1 get ids 5 and 6, T10 to T15 get 7 to 12, and T2 to T9 get 13 to
  // 20.
  EXPECT_EQ(store_.GetTemplateById(20).name, "T9");  // new ones numbered in name order
}

TEST_F(TimeTemplateEditorTest, CancelLeavesTheStoreAndItsFile) {
  // The file's content and the store's names are taken before any edit, so a write to either one
  // by Delete, Add or Modify would show up below.
  const std::string before = test::ReadFile(path_);
  const std::string names = Names(store_);
  editor_.Select(IndexOf("Spare"));
  ASSERT_EQ(editor_.Delete(), Result::Ok);
  ASSERT_EQ(editor_.Add("Gone", OnePeriod({1, 0, 2, 0})), Result::Ok);
  editor_.Select(IndexOf("Office"));
  ASSERT_EQ(editor_.Modify("Renamed", OnePeriod({1, 0, 2, 0})), Result::Ok);
  // Cancel: the editor is dropped or opened again.
  editor_.Open();
  EXPECT_EQ(Names(store_), names);
  EXPECT_EQ(test::ReadFile(path_), before);
  EXPECT_EQ(editor_.Items().size(), 4u);
}

TEST_F(TimeTemplateEditorTest, ShownPeriodsAreClamped) {
  // The store accepts these out-of-range values as they are. The editor limits hours to 23 and
  // minutes to 59, so 25:61-30:99 shows as 23:59-23:59. Open is needed again because the fixture
  // opened the editor before "Wild" existed.
  ASSERT_EQ(store_.SetTemplate(RecordPlanTemplet{0, "Wild", OnePeriod({25, 61, 30, 99})}), 0);
  editor_.Open();
  const auto shown = editor_.Select(IndexOf("Wild"));
  EXPECT_EQ(shown.periods[0], (RecordPeriod{23, 59, 23, 59}));
  EXPECT_EQ(editor_.TemplateAt(IndexOf("Wild")).periods[0], (RecordPeriod{23, 59, 23, 59}));
}

// Uses its own store because the path must be one that cannot be written. Loading from a missing
// file still returns 0, so the missing parent folder only matters when Apply saves.
TEST(TimeTemplateEditor, ApplyReportsAFailedSave) {
  const fs::path dir = test::MakeTempDir("templates-nowrite");
  CRecordScheme store;
  ASSERT_EQ(store.LoadFile((dir / "missing-folder" / "RecordPlan.xml").string()), 0);
  CTimeTemplateEditor editor(store);
  editor.Open();
  ASSERT_EQ(editor.Add("Night", OnePeriod({22, 0, 23, 0})), Result::Ok);
  int saved = 0;
  EXPECT_EQ(editor.Apply("Night", OnePeriod({22, 0, 23, 0}), &saved), Result::SaveFailed);
  // The store's own error code comes through the out parameter, while the result only says that
  // saving failed.
  EXPECT_EQ(saved, CRecordScheme::kWriteFailed);
  EXPECT_EQ(editor.Message(Result::SaveFailed), "Save failed!");
}

}  // namespace
}  // namespace time_template_editor_test
}  // namespace tavix
