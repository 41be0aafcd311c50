// The skin's pictures, drawn from the layout table. A window is drawn four times, once per
// state: the frame is the same in all four, the controls differ by lightness and by an
// accent outline.
#include <QPainter>
#include <QPainterPath>

#include "tools/skingen/Icons.h"
#include "tools/skingen/SkinGen.h"

namespace tavix::skingen {

namespace {

using namespace palette;

// The values double as row numbers: RenderButtonSheet counts from 0 to 3 and multiplies the state
// by the cell height, so renumbering them would reorder its rows.
constexpr int kStateNormal = 0, kStateHover = 1, kStatePressed = 2, kStateDisabled = 3;

// Pixels cut from each corner row, from the corner inwards: a 3-pixel rounding.
constexpr int kCornerCut[] = {2, 1};

// Folds the point onto the nearest corner, so one table serves all four. In a rounded 10 by 10
// shape, (1, 0) has dy 0 and dx 1, which is below the cut of 2, so it is outside; (2, 0) and (1,
// 1) are inside. Coordinates beyond the image count as outside, which Shape needs to find the
// border along straight edges.
bool Inside(const QSize& size, bool rounded, int x, int y) {
  if (x < 0 || y < 0 || x >= size.width() || y >= size.height()) return false;
  if (!rounded) return true;
  const int dy = std::min(y, size.height() - 1 - y);
  const int dx = std::min(x, size.width() - 1 - x);
  // The test on dy comes first and also keeps the index within the table, so the 2 must follow the
  // table's length.
  return !(dy < 2 && dx < kCornerCut[dy]);
}

// A new QImage holds undefined pixels, hence the fill. The format has 32 bits per pixel and no
// alpha, which lets Shape write whole QRgb values.
QImage Blank(QSize size, const QColor& c) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(c);
  return image;
}

// The shape, its fill and its one-pixel border: a pixel inside the shape with a neighbour
// outside it is border.
void Shape(QImage& image, bool rounded, const QColor& fill, const QColor& border) {
  // Writes each pixel of the image, so whatever was there before is lost; it has to run before
  // anything else is drawn. The image must be in a 32-bit format, because rows are addressed as
  // QRgb.
  const QSize size = image.size();
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      if (!Inside(size, rounded, x, y)) {
        // Cut corners get the key colour instead of transparency, as these images carry no alpha.
        line[x] = kMask.rgb();
      } else if (!Inside(size, rounded, x - 1, y) || !Inside(size, rounded, x + 1, y) ||
                 !Inside(size, rounded, x, y - 1) || !Inside(size, rounded, x, y + 1)) {
        line[x] = border.rgb();
      } else {
        line[x] = fill.rgb();
      }
    }
  }
}

// Both ends are inclusive and clipped to the image, and a reversed range draws nothing. The row y
// is not clipped, so the caller must keep it within the image.
void HLine(QImage& image, int y, int x0, int x1, const QColor& c) {
  for (int x = std::max(0, x0); x <= std::min(image.width() - 1, x1); ++x) image.setPixel(x, y, c.rgb());
}

// The counterpart of HLine: y0 and y1 are inclusive and clipped, while the column x must already
// be valid.
void VLine(QImage& image, int x, int y0, int y1, const QColor& c) {
  for (int y = std::max(0, y0); y <= std::min(image.height() - 1, y1); ++y) image.setPixel(x, y, c.rgb());
}

void DrawFrame(QImage& image, const Window& w) {
  const int width = w.size.width(), height = w.size.height();
  switch (w.frame) {
    case Window::Frame::Dialog:
      Shape(image, w.rounded, kBase, kBorder);
      break;
    case Window::Frame::Page:
      Shape(image, w.rounded, kBase, kBorderSoft);
      break;
    case Window::Frame::Bar:
      // A bar is filled to its edges with no outline and no cut corners; the picture name then
      // decides which single edge gets a line.
      image.fill(kSurface);
      // The edge that faces the video grid or the window body.
      if (w.picture == "titlebar") HLine(image, height - 1, 0, width - 1, kBorderSoft);
      if (w.picture == "bottombar" || w.picture == "play" || w.picture == "playex")
        HLine(image, 0, 0, width - 1, kBorderSoft);
      if (w.picture == "leftbar") VLine(image, width - 1, 0, height - 1, kBorderSoft);
      if (w.picture == "rightbar") VLine(image, 0, 0, height - 1, kBorderSoft);
      break;
  }
  // A title height of 0 means no strip. The accent mark leaves 8 rows free above and below, so it
  // appears only when the strip is higher than 16 rows.
  if (w.titleHeight > 0) {
    // Dialogs and pages already have a one-pixel border from Shape, and the inset keeps the strip
    // off it. Bars have none, so their strip starts at the very edge.
    const int inset = w.frame == Window::Frame::Bar ? 0 : 1;
    // The corner cut is added on top of the inset. In a rounded dialog 100 pixels wide, row 1 runs
    // from 2 to 97, which spares the border pixels at 1 and 98.
    for (int y = inset; y < w.titleHeight; ++y) HLine(image, y, inset + (y < 2 && w.rounded ? kCornerCut[y] : 0),
                                                     width - 1 - inset - (y < 2 && w.rounded ? kCornerCut[y] : 0), kSurface);
    HLine(image, w.titleHeight, inset, width - 1 - inset, kBorderSoft);
    // The accent mark at the strip's left edge.
    for (int y = 8; y < w.titleHeight - 8; ++y) HLine(image, y, inset, inset + 1, kAccent);
  }
}

// A rounded control face, smoothed against the known colour behind it.
void Face(QPainter& p, const QRect& r, const QColor& fill, const QColor& border) {
  // Saving and restoring keeps the pen, brush and smoothing from leaking into whatever the shared
  // painter draws next.
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(border, 1));
  p.setBrush(fill);
  // The half-pixel inset puts the one-pixel pen on pixel centres. For a rectangle starting at 10
  // and 20 wide, the path runs from 10.5 to 29.5 and the stroke covers exactly 10 to 30, so
  // straight edges stay sharp and inside the rectangle.
  p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  p.restore();
}

QColor IconColour(int state) {
  switch (state) {
    case kStateHover: return kIconHover;
    case kStatePressed: return kAccentBright;
    case kStateDisabled: return kIconDisabled;
    default: return kIcon;
  }
}

void DrawButton(QPainter& p, const Control& c, int state) {
  switch (state) {
    case kStateNormal: Face(p, c.rect, kRaised, kBorder); break;
    case kStateHover: Face(p, c.rect, kRaisedHover, kAccent); break;
    case kStatePressed: Face(p, c.rect, kPressed, kAccent); break;
    default: Face(p, c.rect, kDisabledFace, kBorderSoft); break;
  }
  // Only the icon moves down by a pixel when pressed; the face stays in place.
  DrawIcon(p, c.icon, c.rect.translated(0, state == kStatePressed ? 1 : 0), IconColour(state), c.gridCells);
}

// Without a face in the normal and disabled states, the background shows through and only the icon
// is drawn.
void DrawFlat(QPainter& p, const Control& c, int state) {
  if (state == kStateHover) Face(p, c.rect, kRaisedHover, kAccent);
  if (state == kStatePressed) Face(p, c.rect, kPressed, kAccent);
  DrawIcon(p, c.icon, c.rect.translated(0, state == kStatePressed ? 1 : 0), IconColour(state), c.gridCells);
}

void DrawControl(QPainter& p, const Control& c, int state) {
  // A QRect is null only when width and height are both 0, so this skips controls without a place
  // in the layout.
  if (!c.visible || c.rect.isNull()) return;
  const QRect r = c.rect;
  switch (c.kind) {
    case Kind::Button: DrawButton(p, c, state); break;
    case Kind::Flat: DrawFlat(p, c, state); break;
    // These leave the background as it is, in all four states.
    case Kind::Label:
    case Kind::Sheet: break;
    case Kind::Edit:
      // The border lies one pixel outside the rectangle, unlike in Face, so the whole rectangle
      // stays free as the well. The state makes no difference here.
      p.fillRect(r.adjusted(-1, -1, 1, 1), kBorder);
      p.fillRect(r, kWell);
      break;
    case Kind::Combo: {
      DrawButton(p, c, state);
      // QRect::right() is the last column inside. For a combo 100 wide at 0 it is 99, so the arrow
      // area covers 80 to 97 and the separator stands at 79, five pixels short of the top and
      // bottom.
      const QRect arrow(r.right() - 19, r.top(), 18, r.height());
      p.fillRect(QRect(arrow.left() - 1, r.top() + 5, 1, r.height() - 10), state == kStateDisabled ? kBorderSoft : kBorder);
      DrawIcon(p, Icon::Chevron, arrow.adjusted(-1, 0, 5, 0), IconColour(state));
      break;
    }
    case Kind::Slider: {
      // Five rows centred on the control: with a top of 0 and a height of 20 the centre is row 9
      // and the groove covers 7 to 11. No handle is drawn here; RenderThumb makes that separately.
      const QRect groove(r.left(), r.center().y() - 2, r.width(), 5);
      Face(p, groove, kWell, kBorderSoft);
      break;
    }
    case Kind::Lamp: {
      p.save();
      p.setRenderHint(QPainter::Antialiasing, true);
      // The disabled picture serves as the unlit lamp; the other three are all lit.
      const bool lit = state != kStateDisabled;
      p.setPen(QPen(lit ? kAccentBright : kBorder, 1));
      p.setBrush(lit ? kAccent : kLampOff);
      p.drawEllipse(QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5));
      p.restore();
      break;
    }
    case Kind::Check: {
      // The pressed picture is the ticked box, with an accent fill and a tick. Hover changes only
      // the border.
      const QColor border = state == kStateNormal ? kBorder : state == kStateDisabled ? kBorderSoft : kAccent;
      const QColor fill = state == kStatePressed ? kAccent : state == kStateDisabled ? kDisabledFace : kWell;
      Face(p, r, fill, border);
      if (state == kStatePressed) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(kIconHover, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The tick's offsets are fixed from the top left corner and do not scale with the
        // rectangle.
        p.drawPolyline(QPolygonF({{r.left() + 3.5, r.top() + 7.0}, {r.left() + 6.0, r.top() + 9.5},
                                  {r.left() + 10.5, r.top() + 4.0}}));
        p.restore();
      }
      break;
    }
    case Kind::Progress:
      // The pressed picture is the full bar, the disabled one the empty bar.
      p.fillRect(r, kBorder);
      p.fillRect(r.adjusted(1, 1, -1, -1), state == kStatePressed ? kAccent : kWell);
      break;
  }
}

}  // namespace

// The frame goes first because it overwrites pixels directly; decorations and then controls are
// painted over it, so a later control covers an earlier one.
QImage RenderWindow(const Window& w, int state) {
  QImage image = Blank(w.size, kBase);
  DrawFrame(image, w);
  QPainter p(&image);
  for (const Decoration& d : w.decorations) DrawIcon(p, d.icon, d.rect.adjusted(-4, -4, 4, 4), kTextSoft);
  for (const Control& c : w.controls) DrawControl(p, c, state);
  // Painting must be finished before the image is handed out.
  p.end();
  return image;
}

QImage RenderButtonSheet() {
  const std::vector<SheetButton>& buttons = SheetButtons();
  const QSize cell = SheetCell();
  // One column per button and one row per state: the third button's hover picture starts at twice
  // the cell width and one cell height.
  QImage sheet = Blank(QSize(cell.width() * static_cast<int>(buttons.size()), cell.height() * 4), kSurface);
  QPainter p(&sheet);
  for (int state = 0; state < 4; ++state) {
    for (size_t i = 0; i < buttons.size(); ++i) {
      Control c;
      c.rect = QRect(static_cast<int>(i) * cell.width(), state * cell.height(), cell.width(), cell.height());
      c.icon = buttons[i].icon;
      // Calling DrawFlat directly bypasses the checks on kind and visibility in DrawControl, so
      // only the rectangle and icon need setting.
      DrawFlat(p, c, state);
    }
  }
  p.end();
  return sheet;
}

// Slider thumbs: a rounded handle on the magenta key, drawn without smoothing at its edge
// so that no mixed pixel shows around it.
QImage RenderThumb(int state) {
  const QSize size(12, 18);
  QImage thumb = Blank(size, kMask);
  const QColor fill = state == kStateHover ? kRaisedHover : state == kStatePressed ? kAccent : state == kStateDisabled ? kDisabledFace : kRaised;
  const QColor border = state == kStateNormal ? kIcon : state == kStateDisabled ? kBorder : kAccentBright;
  Shape(thumb, true, fill, border);
  // Two grip lines in the middle.
  const QColor grip = state == kStateDisabled ? kBorderSoft : state == kStatePressed ? kIconHover : kBorder;
  // Columns 4 and 7 leave four pixels on either side of the 12, and rows 6 to 11 leave six above
  // and below of the 18.
  VLine(thumb, 4, 6, 11, grip);
  VLine(thumb, 7, 6, 11, grip);
  return thumb;
}

QImage RenderPlayedPart() { return Blank(QSize(16, 4), kAccent); }

QImage RenderLogo() {
  QImage logo = Blank(QSize(221, 72), kSurface);
  QPainter p(&logo);
  p.setRenderHint(QPainter::Antialiasing, true);
  // A lens: two rings and a pupil in the accent colour.
  p.setPen(QPen(kAccent, 3));
  // The centre is half of 221 by 72. No brush is set yet, so both rings stay hollow.
  p.drawEllipse(QPointF(110.5, 36), 22, 22);
  p.setPen(QPen(kBorder, 2));
  p.drawEllipse(QPointF(110.5, 36), 13, 13);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccentBright);
  p.drawEllipse(QPointF(110.5, 36), 5, 5);
  p.end();
  return logo;
}

QImage RenderNoticeBackground() {
  Window w;
  w.size = QSize(280, 150);
  w.frame = Window::Frame::Dialog;
  w.titleHeight = 0;
  QImage image = Blank(w.size, kBase);
  Shape(image, true, kSurface, kBorder);
  // The title band: the title is drawn from (50, 20) by the notifier.
  for (int y = 1; y < 54; ++y) HLine(image, y, y < 2 ? 2 : 1, w.size.width() - (y < 2 ? 3 : 2), kRaised);
  HLine(image, 54, 1, w.size.width() - 2, kAccent);
  QPainter p(&image);
  DrawIcon(p, Icon::Bell, QRect(12, 14, 32, 32), kAccentBright);
  p.end();
  return image;
}

QImage RenderIdlePicture() {
  QImage image = Blank(QSize(kIdleWidth, kIdleHeight), kVideo);
  QPainter p(&image);
  DrawIcon(p, Icon::Camera, QRect(kIdleWidth / 2 - 28, kIdleHeight / 2 - 28, 56, 56), QColor(72, 76, 82));
  p.end();
  return image;
}

// Any count not listed gives a single pane.
QImage RenderOutputMode(int windows) {
  const QSize size(120, 90);
  QImage image = Blank(size, kWell);
  int cols = 1, rows = 1;
  switch (windows) {
    case 4: cols = rows = 2; break;
    case 9: cols = rows = 3; break;
    case 16: cols = rows = 4; break;
    case 32: cols = 8; rows = 4; break;
    default: break;
  }
  const int left = 6, top = 6, width = size.width() - 12, height = size.height() - 12;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      // Multiplying before dividing spreads the rounding over the cells. With 8 columns over 108
      // pixels, the first covers 6 to 17 and the second 19 to 31; taking 2 off the inclusive end
      // leaves a one-pixel gap.
      const int x0 = left + width * c / cols, x1 = left + width * (c + 1) / cols - 2;
      const int y0 = top + height * r / rows, y1 = top + height * (r + 1) / rows - 2;
      for (int y = y0; y <= y1; ++y) HLine(image, y, x0, x1, (r == 0 && c == 0) ? kAccent : kRaised);
      // The outline follows the fill, which covers the edge pixels too.
      HLine(image, y0, x0, x1, kBorder);
      HLine(image, y1, x0, x1, kBorder);
      VLine(image, x0, y0, y1, kBorder);
      VLine(image, x1, y0, y1, kBorder);
    }
  }
  return image;
}

// The buttons' cursor: a pointing hand, hot spot at the finger tip (9, 1).
QImage RenderCursor() {
  // This image has real alpha, so smoothed edges can blend and no key colour is needed.
  QImage cursor(32, 32, QImage::Format_ARGB32);
  cursor.fill(Qt::transparent);
  QPainter p(&cursor);
  p.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath hand;
  hand.moveTo(7.5, 2.5);
  // Qt counts angles anticlockwise, so the negative sweep runs clockwise from the left side over
  // the top, forming the finger tip. Moving it means moving the hot spot as well.
  hand.arcTo(QRectF(7.5, 0.5, 3.5, 3.5), 180, -180);
  hand.lineTo(11, 11);
  hand.lineTo(18, 12);
  hand.cubicTo(21, 12.5, 22.5, 14, 22.5, 17);
  hand.lineTo(22.5, 21);
  hand.cubicTo(22.5, 24, 20.5, 26.5, 17.5, 26.5);
  hand.lineTo(12, 26.5);
  hand.cubicTo(9.5, 26.5, 8, 25, 6.5, 23);
  hand.lineTo(2.5, 17);
  hand.cubicTo(1.8, 15.8, 3.5, 14.2, 4.8, 15.2);
  hand.lineTo(7.5, 18);
  hand.closeSubpath();
  p.setPen(QPen(QColor(20, 22, 25), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(kText);
  p.drawPath(hand);
  p.setPen(QPen(QColor(120, 126, 134), 1));
  p.drawLine(QPointF(14.5, 13), QPointF(14.5, 17));
  p.drawLine(QPointF(18.5, 13.5), QPointF(18.5, 17));
  p.end();
  return cursor;
}

QImage RenderAppIcon() {
  QImage icon(256, 256, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(kBorder, 4));
  p.setBrush(kSurface);
  p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
  p.setPen(QPen(kAccent, 16));
  // Drops the plate's fill so that the rings are strokes only.
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(128, 128), 72, 72);
  p.setPen(QPen(kBorder, 8));
  p.drawEllipse(QPointF(128, 128), 40, 40);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccentBright);
  p.drawEllipse(QPointF(128, 128), 16, 16);
  p.end();
  return icon;
}

// Returns an empty string when the picture passes, otherwise a message naming the first mismatch.
// The split column must equal both its neighbours in every row, and likewise the split row in
// every column.
std::string CheckStretch(const Window& w, const QImage& normal) {
  // A negative split means the middle. The upper limit keeps the right-hand neighbour in the
  // image: with a width of 200 and a split of 250, column 198 is compared with 197 and 199.
  const int sx = w.split.x() >= 0 ? std::min(w.split.x(), w.size.width() - 2) : w.size.width() / 2;
  const int sy = w.split.y() >= 0 ? std::min(w.split.y(), w.size.height() - 2) : w.size.height() / 2;
  if (w.stretchX) {
    for (int y = 0; y < normal.height(); ++y) {
      for (int dx : {-1, 1}) {
        if (normal.pixel(sx, y) != normal.pixel(sx + dx, y))
          return w.file + ": column " + std::to_string(sx) + " is not uniform at row " + std::to_string(y);
      }
    }
  }
  if (w.stretchY) {
    for (int x = 0; x < normal.width(); ++x) {
      for (int dy : {-1, 1}) {
        if (normal.pixel(x, sy) != normal.pixel(x, sy + dy))
          return w.file + ": row " + std::to_string(sy) + " is not uniform at column " + std::to_string(x);
      }
    }
  }
  return "";
}

}  // namespace tavix::skingen
