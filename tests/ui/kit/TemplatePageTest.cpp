// The page base: a child page that Enter and Escape do not end, its "changed" flag (the
// operator's changes set it, the program's fills do not), FitTo and its message box.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "platform/MessageBox.h"
#include "tests/support/TestEnvironment.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/CTemplatePage.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::ui {
namespace template_page_test {
namespace {

constexpr int kEdit = 10, kPlain = 11, kCheck = 12, kRadioA = 13, kRadioB = 14, kCombo = 15, kEditCombo = 16,
              kList = 17, kOther = 18;

// One control of each kind the tests drive. The numbers are x, y, width and height in template
// units, and a caption with bars lists the entries of a combo or list. The two Edit controls
// differ by style alone: kEdit gives a QLineEdit, kPlain with MultiLine gives a QPlainTextEdit.
// The FitTo test relies on kEdit staying low and kList tall, so keep those heights apart when
// changing the layout.
DialogTemplate PageTemplate() {
  return {"",
          200,
          160,
          {
              {kEdit, CtrlKind::Edit, "", 4, 4, 60, 12, 0},
              {kPlain, CtrlKind::Edit, "", 4, 20, 60, 40, CtrlStyle::MultiLine},
              {kCheck, CtrlKind::CheckBox, "Check", 70, 4, 60, 10, 0},
              {kRadioA, CtrlKind::RadioButton, "A", 70, 16, 30, 10, CtrlStyle::GroupStart},
              {kRadioB, CtrlKind::RadioButton, "B", 100, 16, 30, 10, 0},
              {kCombo, CtrlKind::ComboDropList, "one|two|three", 70, 30, 60, 60, 0},
              {kEditCombo, CtrlKind::ComboDropDown, "x|y", 70, 46, 60, 60, 0},
              {kList, CtrlKind::ListBox, "l1|l2|l3", 140, 4, 56, 60, 0},
              {kOther, CtrlKind::ComboDropList, "a|b", 140, 70, 56, 60, 0},
              {platform::IDOK, CtrlKind::DefPushButton, "OK", 90, 140, 50, 14, 0},
              {platform::IDCANCEL, CtrlKind::PushButton, "Cancel", 144, 140, 50, 14, 0},
          }};
}

// A page that counts its notifications and fits; its own OnCommand calls the base.
class Page : public CTemplatePage {
 public:
  explicit Page(QWidget* parent) : CTemplatePage(PageTemplate(), parent) {}
  std::vector<std::pair<int, int>> commands;
  // Tells whether the flag was set before the handler ran, which a look at Changed() after the
  // event cannot show.
  bool changedAtCommand = false;  // the flag as the last notification found it
  int fitted = 0;

 protected:
  // Records first and reads Changed() before calling the base, so the stored flag is the state the
  // handler was given and not one the base call might leave behind.
  void OnCommand(int id, int code) override {
    commands.emplace_back(id, code);
    changedAtCommand = Changed();
    CTemplatePage::OnCommand(id, code);
  }
  void OnFitted() override { ++fitted; }
};

// Delivers press and release straight to the widget and returns when both are handled, so no focus
// or running event loop is needed. Qt's edits insert the event's text and not its key code, so
// typing needs the text argument; navigation keys go without it.
void Key(QWidget* widget, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &release);
}

// Sends the events to the widget itself at its centre, without looking for what lies on top. The
// release carries NoButton as its held buttons, because Qt reports there the buttons still down
// after the event.
void Click(QWidget* widget) {
  const QPointF at = QRectF(widget->rect()).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

class TemplatePageTest : public ::testing::Test {
 protected:
  // Both widgets are shown because the tests read isVisible(), which is true for a child only
  // while its parent is visible too.
  TemplatePageTest() : page(&host) {
    host.resize(500, 400);
    host.show();
    page.show();
  }

  // Must be declared before the page: members are destroyed in reverse order, so the page leaves
  // its parent first. The other way round, the host would delete a child that is a member and not
  // on the heap.
  QWidget host;
  Page page;
};

TEST_F(TemplatePageTest, EnterAndEscapeEndNothingOnAChildPage) {
  EXPECT_FALSE(page.isWindow());
  auto* edit = page.Item<QLineEdit>(kEdit);
  ASSERT_NE(edit, nullptr);
  for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    // The edit is tried as the place where an operator types, the page as the receiver of keys
    // that its controls do not use. A plain QDialog would press its default button on Enter and
    // reject on Escape.
    for (QWidget* target : {static_cast<QWidget*>(edit), static_cast<QWidget*>(&page)}) {
      page.commands.clear();
      Key(target, key);
      EXPECT_TRUE(page.isVisible()) << key;
      // Zero is also QDialog::Rejected, so this line catches an accept only; the visibility check
      // above catches a reject.
      EXPECT_EQ(page.result(), 0) << key;
      EXPECT_TRUE(page.commands.empty()) << key << ": the default button was pressed";
    }
  }
  // The OK and Cancel ids end a template dialog; a page stays.
  for (int id : {platform::IDOK, platform::IDCANCEL}) {
    Click(page.GetDlgItem(id));
    EXPECT_TRUE(page.isVisible()) << id;
  }
  // The cast reaches the public virtual slots of QDialog whatever access the page class gives its
  // own, and the calls still arrive at any override.
  static_cast<QDialog&>(page).reject();
  static_cast<QDialog&>(page).accept();
  EXPECT_TRUE(page.isVisible());
}

TEST_F(TemplatePageTest, TheOperatorsChangesSetTheFlag) {
  struct Case {
    const char* what;
    std::function<void(Page&)> change;
  };
  // Every change goes in as an event, none through a setter. The multi-line edit gets its key at
  // the viewport, which is the child that covers its text area, and the editable combo at its
  // inner line edit, where the typing happens.
  const std::vector<Case> cases = {
      {"typed into an edit", [](Page& p) { Key(p.GetDlgItem(kEdit), Qt::Key_5, "5"); }},
      {"typed into a multi-line edit", [](Page& p) { Key(p.Item<QPlainTextEdit>(kPlain)->viewport(), Qt::Key_A, "a"); }},
      {"clicked a check box", [](Page& p) { Click(p.GetDlgItem(kCheck)); }},
      {"clicked a radio", [](Page& p) { Click(p.GetDlgItem(kRadioB)); }},
      {"picked a combo entry", [](Page& p) { Key(p.GetDlgItem(kCombo), Qt::Key_Down); }},
      {"typed into an editable combo",
       [](Page& p) { Key(p.Item<QComboBox>(kEditCombo)->lineEdit(), Qt::Key_Z, "z"); }},
      {"picked a list entry", [](Page& p) { Key(p.GetDlgItem(kList), Qt::Key_Down); }},
  };
  for (const Case& c : cases) {
    // All three are reset before each change, so a case cannot pass on what the one before it
    // left. The contents of the controls are not reset.
    page.SetChanged(false);
    page.commands.clear();
    page.changedAtCommand = false;
    c.change(page);
    EXPECT_TRUE(page.Changed()) << c.what;
    // The page's own handler already sees the change.
    EXPECT_FALSE(page.commands.empty()) << c.what;
    EXPECT_TRUE(page.changedAtCommand) << c.what;
  }
  // Confirms that the key reached the control as text: this edit was touched by one case only, so
  // it holds exactly that letter.
  EXPECT_EQ(page.Item<QPlainTextEdit>(kPlain)->toPlainText().toStdString(), "a");
  EXPECT_TRUE(page.Item<QRadioButton>(kRadioB)->isChecked());
}

TEST_F(TemplatePageTest, TheProgramsFillsLeaveTheFlag) {
  struct Case {
    const char* what;
    std::function<void(Page&)> fill;
  };
  // The order matters, since a fill that changes nothing would prove nothing. Each one differs
  // from the value before it: the edit goes 12, 34, 56, the check box is set and then cleared, and
  // the combo goes to entry 2 and then back to 0.
  const std::vector<Case> cases = {
      {"SetItemText on an edit", [](Page& p) { p.SetItemText(kEdit, "12"); }},
      {"SetDlgItemInt", [](Page& p) { p.SetDlgItemInt(kEdit, 34); }},
      {"setText on the edit", [](Page& p) { p.Item<QLineEdit>(kEdit)->setText("56"); }},
      {"SetItemText on a multi-line edit", [](Page& p) { p.SetItemText(kPlain, "one\ntwo"); }},
      {"CheckDlgButton on a check box", [](Page& p) { p.CheckDlgButton(kCheck, 1); }},
      {"setChecked on the check box", [](Page& p) { p.Item<QCheckBox>(kCheck)->setChecked(false); }},
      {"CheckDlgButton on a radio", [](Page& p) { p.CheckDlgButton(kRadioA, 1); }},
      {"SetCurSel on a combo", [](Page& p) { p.SetCurSel(kCombo, 2); }},
      {"setCurrentIndex on the combo", [](Page& p) { p.Item<QComboBox>(kCombo)->setCurrentIndex(0); }},
      {"SetItemText on an editable combo", [](Page& p) { p.SetItemText(kEditCombo, "typed"); }},
      {"SetCurSel on a list", [](Page& p) { p.SetCurSel(kList, 1); }},
  };
  // The flag is not cleared between the cases. Once a fill sets it, all later cases fail as well,
  // so the first failure names the culprit.
  for (const Case& c : cases) {
    page.commands.clear();
    c.fill(page);
    EXPECT_FALSE(page.Changed()) << c.what;
  }
  // The edits' notifications still reach the page's own handler.
  page.commands.clear();
  // The edit holds 56 from the cases above, so 78 is a real change. The comparison of the whole
  // list also demands that one fill gives one notification, not two.
  page.SetItemText(kEdit, "78");
  EXPECT_EQ(page.commands, (std::vector<std::pair<int, int>>{{kEdit, CDialogControls::kEditChange}}));
}

TEST_F(TemplatePageTest, IgnoredControlsAndTheOwnersClearOnlyAffectTheFlag) {
  // Ignoring a control takes it out of the flag only: its selection change is still expected in
  // the page's commands. The click on kCheck afterwards shows that the other controls still count.
  page.IgnoreChanges(kOther);
  Key(page.GetDlgItem(kOther), Qt::Key_Down);
  EXPECT_FALSE(page.Changed());
  EXPECT_EQ(page.commands, (std::vector<std::pair<int, int>>{{kOther, CDialogControls::kSelChange}}));
  Click(page.GetDlgItem(kCheck));
  EXPECT_TRUE(page.Changed());
  page.SetChanged(false);
  EXPECT_FALSE(page.Changed());
  // Clearing the flag does not undo the edit, so the box clicked above is still checked.
  EXPECT_EQ(page.IsDlgButtonChecked(kCheck), 1);
}

TEST_F(TemplatePageTest, FitToScalesPlacesAndTallControlsAndKeepsSingleLines) {
  struct Case {
    double sx;
    double sy;
  };
  for (const Case& c : std::vector<Case>{{2.0, 1.5}, {0.5, 0.75}}) {
    // A new page for each case, because FitTo changes the geometry that the expected values start
    // from and fitted counts the calls on one page.
    Page fresh(&host);
    const QRect edit = fresh.GetDlgItem(kEdit)->geometry();
    const QRect list = fresh.GetDlgItem(kList)->geometry();
    // Guards the premise of the test: 40 pixels is the border between a control that keeps its
    // height and one that is scaled. Should the template or the font metrics move either control
    // across it, the test stops here and not with a puzzling geometry.
    ASSERT_LE(edit.height(), 40);
    ASSERT_GT(list.height(), 40);
    const QSize size(static_cast<int>(fresh.width() * c.sx), static_cast<int>(fresh.height() * c.sy));
    // The target size was cut to whole pixels, so the true factor can differ from the case's. A
    // width of 301 at 0.5 gives 150, a factor of about 0.498. Both factors must be taken before
    // FitTo, which changes width() and height().
    const double sx = static_cast<double>(size.width()) / fresh.width();
    const double sy = static_cast<double>(size.height()) / fresh.height();
    fresh.FitTo(size);
    EXPECT_EQ(fresh.size(), size);
    EXPECT_EQ(fresh.fitted, 1);
    // Cuts towards zero and does not round: 25 at 1.5 is 37.5 and gives 37. Each edge and extent
    // is cut by itself, so the right side of a control may differ by a pixel from its scaled right
    // side.
    auto scaled = [](int v, double s) { return static_cast<int>(v * s); };
    // The edit moves and widens with the page but keeps its old height, while the list below is
    // scaled in all four values.
    EXPECT_EQ(fresh.GetDlgItem(kEdit)->geometry(),
              QRect(scaled(edit.x(), sx), scaled(edit.y(), sy), scaled(edit.width(), sx), edit.height()))
        << c.sx;
    EXPECT_EQ(fresh.GetDlgItem(kList)->geometry(), QRect(scaled(list.x(), sx), scaled(list.y(), sy),
                                                         scaled(list.width(), sx), scaled(list.height(), sy)))
        << c.sx;
  }
}

TEST_F(TemplatePageTest, MessagesGoThroughTheSeamUnderTheTranslatedProductName) {
  const auto dir = test::MakeTempDir("lang");
  // The translation differs from the plain name, so a caption that skipped the lookup would show.
  ASSERT_TRUE(test::WriteFile(dir / "Test.lng", "[String]\nTavix=Tavix Client\n"));
  CInitLanguage::GetInstance()->SetLanguageFile((dir / "Test.lng").string());
  ScriptedModalService script;
  script.QueueMessageBoxAnswer(platform::IDNO);
  // Starts at a value other than IDNO, so the expected answer can only come from the call.
  int answer = 0;
  {
    // The scripted service is in place for this block only. It answers at once, so no real box
    // waits for a click, and the calls it recorded can still be read from script afterwards.
    ScopedModalService scope(&script);
    answer = page.ShowMessage("Save the changes?", platform::MB_YESNO);
  }
  // The language object is shared by the whole process. It is switched over before the checks
  // because the ASSERT below may leave the test early, and the temporary file would then stay in
  // use for later tests.
  CInitLanguage::GetInstance()->SetLanguageFile("");
  EXPECT_EQ(answer, platform::IDNO);
  const std::vector<ModalCall> boxes = script.CallsOf(ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Tavix Client");
  EXPECT_EQ(boxes[0].text, "Save the changes?");
  EXPECT_EQ(boxes[0].type, platform::MB_YESNO);
  EXPECT_EQ(boxes[0].owner.data(), &page);
}

}  // namespace
}  // namespace template_page_test
}  // namespace tavix::ui
