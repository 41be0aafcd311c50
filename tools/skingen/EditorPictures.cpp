// The editor's icons: the viewer's node drawings where the two show the same thing, a red
// cross over them for the crossed-out partners, and two recorders of its own.
#include "tools/skingen/EditorPictures.h"

#include <QPainter>

#include "tools/skingen/ViewerPictures.h"

namespace tavix::skingen {

namespace {

QImage CrossedOut(QImage image) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(214, 40, 36), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(5, 5), QPointF(27, 27));
  p.drawLine(QPointF(27, 5), QPointF(5, 27));
  return image;
}

// A recorder box with a status lamp: ours in blue, another maker's in grey.
QImage Recorder(const QColor& face) {
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(34, 40, 48), 1.5));
  p.setBrush(face);
  p.drawRoundedRect(QRectF(2, 9, 28, 14), 2, 2);
  p.setBrush(QColor(20, 24, 30));
  p.drawRect(QRectF(6, 13, 14, 4));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(70, 210, 90));
  p.drawEllipse(QPointF(25, 15), 2, 2);
  p.setBrush(QColor(250, 196, 40));
  p.drawEllipse(QPointF(25, 20), 1.5, 1.5);
  return image;
}

// Viewer drawings of a camera facing each direction, 0 up to 7 left-up.
constexpr int kViewerCamera[8] = {238, 236, 240, 237, 239, 243, 241, 242};

}  // namespace

QImage RenderEditorIcon(int id) {
  switch (id) {
    case 263: return RenderViewerPicture(284);  // map
    case 233: return RenderViewerPicture(kViewerCamera[0]);
    case 231: return RenderViewerPicture(kViewerCamera[1]);
    case 235: return RenderViewerPicture(kViewerCamera[2]);
    case 232: return RenderViewerPicture(kViewerCamera[3]);
    case 234: return RenderViewerPicture(kViewerCamera[4]);
    case 238: return RenderViewerPicture(kViewerCamera[5]);
    case 236: return RenderViewerPicture(kViewerCamera[6]);
    case 237: return RenderViewerPicture(kViewerCamera[7]);
    case 240: return CrossedOut(RenderViewerPicture(kViewerCamera[0]));
    case 248: return CrossedOut(RenderViewerPicture(kViewerCamera[1]));
    case 244: return CrossedOut(RenderViewerPicture(kViewerCamera[2]));
    case 250: return CrossedOut(RenderViewerPicture(kViewerCamera[3]));
    case 242: return CrossedOut(RenderViewerPicture(kViewerCamera[4]));
    case 254: return CrossedOut(RenderViewerPicture(kViewerCamera[5]));
    case 246: return CrossedOut(RenderViewerPicture(kViewerCamera[6]));
    case 252: return CrossedOut(RenderViewerPicture(kViewerCamera[7]));
    case 285: return RenderViewerPicture(288);  // half sphere
    case 277: return CrossedOut(RenderViewerPicture(201));
    case 274: return Recorder(QColor(120, 170, 225));
    case 275: return Recorder(QColor(190, 194, 200));
    case 278: return RenderViewerPicture(285);  // alarm light
    case 279: return RenderViewerPicture(283);  // network camera
    case 281: return RenderViewerPicture(276);  // globe
    case 268: return RenderViewerPicture(201);  // speed dome
    default: return {};
  }
}

const std::vector<int>& EditorIconOrder() {
  static const std::vector<int> order = {263, 233, 240, 231, 248, 235, 244, 232, 250, 234, 242, 238, 254,
                                         236, 246, 237, 252, 285, 277, 274, 275, 278, 278, 279, 281, 268};
  return order;
}

}  // namespace tavix::skingen
