#pragma once
// The X server's own picture of the screen, read with GetImage over xcb: what an operator
// sees, whatever the program believes it painted.
#include <QImage>
#include <QRect>

#include <string>

struct xcb_connection_t;

namespace tavix::desktop {

class XScreen {
 public:
  // Connects to the display named (e.g. ":97"); Connected() says whether it worked.
  explicit XScreen(const std::string& display);
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  bool Connected() const { return connection_ != nullptr; }
  QSize Size() const { return size_; }
  // The root window's picture inside the rectangle (clipped to the screen); null on failure.
  QImage Grab(const QRect& area) const;
  QImage GrabAll() const { return Grab(QRect(QPoint(0, 0), size_)); }
  // The window's client area in root co-ordinates, exactly as the server has it (a window
  // manager's frame around it left out); empty when the window is unknown.
  QRect ClientArea(unsigned long window) const;
  // Whether a window manager has announced itself on the root window.
  bool HasWindowManager() const;

 private:
  xcb_connection_t* connection_ = nullptr;
  unsigned root_ = 0;
  int depth_ = 0;
  QSize size_;
};

// Share of the picture's pixels that are pure black, 0 to 1 (1 for a null picture).
double BlackShare(const QImage& picture);
// Number of distinct colours, counted up to the limit.
int ColourCount(const QImage& picture, int limit);

}  // namespace tavix::desktop
