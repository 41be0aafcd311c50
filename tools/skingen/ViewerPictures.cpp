// The viewer's pictures, drawn with QPainter: icons on a transparent ground, bitmaps on the
// key colours the control masks by (white or black top-left pixel).
#include "tools/skingen/ViewerPictures.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace tavix::skingen {

namespace {

const QColor kInk(34, 40, 48);
const QColor kBody(222, 226, 232);
const QColor kBlue(48, 120, 200);
const QColor kTeal(38, 168, 160);
const QColor kRed(214, 52, 44);
const QColor kAmber(250, 196, 40);

// Icons pass a transparent fill and bitmaps an opaque one. The fill also replaces the undefined
// pixels of a new QImage, so the drawing code can leave any part of the ground untouched.
QImage Canvas(int w, int h, const QColor& fill) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(fill);
  return image;
}

void Smooth(QPainter& p) { p.setRenderHint(QPainter::Antialiasing); }

// A box camera looking along the angle (degrees, 0 = up, clockwise).
QImage BoxCamera(double angle) {
  QImage image = Canvas(32, 32, Qt::transparent);
  QPainter p(&image);
  Smooth(p);
  // The origin moves to the centre before the rotation, so the camera turns about the middle of
  // the picture. All the coordinates below describe a camera that looks up: at 90 degrees the lens
  // front at (0,-12) lands at (28,16).
  p.translate(16, 16);
  p.rotate(angle);
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(kBody);
  p.drawRoundedRect(QRectF(-6, -4, 12, 16), 2, 2);
  QPolygonF lens;
  // The front corners are the points farthest from the centre, about 13.9 away. With half the pen
  // width added they stay within the 16 available at any angle; a longer lens could be cut off
  // when the camera is turned.
  lens << QPointF(-4, -4) << QPointF(4, -4) << QPointF(7, -12) << QPointF(-7, -12);
  p.setBrush(kBlue);
  p.drawPolygon(lens);
  p.setPen(Qt::NoPen);
  p.setBrush(kTeal);
  // Marks the rear of the housing, opposite the lens, and turns with it.
  p.drawEllipse(QPointF(0, 7), 2, 2);
  return image;
}

QImage SpeedDome() {
  QImage image = Canvas(32, 32, Qt::transparent);
  QPainter p(&image);
  Smooth(p);
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(kBody);
  p.drawRect(QRectF(9, 3, 14, 6));
  p.drawChord(QRectF(5, 2, 22, 26), 180 * 16, 180 * 16);
  p.setBrush(kBlue);
  p.drawEllipse(QPointF(16, 20), 4, 4);
  p.setPen(QPen(kTeal, 1.5));
  // The arc runs from 200 to 340 degrees, counter-clockwise from three o'clock, and so passes
  // under the dome with its lowest point at 270.
  p.drawArc(QRectF(2, 6, 28, 26), 200 * 16, 140 * 16);
  return image;
}

QImage Hemisphere() {
  QImage image = Canvas(32, 32, Qt::transparent);
  QPainter p(&image);
  Smooth(p);
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(kBody);
  p.drawLine(QPointF(3, 11), QPointF(29, 11));
  // The lower half of an ellipse whose centre is at y 12, so its flat side hangs one pixel below
  // the mounting line at y 11.
  p.drawChord(QRectF(5, 0, 22, 24), 180 * 16, 180 * 16);
  p.setBrush(kBlue);
  p.drawEllipse(QPointF(16, 16), 3.5, 3.5);
  p.setPen(Qt::NoPen);
  p.setBrush(kTeal);
  p.drawRect(QRectF(8, 26, 16, 3));
  return image;
}

QImage NetworkCamera() {
  QImage image = Canvas(32, 32, Qt::transparent);
  QPainter p(&image);
  Smooth(p);
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(kBody);
  p.drawRoundedRect(QRectF(4, 9, 18, 12), 2, 2);
  QPolygonF lens;
  // The lens starts at x 22, the right edge of the housing (4 + 18), and widens away from it.
  lens << QPointF(22, 12) << QPointF(29, 9) << QPointF(29, 21) << QPointF(22, 18);
  p.setBrush(kBlue);
  p.drawPolygon(lens);
  p.drawLine(QPointF(12, 21), QPointF(12, 27));
  p.drawLine(QPointF(6, 28), QPointF(18, 28));
  p.setPen(QPen(kTeal, 1.5));
  // Both arcs cover 30 to 150 degrees, the top of their ellipses. They are centred on x 12, like
  // the stand, so they nest above the camera.
  p.drawArc(QRectF(7, 1, 10, 8), 30 * 16, 120 * 16);
  p.drawArc(QRectF(9, 3, 6, 5), 30 * 16, 120 * 16);
  return image;
}

QImage Globe() {
  QImage image = Canvas(32, 32, Qt::transparent);
  QPainter p(&image);
  Smooth(p);
  p.setPen(QPen(QColor(20, 60, 130), 1.5));
  p.setBrush(QColor(70, 140, 225));
  p.drawEllipse(QRectF(4, 4, 24, 24));
  // Without this the meridian ellipse would be filled and would paint over the sphere.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(210, 232, 255), 1.2));
  p.drawEllipse(QRectF(11, 4, 10, 24));
  p.drawLine(QPointF(4, 16), QPointF(28, 16));
  // The two parallels lie 6 above and 6 below the equator at y 16. There the circle of radius 12
  // is about 10.4 wide to each side, so lines that reach 10 from the centre stay inside the
  // outline.
  p.drawLine(QPointF(6, 10), QPointF(26, 10));
  p.drawLine(QPointF(6, 22), QPointF(26, 22));
  return image;
}

QImage MapIcon() {
  QImage image = Canvas(32, 32, Qt::transparent);
  QPainter p(&image);
  Smooth(p);
  QPolygonF sheet;
  // The upper and lower edges zigzag together, which makes the sheet look folded: at each of the
  // four x positions the height is 22 (8 to 30, then 4 to 26). Moving a fold means changing its
  // upper and its lower point.
  sheet << QPointF(2, 8) << QPointF(11, 4) << QPointF(21, 8) << QPointF(30, 4) << QPointF(30, 26) << QPointF(21, 30)
        << QPointF(11, 26) << QPointF(2, 30);
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(QColor(236, 224, 180));
  p.drawPolygon(sheet);
  p.setBrush(kBlue);
  p.drawRect(QRectF(6, 14, 6, 10));
  p.setBrush(kTeal);
  p.drawRect(QRectF(14, 10, 6, 14));
  p.setBrush(QColor(200, 90, 60));
  p.drawRect(QRectF(22, 16, 5, 8));
  return image;
}

QImage Beacon() {
  QImage image = Canvas(32, 32, Qt::transparent);
  QPainter p(&image);
  Smooth(p);
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(kRed);
  QPainterPath dome;
  dome.moveTo(8, 24);
  dome.lineTo(8, 15);
  // The negative sweep runs clockwise, from the left side over the top to (24,15); a positive one
  // would go round below. The rectangle's centre is at y 15, so the arc joins the vertical sides
  // without a step.
  dome.arcTo(QRectF(8, 6, 16, 18), 180, -180);
  dome.lineTo(24, 24);
  dome.closeSubpath();
  p.drawPath(dome);
  p.setBrush(kBody);
  // Drawn after the dome so that it covers the dome's lower edge at y 24.
  p.drawRect(QRectF(5, 24, 22, 5));
  p.setPen(QPen(kAmber, 2));
  p.drawLine(QPointF(16, 1), QPointF(16, 4));
  p.drawLine(QPointF(4, 6), QPointF(7, 9));
  p.drawLine(QPointF(28, 6), QPointF(25, 9));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 200, 190));
  p.drawEllipse(QPointF(13, 15), 2, 3);
  return image;
}

QImage NodeListMap() {
  QImage image = Canvas(32, 32, Qt::transparent);
  QPainter p(&image);
  Smooth(p);
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(kBody);
  p.drawRoundedRect(QRectF(3, 3, 26, 26), 3, 3);
  p.setPen(QPen(kTeal, 2));
  p.drawLine(QPointF(8, 10), QPointF(24, 10));
  p.drawLine(QPointF(8, 16), QPointF(24, 16));
  p.drawLine(QPointF(8, 22), QPointF(18, 22));
  return image;
}

QImage ControlIcon() {
  // Starts from the finished map, so a change to MapIcon shows up here too. The red dot is the
  // sole difference between the two.
  QImage image = MapIcon();
  QPainter p(&image);
  Smooth(p);
  p.setPen(Qt::NoPen);
  p.setBrush(kRed);
  p.drawEllipse(QPointF(24, 9), 4, 4);
  return image;
}

QImage RedCross() {
  QImage image = Canvas(16, 16, Qt::transparent);
  QPainter p(&image);
  Smooth(p);
  // The wide white strokes must all come before the red ones. They stand out by (4.5 - 2.5) / 2 =
  // 1 pixel on each side and keep the cross readable on a dark or red ground; drawn arm by arm,
  // the second white stroke would cut through the first red one.
  p.setPen(QPen(QColor(255, 255, 255), 4.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(3, 3), QPointF(13, 13));
  p.drawLine(QPointF(13, 3), QPointF(3, 13));
  p.setPen(QPen(QColor(230, 20, 20), 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(3, 3), QPointF(13, 13));
  p.drawLine(QPointF(13, 3), QPointF(3, 13));
  return image;
}

QImage Lamp(int side) {
  QImage image = Canvas(side, side, Qt::transparent);
  QPainter p(&image);
  Smooth(p);
  // The shape is laid out on a 16 x 16 grid and scaled by this factor; the divisor is a double, so
  // sides that are not multiples of 16 work as well. The pen width is not scaled.
  const double s = side / 16.0;
  // The gradient's radius is 8 but the disc's is 7, so the rim stops at 0.875 of the way and does
  // not quite reach the last colour.
  QRadialGradient glow(QPointF(8 * s, 8 * s), 8 * s);
  glow.setColorAt(0, QColor(255, 250, 200));
  glow.setColorAt(0.45, kAmber);
  glow.setColorAt(1, QColor(230, 60, 20));
  p.setPen(QPen(QColor(120, 30, 10), 1));
  p.setBrush(glow);
  p.drawEllipse(QRectF(1 * s, 1 * s, 14 * s, 14 * s));
  return image;
}

// A 15 x 15 toolbar face (27 x 15 for the long arrows) with its glyph, on the view's grey.
QImage ToolButton(int w, int glyph) {
  // The glyph number is the picture id itself, as RenderViewerPicture passes it on. A number that
  // the switch does not know leaves an empty face.
  QImage image = Canvas(w, 15, QColor(236, 238, 240));
  QPainter p(&image);
  Smooth(p);
  p.setPen(QPen(QColor(110, 116, 124), 1));
  p.setBrush(Qt::NoBrush);
  // With offsets of 0.5 a pen one pixel wide falls exactly on the outermost pixels, so the border
  // stays sharp despite the smoothing.
  p.drawRect(QRectF(0.5, 0.5, w - 1, 14));
  p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const double cx = w / 2.0;
  // Draws a filled head and switches the brush off again for the code that follows. The shafts are
  // drawn separately by each case and meet the base of the head.
  auto arrow = [&p](QPointF tip, QPointF a, QPointF b) {
    QPolygonF head;
    head << tip << a << b;
    p.setBrush(kInk);
    p.drawPolygon(head);
    p.setBrush(Qt::NoBrush);
  };
  switch (glyph) {
    case 233:  // up
      arrow(QPointF(cx, 3), QPointF(cx - 4, 9), QPointF(cx + 4, 9));
      p.drawLine(QPointF(cx, 9), QPointF(cx, 12));
      break;
    case 227:  // down
      arrow(QPointF(cx, 12), QPointF(cx - 4, 6), QPointF(cx + 4, 6));
      p.drawLine(QPointF(cx, 3), QPointF(cx, 6));
      break;
    case 228:  // left
      arrow(QPointF(3, 7.5), QPointF(9, 3.5), QPointF(9, 11.5));
      p.drawLine(QPointF(9, 7.5), QPointF(12, 7.5));
      break;
    case 230:  // right
      arrow(QPointF(12, 7.5), QPointF(6, 3.5), QPointF(6, 11.5));
      p.drawLine(QPointF(3, 7.5), QPointF(6, 7.5));
      break;
    case 226:  // four arrows inward
      // The strokes stop at 6 and 9 on both axes, which keeps them apart from the point in the
      // middle.
      p.drawLine(QPointF(2.5, 2.5), QPointF(6, 6));
      p.drawLine(QPointF(12.5, 2.5), QPointF(9, 6));
      p.drawLine(QPointF(2.5, 12.5), QPointF(6, 9));
      p.drawLine(QPointF(12.5, 12.5), QPointF(9, 9));
      p.drawPoint(QPointF(7.5, 7.5));
      break;
    case 235:  // plus
      p.drawLine(QPointF(3.5, 7.5), QPointF(11.5, 7.5));
      p.drawLine(QPointF(7.5, 3.5), QPointF(7.5, 11.5));
      break;
    case 234:  // minus
      p.drawLine(QPointF(3.5, 7.5), QPointF(11.5, 7.5));
      break;
    case 229:  // long arrow left
      arrow(QPointF(4, 7.5), QPointF(10, 3.5), QPointF(10, 11.5));
      // The shaft follows the face width: at 27 pixels it runs from x 10 to 22. The right arrow is
      // its mirror image, with the tip at 23 and the shaft from 5 to 17.
      p.drawLine(QPointF(10, 7.5), QPointF(w - 5, 7.5));
      break;
    case 232:  // long arrow right
      arrow(QPointF(w - 4, 7.5), QPointF(w - 10, 3.5), QPointF(w - 10, 11.5));
      p.drawLine(QPointF(5, 7.5), QPointF(w - 10, 7.5));
      break;
    case 231:  // two arrows to a dot
      // The tips end at x 6 and x 9, exactly where the dot of radius 1.5 around 7.5 begins and
      // ends.
      arrow(QPointF(6, 7.5), QPointF(2, 4.5), QPointF(2, 10.5));
      arrow(QPointF(9, 7.5), QPointF(13, 4.5), QPointF(13, 10.5));
      p.setPen(Qt::NoPen);
      p.setBrush(kRed);
      p.drawEllipse(QPointF(7.5, 7.5), 1.5, 1.5);
      break;
    default:
      break;
  }
  return image;
}

// The zoom slider's scale: a double line with nine cross ticks on white.
QImage SliderScale() {
  // Smoothing stays off here and in SliderThumb, so lines on whole coordinates keep their exact
  // colours and do not mix with the key colour of the ground.
  QImage image = Canvas(15, 107, Qt::white);
  QPainter p(&image);
  p.setPen(QColor(90, 96, 104));
  p.drawLine(6, 2, 6, 104);
  p.drawLine(8, 2, 8, 104);
  // The ticks fall at y 13, 23 and so on to 93. Together with the wider end bars at 3 and 103 they
  // divide the scale into ten steps of 10 pixels.
  for (int i = 1; i <= 9; ++i) p.drawLine(3, 3 + 10 * i, 11, 3 + 10 * i);
  p.drawLine(2, 3, 12, 3);
  p.drawLine(2, 103, 12, 103);
  return image;
}

// The thumb: a black left column (the key colour), then a dark line over a grey one on white.
QImage SliderThumb() {
  QImage image = Canvas(14, 7, Qt::white);
  QPainter p(&image);
  p.setPen(Qt::black);
  // Column 0 must remain pure black because the mask colour is taken from the top-left pixel. The
  // frame therefore starts at x 1; without smoothing a 12 x 6 outline covers 13 x 7 pixels, up to
  // the right and lower edges.
  p.drawLine(0, 0, 0, 6);
  p.setPen(QColor(150, 156, 164));
  p.drawRect(1, 0, 12, 6);
  p.setPen(QColor(40, 44, 50));
  p.drawLine(3, 3, 11, 3);
  p.setPen(QColor(170, 174, 180));
  p.drawLine(3, 4, 11, 4);
  return image;
}

QImage Placeholder() {
  QImage image = Canvas(511, 382, Qt::black);
  QPainter p(&image);
  Smooth(p);
  p.setPen(QPen(QColor(90, 90, 90), 2));
  // Leaves the same margin of 20 on all sides: 20 + 471 + 20 = 511 and 20 + 342 + 20 = 382.
  p.drawRect(QRectF(20, 20, 471, 342));
  p.drawLine(QPointF(205, 110), QPointF(305, 190));
  p.drawLine(QPointF(305, 110), QPointF(205, 190));
  QFont font;
  font.setPixelSize(30);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(225, 225, 225));
  p.drawText(QRect(0, 210, 511, 44), Qt::AlignCenter, QStringLiteral("Invalid Picture"));
  font.setPixelSize(26);
  // The painter holds its own copy of the font, so the new size has to be set again. The metrics
  // below use this same font.
  p.setFont(font);
  // The Chinese words only where a font has their glyphs (never boxes in their place).
  const QString chinese = QString::fromUtf8("\xE6\x97\xA0\xE6\x95\x88\xE5\x9B\xBE\xE7\x89\x87");
  const QFontMetrics metrics(font);
  bool drawable = true;
  // One missing character is enough to drop the whole line.
  for (const QChar c : chinese) drawable = drawable && metrics.inFont(c);
  if (drawable) p.drawText(QRect(0, 256, 511, 40), Qt::AlignCenter, chinese);
  return image;
}

// The popup frame: a dark panel with rounded corners and a lighter inner face outline.
QImage PopupFrame() {
  QImage image = Canvas(225, 600, QColor(61, 61, 61));
  QPainter p(&image);
  Smooth(p);
  p.fillRect(QRect(0, 0, 225, 30), QColor(48, 52, 58));
  p.fillRect(QRect(0, 575, 225, 25), QColor(48, 52, 58));
  p.setPen(QPen(QColor(110, 116, 124), 1));
  p.setBrush(Qt::NoBrush);
  // The rounding is just a line: the picture is opaque, and the corners outside it keep the colour
  // of the bands.
  p.drawRoundedRect(QRectF(0.5, 0.5, 224, 599), 6, 6);
  p.setPen(QPen(QColor(130, 136, 144), 1));
  // The inner outline runs along pixel rows 29 and 574, the last row of the upper band and the
  // last one before the lower band. Changing a band's height means moving this rectangle too.
  p.drawRect(QRectF(11.5, 29.5, 201, 545));
  return image;
}

// 61 x 18: a window symbol left of x 30, a cross right of it, on the state's face.
QImage PopupButtons(const QColor& face, const QColor& ink) {
  QImage image = Canvas(61, 18, face);
  QPainter p(&image);
  Smooth(p);
  p.setPen(QPen(ink, 1.4));
  // The window symbol is centred on x 15 and the cross on x 45, so each sits in the middle of its
  // half.
  p.drawRect(QRectF(9.5, 4.5, 11, 9));
  p.drawLine(QPointF(9.5, 6.5), QPointF(20.5, 6.5));
  p.drawLine(QPointF(41, 5), QPointF(49, 13));
  p.drawLine(QPointF(49, 5), QPointF(41, 13));
  return image;
}

QImage ThumbnailTab() {
  QImage image = Canvas(10, 47, QColor(236, 238, 240));
  QPainter p(&image);
  Smooth(p);
  p.setPen(QColor(110, 116, 124));
  p.drawRect(QRectF(0.5, 0.5, 9, 46));
  QPolygonF tri;
  // The point lies at y 23.5, half of the height of 47, so the triangle is centred vertically.
  tri << QPointF(3, 19) << QPointF(7, 23.5) << QPointF(3, 28);
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawPolygon(tri);
  return image;
}

QImage ToolboxBitmap() {
  QImage image = Canvas(16, 15, QColor(192, 192, 192));
  QPainter p(&image);
  // The 32 x 32 map is scaled to 16 x 15 and so slightly flattened; where it is transparent the
  // grey ground shows through.
  p.drawImage(QRect(0, 0, 16, 15), MapIcon());
  return image;
}

}  // namespace

// The lookup from id to picture. An unknown id gives a null image, which the caller can test with
// isNull().
QImage RenderViewerPicture(int id) {
  switch (id) {
    case 1: return ControlIcon();
    case 201: return SpeedDome();
    case 236: return BoxCamera(45);
    case 237: return BoxCamera(135);
    case 238: return BoxCamera(0);
    case 239: return BoxCamera(180);
    case 240: return BoxCamera(90);
    case 241: return BoxCamera(270);
    case 242: return BoxCamera(315);
    case 243: return BoxCamera(225);
    case 268: return NodeListMap();
    case 276: return Globe();
    case 280: return BoxCamera(90);
    case 283: return NetworkCamera();
    case 284: return MapIcon();
    case 285: return Beacon();
    case 288: return Hemisphere();
    case 295: return RedCross();
    case 297: return Lamp(16);
    case 215: return SliderScale();
    case 216: return SliderThumb();
    // These ids go on to ToolButton, which chooses the glyph by them, so a new button needs a case
    // in both switches.
    case 226: case 227: case 228: case 230: case 231: case 233: case 234: case 235:
      return ToolButton(15, id);
    case 229: case 232: return ToolButton(27, id);
    case 269: return Placeholder();
    case 270: return PopupFrame();
    case 272: return ThumbnailTab();
    case 301: return PopupButtons(QColor(120, 180, 235), QColor(20, 30, 40));
    case 302: return PopupButtons(QColor(96, 100, 106), QColor(150, 154, 160));
    case 303: return PopupButtons(QColor(30, 80, 150), QColor(240, 244, 248));
    case 304: return PopupButtons(QColor(96, 100, 106), QColor(230, 232, 236));
    case 10001: return ToolboxBitmap();  // bitmap 1 (the icon 1 shares the number)
    default: return {};
  }
}

// Must list the same ids as the switch in RenderViewerPicture: an id found only here would yield a
// null image, and one found only there would be missing from the list.
std::vector<int> ViewerPictureIds() {
  return {1, 201, 215, 216, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243,
          268, 269, 270, 272, 276, 280, 283, 284, 285, 288, 295, 297, 301, 302, 303, 304, 10001};
}

namespace {

// Rooms are placed on a grid of 16 x 12 units, so one table fits a plan of any size.
struct Room {
  QRectF rect;  // in units of the plan's width / 16 and height / 12
  const char* name;  // for the reader of the table
  QColor fill;
};

// Without text: the generator runs without a font database.
QImage FloorPlan(int w, int h, const std::vector<Room>& rooms) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(247, 245, 238));
  QPainter p(&image);
  Smooth(p);
  // At 1600 x 1200 a unit is 100 pixels both ways, and a room {1, 1.5, 4, 4} becomes a square of
  // 400 at (100,150). At 800 x 600 the unit is 50.
  const double ux = w / 16.0, uy = h / 12.0;
  // Gives walls of 8 pixels at a width of 1600 and 4 at 800; below 600 the minimum of 3 applies.
  const double wall = std::max(3.0, w / 200.0);
  for (const Room& room : rooms) {
    const QRectF r(room.rect.x() * ux, room.rect.y() * uy, room.rect.width() * ux, room.rect.height() * uy);
    p.setPen(QPen(QColor(64, 66, 74), wall));
    p.setBrush(room.fill);
    p.drawRect(r);
    // A door gap in the lower wall and a row of desks.
    p.setPen(QPen(room.fill, wall + 2));
    p.drawLine(QPointF(r.center().x() - ux * 0.4, r.bottom()), QPointF(r.center().x() + ux * 0.4, r.bottom()));
    p.setPen(QPen(QColor(150, 152, 160), 1.5));
    p.setBrush(QColor(255, 255, 255, 160));
    // Desks are 0.8 units wide and start every 1.2 units while they end before the right wall. In
    // a room from x 100 to 500 with units of 100 they start at 150, 270 and 390; the next would
    // end at 590. A room of 1.3 units or less gets none.
    for (double x = r.left() + ux * 0.5; x + ux * 0.8 < r.right(); x += ux * 1.2) {
      p.drawRect(QRectF(x, r.top() + uy * 0.5, ux * 0.8, uy * 0.5));
    }
  }
  return image;
}

}  // namespace

std::vector<std::pair<std::string, QImage>> DemoMapPictures() {
  const QColor office(220, 232, 244), hall(236, 236, 226), tech(232, 224, 240), store(226, 238, 222);
  // Neighbouring rooms share their edges, and both plans fill x 1 to 15 and y 1.5 to 10.5.
  // Resizing a room therefore means adjusting the ones beside it.
  const std::vector<Room> site = {
      {{1, 1.5, 4, 4}, "Reception", hall}, {{5, 1.5, 4, 4}, "Office A", office}, {{9, 1.5, 3, 4}, "Office B", office},
      {{12, 1.5, 3, 4}, "Server room", tech}, {{1, 5.5, 6, 5}, "Warehouse", store}, {{7, 5.5, 4, 5}, "Loading bay", hall},
      {{11, 5.5, 4, 5}, "Stairs to floor 2", hall}};
  const std::vector<Room> floor2 = {
      {{1, 1.5, 7, 5}, "Meeting room", office}, {{8, 1.5, 7, 5}, "Open office", office},
      {{1, 6.5, 5, 4}, "Archive", store}, {{6, 6.5, 9, 4}, "Corridor", hall}};
  return {{"site.jpg", FloorPlan(1600, 1200, site)}, {"floor2.jpg", FloorPlan(800, 600, floor2)}};
}

}  // namespace tavix::skingen
