// File and folder choosers through the seam.
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/MessageBox.h"
#include "ui/Choosers.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix {
namespace {

// Runs the choosers against scripted answers instead of real dialogs. A test queues an answer,
// calls the chooser and then reads the recorded calls to see what was asked for. The same script
// also records message boxes, which shows whether a failed folder choice was reported.
class ChoosersTest : public ::testing::Test {
 protected:
  ui::ScriptedModalService script;
  // Declared after script because it holds its address: members are destroyed in reverse order, so
  // the scope ends while script still exists.
  ui::ScopedModalService scoped{&script};
  QWidget owner;
};

TEST_F(ChoosersTest, FileDialogReturnsThePathOrNothing) {
  script.QueueFile("/home/op/clip.avi");
  script.QueueFile("");
  // The second argument chooses the kind of dialog: 0 is recorded with open false, 1 with open
  // true.
  EXPECT_EQ(ShowFileDialog(&owner, 0, ui::OFN_OVERWRITEPROMPT, "AVI (*.avi)|*.avi||"), "/home/op/clip.avi");
  EXPECT_EQ(ShowFileDialog(&owner, 1, ui::OFN_FILEMUSTEXIST, "All (*.*)|*.*||"), "");
  const std::vector<ui::ModalCall> calls = script.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[0].open);
  EXPECT_EQ(calls[0].type, ui::OFN_OVERWRITEPROMPT);
  EXPECT_EQ(calls[0].text, "AVI (*.avi)|*.avi||");
  EXPECT_EQ(calls[0].owner.data(), &owner);
  EXPECT_TRUE(calls[1].open);
}

// An empty result has two meanings: a cancel is silent, while a choice without a usable path also
// shows the error text.
TEST_F(ChoosersTest, FolderChoices) {
  struct Case {
    std::function<void()> queue;
    std::string result;
    bool errorShown;
  };
  const std::vector<Case> cases = {
      {[this] { script.QueueFolder("/srv/rec"); }, "/srv/rec", false},
      {[this] { script.QueueFolderCancel(); }, "", false},
      {[this] { script.QueueFolderNoPath(); }, "", true},
      {[this] { script.QueueFolder(""); }, "", true},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // Drops the calls of the previous case, so the counts below belong to this case alone.
    script.ClearCalls();
    cases[i].queue();
    EXPECT_EQ(BrowseForFolder(&owner, "Choose the record folder", "Not a folder on disk"), cases[i].result) << i;
    const std::vector<ui::ModalCall> boxes = script.CallsOf(ui::ModalKind::MessageBox);
    ASSERT_EQ(boxes.size(), cases[i].errorShown ? 1u : 0u) << i;
    if (cases[i].errorShown) {
      EXPECT_EQ(boxes[0].text, "Not a folder on disk");
      // Only the icon bits are compared, so the button bits of the type may differ.
      EXPECT_EQ(boxes[0].type & platform::MB_ICONMASK, platform::MB_ICONERROR);
      EXPECT_EQ(boxes[0].caption, "Tavix");
    }
    const std::vector<ui::ModalCall> folders = script.CallsOf(ui::ModalKind::Folder);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].caption, "Choose the record folder");
  }
}

}  // namespace
}  // namespace tavix
