// Vector icons on a 16-unit grid, stroked and filled with one colour. No fonts, no
// outside pictures: every glyph is a path written here.
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "tools/skingen/Icons.h"

namespace tavix::skingen {

namespace {

void Line(QPainter& p, double x1, double y1, double x2, double y2) { p.drawLine(QPointF(x1, y1), QPointF(x2, y2)); }

// Fills with the caller's pen still active, so the outline widens the shape by half a stroke and
// rounds its corners. The restore brings back the empty brush that the outline shapes drawn
// afterwards rely on.
void Fill(QPainter& p, const QPolygonF& poly, const QColor& c) {
  p.save();
  p.setBrush(c);
  p.drawPolygon(poly);
  p.restore();
}

// Drawn without a pen, so the radius is exactly r and no stroke is added to it.
void Dot(QPainter& p, double x, double y, double r, const QColor& c) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(QPointF(x, y), r, r);
  p.restore();
}

// Cells of a split-mode icon, on a g-by-g (or cols-by-rows) grid: x, y, w, h.
struct Cell {
  // Measured in grid cells, not pixels: x and y are the column and row of the top left corner, w
  // and h the number of cells spanned.
  int x, y, w, h;
};

// Returns the cells of one split mode and sets cols and rows to the grid they lie on. The
// irregular modes are listed by hand and must cover their grid exactly; the other counts become a
// square grid.
std::vector<Cell> GridCells(int count, int& cols, int& rows) {
  std::vector<Cell> cells;
  auto square = [&](int g) {
    cols = rows = g;
    for (int y = 0; y < g; ++y)
      for (int x = 0; x < g; ++x) cells.push_back({x, y, 1, 1});
  };
  switch (count) {
    // One cell of 2 x 2 and five single ones: 4 + 5 = 9, the whole 3 x 3 grid.
    case 6:
      cols = rows = 3;
      cells = {{0, 0, 2, 2}, {2, 0, 1, 1}, {2, 1, 1, 1}, {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 2, 1, 1}};
      break;
    // Three cells of 2 x 2 and four single ones: 12 + 4 = 16.
    case 7:
      cols = rows = 4;
      cells = {{0, 0, 2, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 1, 1}, {3, 2, 1, 1}, {2, 3, 1, 1}, {3, 3, 1, 1}};
      break;
    // One cell of 3 x 3 and seven single ones: 9 + 7 = 16.
    case 8:
      cols = rows = 4;
      cells = {{0, 0, 3, 3}, {3, 0, 1, 1}, {3, 1, 1, 1}, {3, 2, 1, 1}, {0, 3, 1, 1}, {1, 3, 1, 1}, {2, 3, 1, 1}, {3, 3, 1, 1}};
      break;
    // A 2 x 2 cell in the middle and the twelve border cells around it: 4 + 12 = 16.
    case 13:
      cols = rows = 4;
      cells.push_back({1, 1, 2, 2});
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
          if (x == 0 || y == 0 || x == 3 || y == 3) cells.push_back({x, y, 1, 1});
      break;
    case 20:
      cols = 5;
      rows = 4;
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) cells.push_back({x, y, 1, 1});
      break;
    default:
      // The root is rounded, so 25 gives 5 x 5 and a count that is no square gives the nearest
      // square grid. A count of 0, the default of DrawIcon, still gives one cell.
      square(std::max(1, static_cast<int>(std::lround(std::sqrt(count)))));
  }
  return cells;
}

// The split-mode icon in device pixels: a frame of 18 x 16 pixels, cells one pixel apart,
// drawn without smoothing so that the lines stay sharp.
void DrawGrid(QPainter& p, const QRect& box, int count, const QColor& c) {
  int cols = 1, rows = 1;
  const std::vector<Cell> cells = GridCells(count, cols, rows);
  const int width = 18, height = 16;
  // The icon keeps its size whatever the box; a box smaller than 18 x 16 is overdrawn.
  const int left = box.left() + (box.width() - width) / 2;
  const int top = box.top() + (box.height() - height) / 2;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  // Start of grid line i. The extra pixel in total + 1 stands for the gap after the last cell, so
  // the cells together end exactly at the frame. For a width of 18 and 3 columns the lines fall at
  // 0, 6, 12 and 19, which leaves cells 5, 5 and 6 pixels wide with single-pixel gaps between
  // them.
  auto edge = [](int total, int n, int i) { return (total + 1) * i / n; };
  for (const Cell& cell : cells) {
    // x1 and y1 are exclusive ends; the 1 taken off is the gap to the next cell.
    const int x0 = edge(width, cols, cell.x), x1 = edge(width, cols, cell.x + cell.w) - 1;
    const int y0 = edge(height, rows, cell.y), y1 = edge(height, rows, cell.y + cell.h) - 1;
    // From 36 cells on, a cell is only one to three pixels wide or high, too little for a frame
    // with a visible inside, so it is filled. The lower limit of 1 keeps a cell from vanishing.
    if (count >= 36) {
      p.drawRect(left + x0, top + y0, std::max(1, x1 - x0), std::max(1, y1 - y0));
    } else {
      // Outlined cells: the frame of each cell, its inside left dark.
      p.drawRect(left + x0, top + y0, x1 - x0, 1);
      p.drawRect(left + x0, top + y1 - 1, x1 - x0, 1);
      p.drawRect(left + x0, top + y0, 1, y1 - y0);
      p.drawRect(left + x1 - 1, top + y0, 1, y1 - y0);
    }
  }
  p.restore();
}

}  // namespace

// Split-mode grids go to DrawGrid and stay in device pixels. For the other icons the painter is
// moved and scaled so that the glyph code below can use coordinates from 0 to 16; the save and
// restore around it leave the caller's painter as it was.
void DrawIcon(QPainter& p, Icon icon, const QRect& box, const QColor& c, int gridCells) {
  if (icon == Icon::None) return;
  if (icon == Icon::Grid) {
    DrawGrid(p, box, gridCells, c);
    return;
  }
  // Four pixels of margin on each side, then limited to 10 to 26: a 28 x 28 box gives 20, a 52 x
  // 40 box gives 26 instead of 32, and a 16 x 16 box gives 10 instead of 8.
  const double side = std::clamp(std::min(box.width(), box.height()) - 8, 10, 26);
  const double scale = side / 16.0;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.translate(box.left() + (box.width() - side) / 2.0, box.top() + (box.height() - side) / 2.0);
  p.scale(scale, scale);
  // The pen is scaled with the glyph. Up to a scale of 4/3 it is 1.5 units wide; above that the
  // division cancels the scale and the stroke stays at 2 pixels. At side 26, 1.5 / 1.21875 is
  // about 1.23 units, times 1.625 gives 2.
  QPen pen(c, 1.5 / std::max(1.0, scale * 0.75));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case Icon::Close: Line(p, 4, 4, 12, 12); Line(p, 12, 4, 4, 12); break;
    case Icon::Minimize: Line(p, 4, 11, 12, 11); break;
    case Icon::Maximize: p.drawRect(QRectF(4, 4, 8, 8)); Line(p, 4, 5.5, 12, 5.5); break;
    case Icon::Menu: Line(p, 3, 4.5, 13, 4.5); Line(p, 3, 8, 13, 8); Line(p, 3, 11.5, 13, 11.5); break;
    case Icon::Lock: {
      p.drawRoundedRect(QRectF(3.5, 7.5, 9, 6.5), 1, 1);
      QPainterPath shackle;
      shackle.moveTo(5.5, 7.5);
      shackle.lineTo(5.5, 5);
      // Qt measures angles counter-clockwise from three o'clock, so 180 with a sweep of -180 runs
      // from the left side over the top to the right.
      shackle.arcTo(QRectF(5.5, 2, 5, 6), 180, -180);
      shackle.lineTo(10.5, 7.5);
      p.drawPath(shackle);
      Dot(p, 8, 10.7, 1, c);
      break;
    }
    case Icon::About: p.drawEllipse(QPointF(8, 8), 6, 6); Dot(p, 8, 5, 1, c); Line(p, 8, 7.5, 8, 11.5); break;
    case Icon::Quality: p.drawPolygon(QPolygonF({{8, 2.5}, {14, 7}, {8, 13.5}, {2, 7}})); Line(p, 2, 7, 14, 7); break;
    case Icon::Smooth: {
      QPainterPath wave;
      wave.moveTo(2, 10);
      wave.cubicTo(4.5, 3, 7.5, 3, 8, 8);
      wave.cubicTo(8.5, 13, 11.5, 13, 14, 6);
      p.drawPath(wave);
      break;
    }
    case Icon::FullScreen:
      p.drawPolyline(QPolygonF({{2, 6}, {2, 2}, {6, 2}}));
      p.drawPolyline(QPolygonF({{10, 2}, {14, 2}, {14, 6}}));
      p.drawPolyline(QPolygonF({{14, 10}, {14, 14}, {10, 14}}));
      p.drawPolyline(QPolygonF({{6, 14}, {2, 14}, {2, 10}}));
      break;
    case Icon::Play:
    case Icon::Run: Fill(p, QPolygonF({{5, 3}, {13, 8}, {5, 13}}), c); break;
    case Icon::Pause:
      // fillRect ignores the pen, so the bars have exactly these sizes.
      p.fillRect(QRectF(4, 3, 3, 10), c);
      p.fillRect(QRectF(9, 3, 3, 10), c);
      break;
    case Icon::Stop: p.fillRect(QRectF(4, 4, 8, 8), c); break;
    case Icon::Fast:
      Fill(p, QPolygonF({{2, 4}, {8, 8}, {2, 12}}), c);
      Fill(p, QPolygonF({{8, 4}, {14, 8}, {8, 12}}), c);
      break;
    case Icon::Slow:
      Fill(p, QPolygonF({{14, 4}, {8, 8}, {14, 12}}), c);
      Fill(p, QPolygonF({{8, 4}, {2, 8}, {8, 12}}), c);
      break;
    case Icon::OpenFile: p.drawPolygon(QPolygonF({{2, 4}, {6, 4}, {7.5, 6}, {14, 6}, {14, 13}, {2, 13}})); break;
    case Icon::PlayList:
      Line(p, 2, 4, 11, 4);
      Line(p, 2, 8, 11, 8);
      // Shorter than the lines above, to leave room for the triangle.
      Line(p, 2, 12, 7, 12);
      Fill(p, QPolygonF({{10, 10}, {14.5, 12.5}, {10, 15}}), c);
      break;
    case Icon::Chevron: p.drawPolyline(QPolygonF({{4, 6}, {8, 10}, {12, 6}})); break;
    case Icon::ArrowN:
    case Icon::ArrowNE:
    case Icon::ArrowE:
    case Icon::ArrowSE:
    case Icon::ArrowS:
    case Icon::ArrowSW:
    case Icon::ArrowW:
    case Icon::ArrowNW: {
      // The arrow is drawn pointing up and turned clockwise by 45 degrees per step. This needs the
      // eight arrow values to follow one another in the enum, clockwise from ArrowN: ArrowE is
      // step 2 and turns by 90 degrees.
      const int step = static_cast<int>(icon) - static_cast<int>(Icon::ArrowN);
      // Moves the centre of the grid to the origin and back, so the arrow turns about its middle
      // and not about the corner of the box.
      p.translate(8, 8);
      p.rotate(45.0 * step);
      p.translate(-8, -8);
      // A head on a shaft: a bare triangle reads both ways once turned.
      Fill(p, QPolygonF({{8, 1.5}, {13, 7.5}, {9.3, 7.5}, {9.3, 14}, {6.7, 14}, {6.7, 7.5}, {3, 7.5}}), c);
      break;
    }
    case Icon::Target:
      p.drawEllipse(QPointF(8, 8), 5, 5);
      Dot(p, 8, 8, 1.6, c);
      Line(p, 8, 1, 8, 3);
      Line(p, 8, 13, 8, 15);
      Line(p, 1, 8, 3, 8);
      Line(p, 13, 8, 15, 8);
      break;
    case Icon::Plus: Line(p, 3.5, 8, 12.5, 8); Line(p, 8, 3.5, 8, 12.5); break;
    case Icon::Minus: Line(p, 3.5, 8, 12.5, 8); break;
    case Icon::Aux:
      p.drawRoundedRect(QRectF(2.5, 2.5, 4.5, 4.5), 1, 1);
      p.drawRoundedRect(QRectF(9, 2.5, 4.5, 4.5), 1, 1);
      p.drawRoundedRect(QRectF(2.5, 9, 4.5, 4.5), 1, 1);
      p.drawRoundedRect(QRectF(9, 9, 4.5, 4.5), 1, 1);
      break;
    case Icon::Flip:
      p.drawPolygon(QPolygonF({{6.5, 3}, {6.5, 13}, {2, 13}}));
      Fill(p, QPolygonF({{9.5, 3}, {9.5, 13}, {14, 13}}), c);
      break;
    case Icon::Pan:
      Line(p, 2, 8, 14, 8);
      p.drawPolyline(QPolygonF({{5, 5}, {2, 8}, {5, 11}}));
      p.drawPolyline(QPolygonF({{11, 5}, {14, 8}, {11, 11}}));
      break;
    case Icon::Scan: {
      QPainterPath arc;
      // arcMoveTo starts the path on the arc; with arcTo alone a line from the origin would be
      // drawn first. The sweep runs from 160 degrees over the top to 20.
      arc.arcMoveTo(QRectF(2, 3, 12, 12), 160);
      arc.arcTo(QRectF(2, 3, 12, 12), 160, -140);
      p.drawPath(arc);
      p.drawPolyline(QPolygonF({{10.5, 4}, {13.7, 6.9}, {14.5, 3}}));
      Dot(p, 8, 11, 1.4, c);
      break;
    }
    case Icon::Light:
      p.drawEllipse(QPointF(8, 6.5), 4.2, 4.2);
      Line(p, 6, 12, 10, 12);
      Line(p, 6.8, 14, 9.2, 14);
      break;
    case Icon::Wiper: {
      QPainterPath arc;
      arc.arcMoveTo(QRectF(1.5, 3, 13, 20), 150);
      arc.arcTo(QRectF(1.5, 3, 13, 20), 150, -120);
      p.drawPath(arc);
      Line(p, 8, 14, 4, 5.5);
      Dot(p, 8, 14, 1.3, c);
      break;
    }
    case Icon::Go:
      Line(p, 2, 8, 10, 8);
      p.drawPolyline(QPolygonF({{7, 5}, {10, 8}, {7, 11}}));
      p.drawEllipse(QPointF(13, 8), 1.6, 1.6);
      break;
    case Icon::Gear:
    case Icon::System:
      p.drawEllipse(QPointF(8, 8), 2.6, 2.6);
      p.drawEllipse(QPointF(8, 8), 5.2, 5.2);
      for (int i = 0; i < 8; ++i) {
        // Steps of 45 degrees; each tooth runs outwards from the outer circle, radius 5.2, to
        // radius 7.
        const double a = i * 3.14159265358979 / 4;
        Line(p, 8 + 5.2 * std::cos(a), 8 + 5.2 * std::sin(a), 8 + 7 * std::cos(a), 8 + 7 * std::sin(a));
      }
      break;
    case Icon::Tour: {
      QPainterPath loop;
      loop.arcMoveTo(QRectF(2.5, 2.5, 11, 11), 90);
      // Runs counter-clockwise from the top and stops at 30 degrees, leaving a gap at the upper
      // right. The arrow head sits at the start of the arc.
      loop.arcTo(QRectF(2.5, 2.5, 11, 11), 90, 300);
      p.drawPath(loop);
      p.drawPolyline(QPolygonF({{5.5, 1.5}, {8, 2.5}, {6, 4.8}}));
      break;
    }
    case Icon::Pattern: p.drawPolyline(QPolygonF({{2, 12}, {5, 5}, {8, 11}, {11, 4}, {14, 10}})); break;
    case Icon::Scheme:
      p.drawRoundedRect(QRectF(3, 2, 10, 12.5), 1.2, 1.2);
      Line(p, 5.5, 6, 10.5, 6);
      Line(p, 5.5, 9, 10.5, 9);
      Line(p, 5.5, 12, 8.5, 12);
      break;
    case Icon::Records:
      p.drawRoundedRect(QRectF(1.5, 3, 13, 10), 1.2, 1.2);
      Fill(p, QPolygonF({{6.5, 5.5}, {10.5, 8}, {6.5, 10.5}}), c);
      break;
    case Icon::Map:
      p.drawPolygon(QPolygonF({{1.5, 4}, {5.5, 2.5}, {10.5, 4}, {14.5, 2.5}, {14.5, 12}, {10.5, 13.5}, {5.5, 12}, {1.5, 13.5}}));
      Line(p, 5.5, 2.5, 5.5, 12);
      Line(p, 10.5, 4, 10.5, 13.5);
      break;
    case Icon::RecordStart: Dot(p, 8, 8, 4.5, c); break;
    case Icon::RecordStop:
      p.drawEllipse(QPointF(8, 8), 6, 6);
      p.fillRect(QRectF(5.5, 5.5, 5, 5), c);
      break;
    case Icon::Sun:
      p.drawEllipse(QPointF(8, 8), 3, 3);
      for (int i = 0; i < 8; ++i) {
        const double a = i * 3.14159265358979 / 4;
        Line(p, 8 + 5 * std::cos(a), 8 + 5 * std::sin(a), 8 + 7 * std::cos(a), 8 + 7 * std::sin(a));
      }
      break;
    case Icon::Contrast: {
      p.drawEllipse(QPointF(8, 8), 6, 6);
      QPainterPath half;
      half.moveTo(8, 2);
      // From the top through the left side to the bottom; closing the path draws the straight
      // edge, so the left half is filled.
      half.arcTo(QRectF(2, 2, 12, 12), 90, 180);
      half.closeSubpath();
      p.fillPath(half, c);
      break;
    }
    case Icon::Saturation: {
      QPainterPath drop;
      drop.moveTo(8, 1.5);
      drop.cubicTo(11, 6, 13, 8.5, 13, 10);
      // The lower half of the drop, from right to left through the bottom. The curves on both
      // sides end close to the arc's ends, and short lines join them.
      drop.arcTo(QRectF(3, 5, 10, 9.5), 0, -180);
      drop.cubicTo(3, 8.5, 5, 6, 8, 1.5);
      p.drawPath(drop);
      break;
    }
    case Icon::Hue:
      p.drawEllipse(QPointF(8, 8), 6, 6);
      for (int i = 0; i < 3; ++i) {
        // The first spoke points straight up, the others follow at 120 degrees.
        const double a = -3.14159265358979 / 2 + i * 2 * 3.14159265358979 / 3;
        Line(p, 8, 8, 8 + 6 * std::cos(a), 8 + 6 * std::sin(a));
      }
      break;
    case Icon::Mic: {
      p.drawRoundedRect(QRectF(5.5, 1.5, 5, 8.5), 2.5, 2.5);
      QPainterPath cup;
      cup.arcMoveTo(QRectF(3, 4, 10, 8.5), 180);
      // A positive sweep from 180 passes through the bottom, at y = 12.5, where the stand begins.
      cup.arcTo(QRectF(3, 4, 10, 8.5), 180, 180);
      p.drawPath(cup);
      Line(p, 8, 12.5, 8, 14.5);
      Line(p, 5.5, 14.5, 10.5, 14.5);
      break;
    }
    case Icon::Speaker: {
      p.drawPolygon(QPolygonF({{2, 6}, {5, 6}, {8.5, 3}, {8.5, 13}, {5, 10}, {2, 10}}));
      QPainterPath waves;
      waves.arcMoveTo(QRectF(7, 5, 5, 6), 60);
      waves.arcTo(QRectF(7, 5, 5, 6), 60, -120);
      // A second arcMoveTo starts a new stroke, so the two waves are not joined.
      waves.arcMoveTo(QRectF(6.5, 2.5, 8, 11), 60);
      waves.arcTo(QRectF(6.5, 2.5, 8, 11), 60, -120);
      p.drawPath(waves);
      break;
    }
    case Icon::Bell: {
      QPainterPath bell;
      bell.moveTo(3, 12);
      bell.lineTo(4.5, 10);
      bell.lineTo(4.5, 7);
      bell.arcTo(QRectF(4.5, 2.5, 7, 8), 180, -180);
      bell.lineTo(11.5, 10);
      bell.lineTo(13, 12);
      bell.closeSubpath();
      p.drawPath(bell);
      Dot(p, 8, 13.8, 1.3, c);
      break;
    }
    case Icon::Camera:
      p.drawRoundedRect(QRectF(1.5, 4.5, 9, 7), 1.2, 1.2);
      p.drawPolygon(QPolygonF({{10.5, 7}, {14.5, 5}, {14.5, 11}, {10.5, 9}}));
      Dot(p, 4.5, 7, 0.9, c);
      break;
    // Both have returned above. They are listed in place of a default so that a compiler can
    // report an icon that has no case.
    case Icon::None:
    case Icon::Grid: break;
  }
  p.restore();
}

}  // namespace tavix::skingen
