/*
 * Draws and drives the viewer's auxiliary widgets: a bitmap slider, a thumbnail of the whole
 * picture, a skinned popup frame and, built on that frame, a tree of the map's contents. The
 * slider is self-contained and reports through a callback, while the thumbnail and the tree hold a
 * pointer to the viewer, read its view state or document, and send navigation back to it. Tree
 * items carry integer keys into a table of records that point into the document, so items and
 * records have to be filled and cleared together.
 */
#include "controls/atlasviewer/ViewerPanels.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <map>

#include "controls/atlasviewer/CAtlasViewerCtrl.h"
#include "tools/skingen/ViewerPictures.h"

namespace tavix::atlasviewer {

// Makes the background transparent by taking the top-left pixel as the key colour and zeroing each
// pixel that matches it, alpha included. The caller's image stays unchanged because the non-const
// scanLine() detaches shared pixel data.
QImage KeyedPicture(const QImage& picture) {
  if (picture.isNull()) return {};
  QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  // Copied before the loop because pixel (0, 0) is itself the first one cleared.
  const QRgb key = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // The mask drops alpha from the comparison, so with key 0xFFFF00FF a pixel 0x80FF00FF is
      // cleared as well.
      if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF)) row[x] = 0;
    }
  }
  return image;
}

// Renders each id on first request and then serves it from a cache that lasts for the life of the
// process. Nothing locks the map, so calls must stay on one thread. The returned QImage shares its
// pixels with the cached one until either is modified.
QImage ViewerPicture(int id) {
  static std::map<int, QImage> cache;
  auto it = cache.find(id);
  if (it == cache.end()) it = cache.emplace(id, skingen::RenderViewerPicture(id)).first;
  return it->second;
}

// ---- the zoom slider ----

CBitmapSlider::CBitmapSlider(QWidget* parent, int id) : QWidget(parent) {
  setObjectName(QStringLiteral("ZoomSlider"));
  setProperty("controlId", id);
  setFocusPolicy(Qt::ClickFocus);
  setAttribute(Qt::WA_TranslucentBackground);
}

// The scale dictates the widget's size, and its height becomes the track length used by geometry_.
// A null image leaves the earlier scale and size in place.
void CBitmapSlider::SetScaleBitmap(const QImage& scale) {
  if (scale.isNull()) return;
  scale_ = KeyedPicture(scale);
  geometry_.extent = scale.height();
  resize(scale.size());
}

void CBitmapSlider::SetThumbBitmap(const QImage& thumb) {
  if (thumb.isNull()) return;
  thumb_ = KeyedPicture(thumb);
  geometry_.thumb = thumb.height();
  // Without a scale the widget's current height serves as the track length; a later SetScaleBitmap
  // replaces it.
  if (scale_.isNull()) geometry_.extent = height();
}

// Re-clamps the position, since the new limits may exclude the old value. No message is posted for
// that change.
void CBitmapSlider::SetRange(int minimum, int maximum) {
  geometry_.minimum = minimum;
  geometry_.maximum = maximum;
  position_ = geometry_.Clamp(position_);
}

// Moves the thumb without calling the poster, so code that sets the position gets no notification
// back. Input handlers post for themselves.
void CBitmapSlider::SetPos(int position) {
  position_ = geometry_.Clamp(position);
  update();
}

void CBitmapSlider::Enable(bool enabled) {
  enabled_ = enabled;
  // Disabling in mid-drag has to end the drag here, because mouseReleaseEvent ignores events while
  // disabled. No kPosChanged follows in that case.
  if (!enabled && dragging_) {
    dragging_ = false;
    releaseMouse();
  }
  update();
}

// Hands over position_ as it stands, so callers must update it first. Without a poster the message
// is dropped.
void CBitmapSlider::Post(int message) {
  if (poster_) poster_(message, position_);
}

void CBitmapSlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!scale_.isNull()) painter.drawImage(0, 0, scale_);
  // A disabled slider shows its scale without a thumb.
  if (!thumb_.isNull() && enabled_) {
    const int centre = geometry_.ThumbCentre(position_);
    painter.drawImage(0, centre - thumb_.height() / 2, thumb_);
  }
  if (enabled_ && hasFocus()) {
    painter.setPen(QPen(QColor(60, 60, 60), 1, Qt::DotLine));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size, so
    // it is shrunk by one to stay inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void CBitmapSlider::mousePressEvent(QMouseEvent* event) {
  if (!enabled_ || event->button() != Qt::LeftButton) return;
  setFocus();
  dragging_ = true;
  const int c0 = geometry_.ThumbCentre(position_);
  const int q = event->position().toPoint().y();
  // Keeps the thumb from jumping when it is grabbed off centre. With a thumb 20 high centred at
  // 50, a press at 55 stores offset 5 and the requested centre stays 50; a press at 80 is outside
  // the thumb, stores 0 and asks for centre 80.
  dragOffset_ = std::abs(q - c0) <= geometry_.thumb / 2 ? q - c0 : 0;
  // Reuses the move logic so that a press on the bare track moves the thumb at once. dragging_ and
  // dragOffset_ must already be set.
  mouseMoveEvent(event);
  update();
}

// Works in thumb-centre pixels and converts to a position last. An unchanged centre returns early,
// so small movements held by the clamp post nothing.
void CBitmapSlider::mouseMoveEvent(QMouseEvent* event) {
  if (!enabled_ || !dragging_) return;
  const int centre = geometry_.ClampCentre(event->position().toPoint().y() - dragOffset_);
  if (centre == geometry_.ThumbCentre(position_)) return;
  position_ = geometry_.PositionAt(centre);
  update();
  Post(kPosChanging);
}

// Ends the drag and reports the final value as kPosChanged, whereas movement during the drag
// reports kPosChanging.
void CBitmapSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (!enabled_ || event->button() != Qt::LeftButton) return;
  dragging_ = false;
  update();
  Post(kPosChanged);
}

void CBitmapSlider::keyPressEvent(QKeyEvent* event) {
  if (!enabled_) return;
  int position = position_;
  switch (event->key()) {
    case Qt::Key_PageUp: position -= geometry_.page; break;
    case Qt::Key_PageDown: position += geometry_.page; break;
    case Qt::Key_End: position = geometry_.maximum; break;
    case Qt::Key_Home: position = geometry_.minimum; break;
    case Qt::Key_Right:
    case Qt::Key_Down: position += 1; break;
    case Qt::Key_Left:
    case Qt::Key_Up: position -= 1; break;
    default: QWidget::keyPressEvent(event); return;
  }
  // The steps above may overshoot the range; SetPos clamps them. kPosChanged is posted even if the
  // position was already at its limit.
  SetPos(position);
  Post(kPosChanged);
}

// ---- the thumbnail window ----

CBreviewDlg::CBreviewDlg(CAtlasViewerCtrl* owner) : QWidget(owner), owner_(owner) {
  setObjectName(QStringLiteral("Thumbnail"));
  timer_.setSingleShot(true);
  timer_.setInterval(5000);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] {
    if (isVisible() && owner_) {
      if (QWidget* button = owner_->ThumbnailButton()) button->hide();
    }
  });
}

// Places the window from the viewer's size and the requested width and height, then makes a
// reduced copy to fit. Returns 0 for a null picture and 1 otherwise.
int CBreviewDlg::SetPicture(const QImage& picture, int width, int height) {
  if (picture.isNull()) return 0;
  if (owner_) {
    const ThumbPlace place = PlaceThumbnail(owner_->width(), owner_->height(), width, height);
    setGeometry(place.window.left, place.window.top, place.window.Width(), place.window.Height());
    // The viewer keeps its own rectangle, which PlaceThumbnail returns separately from the window
    // geometry.
    owner_->ThumbnailRect() = QRect(QPoint(place.stored.left, place.stored.top),
                                    QSize(place.stored.Width(), place.stored.Height()));
  }
  if (this->width() > 0 && this->height() > 0) {
    // Must follow setGeometry, because size() is the target. The aspect ratio is ignored, so the
    // picture fills the window exactly.
    reduced_ = picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return 1;
}

// With hidden equal to 1 the button returns to its home rectangle; any other value puts it beside
// the thumbnail and starts the hide timer. Returns -1 if there is no viewer or button.
int CBreviewDlg::PlaceButton(int hidden) {
  if (!owner_) return -1;
  QWidget* button = owner_->ThumbnailButton();
  if (!button) return -1;
  const QRect home = owner_->ThumbnailButtonHome();
  if (hidden == 1) {
    button->setGeometry(home);
  } else {
    const ViewState& view = owner_->View();
    // In an 800 by 600 view with a 200 by 150 thumbnail and a button 20 high, this gives x = 800 -
    // 200 - 10 = 590 and y = 600 - 75 - 10 = 515.
    button->setGeometry(view.viewW - width() - 10, view.viewH - height() / 2 - home.height() / 2, home.width(),
                        home.height());
    timer_.start();
  }
  button->show();
  button->raise();
  owner_->setFocus();
  return 0;
}

// Layers the reduced picture, the frame marking the visible part of the map, and a red square for
// each node position the viewer reports.
void CBreviewDlg::paintEvent(QPaintEvent*) {
  if (!owner_) return;
  QPainter painter(this);
  const int tw = width();
  const int th = height();
  if (!reduced_.isNull()) painter.drawImage(0, 0, reduced_);
  int W = 0, H = 0, ox = 0, oy = 0, cw = 0, ch = 0;
  owner_->GetViewGeometry(W, H, ox, oy, cw, ch);
  const Box frame = ThumbFrame(tw, th, W, H, ox, oy, cw, ch);
  painter.setPen(QColor(0, 128, 128));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(frame.left, frame.top, std::max(0, frame.Width() - 1), std::max(0, frame.Height() - 1));
  const ViewState& view = owner_->View();
  // The marker scaling below divides by the picture size.
  if (view.picW <= 0 || view.picH <= 0) return;
  owner_->VisitNodePositions([&](int x, int y) {
    // Maps picture coordinates to thumbnail pixels: with a thumbnail 200 wide and a picture 2000
    // wide, x = 1000 lands at 100. The result is the marker's top-left corner, not its centre.
    const int mx = static_cast<int>(static_cast<double>(tw * x) / view.picW);
    const int my = static_cast<int>(static_cast<double>(th * y) / view.picH);
    painter.fillRect(mx, my, 5, 5, QColor(255, 0, 0));
  });
}

void CBreviewDlg::mousePressEvent(QMouseEvent* event) {
  if (!owner_ || event->button() != Qt::LeftButton) return;
  PlaceButton(0);
  timer_.start();
}

// Turns a click into a picture point and centres the viewer on it. Nothing happens at the minimum
// scale or unless PicState() is 1.
void CBreviewDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (!owner_ || event->button() != Qt::LeftButton) return;
  const ViewState& view = owner_->View();
  if (owner_->PicState() != 1 || view.scaleX == view.minScale) return;
  if (view.picW == 0 || view.picH == 0) return;
  int W = 0, H = 0, ox = 0, oy = 0, cw = 0, ch = 0;
  owner_->GetViewGeometry(W, H, ox, oy, cw, ch);
  int px = 0, py = 0;
  const QPoint p = event->position().toPoint();
  ThumbClickTarget(width(), height(), W, H, ox, oy, cw, ch, p.x(), p.y(), px, py);
  owner_->CenterViewOn(px, py);
}

// ---- the popup frame ----

namespace {

// Cuts a full-height strip from column left up to, but not including, right. Bounds 30 and 61 give
// 31 columns, the width resizeEvent gives the close button.
QImage Part(const QImage& source, int left, int right) { return source.copy(left, 0, right - left, source.height()); }

}  // namespace

CPopFrame::CPopFrame(QWidget* parent) : QWidget(parent), frame_(ViewerPicture(270)) {
  setAutoFillBackground(false);
  title_ = new CStaticEx(this);
  title_->Create(QRect(), this, 11024);
  title_->SetTextColor(0);
  // Lets presses on the title fall through to the frame, so the popup can be dragged by its
  // caption.
  title_->setAttribute(Qt::WA_TransparentForMouseEvents);
  close_ = new CxSkinButton(this);
  close_->Create(QRect(), this, 11025);
  const QImage normal = Part(ViewerPicture(304), 30, 61);
  const QImage pressed = Part(ViewerPicture(303), 30, 61);
  const QImage hover = Part(ViewerPicture(301), 30, 61);
  const QImage disabled = Part(ViewerPicture(302), 30, 61);
  close_->SetSkin(&normal, &pressed, &hover, &disabled, 0, 1, 0, 0, 0);
  QObject::connect(close_, &QAbstractButton::clicked, this, [this] { ClosePopup(); });
}

void CPopFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 6, 6);
  // The mask cuts the corners off the widget itself, so they neither paint nor take mouse input.
  setMask(QRegion(path.toFillPolygon().toPolygon()));
  title_->setGeometry(10, 2, width() / 2, 16);
  close_->setGeometry(width() - 10 - 31, 0, 31, 18);
}

// Draws the frame bitmap in eight pieces: corners at their own size, edges stretched between them,
// and the plain fill showing in the middle. The borders are 12 wide at the sides, 30 high at the
// top and 25 at the bottom, hence 55 for both. At 240 by 340 the top edge is 216 wide and the
// sides are 285 high.
void CPopFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(61, 61, 61));
  if (frame_.isNull()) return;
  const int W = width(), H = height(), w = frame_.width(), h = frame_.height();
  auto piece = [&](QRect target, QRect source) {
    // Small windows can make the stretched pieces zero or negative in size; those are skipped.
    if (target.width() > 0 && target.height() > 0) painter.drawImage(target, frame_, source);
  };
  piece({0, 0, 12, 30}, {0, 0, 12, 30});
  piece({W - 12, 0, 12, 30}, {w - 12, 0, 12, 30});
  piece({12, 0, W - 24, 30}, {12, 0, w - 24, 30});
  piece({0, H - 25, 12, 25}, {0, h - 25, 12, 25});
  piece({0, 30, 12, H - 55}, {0, 30, 12, h - 55});
  piece({W - 12, H - 25, 12, 25}, {w - 12, h - 25, 12, 25});
  piece({12, H - 25, W - 24, 25}, {12, h - 25, w - 24, 25});
  piece({W - 12, 30, 12, H - 55}, {w - 12, 30, 12, h - 55});
}

void CPopFrame::mousePressEvent(QMouseEvent* event) {
  // Stores the difference between the global pointer and pos(). For a child widget pos() is
  // relative to the parent, and the difference absorbs the parent's origin, so the move handler
  // can subtract it directly.
  if (event->button() == Qt::LeftButton) dragFrom_ = event->globalPosition().toPoint() - pos();
}

void CPopFrame::mouseMoveEvent(QMouseEvent* event) {
  // A negative x stands for no drag, which is the value the release handler stores.
  if (dragFrom_.x() < 0 || !(event->buttons() & Qt::LeftButton)) return;
  QPoint to = event->globalPosition().toPoint() - dragFrom_;
  QWidget* parent = isWindow() ? nullptr : parentWidget();
  if (parent) {
    // Keeps a child popup inside its parent: 240 wide in a parent of 800, x stays within 0 to 560.
    // The inner max matters when the popup is larger than the parent, since std::clamp requires
    // the lower bound not to exceed the upper.
    to.setX(std::clamp(to.x(), 0, std::max(0, parent->width() - width())));
    to.setY(std::clamp(to.y(), 0, std::max(0, parent->height() - height())));
  }
  move(to);
}

void CPopFrame::mouseReleaseEvent(QMouseEvent*) { dragFrom_ = QPoint(-1, -1); }

// ---- the node list ----

CNodeListDlg::CNodeListDlg(CAtlasViewerCtrl* viewer) : CPopFrame(viewer), viewer_(viewer) {
  // A frameless window owned by the viewer, so that it can open beside the map.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setObjectName(QStringLiteral("NodeList"));
  resize(240, 340);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("NodeTree"));
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setIconSize(QSize(16, 16));
  tree_->setFrameShape(QFrame::NoFrame);
  tree_->setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(61,61,61); color: rgb(200,200,200); }"));
  // Order matters: Insert is given positions in this list, not picture ids. Maps use position 4,
  // for example, which is picture 284.
  for (int id : {268, 280, 201, 288, 284, 285, 276, 283, 285, 280, 268, 288, 283}) {
    images_.push_back(QIcon(QPixmap::fromImage(
        ViewerPicture(id).scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))));
  }
  QObject::connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) { OpenItem(item); });
  // Lays out the tree now; the null event skips the base class handling, which needs a real one.
  resizeEvent(nullptr);
}

void CNodeListDlg::resizeEvent(QResizeEvent* event) {
  if (event) CPopFrame::resizeEvent(event);
  // Fits the tree inside the frame's borders: 12 at each side, 30 at the top and 25 at the bottom.
  if (tree_) tree_->setGeometry(12, 30, std::max(0, width() - 24), std::max(0, height() - 55));
}

// Creates an item, at top level if parent is null, and links it to a copy of rec through a fresh
// key in Qt::UserRole. The record holds raw pointers into the document, so the list must be
// cleared before those objects are destroyed. An image index out of range just leaves the item
// without an icon.
QTreeWidgetItem* CNodeListDlg::Insert(QTreeWidgetItem* parent, const std::string& caption, int image,
                                      const NodeRec& rec) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
  item->setText(0, QString::fromStdString(caption));
  if (image >= 0 && image < static_cast<int>(images_.size())) item->setIcon(0, images_[image]);
  const int key = ++nextKey_;
  records_[key] = rec;
  item->setData(0, Qt::UserRole, key);
  return item;
}

// Adds a node for the map, then its devices, domains and submaps, recursing for the last two. A
// null domain selects the viewer's main document. Returns -101 without a map or viewer, and -1 if
// the depth limit is passed or the document or the map's image is missing; the whole branch is
// then left out. Results of nested calls are ignored, so one failed branch doesn't stop its
// siblings.
int CNodeListDlg::AddMapNodes(XMLMapItem* map, QTreeWidgetItem* parent, XMLDomain* domain, int depth) {
  if (!map || !viewer_) return -101;
  if (depth > kMaxDepth) return -1;
  XMLMapParser* document = domain ? domain->subDocument.get() : &viewer_->Document();
  if (!document) return -1;
  const emap::XMLImage* image = document->FindImage(map->id);
  if (!image) return -1;
  QTreeWidgetItem* node = Insert(parent, image->name.str(), 4, NodeRec{kKindMap, nullptr, domain, map});
  for (const auto& [id, camera] : map->cameras().Entries()) {
    std::string code;
    MakeNodeCode(id, domain, kCamera, code);
    NodeInfo info;
    if (viewer_->GetCameraInfo(code, info) != 0) continue;
    // A positive override from the viewer wins over the type in the document. Types 2, 3 and 10
    // keep their own kind and icon, and the rest become kind 1: type 7 without an override gives
    // kind 1 and icon 1, while an override of 10 gives kind 10 and icon 7.
    const int type = info.typeOverride > 0 ? info.typeOverride : camera->type;
    const int kind = (type == 2 || type == 3 || type == 10) ? type : 1;
    const int index = kind == 2 ? 2 : kind == 3 ? 3 : kind == 10 ? 7 : 1;
    Insert(node, info.name, index, NodeRec{kind, map, domain, camera.get()});
  }
  for (const auto& [id, device] : map->alarmDevs().Entries()) {
    std::string code;
    MakeNodeCode(id, domain, kAlarmDev, code);
    NodeInfo info;
    if (viewer_->GetAlarmDevInfo(code, info) != 0) continue;
    Insert(node, info.name, 5, NodeRec{kAlarmDev, map, domain, device.get()});
  }
  for (const auto& [id, item] : map->doors().Entries()) Insert(node, "", 5, NodeRec{kDoor, map, domain, item.get()});
  for (const auto& [id, item] : map->alarmInputs().Entries()) {
    Insert(node, "", 5, NodeRec{kAlarmInput, map, domain, item.get()});
  }
  for (const auto& [id, item] : map->alarmOutputs().Entries()) {
    Insert(node, "", 5, NodeRec{kAlarmOutput, map, domain, item.get()});
  }
  for (const auto& [id, item] : map->spotInputs().Entries()) {
    Insert(node, "", 5, NodeRec{kSpotInput, map, domain, item.get()});
  }
  for (const auto& [id, item] : map->spotOutputs().Entries()) {
    Insert(node, "", 5, NodeRec{kSpotOutput, map, domain, item.get()});
  }
  for (const auto& [id, inner] : map->domains().Entries()) {
    // An untitled domain is skipped together with its contents.
    if (inner->title.empty()) continue;
    QTreeWidgetItem* item = Insert(node, inner->title.str(), 6, NodeRec{kKindDomain, map, domain, inner.get()});
    // Domains not yet entered get a bare item; AddDomainNodes can fill it in later.
    if (inner->entered == 1) {
      if (XMLMapItem* root = FirstRootMap(inner->subDocument.get())) AddMapNodes(root, item, inner.get(), depth + 1);
    }
  }
  for (const auto& [id, child] : map->subMaps().Entries()) AddMapNodes(child.get(), node, domain, depth + 1);
  // Only the outermost call expands the tree, once its branch is complete.
  if (depth == 0) tree_->expandToDepth(1);
  return 0;
}

// Checks all direct children before descending, so a match at this level wins over a deeper one.
// An id of 0 is treated as not found.
QTreeWidgetItem* CNodeListDlg::FindDomainItem(QTreeWidgetItem* parent, int32_t domainId, int depth) {
  if (!parent || domainId == 0 || depth > kMaxDepth) return nullptr;
  for (int i = 0; i < parent->childCount(); ++i) {
    QTreeWidgetItem* child = parent->child(i);
    auto it = records_.find(child->data(0, Qt::UserRole).toInt());
    if (it != records_.end() && it->second.kind == kKindDomain &&
        static_cast<const XMLDomain*>(it->second.item)->id == domainId) {
      return child;
    }
  }
  for (int i = 0; i < parent->childCount(); ++i) {
    if (QTreeWidgetItem* found = FindDomainItem(parent->child(i), domainId, depth + 1)) return found;
  }
  return nullptr;
}

// Collects the chain of enclosing domains from the inside out, then walks it in reverse, searching
// each id beneath the item found before. For domain 7 inside domain 3 it finds 3 first and then 7
// below it, so a 7 under another outer domain isn't picked. The size check also ends the loop if
// the previous links form a cycle.
QTreeWidgetItem* CNodeListDlg::FindDomainItemByCode(XMLDomain* domain) {
  if (!domain || !viewer_) return nullptr;
  std::vector<const XMLDomain*> chain;
  for (const XMLDomain* d = domain; d && chain.size() <= static_cast<size_t>(kMaxDepth); d = d->previous) {
    chain.push_back(d);
  }
  QTreeWidgetItem* at = tree_->topLevelItem(0);
  for (auto it = chain.rbegin(); it != chain.rend() && at; ++it) at = FindDomainItem(at, (*it)->id, 0);
  return at;
}

// Fills in the item of a domain that has been entered since the tree was built. Returns -1 for
// null, -2 if the domain isn't entered, has no document or has no item, -3 if it has no root map,
// and otherwise the result of AddMapNodes.
int CNodeListDlg::AddDomainNodes(XMLDomain* domain, int depth) {
  if (!domain) return -1;
  if (domain->entered != 1 || !domain->subDocument) return -2;
  QTreeWidgetItem* item = FindDomainItemByCode(domain);
  if (!item) return -2;
  XMLMapItem* root = FirstRootMap(domain->subDocument.get());
  if (!root) return -3;
  const int result = AddMapNodes(root, item, domain, depth);
  tree_->update();
  return result;
}

// Both go together, since item keys are meaningless without their records. nextKey_ keeps
// counting, so keys aren't reused after a clear.
void CNodeListDlg::ClearNodes() {
  tree_->clear();
  records_.clear();
}

int CNodeListDlg::ShowNodeMap(XMLMapItem* map, XMLDomain* domain) {
  if (!map || !viewer_) return -1;
  return viewer_->ShowNodeMap(map, domain);
}

void CNodeListDlg::OpenItem(QTreeWidgetItem* item) {
  if (!item) return;
  auto it = records_.find(item->data(0, Qt::UserRole).toInt());
  if (it == records_.end()) return;
  // A copy, so it stays valid if showing the map leads to the list being cleared.
  const NodeRec rec = it->second;
  // Accepts kinds 1 to 6 and 10 to 15.
  if (rec.kind < 1 || rec.kind > 15 || (rec.kind >= 7 && rec.kind <= 9)) return;
  if (rec.kind == kKindMap) {
    // For a map the record's item is the map itself and rec.map is null. Other kinds open the map
    // that contains them.
    ShowNodeMap(static_cast<XMLMapItem*>(const_cast<void*>(rec.item)), rec.domain);
  } else {
    ShowNodeMap(rec.map, rec.domain);
  }
}

}  // namespace tavix::atlasviewer
