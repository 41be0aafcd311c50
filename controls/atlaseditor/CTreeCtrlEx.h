#pragma once
// The editor panel's tree: items in their own colour and font, bold items in a heavy red
// font, and a mouse selection of several items (Ctrl adds or removes one, Shift a range
// from the anchor) whose drags and selection changes it reports itself. Item data is one
// pointer-sized value per item. UI thread only.
#include <QFont>
#include <QPoint>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace tavix::atlaseditor {

class CTreeCtrlEx : public QTreeWidget {
 public:
  // Code of GetNextItemEx: the next item of a depth-first walk of the whole tree.
  static constexpr int TVGN_NEXTANY = 15;
  static constexpr int TVGN_NEXT = 1;
  static constexpr int TVGN_CHILD = 4;
  static constexpr int TVGN_PARENT = 3;

  struct Color_Font {
    int64_t color = -1;  // 0xRRGGBB; -1: none
    QFont font;
    bool hasFont = false;
  };

  CTreeCtrlEx(QWidget* parent, int controlId);
  int ControlId() const { return id_; }

  QTreeWidgetItem* InsertItem(const QString& text, int image, QTreeWidgetItem* parent, bool first, quintptr value);
  void DeleteAllItems();
  // Removes the item with everything below it.
  void DeleteItem(QTreeWidgetItem* item);
  static quintptr GetItemData(const QTreeWidgetItem* item);
  static void SetItemData(QTreeWidgetItem* item, quintptr value);
  static int GetItemImage(const QTreeWidgetItem* item);
  void SetItemImage(QTreeWidgetItem* item, int image);
  void SetImageList(const std::vector<QIcon>* icons) { icons_ = icons; }

  bool SetItemBold(QTreeWidgetItem* item, bool bold);
  static bool GetItemBold(const QTreeWidgetItem* item);
  void SetItemColor(QTreeWidgetItem* item, int64_t color);
  int64_t GetItemColor(QTreeWidgetItem* item) const;
  void SetItemFont(QTreeWidgetItem* item, const QFont& font);
  bool GetItemFont(QTreeWidgetItem* item, QFont* font) const;
  // The looks an item is drawn with: its font (heavy for bold) and text colour.
  QFont ItemFont(const QTreeWidgetItem* item) const;
  QColor ItemTextColor(const QTreeWidgetItem* item) const;

  QTreeWidgetItem* FindItemByData(quintptr value, QTreeWidgetItem* parent, int depth) const;
  QTreeWidgetItem* GetNextItemEx(QTreeWidgetItem* item, int code) const;
  QTreeWidgetItem* GetFirstSelectedItem() const;
  QTreeWidgetItem* GetNextSelectedItem(QTreeWidgetItem* item) const;
  void ClearSelection();
  void SelectRange(QTreeWidgetItem* a, QTreeWidgetItem* b);
  // Selects only the item and makes it current (as the program selects).
  void SelectItem(QTreeWidgetItem* item);
  QTreeWidgetItem* GetSelectedItem() const { return currentItem(); }
  void SetDropTarget(QTreeWidgetItem* item);
  QTreeWidgetItem* DropTarget() const { return dropTarget_; }

  // Applies a mouse selection of the item with the keys (what a press does).
  void ApplyMouseSelection(QTreeWidgetItem* item, Qt::KeyboardModifiers keys);

  // Notifications to the parent: a drag of the pressed item began at the point (tree
  // coordinates), the selection moved to an item, an item was double-clicked.
  std::function<void(QTreeWidgetItem* item, QPoint point)> onBeginDrag;
  std::function<void(QTreeWidgetItem* item)> onSelChanged;
  std::function<void(QTreeWidgetItem* item)> onDoubleClick;
  std::function<void(QTreeWidgetItem* item)> onSelChanging;
  bool dragAllowed = true;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  friend class TreeLooks;
  std::vector<QTreeWidgetItem*> VisibleItems() const;
  bool OnItemLabel(QTreeWidgetItem* item, QPoint point) const;

  int id_;
  const std::vector<QIcon>* icons_ = nullptr;
  std::map<const QTreeWidgetItem*, Color_Font> looks_;
  bool selectionPending_ = false;
  QPoint pressPoint_;
  QTreeWidgetItem* pressed_ = nullptr;
  QTreeWidgetItem* anchor_ = nullptr;
  QTreeWidgetItem* dropTarget_ = nullptr;
  bool selectionComplete_ = true;
};

}  // namespace tavix::atlaseditor
