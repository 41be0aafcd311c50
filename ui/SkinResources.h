#pragma once
// Numbered resources of the skinned controls, looked up as shipped files: cursor n is
// "Cursors/<n>.png" (hot spot at its top-left corner), bitmap n is "Bitmaps/<n>.bmp".
#include <QCursor>
#include <QImage>
#include <optional>

namespace tavix {

std::optional<QCursor> LoadCursorResource(int id);
QImage LoadBitmapResource(unsigned id);  // null when missing

}  // namespace tavix
