// The scheme manager over a real store on "monitorscheme.xml": when the file is written and
// read again, import and export, the pages' refusals of the running task, add-to-task.
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "View/schedules/CSchemeManageDlg.h"
#include "View/schedules/SchemeTexts.h"
#include "tests/View/schedules/SchemeWindowsFixture.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using M = CSchemeManageDlg;
namespace T = scheme_texts;

// Binary mode keeps line ends as they are, so the result can be compared byte for byte. A file
// that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SchemeManageTest : public test::SchemeWindowsTest {
 protected:
  // The project's entries name tasks by id, and count on the store handing out 1 to "T" and 2 to
  // "U" in the order they are added. Saving before the dialog is made gives the tests a file
  // holding both tasks, which is the state Cancel must bring back.
  SchemeManageTest() {
    MonitorTask t;
    t.windowCount = 4;
    t.windows[0] = {{1001, 0, 0, 10, -1}, {1001, 1, 0, 20, 200}};
    core_.schemes.AddTask("T", t);
    MonitorTask u;
    u.windowCount = 1;
    u.windows[0] = {{1003, 0, 1, 5, -1}};
    core_.schemes.AddTask("U", u);
    MonitorProject p;
    p.mode = 1;
    p.entries = {TimedEntry{1, 0, 10}, TimedEntry{2, 0, 5}};
    core_.schemes.SetProject("P", p);
    EXPECT_EQ(core_.schemes.SaveDefault(), 0);
    dlg_ = std::make_unique<M>(core_, Config(), run_, nullptr);
    dlg_->SetNoticeSink([this](const std::string& title, const std::string& text) { notices_.push_back(title + " " + text); });
    dlg_->ReloadPages();
    dlg_->show();
  }
  void Click(int id) { dlg_->Item<QPushButton>(id)->click(); }
  // This needs xmllint on the PATH; without it the shell's exit code is not 0 and the check fails
  // just as for malformed XML.
  bool Xmllint(const std::string& path) { return std::system(("xmllint --noout '" + path + "'").c_str()) == 0; }

  std::unique_ptr<M> dlg_;
  std::vector<std::string> notices_;
};

TEST_F(SchemeManageTest, OkWritesTheFileAndCancelReadsItAgain) {
  ASSERT_EQ(core_.schemes.RemoveTask("U"), 0);
  Click(M::kCancel);
  EXPECT_FALSE(dlg_->isVisible());
  EXPECT_EQ(core_.schemes.TaskExists("U"), 1);

  // Cancel hid the dialog and brought "U" back from the file, so it is shown again and the same
  // removal can succeed a second time.
  dlg_->show();
  ASSERT_EQ(core_.schemes.RemoveTask("U"), 0);
  Click(M::kOk);
  EXPECT_FALSE(dlg_->isVisible());
  EXPECT_TRUE(Xmllint(path_));
  // A second store reads the file, because the core's own store would show the removal whether or
  // not it had been written.
  CMonitorSchemeStore reread;
  reread.Load(path_);
  EXPECT_EQ(reread.TaskExists("U"), 0);
  EXPECT_EQ(reread.TaskExists("T"), 1);
  // The log row holds this text alone, while the sink's entry has the prompt title in front of it.
  const std::string notice = Tr(Config().SchMge.Title.Text) + " " + Tr(T::kSaveSucceed);
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0], Tr(T::kPrompt) + " " + notice);
  ASSERT_EQ(core_.logs.size(), 1u);
  EXPECT_EQ(core_.logs[0].info, notice);
}

// The task editor opens over the manager, wherever the manager stands; a shown editor
// stays where the operator put it.
TEST_F(SchemeManageTest, TheTaskEditorOpensCentredOnTheManager) {
  for (const QPoint at : {QPoint(20, 30), QPoint(0, 20)}) {
    dlg_->move(at);
    dlg_->TaskPage().OpenTaskEditor(0);
    CTaskEditDlg* editor = dlg_->TaskPage().Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    // Two pixels allow for the rounding of the centres of odd-sized frames.
    EXPECT_LE((editor->frameGeometry().center() - dlg_->frameGeometry().center()).manhattanLength(), 2)
        << "editor at " << editor->x() << "," << editor->y() << " " << editor->width() << "x" << editor->height()
        << ", manager at " << dlg_->x() << "," << dlg_->y() << " " << dlg_->width() << "x" << dlg_->height();
    // The shift of 15 and 10 is far beyond that tolerance, so an editor centred again while still
    // shown would be noticed. Hiding it at the end of the pass makes the next pass test that a
    // hidden editor is centred afresh, on the manager's new position.
    editor->move(editor->pos() + QPoint(15, 10));
    const QPoint moved = editor->pos();
    dlg_->TaskPage().OpenTaskEditor(0);
    EXPECT_EQ(editor->pos(), moved);
    editor->hide();
  }
}

TEST_F(SchemeManageTest, AFailedWriteIsReportedAndTheDialogStays) {
  // The regular file has to go first, since create_directory cannot put a directory where a file
  // stands.
  std::filesystem::remove(path_);
  std::filesystem::create_directory(path_);  // the file's place cannot be written
  Click(M::kOk);
  EXPECT_TRUE(dlg_->isVisible());
  EXPECT_EQ(LastBox(), Tr(T::kSaveFailed));
  EXPECT_TRUE(notices_.empty());
  EXPECT_TRUE(core_.logs.empty());
}

TEST_F(SchemeManageTest, SystemAndSkinCloseDiscardLikeCancel) {
  // Pass 0 closes the widget as the window system would, pass 1 presses the skin's own button.
  // Each pass must restore "U" from the file, or the removal in the next one would fail.
  for (int way = 0; way < 2; ++way) {
    dlg_->show();
    ASSERT_EQ(core_.schemes.RemoveTask("U"), 0);
    if (way == 0) {
      dlg_->close();
    } else {
      Click(M::kClose);
    }
    EXPECT_FALSE(dlg_->isVisible()) << way;
    EXPECT_EQ(core_.schemes.TaskExists("U"), 1) << way;
  }
}

TEST_F(SchemeManageTest, ImportAndExportAreRefusedWhileATaskIsCurrent) {
  RunTask("T");
  ASSERT_TRUE(run_.AnyCurrent());
  Click(M::kImport);
  Click(M::kExport);
  // One box for each click: import is refused with the error icon, export with the information
  // icon, though the text is the same.
  const std::vector<ui::ModalCall> calls = Script().Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, Tr(T::kSchemeRunning));
  EXPECT_NE(calls[0].type & platform::MB_ICONERROR, 0u);
  EXPECT_EQ(calls[1].text, Tr(T::kSchemeRunning));
  EXPECT_NE(calls[1].type & platform::MB_ICONINFORMATION, 0u);
}

TEST_F(SchemeManageTest, AMalformedImportChangesNothingAndItsFileStays) {
  const std::vector<std::string> bodies = {
      "<MonitorScheme><Tasks idCreator=\"1\"><Task",                             // not XML
      "<MonitorScheme><Tasks idCreator=\"1\"><Task id=\"1\" windows=\"4\"/></Tasks></MonitorScheme>",  // no name
  };
  for (const std::string& body : bodies) {
    // The stream below lives in its own braces, so it is flushed and closed before the import
    // opens the file.
    const std::string file = (dir_ / "import.xml").string();
    { std::ofstream(file, std::ios::binary) << body; }
    // The modal double answers from its queues, so the chosen path and the OK must both be in
    // place before the click.
    Script().QueueFile(file);
    Script().QueueMessageBoxAnswer(platform::IDOK);
    Click(M::kImport);
    EXPECT_EQ(LastBox(), Tr(T::kImportFailed)) << body;
    EXPECT_EQ(ReadAll(file), body);  // not set aside
    EXPECT_EQ(core_.schemes.TaskExists("T"), 1);
    // Had the store taken over the import's path, a later OK would write to the imported file and
    // Cancel would read from it.
    EXPECT_EQ(core_.schemes.Path(), std::filesystem::path(path_).string());
  }
  // A good file replaces the schemes; the save path stays, and Cancel returns to the file.
  const std::string good = (dir_ / "good.xml").string();
  // A store of its own writes the good file, so its format is the one the import expects.
  CMonitorSchemeStore other;
  MonitorTask z;
  z.windowCount = 1;
  other.AddTask("Z", z);
  ASSERT_EQ(other.Save(good), 0);
  Script().QueueFile(good);
  Script().QueueMessageBoxAnswer(platform::IDOK);
  Click(M::kImport);
  EXPECT_EQ(core_.schemes.TaskExists("Z"), 1);
  EXPECT_EQ(core_.schemes.TaskExists("T"), 0);
  // The page is refreshed by the import itself; nothing here calls ReloadPages.
  EXPECT_EQ(dlg_->TaskPage().Tasks()->count(), 1);
  Click(M::kCancel);
  EXPECT_EQ(core_.schemes.TaskExists("T"), 1);
}

TEST_F(SchemeManageTest, ExportWritesTheSchemeFile) {
  const std::string file = (dir_ / "export.xml").string();
  Script().QueueFile(file);
  Script().QueueMessageBoxAnswer(platform::IDOK);
  Click(M::kExport);
  EXPECT_TRUE(Xmllint(file));
  CMonitorSchemeStore reread;
  EXPECT_EQ(reread.Import(file), 0);
  EXPECT_EQ(reread.ProjectExists("P"), 1);
}

TEST_F(SchemeManageTest, AddToTaskKeepsTheOpenManagersEditsOutOfTheFile) {
  ASSERT_EQ(core_.schemes.RemoveTask("U"), 0);  // an unconfirmed edit
  std::vector<std::string> notices;
  const auto sink = [&notices](const std::string& title, const std::string& text) { notices.push_back(title + text); };
  // The channel goes into the file's schemes and into those in memory separately. Saving the store
  // in memory instead would also write the removal of "U", which the operator has not confirmed.
  ASSERT_EQ(AddChannelToTask(core_, 1, "T", 10, {1003, 1, 0, 10, -1}, nullptr, sink), 0);
  EXPECT_TRUE(notices.empty());
  // Index 10 is an eleventh window, so 4 are too few; the count becomes 13 rather than 11.
  EXPECT_EQ(StoredTask("T").windowCount, 13);  // window 10 of a 4-window task
  CMonitorSchemeStore file;
  file.Load(path_);
  EXPECT_EQ(file.TaskExists("U"), 1);  // the unconfirmed removal is not in the file
  std::vector<MonitorTask> t;
  file.GetTasks("T", t);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].windowCount, 13);
  EXPECT_EQ(t[0].windows.at(10), (std::vector<MonitorTaskChannel>{{1003, 1, 0, 10, -1}}));
  EXPECT_EQ(core_.schemes.TaskExists("U"), 0);  // and stays in memory

  // The same camera again, and an unknown task.
  EXPECT_EQ(AddChannelToTask(core_, 1, "T", 2, {1001, 0, 1, 10, -1}, nullptr, sink), -2);
  EXPECT_EQ(AddChannelToTask(core_, 0, "none", 0, {1001, 0, 0, 10, -1}, nullptr, sink), -1);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find(Tr(T::kCameraExists)), std::string::npos);
  EXPECT_NE(notices[0].find("Gate"), std::string::npos);
  EXPECT_EQ(LastBox(), Tr(T::kAddFailed) + "\r\n" + Tr(T::kTaskGone));
}

TEST_F(SchemeManageTest, TheRunningTaskIsNeitherModifiedNorDeleted) {
  RunTask("T");
  CSchemeTaskDlg& page = dlg_->TaskPage();
  page.Tasks()->setCurrentRow(0);  // "T"
  ASSERT_EQ(page.SelectedName(), "T");
  page.Item<QPushButton>(CSchemeTaskDlg::kModify)->click();
  EXPECT_EQ(LastBox(), Tr(T::kTaskRunning));
  // The editor may not have been made yet, so a null pointer is as good as a hidden window.
  EXPECT_TRUE(page.Editor() == nullptr || !page.Editor()->isVisible());
  page.Item<QPushButton>(CSchemeTaskDlg::kDelete)->click();
  // The second box is the refusal to delete; the first was the refusal to modify.
  EXPECT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(core_.schemes.TaskExists("T"), 1);
  // Another task goes, with its entries in the project.
  page.Tasks()->setCurrentRow(1);
  page.Item<QPushButton>(CSchemeTaskDlg::kDelete)->click();
  EXPECT_EQ(core_.schemes.TaskExists("U"), 0);
  std::vector<MonitorProject> p;
  core_.schemes.GetProjects("P", p);
  // The entry with id 2 went with "U", leaving the one that runs "T" for 10 minutes.
  EXPECT_EQ(p.at(0).entries.size(), 1u);
}

TEST_F(SchemeManageTest, ThePagesListTheStoreAndShowEveryPresetSent) {
  CSchemeTaskDlg& page = dlg_->TaskPage();
  ASSERT_EQ(page.Tasks()->count(), 2);
  ui::ReportListView* items = page.Items();
  ASSERT_EQ(items->GetItemCount(), 2);
  EXPECT_EQ(items->GetItemText(0, 2), "1001_0");
  EXPECT_EQ(items->GetItemText(0, 3), "Gate");
  // A stored preset of -1 means none and is shown as text, unlike the 200 of the second channel.
  EXPECT_EQ(items->GetItemText(0, 6), Tr(T::kNoPreset));
  EXPECT_EQ(items->GetItemText(1, 6), "200");  // sent as is, so shown as is
  EXPECT_EQ(dlg_->ProjectPage().Items()->GetItemText(1, 1), "U");
  EXPECT_EQ(dlg_->ProjectPage().Items()->GetItemText(1, 2), "5");
  Shot(*dlg_, "scheme-manager-tasks");
  // The pages' visibility follows the tab only because the constructor has shown the dialog; in a
  // hidden parent isVisible would be false for both.
  dlg_->Item<QTabBar>(M::kTab)->setCurrentIndex(1);
  EXPECT_TRUE(dlg_->ProjectPage().isVisible());
  EXPECT_FALSE(dlg_->TaskPage().isVisible());
  Shot(*dlg_, "scheme-manager-projects");
}

}  // namespace
}  // namespace tavix
