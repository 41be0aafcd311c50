// The skinned dialog base: binding a set (size, controls, clicks by id, control colours,
// the key-colour shape), keys and close requests that end nothing, dragging, and the
// messages it shows through the modal seam.
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/MessageBox.h"
#include "tests/support/EditInput.h"
#include "tests/support/TestEnvironment.h"
#include "ui/CCtrlColorChange.h"
#include "ui/CLoadBmp.h"
#include "ui/CSkinDialog.h"
#include "ui/CSupperEdit.h"
#include "ui/CWndResizeInfo.h"
#include "ui/CxSkinButton.h"
#include "ui/ResizeLayout.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/CDialogControls.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"
#include "ui/skin/SkinRecords.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;

// Exercises the skinned dialog base through a tiny set and a dialog that records what reaches its
// handlers. The fixture writes four pictures and fills the settings; a test alters those settings
// before it builds a dialog, because binding happens in the dialog's constructor. Input is then
// sent as synthetic events, and the tests read back the recorded ids and counters, the geometry,
// the mask and the palette. Message boxes end in the scripted service, so an answer is queued
// before the call that needs it.
constexpr int kButtonId = 4711;
constexpr int kEditId = 4712;

// A set with one button and one edit box.
class TinySet : public CLoadBmp {
 public:
  void Load() override {
    // The text gives left, top, right and bottom, so the button is 20 x 10 at (5, 5).
    InitSkinButton(true, "5,5,25,15", "", &button, kButtonId);
    // The edit becomes a child of the dialog but stays a member of the set. The set is a member of
    // the dialog and is destroyed before the dialog's QWidget base, so the edit has left its
    // parent by the time that base deletes its children.
    edit.setParent(Dialog());
    edit.setGeometry(5, 20, 40, 12);
    ui::CDialogControls::TagControl(&edit, kEditId);
  }
  CxSkinButton button;
  CSupperEdit edit;
};

// Binds in the constructor body, when the member set already exists. Virtual calls made during
// binding reach the overrides of this class but not those of a class derived from it.
class TinyDialog : public CSkinDialog {
 public:
  explicit TinyDialog(const SkinMainSettings& settings, const ui::DialogTemplate& dialogTemplate = {})
      : CSkinDialog(dialogTemplate) {
    BindSkin(set, settings);
  }
  using CSkinDialog::SetDraggable;
  using CSkinDialog::ShowMessage;

  std::vector<int> commands;
  int oks = 0;
  int cancels = 0;
  TinySet set;

 protected:
  void OnCommand(int id, int code) override {
    // Other notification codes are dropped, so the list holds one entry per reported click, in
    // order.
    if (code == kClicked) commands.push_back(id);
  }
  // Counts without calling the base, so the dialog stays open and a test can send further keys.
  void OnOK() override { ++oks; }
  void OnCancel() override { ++cancels; }
};

class SkinDialogTest : public ::testing::Test {
 protected:
  // Runs after the members are built, so the modal scope is already active. A failed save is
  // reported with EXPECT because the ASSERT macros return from the function, which a constructor
  // does not allow.
  SkinDialogTest() {
    const fs::path folder = test::MakeTempDir("skindialog");
    // 60 x 40 pictures with a key-colour corner of 6 x 6 at the top left.
    const char* names[] = {"up.bmp", "over.bmp", "down.bmp", "disable.bmp"};
    const QRgb faces[] = {qRgb(40, 60, 90), qRgb(50, 70, 100), qRgb(30, 50, 80), qRgb(90, 90, 90)};
    for (int i = 0; i < 4; ++i) {
      QImage picture(60, 40, QImage::Format_RGB32);
      picture.fill(faces[i]);
      // The corner has exactly the colour named in MaskColor below. BMP stores it without loss, so
      // the match survives the file.
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) picture.setPixel(x, y, qRgb(255, 0, 255));
      const fs::path path = folder / names[i];
      EXPECT_TRUE(picture.save(QString::fromStdString(path.string()), "BMP"));
      paths[i] = path.string();
    }
    settings.BackImage_Up = paths[0];
    settings.BackImage_Over = paths[1];
    settings.BackImage_Down = paths[2];
    settings.BackImage_Disable = paths[3];
    settings.MainWindow_Size = "60,40";
    settings.MaskColor = "255,0,255";
    // Three different channel values, so a swap of red and blue would show in the palette checks.
    settings.Ctl_BackColor = "12,34,56";
    settings.Ctl_TextColor = "200,210,220";
  }

  std::string paths[4];
  SkinMainSettings settings;
  ui::ScriptedModalService script;
  ui::ScopedModalService scope{&script};
};

TEST_F(SkinDialogTest, BindingSizesTheDialogWiresTheButtonsAndColoursTheEdits) {
  TinyDialog dialog(settings);
  EXPECT_EQ(dialog.size(), QSize(60, 40));
  EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(dialog.Skin(), &dialog.set);
  dialog.show();
  test::editinput::Click(&dialog.set.button, Qt::LeftButton);
  test::editinput::Click(&dialog.set.button, Qt::LeftButton);
  EXPECT_EQ(dialog.commands, (std::vector<int>{kButtonId, kButtonId}));

  const QColor back(12, 34, 56), text(200, 210, 220);
  // A disabled widget would normally turn grey; the dialog's colours have to hold in the disabled
  // group as well.
  dialog.set.edit.setEnabled(false);
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    EXPECT_EQ(dialog.set.edit.palette().color(group, QPalette::Base), back) << group;
    EXPECT_EQ(dialog.set.edit.palette().color(group, QPalette::Text), text) << group;
    // Drop-down lists paint their face with the button colour under their text.
    EXPECT_EQ(dialog.set.edit.palette().color(group, QPalette::Button), back) << group;
  }
  EXPECT_EQ(CCtrlColorChange::ToQColor(dialog.CtlBackColor()), back);
  EXPECT_TRUE(script.Calls().empty());
}

TEST_F(SkinDialogTest, AButtonOfTheTemplateReportsEachClickOnce) {
  ui::DialogTemplate withButton;
  // This button comes from the dialog template and the other one from the set, so the two ways of
  // wiring a click are checked side by side. A button wired twice would put its id in the list
  // twice.
  withButton.controls.push_back({77, ui::CtrlKind::PushButton, "Go", 2, 2, 20, 10, 0});
  TinyDialog dialog(settings, withButton);
  dialog.show();
  auto* go = dialog.Item<QPushButton>(77);
  ASSERT_NE(go, nullptr);
  go->click();
  test::editinput::Click(&dialog.set.button, Qt::LeftButton);
  EXPECT_EQ(dialog.commands, (std::vector<int>{77, kButtonId}));
}

TEST_F(SkinDialogTest, TheWindowIsCutToTheKeyColour) {
  TinyDialog dialog(settings);
  const QRegion shape = dialog.mask();
  // An empty region contains no point, so the two checks for cut pixels would pass without any
  // mask. This has to hold first.
  ASSERT_FALSE(shape.isEmpty());
  EXPECT_FALSE(shape.contains(QPoint(0, 0)));
  // The key colour covers 0 to 5 in both directions: (5, 5) is the last pixel cut and (6, 0) the
  // first one kept in the top row.
  EXPECT_FALSE(shape.contains(QPoint(5, 5)));
  EXPECT_TRUE(shape.contains(QPoint(6, 0)));
  EXPECT_TRUE(shape.contains(QPoint(59, 39)));
  // Without a key colour nothing is cut.
  settings.MaskColor.clear();
  TinyDialog plain(settings);
  // QWidget reports an empty mask when none is set, which means the full rectangle.
  EXPECT_TRUE(plain.mask().isEmpty());
}

TEST_F(SkinDialogTest, EnterEscapeAndCloseCallTheHandlersAndEndNothing) {
  TinyDialog dialog(settings);
  dialog.show();
  for (QWidget* target : std::initializer_list<QWidget*>{&dialog, &dialog.set.edit, &dialog.set.button}) {
    test::editinput::Key(target, Qt::Key_Return);
    test::editinput::Key(target, Qt::Key_Enter);
    test::editinput::Key(target, Qt::Key_Escape);
  }
  // Three targets with two Enter keys each give 6, and one Escape each gives 3. The close request
  // below goes to OnCancel too and makes it 4.
  EXPECT_EQ(dialog.oks, 6);
  EXPECT_EQ(dialog.cancels, 3);
  EXPECT_TRUE(dialog.commands.empty());  // Enter on a focused button clicks nothing
  dialog.close();
  EXPECT_EQ(dialog.cancels, 4);
  EXPECT_TRUE(dialog.isVisible());
  // The handlers here end nothing, so the test closes the dialog itself and checks that the code
  // is kept as the result.
  dialog.EndDialog(platform::IDOK);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), platform::IDOK);
}

TEST_F(SkinDialogTest, ADraggableDialogFollowsTheLeftButtonOnItsBackground) {
  auto drag = [](QWidget& w, QPoint from, QPoint by) {
    // The global point is taken once, before the window can move, so the later events describe a
    // pointer that travels by exactly the given distance.
    const QPointF local(from), global(w.mapToGlobal(from));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    QMouseEvent move(QEvent::MouseMove, local + by, global + by, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, local + by, global + by, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&w, &release);
  };
  TinyDialog fixed(settings);
  fixed.move(100, 100);
  fixed.show();
  const QPoint before = fixed.pos();
  // (50, 30) is clear of the button, which ends at x = 24, and of the edit, which ends at x = 44,
  // so the press lands on the background.
  drag(fixed, {50, 30}, {15, 7});
  EXPECT_EQ(fixed.pos(), before);

  TinyDialog movable(settings);
  movable.SetDraggable(true);
  movable.move(100, 100);
  movable.show();
  const QPoint start = movable.pos();
  drag(movable, {50, 30}, {15, 7});
  EXPECT_EQ(movable.pos(), start + QPoint(15, 7));
}

// A dialog that may take the resizable title strip and counts its own inside layouts.
class StripDialog : public TinyDialog {
 public:
  // The strip is switched on after the base class has bound the skin, so layouts are counted from
  // a finished dialog.
  explicit StripDialog(const SkinMainSettings& settings, bool strip) : TinyDialog(settings) {
    if (strip) SetResizableTitleStrip(10);
  }
  int insideLayouts = 0;

 protected:
  void LayOutInside() override { ++insideLayouts; }
};

// Sends the resize event by hand, so the handler has run when this returns. Qt may deliver one of
// its own as well, which is why the test asks for more than zero layouts and not for an exact
// number.
void ResizeTo(QWidget& w, QSize size) {
  const QSize old = w.size();
  w.resize(size);
  QResizeEvent event(size, old);
  QApplication::sendEvent(&w, &event);
}

TEST_F(SkinDialogTest, TheResizableTitleStripLaysOutAndRoundsOnEveryResize) {
  for (const bool strip : {true, false}) {
    StripDialog dialog(settings, strip);
    CWndResizeInfo& layout = dialog.ResizeInfo();
    // The size at which the edit is 40 wide. At width 300 the dialog is 240 wider than 60, so the
    // edit becomes 280 wide and still ends 15 pixels from the right.
    layout.baseWidth = dialog.width();
    layout.baseHeight = dialog.height();
    // The edit keeps its top left and its right edge follows the width.
    ASSERT_EQ(AddResizeItemByWnd(&dialog, &dialog.set.edit, 1, 0, 1, 1, 0, 0, layout.items), 0);
    dialog.show();
    ResizeTo(dialog, QSize(300, 200));
    const QRegion shape = dialog.mask();
    if (strip) {
      EXPECT_EQ(dialog.set.edit.geometry(), QRect(5, 20, 280, 12));
      EXPECT_GT(dialog.insideLayouts, 0);
      EXPECT_FALSE(shape.contains(QPoint(0, 0)));
      EXPECT_FALSE(shape.contains(QPoint(299, 199)));
      // The middles of the top and right edges stay, while the corners checked above are rounded
      // away.
      EXPECT_TRUE(shape.contains(QPoint(150, 0)));
      EXPECT_TRUE(shape.contains(QPoint(299, 100)));
    } else {
      // The layout item is registered here too, but without the strip a resize does not apply it.
      EXPECT_EQ(dialog.set.edit.geometry(), QRect(5, 20, 40, 12));
      EXPECT_EQ(dialog.insideLayouts, 0);
    }
  }
}

TEST_F(SkinDialogTest, ALeftDoubleClickInTheTitleStripSwitchesTheSize) {
  struct Case {
    const char* name;
    bool strip;
    QPoint at;
    Qt::MouseButton button;
    bool switches;
  };
  // Each later case differs from the first in one thing: the row, the column, the mouse button or
  // the strip.
  const Case cases[] = {
      {"in the strip", true, {100, 10}, Qt::LeftButton, true},
      {"below the strip", true, {100, 30}, Qt::LeftButton, false},
      {"over the title buttons", true, {245, 10}, Qt::LeftButton, false},
      {"right button", true, {100, 10}, Qt::RightButton, false},
      {"without the strip", false, {100, 10}, Qt::LeftButton, false},
  };
  for (const Case& c : cases) {
    StripDialog dialog(settings, c.strip);
    dialog.show();
    // At the set's own 60 x 40 the points at x = 100 and 245 would lie outside the window.
    ResizeTo(dialog, QSize(300, 200));
    const QRect normal = dialog.geometry();
    auto doubleClick = [&] {
      // The global point is worked out anew at each call, since the first double click may have
      // moved the window.
      QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(c.at), QPointF(dialog.mapToGlobal(c.at)), c.button,
                        c.button, Qt::NoModifier);
      QApplication::sendEvent(&dialog, &event);
    };
    doubleClick();
    EXPECT_EQ(dialog.IsMaximized(), c.switches) << c.name;
    EXPECT_EQ(dialog.geometry() != normal, c.switches) << c.name;
    // Undoes the switch where there was one. In the other cases it again changes nothing, so the
    // same two checks fit all rows.
    doubleClick();
    EXPECT_FALSE(dialog.IsMaximized()) << c.name;
    EXPECT_EQ(dialog.geometry(), normal) << c.name;
  }
}

TEST_F(SkinDialogTest, AMissingPictureIsReportedAndTheDialogStillOpens) {
  settings.BackImage_Over = paths[1] + ".missing";
  // Queued before the dialog is built, because the box appears while the constructor binds the
  // skin.
  script.QueueMessageBoxAnswer(platform::IDOK);
  TinyDialog dialog(settings);
  const std::vector<ui::ModalCall> boxes = script.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, Tr("System Prompt"));
  EXPECT_NE(boxes[0].text.find(paths[1] + ".missing"), std::string::npos);
  EXPECT_EQ(dialog.size(), QSize(60, 40));
  EXPECT_NE(ui::CDialogControls::FindControl(&dialog, kButtonId), nullptr);
}

TEST_F(SkinDialogTest, MessagesGoThroughTheSeamCaptionedTavix) {
  TinyDialog dialog(settings);
  script.QueueMessageBoxAnswer(platform::IDOK);
  EXPECT_EQ(dialog.ShowMessage("text", platform::MB_OK | platform::MB_ICONWARNING), platform::IDOK);
  const std::vector<ui::ModalCall> boxes = script.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  // Looked up through the language table and not written as a literal, so the check follows the
  // loaded language.
  EXPECT_EQ(boxes[0].caption, CInitLanguage::GetInstance()->GetString("Tavix"));
  EXPECT_EQ(boxes[0].text, "text");
  EXPECT_EQ(boxes[0].owner.data(), &dialog);
  EXPECT_FALSE(boxes[0].popupsAllowed);
}

}  // namespace
}  // namespace tavix
