/*
 * Keeps the page tree in a Qt tree widget and gives callers integer ids instead of item pointers.
 * Add stores type and image on the item, enters it in the id map and then reports it through
 * onAdded. The map holds plain pointers that Qt does not update, so nodes must go through Remove
 * or Clear, which keep map and widget in step.
 */
#include "controls/paramdesk/CTreeView.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <utility>

#include "controls/paramdesk/ParamdeskIds.h"
#include "ui/kit/CDialogControls.h"

namespace tavix::paramdesk {

namespace {

// Next to Qt::UserRole, which holds the node type; Dump reads the image number back from here.
constexpr int kImageRole = Qt::UserRole + 1;

// The six icons: a page, a selected page, the panel, the information, the settings and
// the advanced group.
QIcon TreeIcon(int image) {
  static const QColor kColours[] = {QColor(120, 150, 190), QColor(40, 110, 200), QColor(70, 90, 110),
                                    QColor(60, 150, 90),   QColor(200, 140, 40), QColor(150, 80, 160)};
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // An image number outside 0 to 5 takes the first colour instead of reading past the table.
  const QColor colour = kColours[image < 0 || image > 5 ? 0 : image];
  p.setPen(colour.darker(140));
  p.setBrush(colour);
  if (image <= 1) {
    p.drawRect(3, 2, 10, 12);
    p.setPen(Qt::white);
    for (int y = 5; y <= 11; y += 3) p.drawLine(5, y, 11, y);
  } else {
    p.drawRoundedRect(1, 3, 14, 11, 2, 2);
    p.setPen(Qt::white);
    p.drawLine(4, 7, 12, 7);
    p.drawLine(4, 10, 10, 10);
  }
  return QIcon(pixmap);
}

// The icons of every tree, made once while the application lives: an icon made anew for
// each node would also leave its generated (selected, disabled) forms in the pixmap cache.
class TreeIcons final : public QObject {
 public:
  explicit TreeIcons(QObject* app) : QObject(app) {}
  // The returned reference stays valid while later icons are added, since a std::map does not move
  // its entries.
  const QIcon& Of(int image, int selectedImage) {
    auto it = icons_.find({image, selectedImage});
    if (it != icons_.end()) return it->second;
    QIcon icon = TreeIcon(image);
    if (selectedImage != image) icon.addPixmap(TreeIcon(selectedImage).pixmap(16, 16), QIcon::Selected);
    return icons_.emplace(std::make_pair(image, selectedImage), icon).first->second;
  }

 private:
  std::map<std::pair<int, int>, QIcon> icons_;
};

QIcon NodeIcon(int image, int selectedImage) {
  // The cache is a child of the application and is deleted with it. The QPointer then turns null,
  // so a later application gets a fresh cache rather than a dangling one.
  static QPointer<TreeIcons> icons;
  if (!icons) {
    if (!QCoreApplication::instance()) return QIcon();
    icons = new TreeIcons(QCoreApplication::instance());
  }
  return icons->Of(image, selectedImage);
}

}  // namespace

CTreeView::CTreeView(QWidget* parent) : QTreeWidget(parent) {
  ui::CDialogControls::TagControl(this, kTreeControlId);
  setObjectName(QStringLiteral("PageTree"));  // after the tag, which names the control by its id
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setIconSize(QSize(16, 16));
  setIndentation(12);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setFrameShape(QFrame::StyledPanel);
  // Long names are shown whole: the column grows with them and the tree scrolls sideways.
  setTextElideMode(Qt::ElideNone);
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void CTreeView::Clear() {
  // Blocks the widget's signals until the function ends, after the map is emptied too, so no slot
  // can look up an id whose item is already gone. The id counter is not reset: an id from before
  // the clear finds nothing instead of a new node.
  const QSignalBlocker quiet(this);
  clear();
  items_.clear();
}

int CTreeView::Add(int parent, const std::string& label, int type, int image, int selectedImage) {
  QTreeWidgetItem* parentItem = parent ? Item(parent) : nullptr;
  // An unknown parent adds nothing and returns 0, which is free to mean failure because ids start
  // at 1.
  if (parent && !parentItem) return 0;
  auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(this);
  item->setText(0, QString::fromStdString(label));
  item->setData(0, Qt::UserRole, type);
  item->setData(0, kImageRole, image);
  item->setIcon(0, NodeIcon(image, selectedImage));
  const int node = next_++;
  items_[node] = item;
  // Comes after the map entry is made, so the handler can already find the item through NodeOf.
  if (onAdded) onAdded(item, type);
  return node;
}

void CTreeView::Remove(int node) {
  QTreeWidgetItem* item = Item(node);
  if (!item) return;
  // Ids of the whole subtree must go before the delete, which also destroys the children that this
  // walk reads. Each item climbs its parents looking for the removed one: with A over B over C,
  // removing A matches C by way of B, and A by itself.
  for (auto it = items_.begin(); it != items_.end();) {
    QTreeWidgetItem* walk = it->second;
    bool below = false;
    for (QTreeWidgetItem* up = walk; up; up = up->parent()) below = below || up == item;
    it = below ? items_.erase(it) : std::next(it);
  }
  delete item;
}

void CTreeView::Expand(int node) {
  if (QTreeWidgetItem* item = Item(node)) item->setExpanded(true);
}

int CTreeView::ChildCount(int node) const {
  QTreeWidgetItem* item = Item(node);
  return item ? item->childCount() : 0;
}

int CTreeView::TypeOf(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toInt() : 0; }

QTreeWidgetItem* CTreeView::Item(int node) const {
  auto it = items_.find(node);
  return it == items_.end() ? nullptr : it->second;
}

// Searches the map by value, in time linear in the node count; 0 when the item is not in it.
int CTreeView::NodeOf(const QTreeWidgetItem* item) const {
  for (const auto& [node, walk] : items_) {
    if (walk == item) return node;
  }
  return 0;
}

std::string CTreeView::Dump() const {
  std::string out;
  // A std::function, since the lambda has to call itself by name. A child "Version" of type 3 with
  // image 0 under a root comes out as "  Version | 3 | 0".
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + item->text(0).toStdString() + " | " +
           std::to_string(TypeOf(item)) + " | " + std::to_string(item->data(0, kImageRole).toInt()) + "\n";
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
  };
  for (int i = 0; i < topLevelItemCount(); ++i) walk(topLevelItem(i), 0);
  return out;
}

}  // namespace tavix::paramdesk
