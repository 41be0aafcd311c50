// The editable list: starting, refusing, ending and taking edits of cells, the filter and
// colours of the cell editor, and the label editor of column 0.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/CClientConfig.h"
#include "platform/ProcessSlots.h"
#include "platform/ProfileIni.h"
#include "tests/support/EditInput.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/EditScreenshots.h"
#include "tests/ui/FocusWait.h"
#include "ui/CEditableListCtrl.h"
#include "ui/kit/CDialogControls.h"
#include "ui/kit/QtTextWindow.h"

namespace tavix {
namespace {

using test::editinput::Backspace;
using test::editinput::Key;
using test::editinput::Type;

// A configuration object of a temporary program folder, in the process slot for the test.
class ConfigScope {
 public:
  // Writes the ini file before building the configuration from its folder, so the values are there
  // whenever they are read. The three colours differ from each other, which lets a test tell which
  // one an editor took.
  ConfigScope() {
    const std::filesystem::path folder = test::MakeTempDir("program");
    const std::string main = (folder / "Tavix_Config.ini").string();
    platform::WritePrivateProfileString("Version_Info", "Tavix_PasswordHashIterations", "1000", main);
    platform::WritePrivateProfileString("Version_Info", "Ctrl_FocusColor", "250,230,160", main);
    platform::WritePrivateProfileString("Version_Info", "Ctrl_NormalColor", "240,240,240", main);
    platform::WritePrivateProfileString("Version_Info", "Ctrl_ReadOnlyColor", "200,200,200", main);
    config_ = std::make_unique<CClientConfig>(folder.string() + "/");
    config_->SetSaveOnDestroy(false);
    // The slot gets a plain pointer and config_ keeps the ownership, so the slot must be emptied
    // before the object goes.
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, config_.get());
  }
  // The body of a destructor runs before the members are destroyed, so the slot is null by the
  // time the configuration is freed.
  ~ConfigScope() { platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, nullptr); }

 private:
  std::unique_ptr<CClientConfig> config_;
};

// Shows a list of three rows and three columns above a line edit that serves as a place to move
// the focus to. Each notification of the list is kept in notes and answered with beginAnswer or
// endAnswer, so a test steers the list by setting these two before it acts.
class EditableListTest : public ::testing::Test {
 protected:
  EditableListTest() : list(new CEditableListCtrl(&dialog)), other(new QLineEdit(&dialog)) {
    ui::CDialogControls::TagControl(list, 1300);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(other);
    list->InsertColumn(0, "No.", ui::ReportListView::kFormatLeft, 50);
    list->InsertColumn(1, "Channel name", ui::ReportListView::kFormatLeft, 150);
    list->InsertColumn(2, "Alarm name", ui::ReportListView::kFormatLeft, 150);
    const char* rows[][3] = {{"1", "Gate", "Door 1"}, {"2", "Hall", "Door 2"}, {"3", "Yard", "Fence"}};
    for (int r = 0; r < 3; ++r) {
      list->InsertItem(r, rows[r][0]);
      list->SetItemText(r, 1, rows[r][1]);
      list->SetItemText(r, 2, rows[r][2]);
      // Gives each row its own value, so a notification can be traced to its row: row 1 must
      // report 0x5001.
      list->SetItemData(r, 0x5000 + r);
    }
    // Needed for any edit to start; with the style off EditSubItem returns null.
    list->SetEditLabels(true);
    list->SetNotifyHandler([this](const ListEditNotify& n) {
      notes.push_back(n);
      return n.code == LVN_BEGINLABELEDITW ? beginAnswer : endAnswer;
    });
    dialog.resize(420, 220);
    dialog.show();
    test::WaitForActiveWindow(&dialog);
  }

  // Moves the focus away, which ends the edit.
  void Leave() { EXPECT_TRUE(test::FocusAndWait(other)); }
  std::string Cell(int row, int column) const { return list->GetItemText(row, column); }

  // First member, so the configuration is in its slot before the list is built and stays there
  // until the list is gone.
  ConfigScope config;
  // Before the dialog: closing the dialog with an edit open ends the edit.
  std::vector<ListEditNotify> notes;
  // 0 lets the edit start and 1 refuses it.
  intptr_t beginAnswer = 0;
  // The sense is the reverse of beginAnswer: 1 takes the new text and 0 keeps the old one.
  intptr_t endAnswer = 1;
  QWidget dialog;
  CEditableListCtrl* list;
  QLineEdit* other;
};

// Starts an edit of row 1, column 1 and checks the editor, the list's record of the edited cell
// and the single begin notification.
TEST_F(EditableListTest, EditorLiesOverTheCellWithItsTextAndTheFocusColour) {
  QLineEdit* box = list->EditSubItem(1, 1);
  ASSERT_NE(box, nullptr);
  auto* editor = dynamic_cast<CSupperEdit*>(box);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(list->Editor(), editor);
  EXPECT_EQ(ui::CDialogControls::ControlId(editor), CEditableListCtrl::kEditorId);
  EXPECT_EQ(editor->parentWidget(), list->viewport());
  // The editor is a child of the viewport, so its geometry and visualRect use the same coordinates
  // and can be compared directly.
  EXPECT_EQ(editor->geometry(), list->visualRect(list->indexFromItem(list->topLevelItem(1), 1)));
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(editor->hasFocus());
  EXPECT_EQ(editor->text().toStdString(), "Hall");
  // The whole text starts out selected, so the first key typed replaces it.
  EXPECT_EQ(editor->selectedText().toStdString(), "Hall");
  EXPECT_EQ(editor->palette().color(QPalette::Base), QColor(250, 230, 160));
  EXPECT_EQ(list->EditedItem(), 1);
  EXPECT_EQ(list->EditedSubItem(), 1);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].code, LVN_BEGINLABELEDITW);
  EXPECT_EQ(notes[0].idFrom, 1300);
  // The begin notification carries the row's data but no text; the text comes with the end
  // notification.
  EXPECT_EQ(notes[0].mask, LVIF_PARAM);
  EXPECT_EQ(notes[0].item, 1);
  EXPECT_EQ(notes[0].subItem, 1);
  EXPECT_EQ(notes[0].lParam, 0x5001);
  EXPECT_FALSE(notes[0].text.has_value());
  EXPECT_TRUE(ui::QtTextWindow(editor).IsNoTranslate());
}

// The cases build on each other: the first stores "Lobby", which is the old text the second must
// keep when "Garage" is refused. A cleared editor sends no text, not an empty string, and once
// taken it empties the cell.
TEST_F(EditableListTest, TakenAndRefusedEnds) {
  struct Case {
    const char* name;
    QString typed;  // replaces the selected text
    intptr_t answer;
    std::optional<std::string> sent;
    std::string cell;
  };
  const std::vector<Case> cases = {
      {"taken", "Lobby", 1, "Lobby", "Lobby"},
      {"refused keeps the old text", "Garage", 0, "Garage", "Lobby"},
      {"cleared and taken", "", 1, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    notes.clear();
    endAnswer = c.answer;
    // QPointer turns null when the editor is deleted, so it can still be tested after the edit has
    // ended.
    QPointer<QLineEdit> editor = list->EditSubItem(1, 1);
    ASSERT_NE(editor, nullptr) << c.name;
    // Typing an empty string would send no key and leave "Lobby" in place, so the selected text is
    // removed with Delete.
    if (c.typed.isEmpty()) {
      Key(editor, Qt::Key_Delete);
    } else {
      Type(editor, c.typed);
    }
    Leave();
    EXPECT_EQ(list->Editor(), nullptr) << c.name;
    EXPECT_TRUE(!editor || !editor->isVisible()) << c.name;  // hidden, deleted later
    ASSERT_EQ(notes.size(), 2u) << c.name;
    EXPECT_EQ(notes[1].code, LVN_ENDLABELEDITW) << c.name;
    EXPECT_EQ(notes[1].mask, LVIF_TEXT | LVIF_PARAM) << c.name;
    EXPECT_EQ(notes[1].item, 1) << c.name;
    EXPECT_EQ(notes[1].subItem, 1) << c.name;
    EXPECT_EQ(notes[1].lParam, 0x5001) << c.name;
    EXPECT_EQ(notes[1].text, c.sent) << c.name;
    EXPECT_EQ(Cell(1, 1), c.cell) << c.name;
  }
  // Editors that have ended are only marked for deletion. Sending the deferred delete events frees
  // them now, after which none may be left in the viewport.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(list->viewport()->findChild<CSupperEdit*>(), nullptr);
}

// A refusal comes after the cell was chosen: row 2 is current and selected although no editor was
// made.
TEST_F(EditableListTest, RefusedStartShowsNoBoxAndKeepsTheSelection) {
  beginAnswer = 1;
  EXPECT_EQ(list->EditSubItem(2, 2), nullptr);
  EXPECT_EQ(list->Editor(), nullptr);
  EXPECT_EQ(list->viewport()->findChild<CSupperEdit*>(), nullptr);
  EXPECT_EQ(list->currentItem(), list->topLevelItem(2));
  EXPECT_EQ(list->GetSelectedRows(), std::vector<int>{2});
  EXPECT_EQ(Cell(2, 2), "Fence");
}

// Rows run from 0 to 2 and columns from 0 to 2, so row 7, column 3 and column -1 name no cell.
// With the style off, column 0 is refused too. None of these attempts may send a notification.
TEST_F(EditableListTest, WithoutTheStyleOrCellNothingIsEdited) {
  EXPECT_EQ(list->EditSubItem(7, 1), nullptr);
  EXPECT_EQ(list->EditSubItem(1, 3), nullptr);
  EXPECT_EQ(list->EditSubItem(1, -1), nullptr);
  list->SetEditLabels(false);
  EXPECT_EQ(list->EditSubItem(1, 1), nullptr);
  EXPECT_EQ(list->EditSubItem(1, 0), nullptr);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(list->viewport()->findChild<CSupperEdit*>(), nullptr);
}

// The second filter argument lists refused characters. Typed keys are judged one by one, so "x"
// gets in, while a paste is refused whole: "a=b" does not even leave its "a" and "b".
TEST_F(EditableListTest, RenameFilterRefusesTypedAndPastedCharacters) {
  list->SetEditFilter("", "\"'=&", "");
  QLineEdit* editor = list->EditSubItem(0, 2);
  ASSERT_NE(editor, nullptr);
  // Moves the cursor to the end and drops the selection, so typing adds to "Door 1" instead of
  // replacing it.
  editor->end(false);
  Type(editor, "&=\"'x");
  EXPECT_EQ(editor->text().toStdString(), "Door 1x");
  QApplication::clipboard()->setText("a=b");
  Key(editor, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(editor->text().toStdString(), "Door 1x");
  Leave();
  EXPECT_EQ(Cell(0, 2), "Door 1x");
}

// The filter is set after the editor was opened and must still apply. The first argument lists the
// allowed characters, so "a5" gives "5"; the third is the text put in when the editor runs empty,
// so Backspace gives "0".
TEST_F(EditableListTest, FilterReachesAnOpenEditor) {
  auto* editor = dynamic_cast<CSupperEdit*>(list->EditSubItem(0, 1));
  ASSERT_NE(editor, nullptr);
  list->SetEditFilter("0123456789", "", "0");
  editor->selectAll();
  Type(editor, "a5");
  EXPECT_EQ(editor->text().toStdString(), "5");
  Backspace(editor);
  EXPECT_EQ(editor->text().toStdString(), "0");
}

// Opening a second editor ends the first as if it had lost the focus: "North" is stored in row 0
// before row 2 becomes the edited one.
TEST_F(EditableListTest, NewEditEndsTheOpenOne) {
  QLineEdit* first = list->EditSubItem(0, 1);
  ASSERT_NE(first, nullptr);
  Type(first, "North");
  QLineEdit* second = list->EditSubItem(2, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(Cell(0, 1), "North");
  EXPECT_EQ(list->Editor(), second);
  EXPECT_EQ(list->EditedItem(), 2);
}

// Column 0 is edited with another kind of editor, so Editor() stays null and "&" gets through
// although the filter refuses it. The begin and end notifications are the same as for the other
// columns.
TEST_F(EditableListTest, ColumnZeroUsesTheLabelEditorWithoutFilter) {
  list->SetEditFilter("", "&", "");
  QLineEdit* label = list->EditSubItem(1, 0);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(dynamic_cast<CSupperEdit*>(label), nullptr);
  EXPECT_EQ(list->Editor(), nullptr);
  EXPECT_TRUE(ui::QtTextWindow(label).IsNoTranslate());
  ASSERT_TRUE(test::FocusAndWait(label));
  label->selectAll();
  Type(label, "2&");
  EXPECT_EQ(label->text().toStdString(), "2&");
  Key(label, Qt::Key_Return, Qt::NoModifier, "\r");
  // Lets pending events run so that the edit started by Return is finished before the cell is
  // read.
  QApplication::processEvents();
  EXPECT_EQ(Cell(1, 0), "2&");
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].code, LVN_BEGINLABELEDITW);
  EXPECT_EQ(notes[0].subItem, 0);
  EXPECT_EQ(notes[1].code, LVN_ENDLABELEDITW);
  EXPECT_EQ(notes[1].text, std::optional<std::string>("2&"));

  endAnswer = 0;  // refused: the old text stays
  label = list->EditSubItem(2, 0);
  ASSERT_NE(label, nullptr);
  ASSERT_TRUE(test::FocusAndWait(label));
  label->selectAll();
  Type(label, "9");
  Key(label, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::processEvents();
  EXPECT_EQ(Cell(2, 0), "3");
}

// Keeps the edit open while the picture is taken, so the editor can be seen in its cell. An empty
// path from SaveShot means the picture was not written.
TEST_F(EditableListTest, ScreenshotOfACellInEdit) {
  list->SetEditFilter("", "\"'=&", "");
  QLineEdit* editor = list->EditSubItem(1, 1);
  ASSERT_NE(editor, nullptr);
  editor->end(false);
  Type(editor, " 2");
  // Setting the text does not move the focus, so the edit in the list stays open.
  other->setText("Rename the channel, then leave the box");
  QApplication::processEvents();
  EXPECT_FALSE(test::editshots::SaveShot(dialog, "editable_list_cell_in_edit").empty());
}

}  // namespace
}  // namespace tavix
