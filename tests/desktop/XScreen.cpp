/*
 * Reads pixels and window geometry straight from an X server over one xcb connection, and measures
 * pictures for blackness and colour variety. The constructor stores the connection only after a
 * usable screen is found, so a null connection_ is the single sign of failure, and the queries
 * test it first. Each query waits for its replies and frees them itself, since xcb hands their
 * memory to the caller. BlackShare and ColourCount need no connection and work on any QImage.
 */
#include "tests/desktop/XScreen.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace tavix::desktop {

XScreen::XScreen(const std::string& display) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(display.c_str(), &screenNumber);
  if (!connection || xcb_connection_has_error(connection)) {
    // xcb_connect returns an object even when connecting fails, and that object still has to be
    // released.
    if (connection) xcb_disconnect(connection);
    return;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // The display text may name a screen: ":97.1" makes screenNumber 1, so the iterator steps once.
  // Running out of screens counts as a failed connection.
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) {
    xcb_disconnect(connection);
    return;
  }
  connection_ = connection;
  root_ = it.data->root;
  depth_ = it.data->root_depth;
  size_ = QSize(it.data->width_in_pixels, it.data->height_in_pixels);
}

XScreen::~XScreen() {
  if (connection_) xcb_disconnect(connection_);
}

QImage XScreen::Grab(const QRect& area) const {
  if (!connection_ || (depth_ != 24 && depth_ != 32)) return {};
  // GetImage fails when the rectangle leaves the screen, so it is cut first: 100 pixels from x
  // 1900 on a screen 1920 wide become 20.
  const QRect clipped = area.intersected(QRect(QPoint(0, 0), size_));
  if (clipped.isEmpty()) return {};
  const xcb_get_image_cookie_t cookie =
      xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<int16_t>(clipped.x()),
                    static_cast<int16_t>(clipped.y()), static_cast<uint16_t>(clipped.width()),
                    static_cast<uint16_t>(clipped.height()), ~0u);
  xcb_generic_error_t* error = nullptr;
  xcb_get_image_reply_t* reply = xcb_get_image_reply(connection_, cookie, &error);
  if (!reply) {
    std::free(error);
    return {};
  }
  // 24-bit depth comes as 32 bits a pixel, little-endian BGRX: Qt's RGB32 on this machine.
  QImage picture;
  const int length = xcb_get_image_data_length(reply);
  const int stride = clipped.width() * 4;
  // Rows of 4-byte pixels need no padding, so 20 by 50 pixels take 80 * 50 = 4000 bytes. A shorter
  // reply leaves the picture null.
  if (length >= stride * clipped.height()) {
    picture = QImage(clipped.size(), QImage::Format_RGB32);
    const uint8_t* data = xcb_get_image_data(reply);
    for (int y = 0; y < clipped.height(); ++y) std::memcpy(picture.scanLine(y), data + y * stride, stride);
  }
  std::free(reply);
  return picture;
}

QRect XScreen::ClientArea(unsigned long window) const {
  if (!connection_ || window == 0) return {};
  const auto id = static_cast<xcb_window_t>(window);
  // Size and place are two requests: with the server held between them no move or resize
  // of the program's comes in between (a sliding window read half before, half after).
  xcb_grab_server(connection_);
  const xcb_get_geometry_cookie_t sizeCookie = xcb_get_geometry(connection_, id);
  // Geometry reports a position relative to the parent, which may be a manager's frame, so the
  // window's own 0,0 is translated to the root instead.
  const xcb_translate_coordinates_cookie_t originCookie = xcb_translate_coordinates(connection_, id, root_, 0, 0);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection_, sizeCookie, nullptr);
  xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(connection_, originCookie, nullptr);
  xcb_ungrab_server(connection_);
  // The ungrab may wait in xcb's output buffer; until it is sent, the server keeps other clients
  // blocked.
  xcb_flush(connection_);
  QRect area;
  if (geometry && origin) area = QRect(QPoint(origin->dst_x, origin->dst_y), QSize(geometry->width, geometry->height));
  free(geometry);
  free(origin);
  return area;
}

bool XScreen::HasWindowManager() const {
  if (!connection_) return false;
  const char* name = "_NET_SUPPORTING_WM_CHECK";
  // The 1 means "only if it exists": XCB_ATOM_NONE comes back when nobody has interned the name.
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 1, std::strlen(name), name), nullptr);
  if (!atom) return false;
  const xcb_atom_t check = atom->atom;
  std::free(atom);
  if (check == XCB_ATOM_NONE) return false;
  xcb_get_property_reply_t* property = xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, root_, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
  if (!property) return false;
  // One window id is 4 bytes; a missing property, or one of another type, gives length 0.
  const bool present = xcb_get_property_value_length(property) >= 4;
  std::free(property);
  return present;
}

double BlackShare(const QImage& picture) {
  if (picture.isNull()) return 1.0;
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  qint64 black = 0;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) black += (line[x] & 0xffffff) == 0 ? 1 : 0;
  }
  return static_cast<double>(black) / (static_cast<double>(rgb.width()) * rgb.height());
}

int ColourCount(const QImage& picture, int limit) {
  if (picture.isNull()) return 0;
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  std::unordered_set<QRgb> seen;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      seen.insert(line[x] & 0xffffff);
      // Stops at the limit, so a result equal to it means "at least this many".
      if (static_cast<int>(seen.size()) >= limit) return limit;
    }
  }
  return static_cast<int>(seen.size());
}

}  // namespace tavix::desktop
