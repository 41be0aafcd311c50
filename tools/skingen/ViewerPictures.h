#pragma once
// The e-map viewer control's pictures by resource id: node icons (32 x 32 with alpha),
// marks (16 x 16), toolbar and slider bitmaps, the invalid-picture placeholder, and the
// popup frame and its buttons, each at the size the control expects. Bitmaps with a key
// colour carry it in their top-left pixel. Compiled into the control; null for another id.
#include <QImage>
#include <string>
#include <utility>
#include <vector>

namespace tavix::skingen {

QImage RenderViewerPicture(int id);
std::vector<int> ViewerPictureIds();

// The demonstration map's floor plans ("site.jpg" 1600 x 1200, "floor2.jpg" 800 x 600, JPEG:
// a type both the viewer and the editor load).
std::vector<std::pair<std::string, QImage>> DemoMapPictures();

}  // namespace tavix::skingen
