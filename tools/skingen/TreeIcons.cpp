// The device tree's 19 pictures and the alarm source trees' six more ("icon_<id>.png", 20 x 20 with alpha): devices, groups,
// channels by state, displays and alarm outputs, in the palette of the skin.
#include <QPainter>
#include <QPainterPath>

#include "tools/skingen/SkinGen.h"

namespace tavix::skingen {

namespace {

using namespace palette;

const QColor kOffline(120, 126, 134);
const QColor kWarm(226, 170, 64);   // channel state 3
const QColor kAlert(214, 92, 84);   // channel state 2

// Dot and Stack are drawn in the switch of RenderTreeIcon itself; the other shapes have a Draw
// function each.
enum class Shape { Box, Camera, Display, Rack, Dome, Bell, Dot, Stack };

// A recorder-like box with a status lamp; `lines` disk slots.
void DrawBox(QPainter& p, const QColor& body, const QColor& lamp, int lines) {
  p.setPen(QPen(body, 1.5));
  p.setBrush(kSurface);
  p.drawRoundedRect(QRectF(2.5, 5.5, 15, 9), 2, 2);
  p.setPen(QPen(body, 1.2));
  // The slots lie 3 apart: two of them fall at y 8.5 and 11.5, and a third would land on the lower
  // edge of the box at 14.5. They end at x 11, clear of the lamp, which starts at 12.7.
  for (int i = 0; i < lines; ++i) p.drawLine(QPointF(5, 8.5 + i * 3), QPointF(11, 8.5 + i * 3));
  p.setPen(Qt::NoPen);
  p.setBrush(lamp);
  p.drawEllipse(QPointF(14.5, 10), 1.8, 1.8);
}

void DrawCamera(QPainter& p, const QColor& body, bool play) {
  p.setPen(QPen(body, 1.5));
  p.setBrush(kSurface);
  p.drawRoundedRect(QRectF(2.5, 6.5, 11, 8), 1.5, 1.5);
  QPainterPath lens;
  lens.moveTo(13.5, 9);
  lens.lineTo(17.5, 7);
  lens.lineTo(17.5, 14);
  lens.lineTo(13.5, 12);
  lens.closeSubpath();
  // The lens shares the edge x 13.5 with the housing and keeps its outline pen; the fill alone
  // changes.
  p.setBrush(body);
  p.drawPath(lens);
  if (play) {
    QPainterPath tri;
    tri.moveTo(6.5, 8.5);
    tri.lineTo(10.5, 10.5);
    tri.lineTo(6.5, 12.5);
    tri.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kAccentBright);
    p.drawPath(tri);
  }
}

void DrawDisplay(QPainter& p, const QColor& body) {
  p.setPen(QPen(body, 1.5));
  p.setBrush(kWell);
  p.drawRoundedRect(QRectF(2.5, 3.5, 15, 10), 1.5, 1.5);
  p.drawLine(QPointF(10, 13.5), QPointF(10, 16.5));
  p.drawLine(QPointF(6.5, 16.5), QPointF(13.5, 16.5));
}

void DrawRack(QPainter& p, const QColor& body, bool mark) {
  p.setPen(QPen(body, 1.5));
  p.setBrush(kSurface);
  for (int i = 0; i < 3; ++i) p.drawRoundedRect(QRectF(3.5, 2.5 + i * 5, 13, 4), 1, 1);
  p.setPen(Qt::NoPen);
  p.setBrush(mark ? kAccentBright : body);
  // The rack units start at y 2.5, 7.5 and 12.5 and are 4 high, so a lamp 2 below each top (4.5,
  // 9.5, 14.5) sits in the middle of its unit.
  for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(13.5, 4.5 + i * 5), 1, 1);
}

void DrawDome(QPainter& p, const QColor& body) {
  p.setPen(QPen(body, 1.5));
  p.setBrush(kSurface);
  p.drawLine(QPointF(3, 6.5), QPointF(17, 6.5));
  // Qt counts chord angles in sixteenths of a degree, counter-clockwise from three o'clock.
  // Starting at 180 and spanning 180 more gives the lower half of the ellipse, with its flat side
  // at y 8.5.
  p.drawChord(QRectF(4.5, 1.5, 11, 14), 180 * 16, 180 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(body);
  p.drawEllipse(QPointF(10, 10.5), 2, 2);
}

void DrawBell(QPainter& p, const QColor& body, bool filled) {
  QPainterPath bell;
  bell.moveTo(4, 14.5);
  // The two curves mirror each other about x 10, so a change to a control point of one needs the
  // same change in the other (6 pairs with 14, 5 with 15).
  bell.cubicTo(6, 12, 5, 4, 10, 3.5);
  bell.cubicTo(15, 4, 14, 12, 16, 14.5);
  bell.closeSubpath();
  p.setPen(QPen(body, 1.5));
  p.setBrush(filled ? body : kSurface);
  p.drawPath(bell);
  p.setPen(Qt::NoPen);
  p.setBrush(body);
  p.drawEllipse(QPointF(10, 16.5), 1.8, 1.8);
}

struct Row {
  int id;
  Shape shape;
  QColor colour;
  // For a Box this is the number of slot lines; for Camera, Rack and Bell any value but 0 switches
  // the mark or the fill on. The remaining shapes ignore it.
  int detail;  // lines, play mark, filled ...
};

// The order of the rows is the order TreeIconIds returns, so moving or inserting a row shifts the
// image-list positions after it. Ids must stay unique: a repeated id would be listed twice, and
// both would get the picture of the last such row.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {151, Shape::Box, kAccent, 1},        {235, Shape::Camera, kAccent, 1},   {209, Shape::Box, kOffline, 0},
      {229, Shape::Camera, kIcon, 0},       {230, Shape::Camera, kWarm, 0},     {231, Shape::Camera, kAlert, 0},
      {232, Shape::Dot, kIcon, 0},          {227, Shape::Dot, kOffline, 0},     {250, Shape::Display, kIcon, 0},
      {253, Shape::Box, kIcon, 2},          {252, Shape::Rack, kIcon, 0},       {204, Shape::Camera, kIconHover, 0},
      {254, Shape::Display, kAccentBright, 0}, {255, Shape::Box, kIconHover, 1}, {251, Shape::Rack, kAccentBright, 1},
      {258, Shape::Dome, kIcon, 0},         {259, Shape::Stack, kIcon, 0},      {271, Shape::Bell, kAccentBright, 1},
      {272, Shape::Bell, kOffline, 0},
      // The alarm source trees: device, channel, alarm input, two spare, input with plan.
      {183, Shape::Box, kIcon, 1},          {171, Shape::Camera, kIcon, 0},     {214, Shape::Bell, kIcon, 0},
      {198, Shape::Dot, kIcon, 0},          {202, Shape::Dot, kAccent, 0},      {236, Shape::Bell, kAccentBright, 1},
  };
  return rows;
}

}  // namespace

std::vector<int> TreeIconIds() {
  std::vector<int> ids;
  for (const Row& row : Rows()) ids.push_back(row.id);
  return ids;
}

QImage RenderTreeIcon(int id) {
  QImage icon(20, 20, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so the ground has to be cleared before anything is drawn
  // on it.
  icon.fill(Qt::transparent);
  const Row* found = nullptr;
  for (const Row& row : Rows()) {
    if (row.id == id) found = &row;
  }
  if (found == nullptr) return {};
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing, true);
  switch (found->shape) {
    case Shape::Box:
      // The grey lamp hangs on the id and not on the row's colour, so another box in kOffline
      // would still get a bright lamp.
      DrawBox(p, found->colour, found->id == 209 ? kOffline : kAccentBright, found->detail);
      break;
    case Shape::Camera:
      DrawCamera(p, found->colour, found->detail != 0);
      break;
    case Shape::Display:
      DrawDisplay(p, found->colour);
      break;
    case Shape::Rack:
      DrawRack(p, found->colour, found->detail != 0);
      break;
    case Shape::Dome:
      DrawDome(p, found->colour);
      break;
    case Shape::Bell:
      DrawBell(p, found->colour, found->detail != 0);
      break;
    case Shape::Dot:
      p.setPen(Qt::NoPen);
      p.setBrush(found->colour);
      p.drawEllipse(QPointF(10, 10), 4, 4);
      break;
    case Shape::Stack:
      p.setPen(QPen(found->colour, 1.5));
      p.setBrush(kSurface);
      p.drawRoundedRect(QRectF(6.5, 2.5, 11, 8), 1.5, 1.5);
      // Drawn second so that its fill covers the lower left corner of the first sheet and it
      // appears in front.
      p.drawRoundedRect(QRectF(2.5, 8.5, 11, 8), 1.5, 1.5);
      break;
  }
  p.end();
  return icon;
}

}  // namespace tavix::skingen
