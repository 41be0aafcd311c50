// The drag label and the masked bitmap static.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>
#include <vector>

#include "controls/configkit/CDragLabelWnd.h"
#include "controls/configkit/CMaskedBitmapStatic.h"
#include "tests/controls/configkit/KitFixture.h"
#include "ui/kit/CDialogControls.h"

namespace tavix::configkit {
namespace {

using test::MoveTo;
using test::Press;
using test::Release;

TEST(DragLabelTest, DragsOnlyFromTheLabelAndStaysInside) {
  struct Case {
    const char* what;
    QPoint press, to;
    bool drags;
    QRect after;
  };
  // The window is 400 by 300 and the label starts at (20, 40), 200 by 30. A drag adds the mouse's
  // offset to that corner, so (220, 70) to (230, 75) gives (30, 45); the press there is one past
  // QRect's last pixel (219, 69) and still counts. An offset that would carry the label out is
  // held: left stops at 400 - 200 = 200.
  const std::vector<Case> cases = {
      {"outside the label", {5, 5}, {100, 100}, false, {20, 40, 200, 30}},
      {"on its left edge", {20, 50}, {30, 60}, true, {30, 50, 200, 30}},
      {"on its bottom-right corner", {220, 70}, {230, 75}, true, {30, 45, 200, 30}},
      {"inside, towards the right border", {100, 50}, {900, 50}, true, {200, 40, 200, 30}},
      {"inside, past the top-left", {100, 50}, {-50, -80}, true, {0, 0, 200, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDragLabelWnd wnd;
    wnd.resize(400, 300);
    wnd.SetLabel(QRect(20, 40, 200, 30), "2024-05-17 12:00:00");
    Press(&wnd, c.press);
    EXPECT_EQ(wnd.IsDragging(), c.drags);
    MoveTo(&wnd, c.to);
    Release(&wnd, c.to);
    EXPECT_FALSE(wnd.IsDragging());
    QRect now;
    // The reported rectangle and the child widget's geometry are compared separately, so that one
    // moving without the other fails here.
    EXPECT_EQ(wnd.GetLabelRect(&now), 1);
    EXPECT_EQ(now, c.after);
    EXPECT_EQ(wnd.Label()->geometry(), c.after);
  }
}

TEST(DragLabelTest, PressOnTheLabelItselfDragsIt) {
  CDragLabelWnd wnd;
  wnd.resize(400, 300);
  QLabel* label = wnd.Label();
  EXPECT_EQ(ui::CDialogControls::ControlId(label), CDragLabelWnd::kLabelId);
  EXPECT_EQ(label->text(), QString("2008-12-31 00:00:00"));
  // These points are in the label's own coordinates. The offset is (60 - 10, 30 - 10) = (50, 20),
  // so the rectangle expected below also means that a fresh label starts at the origin.
  Press(label, {10, 10});
  MoveTo(label, {60, 30});
  Release(label, {60, 30});
  QRect now;
  wnd.GetLabelRect(&now);
  EXPECT_EQ(now, QRect(50, 20, 200, 30));
  const QImage image = test::Shot(&wnd, "drag_label");
  EXPECT_EQ(test::Rgb(image, 300, 200), 0x6464FFu);
  EXPECT_EQ(test::Rgb(image, 240, 40), 0x6464FFu);  // the label's background is the area's
}

TEST(MaskedBitmapTest, WhiteIsTransparent) {
  QImage picture(40, 20, QImage::Format_RGB32);
  picture.fill(Qt::white);
  for (int y = 5; y < 15; ++y) {
    for (int x = 10; x < 30; ++x) picture.setPixel(x, y, qRgb(200, 30, 30));
  }
  picture.setPixel(0, 0, qRgb(254, 255, 255));  // near-white is shown
  struct Case {
    const char* what;
    const char* picture;
    QImage image;
    std::vector<std::pair<QPoint, uint32_t>> pixels;
  };
  QImage allWhite(40, 20, QImage::Format_RGB32);
  allWhite.fill(Qt::white);
  // The label is 60 by 30, so a centred picture would start at (10, 5) and (0, 0) would show
  // green. Finding the near-white pixel at (0, 0) proves that the picture is drawn at the origin;
  // (45, 10) lies beyond its 40 columns.
  const std::vector<Case> cases = {
      {"a picture", "masked_bitmap", picture, {{{2, 2}, 0x00FF00u}, {{15, 10}, 0xC81E1Eu}, {{0, 0}, 0xFEFFFFu}, {{45, 10}, 0x00FF00u}}},
      {"all white draws nothing", "masked_bitmap_white", allWhite, {{{2, 2}, 0x00FF00u}, {{15, 10}, 0x00FF00u}}},
      {"no bitmap: an ordinary static", "masked_bitmap_none", QImage(), {{{2, 2}, 0x00FF00u}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The green parent lies behind the label, so a transparent pixel reads as 0x00FF00, a colour
    // the picture does not contain.
    QWidget back;
    back.resize(60, 30);
    back.setAutoFillBackground(true);
    QPalette palette = back.palette();
    palette.setColor(QPalette::Window, QColor(0, 255, 0));
    back.setPalette(palette);
    auto* label = new QLabel(&back);
    label->setGeometry(0, 0, 60, 30);
    // A null image stands for the case without a bitmap: the label gets text instead, and Attach
    // must still succeed on it.
    if (c.image.isNull()) {
      label->setText("DDNS");
    } else {
      label->setPixmap(QPixmap::fromImage(c.image));
    }
    label->setAlignment(Qt::AlignCenter);  // ignored when masked: drawn at the origin
    ASSERT_NE(CMaskedBitmapStatic::Attach(label), nullptr);
    const QImage image = test::Shot(&back, c.picture);
    for (const auto& [at, rgb] : c.pixels) {
      SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
      EXPECT_EQ(test::Rgb(image, at.x(), at.y()), rgb);
    }
  }
  EXPECT_EQ(CMaskedBitmapStatic::Attach(nullptr), nullptr);
}

}  // namespace
}  // namespace tavix::configkit
