// The filter edit under typed input: the lists, the UTF-8 limit, the default text, the
// filtering when the focus leaves, and the blocked paste.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTimer>
#include <functional>
#include <vector>

#include "controls/configkit/CFilterEdit.h"
#include "tests/support/EditInput.h"

namespace tavix::configkit {
namespace {

namespace input = tavix::test::editinput;

const std::vector<char32_t> kDigits = {U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9'};

// One step of typing: text to type, or a backspace (empty text).
struct Step {
  QString text;
};
const Step kBack{};

// An empty step becomes a backspace, so a step cannot stand for typing nothing.
void TypeSteps(CFilterEdit& edit, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    if (step.text.isEmpty()) {
      input::Backspace(&edit);
    } else {
      input::Type(&edit, step.text);
    }
  }
}

TEST(FilterEditTest, TypedCharactersPassTheListsAndTheUtf8Limit) {
  struct Case {
    const char* what;
    std::function<void(CFilterEdit&)> setup;
    QString start;
    std::vector<Step> steps;
    QString text;
  };
  // The limit counts UTF-8 bytes, not characters: é takes 2 and 中 takes 3. With a limit of 10, 7 +
  // 3 and 8 + 2 fit while 8 + 3 = 11 does not, and a character that does not fit is dropped whole.
  // With a limit of 7, 中中 holds 6 bytes, so "a" still goes in and "b" does not.
  const std::vector<Case> cases = {
      {"no lists: everything passes", [](CFilterEdit&) {}, "", {{"a1-é中"}}, "a1-é中"},
      {"digits only: letters dropped as typed", [](CFilterEdit& e) { e.SetAllowedList(kDigits); }, "",
       {{"12ab3"}}, "123"},
      {"digits after a reset: backspace passes", [](CFilterEdit& e) { e.SetAllowedList(kDigits); }, "",
       {{"12"}, kBack}, "1"},
      {"digits added without a reset: backspace dropped", [](CFilterEdit& e) { e.AddAllowedChars("0123456789"); },
       "", {{"12"}, kBack}, "12"},
      {"allowed and forbidden: rejected", [](CFilterEdit& e) {
         // The letter b is on both lists and the forbidden one wins, so "abcb" leaves a and c.
         e.AddAllowedChars("abc");
         e.AddForbiddenChars("b");
       },
       "", {{"abcb"}}, "ac"},
      {"forbidden backspace dropped", [](CFilterEdit& e) { e.AddForbiddenChars("\b"); }, "", {{"ab"}, kBack}, "ab"},
      {"always-passing beats forbidden", [](CFilterEdit& e) {
         // The reset has to come after the ban: backspace then passes again and "ab" becomes "a",
         // unlike in the case before.
         e.AddForbiddenChars("\b");
         e.ResetLists();
       },
       "", {{"ab"}, kBack}, "a"},
      {"limit 10: the 10th byte in, the 11th dropped", [](CFilterEdit& e) { e.SetMaxUtf8Length(10); }, "abcdefghi",
       {{"j"}, {"k"}}, "abcdefghij"},
      {"limit 10: 7 bytes take a 3-byte character", [](CFilterEdit& e) { e.SetMaxUtf8Length(10); }, "abcdefg",
       {{"中"}}, "abcdefg中"},
      {"limit 10: 8 bytes do not", [](CFilterEdit& e) { e.SetMaxUtf8Length(10); }, "abcdefgh", {{"中"}},
       "abcdefgh"},
      {"limit 10: 8 bytes take a 2-byte one", [](CFilterEdit& e) { e.SetMaxUtf8Length(10); }, "abcdefgh", {{"é"}},
       "abcdefghé"},
      {"limit counts bytes already held", [](CFilterEdit& e) { e.SetMaxUtf8Length(7); }, "中中", {{"ab"}}, "中中a"},
      {"backspace at the limit", [](CFilterEdit& e) { e.SetMaxUtf8Length(4); }, "abcd", {kBack}, "abc"},
      {"default back when the last character goes", [](CFilterEdit& e) { e.SetDefaultText("admin"); }, "ab",
       {kBack, kBack}, "admin"},
      {"default back at a dropped character on an empty text", [](CFilterEdit& e) {
         // No accepted key follows the rejected one, so the default must be put in while the
         // rejected character is handled.
         e.SetAllowedList(kDigits);
         e.SetDefaultText("0");
       },
       "", {{"x"}}, "0"},
      {"empty default: stays empty", [](CFilterEdit& e) { e.SetDefaultText(""); }, "a", {kBack}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFilterEdit edit;
    c.setup(edit);
    edit.setText(c.start);
    // Passing false drops any selection, so a backspace takes the last character and typed text is
    // appended.
    edit.end(false);
    TypeSteps(edit, c.steps);
    EXPECT_EQ(edit.text(), c.text);
  }
}

TEST(FilterEditTest, TypingOverASelectionCountsWhatRemains) {
  CFilterEdit edit;
  edit.SetMaxUtf8Length(4);
  edit.setText("abcd");
  edit.selectAll();
  // The selected 4 bytes give way to the new 3, so the limit has to be measured on 0 + 3. Counting
  // the old text as well would give 7, over the limit of 4, and drop the character.
  input::Type(&edit, "中");
  EXPECT_EQ(edit.text(), QString("中"));
}

TEST(FilterEditTest, ComposedInputIsFilteredToo) {
  CFilterEdit edit;
  edit.SetAllowedList(kDigits);
  edit.SetMaxUtf8Length(3);
  QInputMethodEvent composed;
  // An input method commits its text as one string, not as key presses. Dropping the letters
  // leaves "1234", which the 3-byte limit cuts to "123"; cutting the raw string first would have
  // left "12".
  composed.setCommitString("1a2b34");
  QApplication::sendEvent(&edit, &composed);
  EXPECT_EQ(edit.text(), QString("123"));
}

TEST(FilterEditTest, LosingTheFocusDropsRejectedCharacters) {
  CFilterEdit edit;
  edit.SetAllowedList(kDigits);
  edit.setText("1a2b3");  // as a paste or the program would put it
  // setText does not apply the lists, so all five characters are still held here. When the focus
  // leaves, a and b go because they are not allowed, and 3 goes because it is now forbidden,
  // though the allowed list still has it.
  edit.AddForbiddenChars("3");
  // The event is sent straight to the edit, so the test needs no active window.
  QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
  QApplication::sendEvent(&edit, &out);
  EXPECT_EQ(edit.Utf8Text(), "12");
  EXPECT_EQ(edit.GetAllowedText(), "0123456789");
}

TEST(FilterEditTest, PasteIsBlocked) {
  CFilterEdit edit;
  // A paste that got through would change "ab". Both shortcuts are tried before SetAllowPaste is
  // called, so the block is there by default.
  QApplication::clipboard()->setText("pasted");
  edit.setText("ab");
  input::Key(&edit, Qt::Key_V, Qt::ControlModifier);
  input::Key(&edit, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(edit.text(), QString("ab"));

  // With paste refused a right click opens no menu. Should one open, it is closed so that
  // the failure shows instead of hanging.
  edit.SetAllowPaste(false);
  bool menuShown = false;
  // A zero timer fires once an event loop runs, which an open modal menu would provide inside
  // sendEvent. Naming the edit as context cancels a call still pending when the edit is destroyed,
  // so it cannot write to menuShown after the test.
  QTimer::singleShot(0, &edit, [&menuShown] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      menuShown = true;
      popup->close();
    }
  });
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(4, 4), edit.mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(&edit, &menu);
  EXPECT_FALSE(menuShown);
  EXPECT_FALSE(edit.acceptDrops());
}

}  // namespace
}  // namespace tavix::configkit
