// The record folder list: reached from the general settings dialog's "..." button, with
// the folder chooser and the list run through the modal double.
#include <gtest/gtest.h>

#include <functional>

#include "View/settings/CMultiDirDlg.h"
#include "tests/View/settings/ConfigDialogsFixture.h"
#include "ui/kit/ReportListView.h"

namespace tavix::test {
namespace {

using namespace sysconfig;

// Runs the folder list inside the settings dialog that owns it. The constructor stores three
// folders, logs in and opens the settings; Browse() then presses the button and hands the open
// list to the test's driver. The list's effect is judged afterwards on the settings' kRecordPath
// field, which holds the folders as one text joined by ';' and changes only when the list ends
// with OK.
class MultiDirDlgTest : public ConfigDialogsFixture {
 protected:
  MultiDirDlgTest() {
    // The folder names are declared below, but members are initialised before this body runs, so
    // they can be used here. The stored text has no ';' after the third folder, which later lets a
    // rewritten list be told from an untouched one.
    Write(Program() + "UserLogin.ini", "Login_Info", "RecordDefalutDir", first + ";" + second + ";" + third);
    LoginAs("admin", "qelvo");
    Open();
  }

  // Presses "..." beside the recording list; the driver works the folder list and
  // returns how it ended.
  void Browse(std::function<void(CMultiDirDlg&)> driver) {
    // The driver is queued first because the list runs inside OnBrowseRecordPath(), which comes
    // back only once the list has ended.
    skin.script.QueueDialogDriver([driver](QDialog* dialog) {
      auto* list = dynamic_cast<CMultiDirDlg*>(dialog);
      // ASSERT_NE cannot stand here, since it returns without a value and this lambda must return
      // a result. A dialog of another type is therefore reported and then cancelled.
      EXPECT_NE(list, nullptr);
      if (!list) return static_cast<int>(platform::IDCANCEL);
      driver(*list);
      return list->result();
    });
    Dlg().OnBrowseRecordPath();
  }
  // Joins number and folder of each row, as in "2 <folder>", so one comparison covers the count,
  // the order and the numbering.
  static std::vector<std::string> Rows(CMultiDirDlg& d) {
    std::vector<std::string> rows;
    for (int row = 0; row < d.List()->GetItemCount(); ++row) {
      rows.push_back(d.List()->GetItemText(row, 0) + " " + d.List()->GetItemText(row, 1));
    }
    return rows;
  }

  const std::string first = Program() + "rec1/", second = Program() + "rec2/", third = Program() + "rec3/";
};

TEST_F(MultiDirDlgTest, ListsTheFoldersAndDeletesTickedRowsRenumbering) {
  Browse([&](CMultiDirDlg& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), Translated("Select MultiDirectory"));
    EXPECT_EQ(d.List()->GetColumnText(0), Translated("No."));
    EXPECT_EQ(d.List()->GetColumnText(1), Translated("Directory"));
    EXPECT_EQ(Rows(d), (std::vector<std::string>{"1 " + first, "2 " + second, "3 " + third}))
        << "a list without a closing ';' gets one";
    // A failed ASSERT leaves only this driver, not the test; the checks after Browse() still run.
    ASSERT_TRUE(d.grab().save(QString::fromStdString(SettingsArtefactDir() + "/record_directories.png")));
    d.List()->SetCheck(1, true);
    d.OnDelete();
    // The third folder moves up and its number changes from 3 to 2.
    EXPECT_EQ(Rows(d), (std::vector<std::string>{"1 " + first, "2 " + third}));
    d.OnOK();
  });
  // OK rewrites the field with a ';' after each folder, the last one included, unlike the stored
  // text.
  EXPECT_EQ(Dlg().GetItemText(kRecordPath), first + ";" + third + ";");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Dlg().DirectoryDialog(), nullptr) << "made for one run";
}

TEST_F(MultiDirDlgTest, NeverDeletesEveryFolderNorAcceptsAnEmptyList) {
  Browse([&](CMultiDirDlg& d) {
    for (int row = 0; row < 3; ++row) d.List()->SetCheck(row, true);
    d.OnDelete();
    EXPECT_EQ(d.List()->GetItemCount(), 3);
    // Empties the list directly, because OnDelete() has just refused to do it.
    d.List()->DeleteAllItems();
    d.OnDelete();  // an empty list counts as all ticked
    d.OnOK();
    EXPECT_TRUE(d.isVisible()) << "an empty list is refused";
  });
  const std::vector<ui::ModalCall> boxes = Boxes();
  // One box each for deleting with all rows ticked, deleting from the empty list, and OK on the
  // empty list.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, Translated("Can't delete all directory items!"));
  EXPECT_EQ(boxes[1].text, Translated("Can't delete all directory items!"));
  EXPECT_EQ(boxes[2].text, Translated("Directory list can't is empty!"));
  for (const ui::ModalCall& box : boxes) {
    EXPECT_EQ(box.caption, Translated("Tavix"));
    EXPECT_EQ(box.type, platform::MB_OK | platform::MB_ICONINFORMATION);
    EXPECT_FALSE(box.popupsAllowed);
  }
  EXPECT_EQ(Dlg().GetItemText(kRecordPath), first + ";" + second + ";" + third) << "cancelled: unchanged";
}

TEST_F(MultiDirDlgTest, AddAppendsInOrderEvenTwiceAndRefusesASemicolon) {
  const std::string fourth = Program() + "rec4";
  // The answers are used in order, one for each OnAdd(): a new folder, one already listed, one
  // with the separator in its name, and a cancelled chooser. Only the first two add a row.
  skin.script.QueueFolder(fourth);
  skin.script.QueueFolder(first);
  skin.script.QueueFolder(Program() + "a;b");
  skin.script.QueueFolderCancel();
  Browse([&](CMultiDirDlg& d) {
    for (int i = 0; i < 4; ++i) d.OnAdd();
    EXPECT_EQ(Rows(d), (std::vector<std::string>{"1 " + first, "2 " + second, "3 " + third, "4 " + fourth,
                                                 "5 " + first}));
    d.OnOK();
  });
  const std::vector<ui::ModalCall> folders = skin.script.CallsOf(ui::ModalKind::Folder);
  ASSERT_EQ(folders.size(), 4u);
  EXPECT_EQ(folders[0].caption, Translated("Save Record Directory:"));
  const std::vector<ui::ModalCall> boxes = Boxes();
  // The cancelled chooser adds nothing and says nothing, so the refused ';' accounts for the only
  // box.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Translated("The directory path can't contain ';'!"));
  EXPECT_EQ(Dlg().GetItemText(kRecordPath), first + ";" + second + ";" + third + ";" + fourth + ";" + first + ";");

  // OK of the settings stores the list as one text; the next load creates each folder.
  ASSERT_TRUE(Dlg().OnSave());
  EXPECT_EQ(Value(UserIni(), "Login_Info", "RecordDefalutDir"), Dlg().GetItemText(kRecordPath));
  Reload();
  EXPECT_TRUE(std::filesystem::is_directory(fourth));
}

TEST_F(MultiDirDlgTest, CancelKeepsTheListAndClosingTheSettingsEndsTheList) {
  Browse([&](CMultiDirDlg& d) {
    d.List()->SetCheck(0, true);
    d.OnDelete();
    // The row deleted just before is lost, because the list ends here without its OK.
    Dlg().OnClose();  // the settings close while the list is open
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_EQ(Dlg().GetItemText(kRecordPath), first + ";" + second + ";" + third);
  EXPECT_FALSE(Dlg().isVisible());
}

}  // namespace
}  // namespace tavix::test
