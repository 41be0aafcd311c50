/*
 * Builds a file name from a number, finds the file with FindShippedFile and loads it as a cursor
 * or image. Failure shows only as an empty result, so callers must test for it.
 */
#include "ui/SkinResources.h"

#include <QFileInfo>
#include <QPixmap>
#include <string>

#include "platform/Folders.h"
#include "ui/base/ImageFiles.h"

namespace tavix {

std::optional<QCursor> LoadCursorResource(int id) {
  if (id <= 0) return std::nullopt;
  const std::string path = platform::FindShippedFile("cursor_" + std::to_string(id) + ".png");
  if (path.empty() || !QFileInfo(QString::fromStdString(path)).isFile()) return std::nullopt;
  // QPixmap needs a QGuiApplication to exist already.
  const QPixmap pixmap(QString::fromStdString(path));
  // A file that is present but cannot be decoded counts as missing.
  if (pixmap.isNull()) return std::nullopt;
  // The hot spots of the shipped cursors (docs/skin.md); others point with their corner.
  const QPoint hotSpot = id == 148 ? QPoint(9, 1) : QPoint(0, 0);
  return QCursor(pixmap, hotSpot.x(), hotSpot.y());
}

QImage LoadBitmapResource(unsigned id) {
  if (id == 0) return {};
  const std::string path = platform::FindShippedFile("Bitmaps/" + std::to_string(id) + ".bmp");
  if (path.empty()) return {};
  return LoadImageFile(path);
}

}  // namespace tavix
