// The day time-line window as it paints: runs on their pixels, ticks, the label by height.
#include <QImage>
#include <gtest/gtest.h>

#include "View/schedules/CRecordLineShowWnd.h"

namespace tavix {
namespace {

QImage Paint(CRecordLineShowWnd& line, int width, int height) {
  line.resize(width, height);
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::black);
  line.render(&image);
  return image;
}

bool IsLabelPixel(QRgb pixel) { return qRed(pixel) < 128 && qGreen(pixel) < 128 && qBlue(pixel) < 128; }

// Whether any dark pixel lies in rows [top, bottom) right of the label's left edge.
bool LabelInRows(const QImage& image, int left, int top, int bottom) {
  for (int y = top; y < bottom && y < image.height(); ++y) {
    for (int x = left; x < image.width(); ++x) {
      if (IsLabelPixel(image.pixel(x, y))) return true;
    }
  }
  return false;
}

TEST(RecordLineShowWnd, RangeCoversItsMinutesOnAFullWidthLine) {
  CRecordLineShowWnd line;
  ASSERT_EQ(line.SetRange(480, 540, kPlanLineColor, 0), 1);
  const QImage image = Paint(line, 1440, 10);
  const QRgb green = qRgb(46, 138, 87);
  EXPECT_EQ(image.pixel(479, 6), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(480, 6), green);
  EXPECT_EQ(image.pixel(539, 6), green);
  EXPECT_EQ(image.pixel(540, 6), qRgb(255, 255, 255));
  // The eleven two-hour ticks at the top in the label colour (black).
  for (int m = 120; m <= 1320; m += 120) EXPECT_EQ(image.pixel(m, 1), qRgb(0, 0, 0)) << m;
  EXPECT_EQ(image.pixel(60, 1), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(120, 4), qRgb(255, 255, 255));
}

TEST(RecordLineShowWnd, RefusedRangesChangeNothing) {
  CRecordLineShowWnd line;
  EXPECT_EQ(line.SetRange(0, 10, CDayLineCells::kBackground, 0), 0);
  EXPECT_EQ(line.SetRange(0, 10, kPlanLineColor, 1), 0);
  EXPECT_EQ(line.SetRange(0, 1441, kPlanLineColor, 0), 0);
  EXPECT_EQ(line.SetRange(1440, 10, kPlanLineColor, 0), 0);
  ASSERT_EQ(line.Cells().Runs(0).size(), 1u);
  EXPECT_EQ(line.SetRange(0, 1440, kPlanLineColor, -1), 1);
  EXPECT_EQ(line.Cells().Cell(0, 1439), kPlanLineColor);
  EXPECT_EQ(line.ClearRows(-1), 1);
  EXPECT_EQ(line.Cells().Cell(0, 1439), CDayLineCells::kBackground);
}

TEST(RecordLineShowWnd, LabelShowsOnlyOnLinesTallerThanFifteenPixels) {
  struct Case {
    int height;
    bool label;
  };
  for (const Case c : {Case{15, false}, Case{18, true}, Case{24, true}}) {
    CRecordLineShowWnd line;
    line.SetLabel("Monday", RGB(0, 0, 0));
    const QImage image = Paint(line, 400, c.height);
    // Below the ticks, right of the label's left edge (x = 400 / 2 - 10).
    EXPECT_EQ(LabelInRows(image, 190, 4, c.height), c.label) << c.height;
  }
}

TEST(RecordLineShowWnd, SeparatorsMarkRowBoundariesAtBothEdges) {
  CRecordLineShowWnd line;
  ASSERT_EQ(line.SetRowCount(3), 1);
  line.SetSeparators(true);
  const QImage image = Paint(line, 300, 30);
  EXPECT_EQ(image.pixel(1, 9), qRgb(46, 138, 87));
  EXPECT_EQ(image.pixel(298, 9), qRgb(46, 138, 87));
  EXPECT_EQ(image.pixel(1, 20), qRgb(178, 34, 34));
  EXPECT_EQ(image.pixel(10, 20), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace tavix
