// The modal seam: the scripted double, the entry points and the pop-ups flag, the route
// from window-free code, the filter converter and the Qt service's thread guard.
#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>
#include <thread>

#include "platform/MessageBox.h"
#include "ui/kit/CTemplateDialog.h"
#include "ui/kit/FileDialogFilter.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/QtModalService.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::ui {
namespace {

using namespace tavix::platform;

// Runs the modal entry points without showing a message box or a chooser: a scripted service sits
// in the slot of the current service, answers from its queues and records the calls. A test queues
// answers, calls an entry point, then reads the record back; with nothing queued the call gets a
// cautious default and is marked as defaulted. Dialogs are really shown, but a queued driver or
// result ends them. The tests after the fixture's own look at the slot itself, at the Qt service
// called from a worker thread, and at the conversion of file filters.
class ModalSeamTest : public ::testing::Test {
 protected:
  ScriptedModalService script;
  // Declared after the script, so it is destroyed first and the slot is put back while the script
  // is still alive.
  ScopedModalService scoped{&script};
};

TEST_F(ModalSeamTest, MessageBoxAnswersFromTheQueueAndRecordsTheCall) {
  QWidget owner;
  script.QueueMessageBoxAnswer(IDYES);
  EXPECT_EQ(ModalMessageBox(&owner, "Delete the device?", "Tavix", MB_YESNO | MB_ICONQUESTION), IDYES);
  const std::vector<ModalCall> calls = script.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, ModalKind::MessageBox);
  EXPECT_EQ(calls[0].caption, "Tavix");
  EXPECT_EQ(calls[0].text, "Delete the device?");
  EXPECT_EQ(calls[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(calls[0].owner.data(), &owner);
  EXPECT_FALSE(calls[0].defaulted);
  EXPECT_EQ(calls[0].result, IDYES);
  EXPECT_EQ(script.Pending(), 0u);
}

TEST_F(ModalSeamTest, EmptyQueueGivesTheSafeDefaultAndSaysSo) {
  struct Case {
    uint32_t type;
    int answer;
  };
  // The default is the answer that commits to least: Cancel where there is one, No for yes/no,
  // Abort where neither exists. The second case adds an icon flag to MB_OK and still expects IDOK,
  // so the icon bits must not affect the choice.
  const std::vector<Case> cases = {
      {MB_OK, IDOK},           {MB_OK | MB_ICONERROR, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNO, IDNO},
      {MB_YESNOCANCEL, IDCANCEL}, {MB_RETRYCANCEL, IDCANCEL},   {MB_ABORTRETRYIGNORE, IDABORT},
  };
  for (const Case& c : cases) {
    // The record is emptied each round, so the count of 1 and index 0 below belong to this case.
    script.ClearCalls();
    EXPECT_EQ(ModalMessageBox(nullptr, "t", "c", c.type), c.answer) << c.type;
    ASSERT_EQ(script.CallCount(), 1u);
    EXPECT_TRUE(script.Calls()[0].defaulted) << c.type;
    EXPECT_EQ(SafeMessageBoxAnswer(c.type), c.answer) << c.type;
  }
}

TEST_F(ModalSeamTest, PopupsAreBlockedInsideEveryBoxAndRestoredAfter) {
  // Both starting values are tried, since a box that simply set the flag to true afterwards would
  // pass with the first alone.
  for (bool before : {true, false}) {
    SetPopupsAllowed(before);
    bool inside = true;
    // A queued answer may be a function. It runs while the box counts as open, the one moment when
    // the blocked flag can be seen from inside.
    script.QueueMessageBoxAnswer([&inside](const ModalCall& call) {
      inside = PopupsAllowed();
      EXPECT_FALSE(call.popupsAllowed);
      return IDOK;
    });
    ModalMessageBox(nullptr, "t", "c", MB_OK);
    EXPECT_FALSE(inside);
    EXPECT_EQ(PopupsAllowed(), before);
    ModalChooseFile(nullptr, true, 0, "");
    ModalChooseFolder(nullptr, "Pick");
    QDialog dialog;
    RunModalDialog(&dialog);
    EXPECT_EQ(PopupsAllowed(), before);
  }
  // The second pass leaves the flag false, and it is not part of the fixture, so it is set back
  // for the tests that follow.
  SetPopupsAllowed(true);
  for (const ModalCall& call : script.Calls()) EXPECT_FALSE(call.popupsAllowed);
  // Each pass makes four calls, one box, one file, one folder and one dialog, so two passes give
  // 8.
  EXPECT_EQ(script.CallCount(), 8u);
}

TEST_F(ModalSeamTest, FileChoicesFromTheQueue) {
  script.QueueFile("/data/export.xlsx");
  script.QueueFile("");  // the user cancels
  FileChoice first = ModalChooseFile(nullptr, false, OFN_OVERWRITEPROMPT, "Excel (*.xlsx)|*.xlsx||");
  EXPECT_TRUE(first.accepted);
  EXPECT_EQ(first.path, "/data/export.xlsx");
  // This call and the next return the same refusal for different reasons: the first uses up the
  // queued empty path, the second finds the queue empty. Only the defaulted mark tells them apart.
  EXPECT_FALSE(ModalChooseFile(nullptr, true, 0, "").accepted);
  EXPECT_FALSE(ModalChooseFile(nullptr, true, 0, "").accepted);  // nothing queued
  const std::vector<ModalCall> calls = script.CallsOf(ModalKind::File);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_FALSE(calls[0].open);
  EXPECT_EQ(calls[0].type, OFN_OVERWRITEPROMPT);
  EXPECT_EQ(calls[0].text, "Excel (*.xlsx)|*.xlsx||");
  EXPECT_TRUE(calls[1].open);
  EXPECT_FALSE(calls[1].defaulted);
  EXPECT_TRUE(calls[2].defaulted);
}

TEST_F(ModalSeamTest, FolderChoicesFromTheQueue) {
  script.QueueFolder("/srv/records");
  script.QueueFolderCancel();
  // A folder without a file system path is an outcome of its own. Its path is empty just as after
  // a cancel, so callers must look at the result and not at the path.
  script.QueueFolderNoPath();
  struct Case {
    FolderResult result;
    std::string path;
  };
  const std::vector<Case> cases = {
      {FolderResult::Chosen, "/srv/records"},
      {FolderResult::Cancelled, ""},
      {FolderResult::NoFileSystemPath, ""},
      {FolderResult::Cancelled, ""},  // nothing queued
  };
  for (const Case& c : cases) {
    const FolderChoice choice = ModalChooseFolder(nullptr, "Record folder");
    EXPECT_EQ(choice.result, c.result);
    EXPECT_EQ(choice.path, c.path);
  }
  const std::vector<ModalCall> calls = script.CallsOf(ModalKind::Folder);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].caption, "Record folder");
  EXPECT_TRUE(calls[3].defaulted);
}

TEST_F(ModalSeamTest, DialogRunsAreDrivenByScript) {
  // Ids 1 and 2 are the standard IDOK and IDCANCEL, and clicking those buttons ends the dialog as
  // accepted or rejected.
  const DialogTemplate form{"Rename", 120, 60,
                            {{1, CtrlKind::DefPushButton, "OK", 10, 40, 40, 14, 0},
                             {2, CtrlKind::PushButton, "Cancel", 60, 40, 40, 14, 0},
                             {100, CtrlKind::Edit, "", 10, 10, 100, 12, 0}}};
  QWidget owner;
  CTemplateDialog dialog(form, &owner);
  // The driver runs while the dialog is visible and plays the user. The click has already closed
  // the dialog when the driver returns its result.
  script.QueueDialogDriver([](QDialog* running) {
    auto* d = dynamic_cast<CTemplateDialog*>(running);
    EXPECT_TRUE(running->isVisible());
    d->SetItemText(100, "Gate 2");
    d->Item<QAbstractButton>(1)->click();  // OK closes the dialog itself
    return running->result();
  });
  EXPECT_EQ(RunModalDialog(&dialog), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.GetItemText(100), "Gate 2");

  script.QueueDialogResult(QDialog::Accepted);
  EXPECT_EQ(RunModalDialog(&dialog), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());  // closed with the queued result
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  EXPECT_EQ(RunModalDialog(&dialog), QDialog::Rejected);  // nothing queued
  // A null dialog gives -1 and is not recorded, so the count below is 3 after four runs.
  EXPECT_EQ(RunModalDialog(nullptr), -1);
  const std::vector<ModalCall> calls = script.CallsOf(ModalKind::Dialog);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].caption, "Rename");
  EXPECT_EQ(calls[0].owner.data(), &owner);
  EXPECT_TRUE(calls[2].defaulted);
}

TEST_F(ModalSeamTest, CancelButtonRejectsTheTemplateDialog) {
  CTemplateDialog dialog(DialogTemplate{"Ask", 100, 40, {{2, CtrlKind::PushButton, "Cancel", 4, 4, 40, 14, 0}}});
  script.QueueDialogDriver([](QDialog* running) {
    dynamic_cast<CTemplateDialog*>(running)->Item<QAbstractButton>(2)->click();
    return running->result();
  });
  EXPECT_EQ(RunModalDialog(&dialog), QDialog::Rejected);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ModalSeamTest, PlatformMessageBoxesReachTheSeam) {
  // The platform's message box handler is separate from the service slot, so the fixture does not
  // restore it; the test keeps the previous one and sets it back itself.
  MessageBoxHandler previous = InstallModalSeam();
  QWidget owner;
  script.QueueMessageBoxAnswer(IDOK);
  EXPECT_EQ(ShowPlatformMessageBox(&owner, "Disk full", "Tavix", MB_OKCANCEL | MB_ICONWARNING), IDOK);
  // The platform side takes any QObject as owner. One that is not a widget arrives as a null
  // owner, and the box is still asked, here answered with the default No.
  QObject notAWidget;
  EXPECT_EQ(ShowPlatformMessageBox(&notAWidget, "No owner window", "Tavix", MB_YESNO), IDNO);
  SetMessageBoxHandler(previous);
  const std::vector<ModalCall> calls = script.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, "Disk full");
  EXPECT_EQ(calls[0].caption, "Tavix");
  EXPECT_EQ(calls[0].type, MB_OKCANCEL | MB_ICONWARNING);
  EXPECT_EQ(calls[0].owner.data(), &owner);
  EXPECT_EQ(calls[1].owner.data(), nullptr);
  EXPECT_TRUE(calls[1].defaulted);
}

TEST(ModalServiceSlotTest, SetAndRestoreTheService) {
  IModalService* qtService = CurrentModalService();
  ASSERT_NE(qtService, nullptr);
  EXPECT_NE(dynamic_cast<QtModalService*>(qtService), nullptr);
  ScriptedModalService script;
  {
    ScopedModalService scoped(&script);
    EXPECT_EQ(CurrentModalService(), &script);
  }
  EXPECT_EQ(CurrentModalService(), qtService);
  // The slot was empty although a service was in use: the Qt service is a fallback for a null
  // slot, not a stored value. Setting null therefore brings it back.
  EXPECT_EQ(SetModalService(&script), nullptr);
  EXPECT_EQ(SetModalService(nullptr), &script);
}

TEST(QtModalServiceTest, RefusesBoxesOffTheUiThread) {
  QtModalService service;
  int answer = 0;
  // Both choices start out as accepted, so the checks below hold only if the refused calls
  // overwrite them.
  FileChoice file{true, "x", {}};
  FolderChoice folder{FolderResult::Chosen, "x"};
  std::thread worker([&] {
    answer = service.MessageBox(nullptr, "from a worker", "Tavix", MB_YESNO);
    file = service.ChooseFile(nullptr, true, 0, "", "");
    folder = service.ChooseFolder(nullptr, "t");
  });
  // The worker writes to locals by reference, so they may be read only after the join.
  worker.join();
  EXPECT_EQ(answer, IDNO);
  EXPECT_FALSE(file.accepted);
  EXPECT_EQ(folder.result, FolderResult::Cancelled);
  EXPECT_EQ(service.RunModal(nullptr), -1);
}

TEST(FileDialogFilterTest, ClassicFiltersBecomeQtFilters) {
  struct Case {
    std::string classic;
    std::string qt;
  };
  // A classic filter is a list of description and pattern pairs split by bars or NULs, and
  // semicolons between patterns become spaces. Patterns already in the description are not
  // doubled: "Excel (*.xls;*.xlsx)" gives "Excel (*.xls *.xlsx)", while "(old)" is no pattern and
  // stays. A description without patterns is dropped, and the pairs after it still count. The NUL
  // case passes its length, 4+1+5+1+1 = 12, because a plain C string would end after "Logs".
  const std::vector<Case> cases = {
      {"Text files (*.txt)|*.txt|All (*.*)|*.*||", "Text files (*.txt);;All (*.*)"},
      {"Pictures|*.bmp;*.jpg||", "Pictures (*.bmp *.jpg)"},
      {"Excel (*.xls;*.xlsx)|*.xls; *.xlsx||", "Excel (*.xls *.xlsx)"},
      {"Video (*.tvr)|*.tvr", "Video (*.tvr)"},
      {std::string("Logs\0*.log\0\0", 12), "Logs (*.log)"},
      {"Backup (old)|*.bak||", "Backup (old) (*.bak)"},
      {"|*.cfg||", "(*.cfg)"},
      {"Only a description", ""},
      {"No pattern||Text|*.txt||", "Text (*.txt)"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertFileFilter(c.classic), c.qt) << c.classic;
}

}  // namespace
}  // namespace tavix::ui
