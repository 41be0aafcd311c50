// State colours of registered controls: brush sharing, the colour of each state, and the
// palette kept up to date on focus and state changes.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/FocusWait.h"
#include "ui/CCtrlColorChange.h"
#include "ui/kit/CDialogControls.h"

namespace tavix {
namespace {

using ui::CDialogControls;

// Registers edit controls with a focus, a normal and a read-only colour and checks which of them
// applies in each state. The colour is read in two ways: by asking for the brush of a control id,
// and straight from the palette of the control. Focus is real here, so the dialog must be the
// active window and each focus move is waited for before a colour is read.
constexpr COLORREF kFocus = RGB(195, 229, 242);
constexpr COLORREF kNormal = RGB(255, 255, 255);
constexpr COLORREF kReadOnly = RGB(217, 214, 197);

using test::FocusAndWait;

// Two edits are needed so that the focus has somewhere to go when the one under test must lose it.
class CtrlColorChangeTest : public ::testing::Test {
 protected:
  CtrlColorChangeTest() : edit(new QLineEdit(&dialog)), other(new QLineEdit(&dialog)) {
    // GetCtrlBrush looks the control up by id within the dialog, so an untagged edit would get no
    // answer.
    CDialogControls::TagControl(edit, 1010);
    CDialogControls::TagControl(other, 1011);
    edit->setGeometry(10, 10, 120, 24);
    other->setGeometry(10, 40, 120, 24);
    dialog.resize(200, 100);
    // Qt gives a widget keyboard focus only in an active window, so the dialog is shown and
    // awaited before a test starts.
    dialog.show();
    test::WaitForActiveWindow(&dialog);
  }
  // The colour the helper answers for the control, or -1 for no answer.
  long long Answer(uint32_t id) {
    QPalette dc;
    const QBrush* brush = colors.GetCtrlBrush(&dialog, &dc, id);
    // -1 cannot be mistaken for a colour, since an RGB value lies between 0 and 0xFFFFFF.
    if (!brush) return -1;
    EXPECT_EQ(dc.color(QPalette::Base), brush->color());
    const QColor c = brush->color();
    return RGB(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
  }

  QWidget dialog;
  QLineEdit* edit;
  QLineEdit* other;
  // Declared last and so destroyed first, while the dialog and the edits it has registered still
  // exist.
  CCtrlColorChange colors;
};

// Two controls with the same three colours need 3 brushes. Giving 1011 two new colours adds 2 and
// makes 5, because 1010 still uses the old ones. Registering an id again replaces its entry.
TEST_F(CtrlColorChangeTest, BrushesAreSharedByColour) {
  colors.SetCtrlColor(&dialog, 1010, kFocus, kNormal, kReadOnly);
  colors.SetCtrlColor(&dialog, 1011, kFocus, kNormal, kReadOnly);
  EXPECT_EQ(colors.BrushCount(), 3u);
  colors.SetCtrlColor(&dialog, 1011, RGB(1, 2, 3), kNormal, RGB(4, 5, 6));
  EXPECT_EQ(colors.BrushCount(), 5u);
  ASSERT_NE(colors.Entry(1011), nullptr);
  EXPECT_EQ(colors.Entry(1011)->focus, RGB(1, 2, 3));
  EXPECT_EQ(colors.Entry(1011)->readOnly, RGB(4, 5, 6));
  EXPECT_EQ(colors.Entry(1010)->focus, kFocus);
}

// Disabled comes first and gives no answer at all, then read-only, then focus: a read-only edit
// with the focus shows the read-only colour.
TEST_F(CtrlColorChangeTest, ColourOfEachState) {
  colors.SetCtrlColor(&dialog, 1010, kFocus, kNormal, kReadOnly);
  struct Case {
    const char* name;
    bool readOnly, focused, enabled;
    long long expected;
  };
  const std::vector<Case> cases = {
      {"normal", false, false, true, kNormal},
      {"focused", false, true, true, kFocus},
      {"read-only", true, false, true, kReadOnly},
      {"read-only and focused", true, true, true, kReadOnly},
      {"disabled", false, false, false, -1},
      {"disabled read-only", true, false, false, -1},
  };
  for (const Case& c : cases) {
    // Set before the focus is moved, because a disabled widget cannot take the focus.
    edit->setEnabled(c.enabled);
    edit->setReadOnly(c.readOnly);
    if (c.focused) {
      ASSERT_TRUE(FocusAndWait(edit)) << c.name;
    } else {
      ASSERT_TRUE(FocusAndWait(other)) << c.name;
    }
    ASSERT_EQ(edit->hasFocus(), c.focused) << c.name;
    EXPECT_EQ(Answer(1010), c.expected) << c.name;
  }
  EXPECT_EQ(Answer(1011), -1);  // not registered
  EXPECT_EQ(Answer(4242), -1);  // no such control
  QPalette dc;
  EXPECT_EQ(colors.GetCtrlBrush(nullptr, &dc, 1010), nullptr);
  EXPECT_EQ(colors.GetCtrlBrush(&dialog, nullptr, 1010), nullptr);
  EXPECT_EQ(colors.OnCtlColor(&dialog, &dc, nullptr), nullptr);
  // The last case left the edit disabled, which would give no brush whatever the other arguments
  // are.
  edit->setEnabled(true);
  EXPECT_NE(colors.OnCtlColor(&dialog, &dc, edit), nullptr);
}

// Whatever ground the settings give, the text stays readable on it.
TEST_F(CtrlColorChangeTest, TextContrastsWithTheGround) {
  const struct {
    COLORREF ground;
    bool darkText;
  } cases[] = {{kNormal, true}, {kReadOnly, true}, {RGB(42, 46, 52), false}, {RGB(36, 62, 80), false}};
  for (const auto& c : cases) {
    // All three states get the same ground, so the result does not depend on which edit has the
    // focus.
    colors.SetCtrlColor(&dialog, 1010, c.ground, c.ground, c.ground);
    QPalette dc;
    ASSERT_NE(colors.GetCtrlBrush(&dialog, &dc, 1010), nullptr);
    EXPECT_EQ(dc.color(QPalette::Text).lightness() < 128, c.darkText) << c.ground;
  }
}

// Nothing asks for a brush here: the palette of the control itself must change on each focus or
// read-only switch.
TEST_F(CtrlColorChangeTest, RegisteredControlFollowsItsState) {
  colors.SetCtrlColorByWnd(edit, RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90));
  ASSERT_TRUE(FocusAndWait(other));
  EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(40, 50, 60));
  ASSERT_TRUE(FocusAndWait(edit));
  EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(10, 20, 30));
  edit->setReadOnly(true);
  EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(70, 80, 90));
  // Read-only is lifted first, so that the disabled state is tested by itself.
  edit->setReadOnly(false);
  edit->setEnabled(false);
  // A disabled control keeps the standard colours.
  EXPECT_EQ(edit->palette().color(QPalette::Disabled, QPalette::Base),
            other->palette().color(QPalette::Disabled, QPalette::Base));
  colors.SetCtrlColorByWnd(nullptr, 0, 0, 0);  // nothing
}

}  // namespace
}  // namespace tavix
