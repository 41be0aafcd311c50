// Maximise and restore of dialogs with their own title bar, and the prompt line hints.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "ui/CPromptText.h"
#include "ui/CWndResizeInfo.h"
#include "ui/WindowUtils.h"
#include "ui/kit/CDialogControls.h"

namespace tavix {
namespace {

using ui::CDialogControls;

TEST(WndResizeInfoTest, ToggleTwiceRestoresTheRectangleEvenAfterAMove) {
  QRect work;
  ASSERT_EQ(GetMonitorWorkArea(nullptr, work), 0);
  // Without a frame, geometry() covers the whole window and can be compared directly with the work
  // area.
  QWidget dialog(nullptr, Qt::FramelessWindowHint);
  const QRect original(work.left() + 30, work.top() + 40, 320, 200);
  dialog.setGeometry(original);
  dialog.show();
  CWndResizeInfo info;
  EXPECT_EQ(info.maximized, 0);
  info.Toggle(&dialog);
  EXPECT_EQ(info.maximized, 1);
  EXPECT_EQ(dialog.geometry(), work);
  // The rectangle is saved when maximising. The second toggle restores this saved value, so the
  // move in between has no effect on it.
  EXPECT_EQ(info.normalRect, original);
  dialog.move(work.left() + 5, work.top() + 7);  // moved while maximised
  info.Toggle(&dialog);
  EXPECT_EQ(info.maximized, 0);
  EXPECT_EQ(dialog.geometry(), original);
  // Without a dialog the state stays as it was; it must not flip to 1 with nothing maximised.
  info.Toggle(nullptr);
  EXPECT_EQ(info.maximized, 0);
}

class PromptTextTest : public ::testing::Test {
 protected:
  PromptTextTest() : prompt(new QLabel(&dialog)), name(new QLineEdit(&dialog)), ok(new QPushButton("OK", &dialog)) {
    // The numbers connect controls and hints: 1200 is the line that shows the hint, 1201 and 1 are
    // the keys under which the hints of the other two are stored.
    CDialogControls::TagControl(prompt, 1200);
    CDialogControls::TagControl(name, 1201);
    CDialogControls::TagControl(ok, 1);
    prompt->setText("old");
    // In Qt a child is visible only once its window is shown, and ShowFor() turns hidden controls
    // down.
    dialog.show();
  }
  std::string Shown() const { return prompt->text().toStdString(); }

  QWidget dialog;
  QLabel* prompt;
  QLineEdit* name;
  QPushButton* ok;
  CPromptText hints;
};

TEST_F(PromptTextTest, ShowBeforeInitChangesNothing) {
  hints.SetText(1201, "Name of the device");
  // Storing a hint needs no Init(), but showing it does: the prompt control is not known yet, so
  // the old text stays.
  EXPECT_EQ(hints.Show(1201), -1);
  EXPECT_EQ(Shown(), "old");
}

TEST_F(PromptTextTest, ShowsStoredTextsAndClearsForUnknownKeys) {
  ASSERT_EQ(hints.Init(&dialog, 1200), 0);
  EXPECT_EQ(hints.SetText(1201, "Name of the device"), 0);
  EXPECT_EQ(hints.Show(1201), 0);
  EXPECT_EQ(Shown(), "Name of the device");
  hints.SetText(1201, "Another hint");
  hints.Show(1201);
  EXPECT_EQ(Shown(), "Another hint");
  EXPECT_EQ(hints.Show(77), 0);
  EXPECT_EQ(Shown(), "");
  // Asking for an unknown key counts as success, blanks the line and leaves an empty entry under
  // that key.
  ASSERT_EQ(hints.Texts().count(77), 1u);
  EXPECT_EQ(hints.Texts().at(77), "");
}

TEST_F(PromptTextTest, ControlUnderThePointer) {
  hints.Init(&dialog, 1200);
  hints.SetText(1201, "Name");
  hints.SetText(1, "Save");
  EXPECT_EQ(hints.ShowFor(name), 0);
  EXPECT_EQ(Shown(), "Name");
  EXPECT_EQ(hints.ShowFor(ok), 0);
  EXPECT_EQ(Shown(), "Save");
  // From here on one condition at a time makes ShowFor() refuse: read-only, disabled, hidden, and
  // no control at all. Each is undone before the next, so they are tested apart. A refusal leaves
  // the last hint in place.
  name->setReadOnly(true);
  EXPECT_EQ(hints.ShowFor(name), -1);
  EXPECT_EQ(Shown(), "Save");
  name->setReadOnly(false);
  name->setEnabled(false);
  EXPECT_EQ(hints.ShowFor(name), -1);
  name->setEnabled(true);
  name->hide();
  EXPECT_EQ(hints.ShowFor(name), -1);
  EXPECT_EQ(hints.ShowFor(nullptr), -1);
}

TEST_F(PromptTextTest, NoPromptControl) {
  // No control carries 999, so there is no line to write to and Show() fails.
  hints.Init(&dialog, 999);
  EXPECT_EQ(hints.Show(1201), -1);
  EXPECT_EQ(Shown(), "old");
}

}  // namespace
}  // namespace tavix
