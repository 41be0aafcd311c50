#pragma once
// The device tree's control: a tree whose items carry a 32-bit tag (top 4 bits the kind of
// node, low 28 bits an identifier) and can be dragged out of the tree.
//
// A drop on a combo box or an edit box sends WM_TREE_DROP_ON_CONTROL (identifier; 0) to
// the box's parent (a channel's drop, which boxes refuse, reaches a parent that takes
// channels, see kTakesChannels, as the owner's value); a drop on any other widget of the program (not a top-level window)
// posts WM_TREE_DROP_ON_WINDOW (the item's whole tag or the owner's value; the handle of the widget, see
// platform/ObjectHandles.h) to the main window. Messages carry values only, so a refill of
// the tree before the message is handled changes nothing. A drop on a point where no
// widget of the program lies does nothing. A drop on another item only expands it.
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QTreeWidget>
#include <cstdint>
#include <functional>

class QLabel;

namespace tavix {

class CMyTreeCtrl : public QTreeWidget {
 public:
  // The item data role that holds the tag.
  static constexpr int kTagRole = Qt::UserRole + 1;
  // Pixels along each edge of the tree where the pointer counts as outside it.
  static constexpr int kEdgeMargin = 20;
  // A window whose property of this name is true takes the channels that combo and edit
  // boxes refuse: a drop on one of its boxes sends it WM_TREE_DROP_ON_CONTROL with the
  // owner's value of the item (see SetItemClassifier).
  static constexpr const char* kTakesChannels = "tavixTakesTreeChannels";

  static uint32_t TagKind(uint32_t tag) { return tag >> 28; }
  static uint32_t TagId(uint32_t tag) { return tag & 0x0FFFFFFFu; }
  static void SetItemData(QTreeWidgetItem* item, uint32_t tag);
  static uint32_t GetItemData(const QTreeWidgetItem* item);  // 0 for null

  // Whether a node of the kind may be dragged, and whether its drop on a combo or edit box
  // is refused. Server channels (kind 9) move only while devices of type "NVR" are shown.
  struct DragRule {
    bool draggable = false;
    bool textDropRefused = false;
  };
  static DragRule RuleForKind(uint32_t kind, bool nvrShown);

  explicit CMyTreeCtrl(QWidget* parent = nullptr);
  ~CMyTreeCtrl() override;

  // How the owner names its items: whether one may be dragged, and the value a drop on a
  // window carries. Without it, the rule goes by the tag's kind and a drop carries the tag.
  struct DragItem {
    DragRule rule;
    intptr_t dropValue = 0;
  };
  void SetItemClassifier(std::function<DragItem(const QTreeWidgetItem*)> classify);

  // Answers whether devices of a type are shown (the client core's setting); without one
  // every type is shown.
  void SetDeviceTypeShown(std::function<bool(const char* type)> shown);

  // The tooltip of an item under the pointer: the text given (empty: the item's text).
  void SetToolTipText(std::function<QString(const QTreeWidgetItem* item)> text) { toolTipText_ = std::move(text); }

  // Starts a drag of the item from the point (viewport co-ordinates), as the tree's own
  // begin-drag does when the pointer moves with the button held. False when the item may
  // not be dragged.
  bool BeginDrag(QTreeWidgetItem* item, QPoint point);
  // Ends a drag in progress without dropping anything.
  void EndDrag();
  bool IsDragging() const { return dragging_; }
  QTreeWidgetItem* DraggedItem() const;
  QTreeWidgetItem* DropTarget() const;
  // The drag image while dragging (a child of the tree's window); null otherwise.
  QLabel* DragImage() const { return dragImage_; }

  // Ends a drag in progress (no drop), deletes every item and repaints. True.
  bool DeleteAllItems();

  // Sends WM_TREE_DROP_ON_CONTROL with the dragged item's identifier to the window; false
  // when no item is dragged or its identifier is 0.
  bool NotifyDropTarget(QObject* window);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  void UpdateToolTip(QPoint point);
  void TrackDrag(QPoint point);
  void FinishDrag(QPoint globalPoint);
  void DropOnWidget(QWidget* widget);
  void StopDragging();
  void SetDropTarget(QTreeWidgetItem* item);
  void MoveDragImage(QPoint point);
  QPixmap MakeDragImage(const QTreeWidgetItem* item, int height) const;

  std::function<bool(const char*)> deviceTypeShown_;
  std::function<QString(const QTreeWidgetItem*)> toolTipText_;
  std::function<DragItem(const QTreeWidgetItem*)> classify_;
  bool dragging_ = false;
  intptr_t dropValue_ = 0;  // what a drop on a window of the dragged item carries
  bool textDropRefused_ = false;
  QPersistentModelIndex dragged_;
  QPersistentModelIndex dropTarget_;
  QPointer<QLabel> dragImage_;
  QPoint hotSpot_;  // pointer offset inside the drag image
  QPersistentModelIndex pressed_;
  QPoint pressPoint_;
};

}  // namespace tavix
