#pragma once
// The icons of the alarm source trees by image index: device, channel, alarm input, two
// unused, channel without and with a plan or policy, alarm input with one. The image index
// is kept in the item's data, so tests read it without pictures.
#include <QIcon>
#include <string>
#include <vector>

class QTreeWidgetItem;

namespace tavix {

class AlarmTreeIcons {
 public:
  static constexpr int kDevice = 0, kChannel = 1, kInput = 2, kChannelWithout = 5, kChannelWith = 6, kInputWith = 7;
  // The item data role that holds the image index.
  static int Role();

  // Loads the eight icons, looked up in the program folder first, then in the shipped files.
  void Load(const std::string& programFolder);
  // Keeps the index in the item and shows its icon (none when the icon file is missing).
  void Set(QTreeWidgetItem* item, int image) const;
  static int ImageOf(const QTreeWidgetItem* item);

 private:
  std::vector<QIcon> icons_;
};

}  // namespace tavix
