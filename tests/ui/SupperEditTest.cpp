// The filtering edit box: character lists, whole-text checks of every change, the UTF-8
// byte limit, the no-paste mode, the default text and the no-translate mark.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/EditInput.h"
#include "tests/ui/EditScreenshots.h"
#include "tests/ui/FocusWait.h"
#include "ui/CSupperEdit.h"
#include "ui/kit/QtTextWindow.h"

namespace tavix {
namespace {

using test::editinput::Backspace;
using test::editinput::Key;
using test::editinput::Type;

// A shown, active window holding the box, so that focus changes are real.
class SupperEditTest : public ::testing::Test {
 protected:
  SupperEditTest() : edit(new CSupperEdit(&window)), other(new QLineEdit(&window)) {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    window.show();
    test::FocusAndWait(edit);
  }
  std::string Text() const { return edit->text().toStdString(); }

  // Declared first because both boxes are created with it as parent. It also deletes them, which
  // is why they are plain pointers.
  QWidget window;
  CSupperEdit* edit;
  QLineEdit* other;
};

// The rows pin down the order of the rules. '&' and the backslash are refused whatever the lists
// say, backspace passes ahead of both lists and 13 ahead of the allowed list. Then the refused
// list counts, and last the allowed list, which lets everything else through when it is empty.
TEST(SupperEditFilterTest, CharacterRulesInOrder) {
  struct Case {
    std::string allow, refuse;
    char32_t code;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"", "", U'a', true},
      {"", "", U'&', false},       // always refused
      {"", "", U'\\', false},      // always refused
      {"&\\", "", U'&', false},    // even when listed as allowed
      {"", "\"'=&", U'=', false},
      {"", "\"'=&", U'\'', false},
      {"", "", U'é', true},
      {"0123456789", "", U'7', true},
      {"0123456789", "", U'x', false},
      {"0123456789", "", 22, false},  // Ctrl+V as a character
      {"0123456789", "", 8, true},    // backspace always allowed
      {"0123456789", "\b", 8, true},  // before the refused list
      {"0123456789", "", 13, true},
      {"0123456789", "7", U'7', false},  // refused before allowed
  };
  for (const Case& c : cases) {
    CSupperEdit edit;
    edit.SetAllowChars(c.allow);
    edit.SetRefuseChars(c.refuse);
    // The code is printed as a number because 8, 13 and 22 have no visible form.
    EXPECT_EQ(edit.IsCharAllowed(c.code), c.allowed) << "allow '" << c.allow << "' refuse '" << c.refuse << "' code "
                                                       << static_cast<uint32_t>(c.code);
  }
}

TEST_F(SupperEditTest, DigitsOnlyDropsLettersAndThePasteShortcut) {
  edit->SetAllowChars("0123456789");
  Type(edit, "1a2");
  EXPECT_EQ(Text(), "12");
  Backspace(edit);
  EXPECT_EQ(Text(), "1");
  // Escape is not filtered: it goes on to the dialog.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
  // Sent by hand so that the accepted flag can be read from the event afterwards. An event left
  // unaccepted is passed on to the parent, which is how a dialog gets to see Escape.
  QApplication::sendEvent(edit, &escape);
  EXPECT_FALSE(escape.isAccepted());
  // These are all digits, so the text itself would pass the allowed list. What stops the paste is
  // the key press, whose own character 22 is not in that list.
  QApplication::clipboard()->setText("345");
  Key(edit, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
  EXPECT_EQ(Text(), "1");
}

// Every route by which text can arrive; each must refuse a text with a refused character.
struct PasteRoute {
  const char* name;
  // Brings the given text to the box by this route. Routes that use the clipboard fill it
  // themselves, so they do not depend on which route ran before.
  std::function<void(CSupperEdit*, const QString&)> paste;
};

// The list is built on the first call and lives to the end of the program, so the returned
// reference stays valid. The names are more than labels for failures: the no-paste test picks out
// two routes by them, so a renamed route has to be renamed there too.
const std::vector<PasteRoute>& PasteRoutes() {
  static const std::vector<PasteRoute> routes = {
      {"Ctrl+V",
       [](CSupperEdit* e, const QString& t) {
         QApplication::clipboard()->setText(t);
         // The press carries character 22 as its text, so a character filter sees it as well as
         // the shortcut handling.
         Key(e, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
       }},
      {"Shift+Insert",
       [](CSupperEdit* e, const QString& t) {
         QApplication::clipboard()->setText(t);
         Key(e, Qt::Key_Insert, Qt::ShiftModifier);
       }},
      {"menu paste",
       [](CSupperEdit* e, const QString& t) {
         QApplication::clipboard()->setText(t);
         e->paste();
       }},
      {"drop", [](CSupperEdit* e, const QString& t) { test::editinput::DropText(e, t); }},
      {"input method",
       [](CSupperEdit* e, const QString& t) {
         // A commit string enters the box with neither a key press nor the clipboard, so checks
         // tied to those two would miss it.
         QInputMethodEvent event;
         event.setCommitString(t);
         QApplication::sendEvent(e, &event);
       }},
  };
  return routes;
}

// A text with one refused character is turned down as a whole: "a&b" does not arrive as "ab". The
// box keeps "cam" with the cursor at 3, and the same route must still work for the next,
// acceptable text.
TEST_F(SupperEditTest, EveryPasteRouteChecksTheWholeText) {
  for (const PasteRoute& route : PasteRoutes()) {
    edit->setText("cam");
    route.paste(edit, "a&b");
    EXPECT_EQ(Text(), "cam") << route.name;
    EXPECT_EQ(edit->cursorPosition(), 3) << route.name;
    route.paste(edit, "ab");  // a drop inserts where it falls
    EXPECT_TRUE(Text() == "camab" || Text() == "abcam") << route.name << ": " << Text();
  }
}

TEST_F(SupperEditTest, ByteLimitCountsUtf8AndRefusesTheGrowingChange) {
  edit->SetMaxByteLength(4);
  Type(edit, "abcd");
  edit->setCursorPosition(1);
  Type(edit, "e");
  EXPECT_EQ(Text(), "abcd");
  // The refused key was typed at position 1, but the cursor ends up behind the last character with
  // nothing selected.
  EXPECT_EQ(edit->cursorPosition(), 4);
  EXPECT_FALSE(edit->hasSelectedText());

  edit->setText("ab");
  Type(edit, QString::fromUtf8("é"));  // two bytes: 4 in all
  EXPECT_EQ(Text(), "abé");
  // Takes away the whole two-byte character and leaves "ab". With "c" the text has 3 bytes, so
  // another two-byte character would make 5 and is refused.
  Backspace(edit);
  Type(edit, "c");
  Type(edit, QString::fromUtf8("é"));  // 5 bytes
  EXPECT_EQ(Text(), "abc");

  for (const PasteRoute& route : PasteRoutes()) {
    edit->setText("ab");
    // 2 + 3 = 5 bytes against a limit of 4. The pasted text is refused outright, not shortened to
    // the two letters that would fit.
    route.paste(edit, "xyz");
    EXPECT_EQ(Text(), "ab") << route.name;
  }
}

// The cut keeps the longest front part made of whole characters that fits the limit. It stops at
// the first character that does not fit: at limit 4 the last row with a leading "a" and an emoji
// keeps only "a", and the "b" behind the emoji is not pulled forward although it would fit.
TEST(SupperEditCutTest, CutsByWholeCharacters) {
  struct Case {
    const char* text;
    int limit;
    const char* cut;
  };
  const std::vector<Case> cases = {
      {"abcdef", 4, "abcd"},
      {"aé€", 4, "aé"},          // 1 + 2 + 3 bytes: the euro sign is not split
      {"aé€", 5, "aé"},
      {"aé€", 6, "aé€"},
      {"a😀b", 4, "a"},          // four bytes and a surrogate pair in UTF-16
      {"a😀b", 5, "a😀"},
      {"é", 1, ""},
      {"", 3, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CSupperEdit::CutToBytes(QString::fromUtf8(c.text), c.limit).toStdString(), c.cut)
        << c.text << " " << c.limit;
  }
  // 1 + 2 + 3 + 4 bytes. QString counts UTF-16 units and would give 5 for the same text.
  EXPECT_EQ(CSupperEdit::ByteLength(QString::fromUtf8("aé€😀")), 10);
}

TEST_F(SupperEditTest, LosingTheFocusCutsAnOverlongText) {
  int lost = 0;
  edit->SetFocusLostHandler([&] { ++lost; });
  edit->SetMaxByteLength(4);
  edit->setText(QString::fromUtf8("aé€"));  // set by the program: not checked
  EXPECT_EQ(Text(), "aé€");
  // The cut happens on the focus change, so nothing below means anything if the focus did not
  // move. The text has 1 + 2 + 3 = 6 bytes; without the euro sign 3 remain, which is within the
  // limit of 4.
  ASSERT_TRUE(test::FocusAndWait(other));
  EXPECT_EQ(Text(), "aé");
  EXPECT_EQ(edit->cursorPosition(), 2);
  EXPECT_FALSE(edit->hasSelectedText());
  EXPECT_EQ(lost, 1);
}

// A typed change is judged by the text it would produce, not by the new character alone. A "c" is
// harmless, but the result would still hold '&'. Removing must stay possible, or such a text could
// never be put right by hand.
TEST_F(SupperEditTest, AProgramTextAgainstTheRulesCanBeCorrected) {
  edit->setText("a&b");
  Type(edit, "c");  // still holds '&': refused
  EXPECT_EQ(Text(), "a&b");
  // Position 2 is just behind '&', so Backspace removes exactly that character. The cursor is then
  // at 1, which is why the next "c" lands between the two letters.
  edit->setCursorPosition(2);
  Backspace(edit);  // removing is always taken
  EXPECT_EQ(Text(), "ab");
  Type(edit, "c");
  EXPECT_EQ(Text(), "acb");
}

TEST_F(SupperEditTest, NoPasteModeBlocksEveryRouteAndTheMenu) {
  edit->SetAllowPaste(false);
  for (const PasteRoute& route : PasteRoutes()) {
    // Matched by the names in PasteRoutes(). The first calls paste() directly, and the menu that
    // would lead there is checked below; the second commits input method text and does not touch
    // the clipboard.
    if (std::string(route.name) == "menu paste" || std::string(route.name) == "input method") continue;
    edit->setText("cam");
    route.paste(edit, "xy");
    EXPECT_EQ(Text(), "cam") << route.name;
  }
  EXPECT_FALSE(edit->acceptDrops());
  test::editinput::Click(edit, Qt::RightButton);
  // Qt reports the wish for a context menu as an event of its own, so it is sent in addition to
  // the click. Afterwards there may be neither an open popup nor a menu object left under the box.
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(4, 4), edit->mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(edit, &menu);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(edit->findChild<QMenu*>(), nullptr);
}

// Delete on the last character, Delete over a full selection and Backspace on the last character
// each bring the default back. Setting the default does not fill an empty box, and a deletion that
// leaves text behind does not trigger it.
TEST_F(SupperEditTest, DefaultTextComesBackWhenTheBoxIsEmptied) {
  edit->SetAllowPaste(false);
  edit->SetDefaultText("0");
  EXPECT_EQ(Text(), "");  // not put in at once
  edit->setText("5");
  edit->setCursorPosition(0);
  Key(edit, Qt::Key_Delete);
  EXPECT_EQ(Text(), "0");
  edit->setText("57");
  edit->selectAll();
  Key(edit, Qt::Key_Delete);
  EXPECT_EQ(Text(), "0");
  edit->setText("57");
  edit->setCursorPosition(0);
  Key(edit, Qt::Key_Delete);  // deletes one of two characters
  EXPECT_EQ(Text(), "7");
  edit->setCursorPosition(1);
  Backspace(edit);
  EXPECT_EQ(Text(), "0");
}

// With no lists and no limit set, the box behaves like an ordinary line edit: setText leaves the
// cursor at the end, so the paste is appended.
TEST_F(SupperEditTest, PasteAllowedKeepsThePlainBehaviour) {
  edit->setText("ab");
  QApplication::clipboard()->setText("cd");
  Key(edit, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
  EXPECT_EQ(Text(), "abcd");
  EXPECT_TRUE(edit->acceptDrops());
}

TEST(SupperEditTranslateTest, MarkedNoTranslate) {
  QWidget dialog;
  auto* edit = new CSupperEdit(&dialog);
  edit->setText("Close");
  // The wrapper reports the class name "CEdit" for the box and not the name of its C++ class. The
  // no-translate mark is what keeps the text unchanged when the parent dialog is translated below.
  ui::QtTextWindow window(edit);
  EXPECT_TRUE(window.IsNoTranslate());
  EXPECT_EQ(window.GetRuntimeClassName(), "CEdit");
  ui::TranslateWidget(&dialog);
  EXPECT_EQ(edit->text().toStdString(), "Close");
}

TEST_F(SupperEditTest, ScreenshotOfARefusedPaste) {
  window.resize(260, 90);
  auto* caption = new QLabel(QStringLiteral("Name (pasted \"a&b\" refused):"), &window);
  // QLayout itself has no insertWidget. The cast holds because the fixture's constructor gives the
  // window a QVBoxLayout.
  static_cast<QVBoxLayout*>(window.layout())->insertWidget(0, caption);
  edit->SetRefuseChars("\"'=&");
  edit->setText("Camera 01");
  ASSERT_TRUE(test::FocusAndWait(edit));
  QApplication::clipboard()->setText("a&b");
  Key(edit, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
  // Stops here if the paste got through, so that no picture is saved that contradicts its caption.
  ASSERT_EQ(Text(), "Camera 01");
  other->setText("Hall");
  // Lets pending layout and paint work for the new caption and texts finish before the picture is
  // taken.
  QApplication::processEvents();
  EXPECT_FALSE(test::editshots::SaveShot(window, "filter_edit_refused_paste").empty());
}

}  // namespace
}  // namespace tavix
