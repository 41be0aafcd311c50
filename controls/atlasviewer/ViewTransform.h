#pragma once
// The viewer's view state and its arithmetic, without widgets: picture to client points,
// the fit scale, clamping the picture to the view, pan and centre steps, wheel and slider
// zoom, node and mark boxes, the zoom slider's geometry, the thumbnail's placement and
// where the map hierarchy panel opens.
#include <cstdint>

namespace tavix::atlasviewer {

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const Box&) const = default;
};

struct ViewState {
  double scaleX = 1.0, scaleY = 1.0;
  double minScale = 1.0;  // the fit scale
  double maxScale = 2.0;
  int32_t centerX = 1, centerY = 1;  // pan offsets: scaled-picture point at the view's middle
  int32_t viewW = 0, viewH = 0;      // the client area as last measured
  int32_t originX = 0, originY = 0;  // client position of the picture's top-left corner
  int32_t panStep = 100;
  int32_t picW = 0, picH = 0;
};

inline constexpr int kSliderMin = 0;
inline constexpr int kSliderMax = 10;

// The smaller of view / picture on both axes, at most 1.0 when capped. 1.0 while there is
// no picture or no view (nothing to divide by).
double FitScale(int viewW, int viewH, int picW, int picH, bool capAtOne);

// Places and clamps the picture in a client area of w x h and writes the pan offsets back.
void ComputeOrigin(ViewState& view, int w, int h);

// The client point of a picture point.
int ToClientX(const ViewState& view, int x);
int ToClientY(const ViewState& view, int y);

// Icon and alarm-mark sides for the slider position, with or without icon zoom.
int IconSide(int sliderPos, bool iconZoom);
int MarkSide(int sliderPos, bool iconZoom);
// A node's box at picture position (x, y) with the side.
Box NodeBox(const ViewState& view, int x, int y, int side);

// The zoom of a slider position: fit scale at 10, maxScale at 0.
double SliderScale(const ViewState& view, int position);

// One wheel turn. zoomed: the scale changed (scaleX = scaleY = scale); sliderPos is where
// the slider goes (-1: stays); passOn: the default handling follows.
struct WheelStep {
  bool zoomed = false;
  double scale = 1.0;
  int sliderPos = -1;
  bool passOn = false;
};
WheelStep WheelZoom(const ViewState& view, int delta, int picState);

// Toolbar pans and centring; true when the offsets moved (the caller repaints).
bool PanUp(ViewState& view, int picState);
bool PanDown(ViewState& view, int picState);
bool PanLeft(ViewState& view, int picState);
bool PanRight(ViewState& view, int picState);
bool CenterMap(ViewState& view, int picState);
// The thumbnail's click: the pan offsets for a scaled-picture point.
void CenterViewOn(ViewState& view, int clientW, int clientH, int x, int y);

// Whether a release-time drag by (dx, dy) moves the map; when it does the offsets move.
bool DragMap(ViewState& view, int dx, int dy);

// The zoom slider along its scale: extent, thumb extent, margins and range.
struct SliderGeometry {
  int minimum = kSliderMin, maximum = kSliderMax;
  int extent = 107, thumb = 7, marginStart = 0, marginEnd = 0;
  int page = 20;
  // Thumb centre of a position; the start of the scale for a range of zero width.
  int ThumbCentre(int position) const;
  int ThumbTop(int position) const { return ThumbCentre(position) - thumb / 2; }
  // Position of a pixel along the scale, limited to the range.
  int PositionAt(int pixel) const;
  int Clamp(int position) const;
  // A dragged thumb centre limited to the scale.
  int ClampCentre(int centre) const;
};

// The thumbnail window of a client area for a picture: where it goes and what it covers
// (the stored rectangle's top comes from the unrounded height).
struct ThumbPlace {
  Box window;  // left, top, right, bottom of the window
  Box stored;  // m_rcBreview
};
ThumbPlace PlaceThumbnail(int clientW, int clientH, int picW, int picH);

// The view frame inside a thumbnail of tw x th: the scaled picture W x H at origin
// (ox, oy) seen through a client of cw x ch.
Box ThumbFrame(int tw, int th, int W, int H, int ox, int oy, int cw, int ch);
// The scaled-picture point handed to CenterViewOn for a click at (x, y) in the thumbnail.
void ThumbClickTarget(int tw, int th, int W, int H, int ox, int oy, int cw, int ch, int x, int y, int& px, int& py);

// Where the map hierarchy panel (listW wide) opens, in screen coordinates: right of the
// control when the screen has room there (screenRight - (left + clientW) >= listW), else
// left of it when there is room there (left >= listW), else inside it, at its client's
// right edge (clientRight, screen x) below the zoom-out button (zoomOutTop, screen y).
// left and top are the control's window's top-left corner on the screen.
struct PanelPoint {
  int x = 0, y = 0;
  bool operator==(const PanelPoint&) const = default;
};
PanelPoint PlaceNodeList(int screenRight, int left, int top, int clientW, int clientRight, int zoomOutTop, int listW);

}  // namespace tavix::atlasviewer
