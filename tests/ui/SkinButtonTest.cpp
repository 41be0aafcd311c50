// The skinned button: state pictures, caption, clicks from synthetic input, screenshots.
#include <QApplication>
#include <gtest/gtest.h>

#include "tests/ui/SkinTestSupport.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix {
namespace skin_button_test {
namespace {

QImage Solid(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Brings each picture into one format, so that images can be compared as a whole and pixels with
// qRgb values.
QImage Grab(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

class SkinButtonTest : public ::testing::Test {
 protected:
  // Stricter than accepting scripted answers: no box may open at all in these tests.
  void TearDown() override { EXPECT_EQ(script.CallCount(), 0u); }
  ui::ScriptedModalService script;
  ui::ScopedModalService scope{&script};
};

TEST_F(SkinButtonTest, OneClickPerReleaseInsideAndNoneOutside) {
  test::SkinDialog dialog(test::WriteSkinFiles());
  CxSkinButton& button = dialog.skin.button;
  int clicks = 0;
  QObject::connect(&button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
  // In the button's own coordinates. The button is 100 by 32, so x = 150 in the drag below is past
  // its right edge, and (-30, 60) lies outside on both axes.
  const QPoint inside(50, 16);

  test::Press(&button, inside);
  test::Release(&button, inside);
  EXPECT_EQ(clicks, 1);

  // Dragged out the button looks normal again, back in it is pushed; released outside:
  // no click.
  test::Press(&button, inside);
  EXPECT_TRUE(button.isDown());
  // Leaving the button while the mouse is held only lifts it. The press stays active, which is why
  // moving back in pushes it again.
  test::Drag(&button, QPoint(150, 16));
  EXPECT_FALSE(button.isDown());
  test::Drag(&button, inside);
  EXPECT_TRUE(button.isDown());
  test::Drag(&button, QPoint(-30, 60));
  test::Release(&button, QPoint(-30, 60));
  EXPECT_EQ(clicks, 1);

  // A double click is two clicks.
  test::Press(&button, inside);
  test::Release(&button, inside);
  // The second press of a double click arrives as a double-click event. The release after it must
  // count as well, so the total goes from 1 to 3.
  test::DoubleClick(&button, inside);
  test::Release(&button, inside);
  EXPECT_EQ(clicks, 3);
}

TEST_F(SkinButtonTest, StatesAreScreenshottedWithALegibleCaption) {
  test::SkinDialog dialog(test::WriteSkinFiles());
  CxSkinButton& button = dialog.skin.button;
  EXPECT_EQ(button.Caption(), "OK");
  const QRect captionArea(20, 6, 60, 20);

  struct Shot {
    const char* name;
    QRgb face;  // face colour of the state picture
    // Off for the disabled state, whose caption need not be as legible. Its face colour is checked
    // separately after the shot.
    bool checkContrast;
  };
  auto shoot = [&](const Shot& shot) {
    const QImage image = Grab(button);
    EXPECT_TRUE(test::SaveArtefact(image, std::string("button_") + shot.name));
    if (shot.checkContrast) {
      EXPECT_EQ(image.pixel(5, 5), shot.face) << shot.name;
      EXPECT_GE(test::BestContrast(image, captionArea, shot.face), 4.5) << shot.name;
    }
    return image;
  };

  // The shots build on each other: the press happens while hovering, and only release followed by
  // leave brings back the normal picture. Changing the order would capture other states.
  const QImage normal = shoot({"normal", test::kLooks[0].face, true});
  test::Hover(&button, QPoint(50, 16));
  ASSERT_TRUE(button.Hovering());
  const QImage hover = shoot({"hover", test::kLooks[1].face, true});
  test::Press(&button, QPoint(50, 16));
  const QImage pressed = shoot({"pressed", test::kLooks[2].face, true});
  test::Release(&button, QPoint(50, 16));
  test::Leave(&button);
  EXPECT_EQ(Grab(button), normal);
  button.setEnabled(false);
  const QImage disabled = shoot({"disabled", test::kLooks[3].face, false});
  EXPECT_EQ(disabled.pixel(5, 5), test::kLooks[3].face);
  // Checked while still disabled, then again after enabling, to show that the checked state wins
  // over the disabled picture.
  button.SetChecked(true);
  const QImage checkedDisabled = Grab(button);
  button.setEnabled(true);
  const QImage checked = shoot({"checked", test::kLooks[2].face, true});
  EXPECT_EQ(checkedDisabled, checked);  // checked shows the down picture in every state

  test::SaveSheet({normal, hover, pressed, disabled, checked}, "sheet_button");
  // The checked shot is left out, since it uses the same picture as the pressed one and need not
  // differ from it.
  const QImage all[4] = {normal, hover, pressed, disabled};
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) EXPECT_NE(all[i], all[j]) << i << " " << j;
  // The caption sits centred: as much caption left of the middle as right of it.
  auto captionColumns = [&](int from, int to) {
    int columns = 0;
    for (int x = from; x < to; ++x) {
      for (int y = 0; y < normal.height(); ++y) {
        // A column counts once, when any of its pixels stands out from the face. The first three
        // and last three rows are skipped so that the edge is not taken for caption.
        if (test::Contrast(normal.pixel(x, y), test::kLooks[0].face) > 3.0 && y > 2 && y < normal.height() - 3) {
          ++columns;
          break;
        }
      }
    }
    return columns;
  };
  // Without any caption both halves would count 0 and the comparison below would pass. The ranges
  // 2 to 49 and 50 to 97 are mirror images, 48 columns each.
  EXPECT_GT(captionColumns(2, 50), 0);
  EXPECT_LE(std::abs(captionColumns(2, 50) - captionColumns(50, 98)), 2);
}

TEST_F(SkinButtonTest, SetSkinCopiesAndLimitsItsArguments) {
  CxSkinButton button;
  button.resize(20, 10);
  QImage normal = Solid(20, 10, qRgb(40, 40, 40));
  // Draw mode 5 is limited to 2 and the focus margin -4 to 0. With no disabled picture given, the
  // normal one takes its place.
  button.SetSkin(&normal, nullptr, nullptr, nullptr, 0, 5, 0, 0, -4);
  EXPECT_EQ(button.DrawMode(), 2);
  EXPECT_EQ(button.FocusMargin(), 0);
  EXPECT_EQ(button.DisabledBitmap(), normal);
  normal.fill(qRgb(1, 2, 3));  // the caller's picture is not the button's
  EXPECT_EQ(button.NormalBitmap().pixel(0, 0), qRgb(40, 40, 40));
  // The lower end of the same limit: mode -3 becomes 0, while the valid margin 2 is kept.
  button.SetSkin(&normal, nullptr, nullptr, nullptr, 0, -3, 0, 0, 2);
  EXPECT_EQ(button.DrawMode(), 0);
  EXPECT_EQ(button.FocusMargin(), 2);

  // Only a normal picture: hovering keeps it, pushing shows the button face.
  button.SetSkin(&normal, nullptr, nullptr, nullptr);
  test::Hover(&button, QPoint(3, 3));
  EXPECT_EQ(Grab(button).pixel(3, 3), qRgb(1, 2, 3));
  test::Press(&button, QPoint(3, 3));
  EXPECT_EQ(Grab(button).pixel(3, 3), QApplication::palette().color(QPalette::Button).rgb());
  test::Release(&button, QPoint(3, 3));
}

TEST_F(SkinButtonTest, CaptionCursorAndMask) {
  CxSkinButton button;
  button.SetButtonText("Play");
  // An empty text is ignored, so the earlier caption stays.
  button.SetButtonText("");
  EXPECT_EQ(button.Caption(), "Play");
  // The call returns the colour it replaces. The initial one is not fixed here, just that it
  // differs from the new colour; the next call must return exactly the colour set by this one.
  EXPECT_EQ(button.SetTextColor(RGB(1, 2, 3)) != RGB(1, 2, 3), true);
  EXPECT_EQ(button.SetTextColor(RGB(4, 5, 6)), RGB(1, 2, 3));

  EXPECT_FALSE(button.SetButtonCursor(9999));  // no such resource
  EXPECT_FALSE(button.HasPrivateCursor());
  // Resource 0 is accepted and leaves the button without a cursor of its own.
  EXPECT_TRUE(button.SetButtonCursor(0));
  EXPECT_FALSE(button.HasPrivateCursor());

  // A mask in draw mode 0 sizes the button to it; white is transparent.
  QImage mask = Solid(12, 6, qRgb(255, 255, 255));
  // Blackens columns 2 to 9 of row 3, so the resulting region starts at (2, 3) and is 8 wide and 1
  // high.
  for (int x = 2; x < 10; ++x) mask.setPixel(x, 3, qRgb(0, 0, 0));
  // Larger than the mask, so that taking over its 12 by 6 size is visible.
  button.resize(40, 40);
  const QImage face = Solid(12, 6, qRgb(9, 9, 9));
  // The last argument sets draw mode 0, which has to be in place before SetMask for the button to
  // take the mask's size.
  button.SetSkin(&face, nullptr, nullptr, nullptr, 0, 0);
  button.SetMask(mask);
  EXPECT_EQ(button.size(), QSize(12, 6));
  EXPECT_EQ(button.mask(), QRegion(2, 3, 8, 1));
}

}  // namespace
}  // namespace skin_button_test
}  // namespace tavix
