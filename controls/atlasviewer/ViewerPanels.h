#pragma once
// The viewer's child windows: the zoom slider (a scale and a thumb picture, drag and keys,
// position changes posted to the owner), the thumbnail window (the reduced map with the
// view's frame and a dot per node; a click moves the view), the popup frame of its panels
// and the node list panel (a tree of the document's maps and nodes).
#include <QImage>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "controls/atlasviewer/NodeCodes.h"
#include "controls/atlasviewer/ViewTransform.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"

namespace tavix::atlasviewer {

class CAtlasViewerCtrl;

// A picture's key colour (its top-left pixel) made transparent.
QImage KeyedPicture(const QImage& picture);
// The control's picture of a resource id (null for none).
QImage ViewerPicture(int id);

class CBitmapSlider : public QWidget {
 public:
  static constexpr int kPosChanging = 10449;
  static constexpr int kPosChanged = 10450;
  // message, position: what the slider posts to its owner (queued).
  using Poster = std::function<void(int message, int position)>;

  CBitmapSlider(QWidget* parent, int id);
  void SetScaleBitmap(const QImage& scale);
  void SetThumbBitmap(const QImage& thumb);
  void SetRange(int minimum, int maximum);
  void SetPos(int position);
  int GetPos() const { return position_; }
  void Enable(bool enabled);
  bool Enabled() const { return enabled_; }
  bool Dragging() const { return dragging_; }
  void SetPoster(Poster poster) { poster_ = std::move(poster); }
  const SliderGeometry& Geometry() const { return geometry_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Post(int message);

  SliderGeometry geometry_;
  QImage scale_, thumb_;
  int position_ = 0;
  int dragOffset_ = 0;
  bool dragging_ = false;
  bool enabled_ = true;
  Poster poster_;
};

class CBreviewDlg : public QWidget {
 public:
  explicit CBreviewDlg(CAtlasViewerCtrl* owner);
  // Places the window in the owner's bottom-right corner and reduces the picture; 0 for a
  // null picture, else 1.
  int SetPicture(const QImage& picture, int width, int height);
  // Moves the thumbnail button beside the window (0) or home (1); -1 without owner.
  int PlaceButton(int hidden);
  const QImage& Reduced() const { return reduced_; }
  QTimer& ButtonTimer() { return timer_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  CAtlasViewerCtrl* owner_;
  QImage reduced_;
  QTimer timer_;
};

// A child panel with a skinned frame, a title and a close button, moved by dragging.
class CPopFrame : public QWidget {
 public:
  explicit CPopFrame(QWidget* parent);
  void ClosePopup() { hide(); }
  CxSkinButton* CloseButton() const { return close_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage frame_;
  CxSkinButton* close_ = nullptr;
  CStaticEx* title_ = nullptr;
  QPoint dragFrom_{-1, -1};
};

class CNodeListDlg : public CPopFrame {
 public:
  enum Kind { kKindMap = 4, kKindDomain = 6 };
  struct NodeRec {
    int kind = 0;
    XMLMapItem* map = nullptr;   // the map that holds the item (null for a map node)
    XMLDomain* domain = nullptr; // the domain whose document holds it
    const void* item = nullptr;  // the map, or the item
  };

  explicit CNodeListDlg(CAtlasViewerCtrl* viewer);
  int AddMapNodes(XMLMapItem* map, QTreeWidgetItem* parent, XMLDomain* domain, int depth = 0);
  int AddDomainNodes(XMLDomain* domain, int depth = 0);
  QTreeWidgetItem* FindDomainItemByCode(XMLDomain* domain);
  void ClearNodes();
  int ShowNodeMap(XMLMapItem* map, XMLDomain* domain);
  QTreeWidget* Tree() const { return tree_; }
  // Double click on an item's row.
  void OpenItem(QTreeWidgetItem* item);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QTreeWidgetItem* FindDomainItem(QTreeWidgetItem* parent, int32_t domainId, int depth);
  QTreeWidgetItem* Insert(QTreeWidgetItem* parent, const std::string& caption, int image, const NodeRec& rec);

  CAtlasViewerCtrl* viewer_;
  QTreeWidget* tree_;
  std::vector<QIcon> images_;
  std::map<int, NodeRec> records_;
  int nextKey_ = 0;
};

}  // namespace tavix::atlasviewer
