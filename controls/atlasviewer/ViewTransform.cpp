/*
 * Turns a view's scale and pan offsets into the picture's place in the client area, and works out
 * what pans, drags, wheel turns and thumbnail clicks change. The pan, drag and centre functions
 * move only centerX and centerY of the ViewState; ComputeOrigin then derives the clamped origin
 * and writes the limited offsets back. It has to run after such a move, because the point and box
 * functions and the pan limits read the origin. The slider, thumbnail and panel code works on
 * plain numbers.
 */
#include "controls/atlasviewer/ViewTransform.h"

#include <algorithm>
#include <cmath>

namespace tavix::atlasviewer {

namespace {

// The cast drops the fraction towards zero, so 3.9 gives 3 and -3.9 gives -3.
int Trunc(double value) { return static_cast<int>(value); }

}  // namespace

// A 1600 x 900 picture in an 800 x 600 view gives the smaller of 0.667 and 0.5, so 0.5 and the
// whole picture shows. A 400 x 300 picture gives 2.0, or 1.0 when capped.
double FitScale(int viewW, int viewH, int picW, int picH, bool capAtOne) {
  if (picW <= 0 || picH <= 0 || viewW <= 0 || viewH <= 0) return 1.0;
  double scale = std::min(static_cast<double>(viewH) / picH, static_cast<double>(viewW) / picW);
  if (capAtOne && scale > 1.0) scale = 1.0;
  return scale;
}

// With w 800, picW 1000 and scaleX 2 the span is -1200, so originX may run from -1200 to 0. A
// centerX of 1000 gives -600 and stays; 1800 gives -1400, is held at -1200 and comes back as 1600.
void ComputeOrigin(ViewState& view, int w, int h) {
  view.originX = w / 2 - view.centerX;
  view.originY = h / 2 - view.centerY;
  const double spanX = w - view.picW * view.scaleX;
  const double spanY = h - view.picH * view.scaleY;
  const int rw = Trunc(spanX);
  const int rh = Trunc(spanY);
  // The picture is narrower than the client: it is centred and the pan offset has no effect.
  if (rw > 0) {
    view.originX = rw / 2;
  } else if (view.originX >= 0) {
    view.originX = 0;
  } else if (view.originX < spanX) {
    view.originX = rw;
  }
  if (rh > 0) {
    view.originY = rh / 2;
  } else if (view.originY >= 0) {
    view.originY = 0;
  } else if (view.originY < spanY) {
    view.originY = rh;
  }
  // Writing the clamped offsets back keeps repeated pans at an edge from adding up, so the next
  // pan the other way takes effect at once.
  view.centerX = w / 2 - view.originX;
  view.centerY = h / 2 - view.originY;
}

int ToClientX(const ViewState& view, int x) { return Trunc(x * view.scaleX + view.originX); }
int ToClientY(const ViewState& view, int y) { return Trunc(y * view.scaleY + view.originY); }

// Position 10 gives 32 pixels, 5 gives 48 and 0 gives 64. MarkSide grows at the same rate from 16
// to 32.
int IconSide(int sliderPos, bool iconZoom) {
  if (!iconZoom || sliderPos >= kSliderMax) return 32;
  return Trunc(32 * (1 + (kSliderMax - sliderPos) / 10.0));
}

int MarkSide(int sliderPos, bool iconZoom) {
  if (!iconZoom || sliderPos >= kSliderMax) return 16;
  return Trunc(16 * (1 + (kSliderMax - sliderPos) / 10.0));
}

// The side is in client pixels and is not scaled. It is added before the fraction is dropped, so a
// left of -0.5 with side 32 gives a box from 0 to 31.
Box NodeBox(const ViewState& view, int x, int y, int side) {
  const double left = x * view.scaleX + view.originX;
  const double top = y * view.scaleY + view.originY;
  return Box{Trunc(left), Trunc(top), Trunc(left + side), Trunc(top + side)};
}

// With a fit scale of 0.5 and maxScale 2.0, position 4 gives 0.5 + 6 * 1.5 / 10 = 1.4. The result
// never falls below the fit scale.
double SliderScale(const ViewState& view, int position) {
  const double fit = view.minScale;
  const double scale = fit + (kSliderMax - position) * (view.maxScale - fit) / 10;
  return std::max(scale, fit);
}

WheelStep WheelZoom(const ViewState& view, int delta, int picState) {
  WheelStep step;
  if (picState != 1) {
    step.passOn = true;
    return step;
  }
  // A wheel notch is 120 units; a smaller turn divides to 0 notches.
  const int notches = delta / 120;
  // Exact comparison works here because the limits below assign minScale or maxScale itself. At a
  // limit only the slider moves to its end, and neither zoomed nor passOn is set.
  if (view.scaleX == view.minScale && notches < 0) {
    step.sliderPos = kSliderMax;
    return step;
  }
  if (view.scaleX == view.maxScale && notches > 0) {
    step.sliderPos = kSliderMin;
    return step;
  }
  double scale = view.scaleX + notches / 5.0;
  if (notches < 0) {
    scale = std::max(scale, view.minScale);
  } else {
    scale = std::min(scale, view.maxScale);
  }
  step.zoomed = true;
  step.scale = scale;
  const double unit = (view.maxScale - view.minScale) / 10;
  // From scale 1.0 one notch up gives 1.2. With limits 0.5 and 2.0 the unit is 0.15, 0.7 / 0.15
  // drops to 4 and the slider goes to 5. A unit of 0 would divide by zero, so it gives kSliderMax.
  const int position = unit > 0 ? 9 - Trunc((scale - view.minScale) / unit) : kSliderMax;
  step.sliderPos = std::clamp(position, kSliderMin, kSliderMax);
  step.passOn = true;
  return step;
}

namespace {

bool Zoomed(const ViewState& view, int picState) { return picState == 1 && view.scaleX != view.minScale; }

}  // namespace

// An originY of 0 or more means the top edge is already in view. Lowering centerY moves the
// picture down at the next ComputeOrigin, which also cuts a step that goes too far.
bool PanUp(ViewState& view, int picState) {
  if (!Zoomed(view, picState) || view.originY >= 0) return false;
  view.centerY -= view.panStep;
  return true;
}

// The lower limit is where the picture's bottom meets the view's: a view 600 high and a scaled
// picture 1500 high allow the step while originY is above -900.
bool PanDown(ViewState& view, int picState) {
  if (!Zoomed(view, picState) || !(view.originY > view.viewH - view.picH * view.scaleY)) return false;
  view.centerY += view.panStep;
  return true;
}

bool PanLeft(ViewState& view, int picState) {
  if (!Zoomed(view, picState) || view.originX >= 0) return false;
  view.centerX -= view.panStep;
  return true;
}

bool PanRight(ViewState& view, int picState) {
  if (!Zoomed(view, picState) || !(view.originX > view.viewW - view.picW * view.scaleX)) return false;
  view.centerX += view.panStep;
  return true;
}

bool CenterMap(ViewState& view, int picState) {
  if (picState != 1 || !(view.minScale < view.scaleX)) return false;
  view.centerX = Trunc(view.scaleX * view.picW * 0.5);
  view.centerY = Trunc(view.picH * view.scaleY * 0.5);
  return true;
}

void CenterViewOn(ViewState& view, int clientW, int clientH, int x, int y) {
  view.centerX = Trunc(clientW / 2 * view.scaleX + x);
  view.centerY = Trunc(clientH / 2 * view.scaleY + y);
}

// Dragging right is possible only while the left edge is hidden, dragging left only while the
// right edge is; the vertical axis works alike. One free axis is enough to move both offsets, and
// ComputeOrigin then clamps the blocked one.
bool DragMap(ViewState& view, int dx, int dy) {
  if (view.scaleX == view.minScale || view.scaleY == view.minScale) return false;
  const int ox = view.originX;
  const int oy = view.originY;
  const bool vertical = (dy > 0 && oy < 0) || (dy < 0 && oy > view.viewH - view.picH * view.scaleY);
  const bool horizontal = (dx > 0 && ox < 0) || (dx < 0 && ox > view.viewW - view.picW * view.scaleX);
  if (!vertical && !horizontal) return false;
  view.centerX -= dx;
  view.centerY -= dy;
  return true;
}

// With the default extent of 107 and thumb of 7 the thumb travels 100 pixels, so position 5 has
// its centre at 50 + 3 = 53.
int SliderGeometry::ThumbCentre(int position) const {
  const int range = maximum - minimum;
  if (range == 0) return marginStart + thumb / 2;
  const double travel = extent - marginEnd - thumb - marginStart;
  return marginStart + Trunc(static_cast<double>(position - minimum) / range * travel) + thumb / 2;
}

// Reverses ThumbCentre: pixel 53 gives 5, and 58 gives 5.5, which drops to 5. No travel or an
// empty range returns minimum instead of dividing by zero.
int SliderGeometry::PositionAt(int pixel) const {
  const int travel = extent - marginEnd - marginStart - thumb;
  if (travel == 0 || maximum == minimum) return minimum;
  const int position =
      Trunc(static_cast<double>(pixel - thumb / 2 - marginStart) / travel * (maximum - minimum) + minimum);
  return Clamp(position);
}

int SliderGeometry::Clamp(int position) const {
  position = std::min(position, maximum);
  return std::max(position, minimum);
}

// The lower limit is applied last and wins when the scale is too short for both.
int SliderGeometry::ClampCentre(int centre) const {
  centre = std::min(centre, extent - marginEnd - thumb / 2);
  return std::max(centre, marginStart + thumb / 2);
}

ThumbPlace PlaceThumbnail(int clientW, int clientH, int picW, int picH) {
  ThumbPlace place;
  if (picW <= 0 || picH <= 0 || clientW <= 0 || clientH <= 0) return place;
  const double aspect = static_cast<double>(picH) / picW;
  const int area = clientH * clientW;
  // Solves w * w * aspect = area * 0.061803, so the thumbnail keeps the picture's shape and takes
  // about 6% of the client. For a 1000 x 800 client and a 1000 x 500 picture w is 314 and h is
  // 157.
  const float product = static_cast<float>(area / aspect * 0.061803);
  const int w = static_cast<int>(std::sqrt(product));
  const int h = Trunc(w * aspect);
  // Uses the height before its fraction is dropped, so the window can start one pixel above the
  // stored box: 157.5 in a client 800 high gives 642 against 643.
  const int top = Trunc(clientH - w * aspect);
  place.window = Box{clientW - w, top, clientW, top + h};
  place.stored = Box{clientW - w, clientH - h, clientW, clientH};
  return place;
}

// For tw 200, W 2000, ox -500 and cw 800 the frame runs from 50 to 130. Right and bottom are cut
// at the thumbnail's edge.
Box ThumbFrame(int tw, int th, int W, int H, int ox, int oy, int cw, int ch) {
  if (W <= 0 || H <= 0) return Box{0, 0, tw, th};
  const int left = ox < 0 ? Trunc(static_cast<double>(-ox * tw) / W) : 0;
  const int top = oy < 0 ? Trunc(static_cast<double>(-oy * th) / H) : 0;
  const int right = std::min(Trunc(static_cast<double>(tw * cw) / W + left), tw);
  const int bottom = std::min(Trunc(static_cast<double>(th * ch) / H + top), th);
  return Box{left, top, right, bottom};
}

// Centres the frame on the click and scales its top-left corner back up. With tw 200, W 2000 and
// cw 800 the frame is 80 wide, so a click at x 100 puts its left at 60 and px at 600. Near an edge
// the result can be negative.
void ThumbClickTarget(int tw, int th, int W, int H, int ox, int oy, int cw, int ch, int x, int y, int& px, int& py) {
  px = 0;
  py = 0;
  if (W <= 0 || H <= 0 || tw <= 0 || th <= 0) return;
  const int a = Trunc(static_cast<double>(-tw * ox) / W);
  const int c = Trunc(static_cast<double>(-th * oy) / H);
  const int fw = Trunc(static_cast<double>(tw * cw) / W + a) - a;
  const int fh = Trunc(static_cast<double>(th * ch) / H + c) - c;
  const int x1 = x - fw / 2;
  const int y1 = y - fh / 2;
  px = Trunc(static_cast<double>(x1) / tw * W);
  py = Trunc(static_cast<double>(y1) / th * H);
}

// With screenRight 1920, left 1500, clientW 400 and listW 250 only 20 pixels are free on the
// right, so the panel opens on the left at x 1248.
PanelPoint PlaceNodeList(int screenRight, int left, int top, int clientW, int clientRight, int zoomOutTop, int listW) {
  if (screenRight - (left + clientW) >= listW) return {left + clientW + 2, top - 10};
  if (left >= listW) return {left - listW - 2, top - 10};
  return {clientRight - listW, zoomOutTop + 20};
}

}  // namespace tavix::atlasviewer
