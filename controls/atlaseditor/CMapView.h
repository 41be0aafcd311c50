#pragma once
// The map canvas: the map picture at its own size (one picture pixel per screen pixel) in
// an icon list as large as the picture, scrolled by moving the list inside the canvas,
// with captioned icons at picture positions; an overview window shows the whole picture
// scaled to 180 x 180 with a marker per icon and the visible part framed. The canvas keeps
// no map data: each icon carries the panel's value and every interaction goes to the sink.
// UI thread only; one icon drag at a time in the process.
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

namespace tavix::atlaseditor {

class CMapView;

// The overview: the picture scaled to the window, icon markers and the visible area.
class CMapGuiderWnd : public QWidget {
 public:
  explicit CMapGuiderWnd(CMapView* view);
  bool Create(const QRect& rect, QWidget* parent, int controlId);
  void SetBitmap(const QImage& source);
  void Refresh();
  void CenterOn(QPoint point);
  const QImage& Bitmap() const { return bitmap_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  CMapView* view_;
  QImage bitmap_;
  bool created_ = false;
};

// The icon list: paints the picture as its background and the icons over it.
class CBmpListCtrl : public QWidget {
 public:
  explicit CBmpListCtrl(CMapView* view);
  QImage bitmap;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  CMapView* view_;
};

class CMapView : public QWidget {
 public:
  static constexpr int kListId = 39;
  static constexpr int kIconSize = 32;
  static constexpr int kCellWidth = 76;  // an icon's box: the icon over up to two caption lines
  static constexpr QRgb kListBackground = qRgb(0, 39, 79);
  static constexpr QRgb kCanvasBackground = qRgb(198, 206, 225);

  class EventSink {
   public:
    virtual ~EventSink() = default;
    virtual void OnBeginDrag(int item, bool& allow) { (void)item, (void)allow; }
    virtual void OnDragOver(int item, int x, int y, bool& canDrop) { (void)item, (void)x, (void)y, (void)canDrop; }
    virtual void OnDrop(int item, int x, int y, bool onMap) { (void)item, (void)x, (void)y, (void)onMap; }
    virtual void OnGetInfoTip(int item, std::string& text) { (void)item, (void)text; }
    virtual void OnItemClick(int item) { (void)item; }
    virtual void OnItemDblClick(int item) { (void)item; }
    virtual void OnItemRClick(int item) { (void)item; }
    virtual void OnItemRDblClick(int item) { (void)item; }
    virtual void OnGetGuideFrameColor(QColor& colour) { (void)colour; }
    virtual void OnGetGuideItemColor(int item, int state, QColor& colour) { (void)item, (void)state, (void)colour; }
  };

  struct ITEMDATA {
    std::string caption;
    int image = 0;
    int x = 0;
    int y = 0;
    quintptr data = 0;
    int bEnabled = 1;
  };

  explicit CMapView(QWidget* parent);
  ~CMapView() override;

  bool Create(const QRect& rect, QWidget* parent, int controlId);
  EventSink* SetEventSink(EventSink* sink);
  CMapGuiderWnd* GetGuiderWnd() { return guider_.data(); }
  // The icons by image index (the panel's 32 x 32 list).
  void SetImageList(const std::vector<QImage>* images) { images_ = images; }
  bool SetPicture(const char* path);
  const std::string& GetPicturePath() const { return picturePath_; }
  int InsertItem(int index, const std::string& caption, int image, int x, int y, quintptr value);
  bool DeleteItem(int index);
  void DeleteAllItems();
  bool SetItemPosition(int index, int x, int y);
  bool SetItemImage(int index, int image);
  bool SetItemText(int index, const std::string& caption);
  quintptr GetItemData(int index) const;
  int GetItemCount() const { return static_cast<int>(items_.size()); }
  const ITEMDATA* Item(int index) const;
  // The first icon whose record's device node has the id (the finder reads a value).
  int FindItemById(int32_t id, int32_t (*deviceIdOf)(quintptr value)) const;
  int GetPictureWidth() const;
  int GetPictureHeight() const;
  bool HasPicture() const { return !list_.bitmap.isNull(); }
  bool IsOverMap(QPoint screen) const;
  void ScreenToMap(QPoint& point) const;
  void ScrollTo(QPoint point);
  QPoint ScrollPosition() const { return -list_.pos(); }
  void SetItemEnabled(int index, bool enabled);
  bool IsItemEnabled(int index) const;
  int SelectedItem() const { return selected_; }
  void SelectItem(int index);

  // The icon at a list point, -1 for none; its box (icon and caption) in list coordinates.
  int HitTest(QPoint listPoint) const;
  QRect ItemRect(int index) const;
  CBmpListCtrl* List() { return &list_; }

  // Icon drag, as the list's mouse drives it (points in screen coordinates).
  void BeginIconDrag(int index, QPoint listGrab);
  void DragMove(QPoint screen);
  void EndIconDrag(QPoint screen);
  // The drag ends without a drop (mouse grab lost).
  void CancelIconDrag();
  bool Dragging() const { return dragIndex_ >= 0; }
  // One step of edge scrolling with the cursor at the screen point; true when it scrolled.
  bool EdgeScroll(QPoint screen, QSize screenSize);
  // The tooltip of an icon through the sink.
  std::string InfoTip(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class CBmpListCtrl;
  friend class CMapGuiderWnd;
  bool OverList(QPoint screen) const;
  bool OverGuider(QPoint screen) const;
  QPoint GuiderToMap(QPoint guiderPoint) const;
  void ScrollBy(int dx, int dy);

  QPointer<CMapGuiderWnd> guider_;  // a child of the panel; deleted with the canvas
  CBmpListCtrl list_;
  std::string picturePath_;
  EventSink* sink_ = nullptr;
  std::vector<ITEMDATA> items_;
  const std::vector<QImage>* images_ = nullptr;
  int selected_ = -1;
  // Drag state.
  int dragIndex_ = -1;
  QPoint grabOffset_;
  QPoint dragCursor_{-1, -1};  // list coordinates of the ghost, while dragging
  QTimer edgeTimer_;
  // Mouse state of the list.
  int pressedItem_ = -1;
  QPoint pressPoint_;
  friend class CMapViewTestAccess;
};

}  // namespace tavix::atlaseditor
