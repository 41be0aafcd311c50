// The skinned combo box and the skinned static text: state pictures, text placement and
// screenshots.
#include <QAbstractItemView>
#include <QApplication>
#include <gtest/gtest.h>

#include "tests/ui/SkinTestSupport.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix {
namespace {

// Puts the skinned combo box and the static text through synthetic mouse events and direct calls,
// then judges them by the state number they report and the pixels they paint. Grabs are converted
// to RGB32, so a pixel reads back with full alpha and can be compared directly with qRgb values
// and the fixture's look colours. The label is judged against a background drawn again in memory.
// A scripted modal service is in place during the tests, and a message box call fails them.
QImage Grab(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The script is declared before the scope that points to it, so the scope is destroyed first.
// TearDown runs after the test body's dialogs are gone, so boxes raised while they close count
// too.
class SkinComboTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(script.CallCount(), 0u); }
  ui::ScriptedModalService script;
  ui::ScopedModalService scope{&script};
};

// Looks for an exact match, so blended edge pixels of a glyph do not count. QRect's bottom and
// right are the last row and column inside it, hence the <= in both loops.
bool HasColour(const QImage& image, const QRect& area, QRgb colour) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) == colour) return true;
  return false;
}

TEST_F(SkinComboTest, StatesFollowPressHoverLeaveAndEnable) {
  test::SkinDialog dialog(test::WriteSkinFiles());
  CSkinCbx& combo = dialog.skin.combo;
  combo.addItems({"Preset 1", "Preset 2"});
  combo.setCurrentIndex(0);
  const QPoint inside(30, 12);
  std::vector<QImage> shots;
  // The state number and the look index differ in order: hover is state 2 but look 1, pressed is
  // state 1 but look 2.
  auto shoot = [&](const char* name, int state, int look) {
    EXPECT_EQ(combo.State(), state) << name;
    shots.push_back(Grab(combo));
    test::SaveArtefact(shots.back(), std::string("combo_") + name);
    // Pixel (2, 2) lies inside the 1-pixel border and left of the text, so it shows the bare face.
    EXPECT_EQ(shots.back().pixel(2, 2), test::kLooks[look].face) << name;
  };
  shoot("closed", 0, 0);
  test::Hover(&combo, inside);
  shoot("hover", 2, 1);
  test::Press(&combo, inside);
  shoot("down", 1, 2);
  // The list drops below the face; the sheet shows both.
  QWidget* popup = combo.view()->window();
  ASSERT_TRUE(popup->isVisible());
  const QImage list = popup->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QImage dropped(std::max(shots.back().width(), list.width()), shots.back().height() + list.height(),
                 QImage::Format_RGB32);
  dropped.fill(qRgb(128, 128, 128));
  {
    // The inner block ends the painter before the image is saved.
    QPainter painter(&dropped);
    painter.drawImage(0, 0, shots.back());
    painter.drawImage(0, shots.back().height(), list);
  }
  test::SaveArtefact(dropped, "combo_dropped");
  combo.hidePopup();
  test::Release(&combo, inside);
  EXPECT_EQ(combo.State(), 0);  // back to normal while still over it
  test::Hover(&combo, inside);
  EXPECT_EQ(combo.State(), 0);  // the over look comes back only after leaving
  test::Leave(&combo);
  test::Hover(&combo, inside);
  EXPECT_EQ(combo.State(), 2);
  test::Leave(&combo);
  combo.setEnabled(false);
  shoot("disabled", 3, 3);
  combo.setEnabled(true);
  EXPECT_EQ(combo.State(), 0);
  // Added as the fifth picture, so the loop below, which stops at 4, compares just the four face
  // states.
  shots.push_back(dropped);
  test::SaveSheet(shots, "sheet_combo");
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = i + 1; j < 4; ++j) EXPECT_NE(shots[i], shots[j]) << i << " " << j;
  // The area ends at x = 64, short of the arrow that starts at x = 78, so the contrast must come
  // from the text.
  EXPECT_GE(test::BestContrast(shots[0], QRect(5, 4, 60, 16), test::kLooks[0].face), 4.5);
}

TEST_F(SkinComboTest, TextStaysClearOfTheArrowAndShowsWithoutPictures) {
  QWidget parent;
  CSkinCbx combo;
  QImage face(90, 24, QImage::Format_RGB32);
  face.fill(qRgb(20, 20, 20));
  combo.SetSkin(&face, &face, &face, &face);
  combo.Create(QRect(0, 0, 90, 24), &parent, 1, true);
  combo.SetTextColor(RGB(255, 0, 0));
  // Forty wide letters cannot fit in 90 pixels, so the text has to be cut. The three strips
  // checked below, x 0 to 4, 5 to 75 and 76 to 89, cover the whole width.
  combo.addItem(QString(40, QChar('W')));
  combo.setCurrentIndex(0);
  const QImage image = Grab(combo);
  EXPECT_TRUE(HasColour(image, QRect(5, 0, 71, 24), qRgb(255, 0, 0)));
  EXPECT_FALSE(HasColour(image, QRect(76, 0, 14, 24), qRgb(255, 0, 0)));
  EXPECT_FALSE(HasColour(image, QRect(0, 0, 5, 24), qRgb(255, 0, 0)));

  combo.setCurrentIndex(-1);
  EXPECT_EQ(Grab(combo), face);  // no selection: only the picture

  CSkinCbx bare;
  bare.Create(QRect(0, 0, 90, 24), &parent, 2, true);
  bare.SetTextColor(RGB(255, 0, 0));
  bare.addItem("W");
  bare.setCurrentIndex(0);
  EXPECT_TRUE(HasColour(Grab(bare), QRect(0, 0, 90, 24), qRgb(255, 0, 0)));
}

TEST(StaticExTest, DrawsOnlyItsTextOnTheParentsBackground) {
  const test::SkinFiles files = test::WriteSkinFiles();
  ui::ScriptedModalService script;
  ui::ScopedModalService scope{&script};
  test::SkinDialog dialog(files);
  CStaticEx& label = dialog.skin.label;
  const QRect area = label.geometry();
  // Grabs the dialog and not the label, because what shows behind the text is painted by the
  // parent.
  auto region = [&] { return dialog.grab(area).toImage().convertToFormat(QImage::Format_RGB32); };
  const QImage background = test::MakeBackground(0).copy(area);

  const std::string text = label.Text();
  label.SetText("");
  EXPECT_EQ(region(), background);  // no text: nothing of its own
  label.SetText(text);
  label.SetBackColor(RGB(255, 0, 0));
  const QImage shown = region();
  EXPECT_NE(shown, background);
  EXPECT_FALSE(HasColour(shown, shown.rect(), qRgb(255, 0, 0)));  // the back colour is not painted
  EXPECT_GE(test::BestContrast(shown, shown.rect(), test::kLooks[0].back), 4.5);
  test::SaveSheet({shown}, "static_text");

  // Centred: after a resize still centred on the new width, font height kept.
  label.SetAlign(CStaticEx::kAlignCentre);
  label.setGeometry(20, 46, 200, 12);
  const QImage centred = dialog.grab(label.geometry()).toImage().convertToFormat(QImage::Format_RGB32);
  test::SaveArtefact(centred, "static_text_centred");
  const QImage under = test::MakeBackground(0).copy(label.geometry());
  int first = -1, last = -1;
  for (int x = 0; x < centred.width(); ++x) {
    for (int y = 0; y < centred.height(); ++y) {
      // Compares with the same pixel of the bare background, so frame lines and faint rows are not
      // taken for text.
      if (test::Contrast(centred.pixel(x, y), under.pixel(x, y)) > 2.0) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  ASSERT_GE(first, 0);
  // The middle of 200 pixels is 100. Text from column 80 to 118 gives 99, which is within the 3
  // allowed.
  EXPECT_LE(std::abs((first + last) / 2 - 100), 3) << first << " " << last;
  auto lowestRow = [](const QImage& image) {
    int lowest = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (test::Contrast(image.pixel(x, y), test::kLooks[0].back) > 2.0) lowest = y;
    return lowest;
  };
  // Only the height grows, from 12 to 17. A font made anew for it would move the lowest text row.
  label.setGeometry(20, 46, 200, 17);
  const QImage taller = dialog.grab(label.geometry()).toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(lowestRow(taller), lowestRow(centred));  // the font made at the first paint stays
  // This test has no fixture, so it makes the check itself.
  EXPECT_EQ(script.CallCount(), 0u);
}

}  // namespace
}  // namespace tavix
