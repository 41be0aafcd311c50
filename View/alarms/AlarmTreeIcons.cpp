/*
 * Gives tree items a picture by image index and keeps that index in the item's data, where ImageOf
 * reads it back; Load has to run before Set can show a picture.
 */
#include "View/alarms/AlarmTreeIcons.h"

#include <QPixmap>
#include <QTreeWidgetItem>
#include <array>

#include "platform/Folders.h"

namespace tavix {

namespace {

constexpr std::array<int, 8> kIconIds = {183, 171, 214, 198, 202, 227, 232, 236};

}  // namespace

int AlarmTreeIcons::Role() { return Qt::UserRole + 1; }

void AlarmTreeIcons::Load(const std::string& programFolder) {
  icons_.clear();
  for (const int id : kIconIds) {
    const std::string path = platform::FindShippedFile("icon_" + std::to_string(id) + ".png", programFolder);
    QPixmap pixmap;
    if (!path.empty()) pixmap.load(QString::fromStdString(path));
    // A file that is missing or does not load still adds an empty icon, so the later icons keep
    // their index.
    icons_.emplace_back(pixmap);
  }
}

void AlarmTreeIcons::Set(QTreeWidgetItem* item, int image) const {
  if (!item) return;
  item->setData(0, Role(), image);
  // An index outside the loaded icons is still stored above, but the item's present icon stays.
  if (image >= 0 && image < static_cast<int>(icons_.size())) item->setIcon(0, icons_[static_cast<size_t>(image)]);
}

// An item that Set never touched has no data and reads as 0, the device index; a null item gives
// -1.
int AlarmTreeIcons::ImageOf(const QTreeWidgetItem* item) { return item ? item->data(0, Role()).toInt() : -1; }

}  // namespace tavix
