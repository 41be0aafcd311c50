// The task editor driven by its control ids: cameras from tree drops, the field checks,
// the order within windows, the split and the save into the store's memory.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "View/schedules/CTaskEditDlg.h"
#include "View/schedules/SchemeTexts.h"
#include "tests/View/schedules/SchemeWindowsFixture.h"
#include "ui/DeviceTreeItemValues.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using C = CTaskEditDlg;
namespace T = scheme_texts;

// A channel's tree value is its device number times 10000 plus its zero-based channel index, so
// Key(1001, 3) is 10010003. The sum is made in int before it widens, so device numbers here must
// stay below about 214000.
constexpr intptr_t Key(int device, int channel) { return device * 10000 + channel; }

class TaskEditTest : public test::SchemeWindowsTest {
 protected:
  // The base class is built first, so op1 is logged in and the rights source is set before the
  // editor exists. The empty name starts a new task.
  TaskEditTest() : dlg_(core_.schemes, core_, Config(), run_, nullptr) {
    dlg_.LoadTask("");
    dlg_.show();
  }
  QComboBox* Combo(int id) { return dlg_.Item<QComboBox>(id); }
  QLineEdit* Edit(int id) { return dlg_.Item<QLineEdit>(id); }
  // click() does nothing on a disabled button, so a test that must reach a handler behind a
  // disabled button calls the handler itself.
  void Click(int id) { dlg_.Item<QPushButton>(id)->click(); }
  void Drop(intptr_t value, int field = C::kDevice) { DropOn(dlg_, dlg_.GetDlgItem(field), value); }
  // Puts a camera into window w with the stay time and preset texts, then presses Add.
  void AddCamera(int window, intptr_t key, const std::string& stay, const std::string& preset = "N/A",
                 int stream = 0) {
    Drop(key);
    // The window is chosen anew on every call, because an Add can move the box: after an Add to
    // the last window it shows none.
    Combo(C::kWindow)->setCurrentIndex(window);
    Edit(C::kStayTime)->setText(QString::fromStdString(stay));
    Edit(C::kPreset)->setText(QString::fromStdString(preset));
    Combo(C::kStream)->setCurrentIndex(stream);
    Click(C::kAdd);
  }
  // Task T: window 0 A = 1001/0 (10 s), B = 1001/1 (20 s); window 1 C = 1003/0 (5 s, preset 2).
  void BuildT() {
    Edit(C::kName)->setText("T");
    AddCamera(0, Key(1001, 0), "10");
    AddCamera(0, Key(1001, 1), "20");
    AddCamera(1, Key(1003, 0), "5", "2");
  }
  // The old selection is cleared first so that exactly one row is selected, and the row is also
  // made the current item. The row must exist.
  void SelectRow(int row) {
    dlg_.List()->clearSelection();
    dlg_.List()->SetItemSelected(row, true);
    dlg_.List()->setCurrentItem(dlg_.List()->topLevelItem(row));
  }

  C dlg_;
};

TEST_F(TaskEditTest, DroppedCamerasBuildTheTaskWindowByWindow) {
  BuildT();
  const MonitorTask& t = dlg_.Task();
  EXPECT_EQ(t.windowCount, 4);
  // The map holds just the windows that have cameras, so a split of four with two windows in use
  // has two entries.
  ASSERT_EQ(t.windows.size(), 2u);
  // The preset text "N/A" is held as -1, and the stay time text "10" as the number 10.
  EXPECT_EQ(t.windows.at(0), (std::vector<MonitorTaskChannel>{{1001, 0, 0, 10, -1}, {1001, 1, 0, 20, -1}}));
  EXPECT_EQ(t.windows.at(1), (std::vector<MonitorTaskChannel>{{1003, 0, 0, 5, 2}}));
  ASSERT_EQ(dlg_.List()->GetItemCount(), 3);
  EXPECT_EQ(dlg_.List()->GetItemText(1, 1), "Gate");
  // List rows run window by window, so row 1 is B. Its channel index 1 is shown as "Cam2".
  EXPECT_EQ(dlg_.List()->GetItemText(1, 2), "Cam2");
  EXPECT_EQ(dlg_.List()->GetItemText(2, 4), "2");
  EXPECT_EQ(dlg_.List()->GetItemText(0, 4), Tr(T::kNoPreset));
  EXPECT_TRUE(Boxes().empty()) << LastBox();

  ASSERT_EQ(dlg_.SaveTask(), 0);
  const MonitorTask stored = StoredTask("T");
  EXPECT_EQ(stored.name, "T");  // the record carries its name, not only the store's key
  EXPECT_EQ(stored.id, 1);
  EXPECT_EQ(stored.windows, t.windows);
  Shot(dlg_, "scheme-task-editor");
}

TEST_F(TaskEditTest, DropsTakeOnlyVideoChannelsOfKnownDevicesOnTheCameraFields) {
  struct Case {
    intptr_t value;
    int field;
    bool taken;
  };
  // Besides bare keys, a drop may carry a packed set of item values. This one is a plain channel
  // item under device 1003 and is taken; the channel range below is refused although its device
  // 1001 exists.
  devtree::TreeItemValues packed{devtree::MakeTag(devtree::kKindPlain, Key(1003, 1)),
                                 devtree::MakeTag(devtree::kKindPlain, 1003), 3};
  devtree::TreeItemValues range{devtree::MakeTag(devtree::kKindChannelRange, 0x0100),
                                devtree::MakeTag(devtree::kKindMultiChannel, 1001), 4};
  const Case cases[] = {
      {Key(1001, 3), C::kChannel, true},   // the last channel of four
      {Key(1001, 4), C::kDevice, false},   // beyond the device's channel count
      {Key(1001, 1000), C::kDevice, false},  // an alarm output's key
      {Key(1002, 0), C::kDevice, false},   // no such device
      {Key(1001, 0), C::kStayTime, false},  // dropped elsewhere
      {devtree::PackItemValues(range), C::kDevice, false},
      {devtree::PackItemValues(packed), C::kDevice, true},
  };
  // Each case starts with a new task, which empties the hand; otherwise a camera taken by one case
  // would make the next refusal look like a success.
  for (const Case& c : cases) {
    dlg_.LoadTask("");
    Drop(c.value, c.field);
    EXPECT_EQ(dlg_.HandDevice() != 0, c.taken) << c.value;
    EXPECT_EQ(dlg_.Item<QPushButton>(C::kAdd)->isEnabled(), c.taken) << c.value;
  }
  // These read what the last case left in the hand, so the packed 1003/1 case must stay at the end
  // of the table.
  EXPECT_EQ(dlg_.HandDevice(), 1003);
  EXPECT_EQ(dlg_.HandChannel(), 1);
}

TEST_F(TaskEditTest, StayTimesAndPresetsOutsideTheirRangesAreRefused) {
  struct Case {
    std::string stay, preset;
    bool added;
    std::string message;
  };
  // The expected texts are made from the same templates with the limits filled in as long values.
  // 43200 seconds are the 12 hours named beside them.
  char stayText[256], presetText[256];
  std::snprintf(stayText, sizeof stayText, Tr(T::kStayRange).c_str(), 5L, 43200L, 12L);
  std::snprintf(presetText, sizeof presetText, Tr(T::kPresetRange).c_str(), 1L, 128L);
  // Both sides of the limits are tried: 4 and 5, 43200 and 43201, 128 and 129.
  const Case cases[] = {
      {"4", "N/A", false, stayText}, {"43201", "N/A", false, stayText}, {"5", "N/A", true, ""},
      {"43200", "1", true, ""},      {"10", "128", true, ""},           {"10", "129", false, presetText},
      {"10", "0", true, ""},  // "0" is no preset
  };
  for (const Case& c : cases) {
    dlg_.LoadTask("");
    // Without clearing the recorded calls, LastBox() would still return the refusal of an earlier
    // case where an accepted one expects an empty text.
    Script().ClearCalls();
    AddCamera(0, Key(1001, 2), c.stay, c.preset);
    EXPECT_EQ(!dlg_.Task().windows.empty(), c.added) << c.stay << " " << c.preset;
    EXPECT_EQ(LastBox(), c.message) << c.stay << " " << c.preset;
  }
  // The last case typed "0", which is accepted but stored as -1, the same as "N/A". The check
  // depends on that case staying last.
  EXPECT_EQ(dlg_.Task().windows.at(0).front().preset, -1);
}

TEST_F(TaskEditTest, TheSameCameraIsRefusedInAnyWindowWhateverItsStream) {
  BuildT();
  // 1001/1 is already B in window 0. Another window and another stream do not make it a different
  // camera.
  AddCamera(3, Key(1001, 1), "10", "N/A", 1);
  EXPECT_EQ(LastBox(), Tr(T::kCameraExists));
  EXPECT_EQ(dlg_.HandDevice(), 0);  // the camera in hand is dropped
  EXPECT_EQ(dlg_.List()->GetItemCount(), 3);
}

TEST_F(TaskEditTest, UpAndDownMoveWithinAWindowOnly) {
  BuildT();
  SelectRow(1);
  Click(C::kUp);
  // A and B have changed places, so window 0 is now channel 1, then channel 0, and the selection
  // has followed B to row 0.
  EXPECT_EQ(dlg_.Task().windows.at(0)[0].channelIndex, 1);
  EXPECT_EQ(dlg_.List()->GetSelectionMark(), 0);
  SelectRow(2);  // C, first of window 1: the row above is window 0's
  EXPECT_FALSE(dlg_.Item<QPushButton>(C::kUp)->isEnabled());
  // The disabled button would swallow a click, so the handler is called directly to show that it
  // also keeps C in window 1.
  dlg_.OnUp();
  // Row 1 is now A, the last of window 0. Moving it down would carry it into window 1, so nothing
  // may change.
  SelectRow(1);
  dlg_.OnDown();
  EXPECT_EQ(dlg_.Task().windows.at(0)[1].channelIndex, 0);
  EXPECT_EQ(dlg_.Task().windows.at(1).size(), 1u);
}

TEST_F(TaskEditTest, AddWithNoWindowSelectedAsksForTheWindow) {
  AddCamera(3, Key(1001, 0), "10");  // the last window: the box then shows none
  EXPECT_EQ(Combo(C::kWindow)->currentIndex(), -1);
  // A new camera is put in the hand so that the missing window is the one thing Add can complain
  // about.
  Drop(Key(1001, 1));
  Click(C::kAdd);
  EXPECT_EQ(LastBox(), Tr(T::kSelectWindow));
  EXPECT_EQ(dlg_.Task().windows.size(), 1u);
}

TEST_F(TaskEditTest, LoweringTheSplitAsksAndCancelRestoresIt) {
  AddCamera(3, Key(1001, 0), "10");
  QComboBox* split = Combo(C::kWindowNum);
  ASSERT_EQ(split->currentText(), "4");
  // The answer is queued before the change, because the question comes up while the activated
  // signal is being handled.
  Script().QueueMessageBoxAnswer(platform::IDCANCEL);
  split->setCurrentIndex(0);
  // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so the test
  // emits it by hand.
  emit split->activated(0);
  EXPECT_EQ(LastBox(), Tr(T::kDropWindows));
  EXPECT_EQ(split->currentText(), "4");
  EXPECT_EQ(dlg_.Task().windows.count(3), 1u);

  Script().QueueMessageBoxAnswer(platform::IDOK);
  split->setCurrentIndex(0);
  emit split->activated(0);
  // Index 0 is the split of one window. The camera sat in window 3, beyond it, so confirming
  // leaves the task empty.
  EXPECT_TRUE(dlg_.Task().windows.empty());
  EXPECT_EQ(dlg_.Task().windowCount, 1);
  EXPECT_EQ(Combo(C::kWindow)->count(), 1);
}

TEST_F(TaskEditTest, AnExistingTaskKeepsItsNameAndSplitAndIsReplaced) {
  BuildT();
  ASSERT_EQ(dlg_.SaveTask(), 0);
  ASSERT_EQ(dlg_.LoadTask("T"), 0);
  EXPECT_TRUE(Edit(C::kName)->isReadOnly());
  EXPECT_FALSE(Combo(C::kWindowNum)->isEnabled());
  // Row 0 is A, so after the delete window 0 holds B alone. The stored size going from two to one
  // shows that saving replaced the task of that name.
  SelectRow(0);
  Click(C::kDelete);
  ASSERT_EQ(dlg_.SaveTask(), 0);
  EXPECT_EQ(StoredTask("T").windows.at(0).size(), 1u);
  // An unknown name gives -1, unlike the empty name, which starts a new task.
  EXPECT_EQ(dlg_.LoadTask("nothing"), -1);
  // A second new task of the same name is refused.
  dlg_.LoadTask("");
  Edit(C::kName)->setText("T");
  EXPECT_EQ(dlg_.SaveTask(), -1);
  EXPECT_EQ(LastBox(), Tr(T::kTaskExists));
}

}  // namespace
}  // namespace tavix
