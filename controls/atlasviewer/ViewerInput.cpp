// Painting the shown map and what the mouse does on it.
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include "controls/atlasviewer/CAtlasViewerCtrl.h"
#include "controls/atlasviewer/ViewerPanels.h"
#include "ui/base/CScopedLock.h"

namespace tavix::atlasviewer {

namespace {

// Kinds of the hit tests: the seven icon kinds, then sub maps and domains.
constexpr int kSubMaps = 7;
// Both values lie past the icon kinds, so they never index icons7_. HitTest takes a kind that is
// neither an icon kind nor kSubMaps as the domains.
constexpr int kDomains = 8;
// Where icons overlap, the kind named first wins. On a left click cameras and alarm devices come
// before sub maps and domains, and the remaining icon kinds come last.
const std::vector<int> kLeftOrder = {0, 1, kSubMaps, kDomains, 2, 3, 4, 5, 6};
// Sub maps move ahead of alarm devices here, so a double click where the two overlap opens the
// map.
const std::vector<int> kDoubleOrder = {0, kSubMaps, 1, kDomains, 2, 3, 4, 5, 6};
// Domains are left out, so a hit found with this order is either an icon or a sub map. The right
// button branch of mousePressEvent relies on that when it reads hit.subMap without a test.
const std::vector<int> kRightOrder = {0, 1, kSubMaps, 2, 3, 4, 5, 6};
const std::vector<int> kHoverOrder = {0, 1, 2, 3, 4, 5, 6, kSubMaps, kDomains};
// Indexed by icon kind, in the same order as icons7_ and kKindKeys. EventType does not read the
// camera entry, because a camera reports its own nodeType.
const int kKindTypes[] = {kCamera, kAlarmDev, kDoor, kAlarmInput, kAlarmOutput, kSpotInput, kSpotOutput};
// Keys into icons_ by icon kind. A camera's key depends on its type and direction, so PaintNodes
// gets it from GetIconKey for each node.
const char* const kKindKeys[] = {"", "ALARMDEV", "DOOR", "ALARMINPUT", "ALARMOUTPUT", "SPOTINPUT", "SPOTOUTPUT"};

QRect ToRect(const Box& box) { return QRect(box.left, box.top, box.Width(), box.Height()); }

bool WithCtrl(const QMouseEvent* event) { return (event->modifiers() & Qt::ControlModifier) != 0; }

}  // namespace

// ---- painting ----

void CAtlasViewerCtrl::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setClipRect(event->rect());
  painter.fillRect(event->rect(), QColor(153, 153, 153));
  // Without a map or picture the widget stays plain grey, and the code below may count on a
  // picture that is not null.
  if (!curMap_ || picture_.isNull()) return;
  // Must run before anything is placed: the target rectangle, the published transform and the
  // captions read the origin from view_.
  ComputeOrigin(view_, width(), height());
  // The last paint's transform, for tests that do not link the control: "sx sy ox oy".
  const QString transform = QString::number(view_.scaleX) + ' ' + QString::number(view_.scaleY) + ' ' +
                            QString::number(view_.originX) + ' ' + QString::number(view_.originY);
  // Written only when the text differs, so a repaint that moves nothing, such as a blink, leaves
  // the property alone.
  if (property("viewTransform").toString() != transform) setProperty("viewTransform", transform);
  if (breview_ && breview_->isVisible()) breview_->update();
  // The size is cut to whole pixels: a picture 1001 wide at scale 0.5 gives 500.
  const int w = static_cast<int>(view_.picW * view_.scaleX);
  const int h = static_cast<int>(view_.picH * view_.scaleY);
  const QRect target(view_.originX, view_.originY, w, h);
  // The picture is scaled once per zoom and size (a blink tick then copies a few pixels);
  // beyond 24 M pixels only the painted part is scaled.
  if (static_cast<int64_t>(w) * h <= 24LL * 1024 * 1024) {
    // Only the size is compared, so whoever replaces picture_ must also reset scaled_, as ShowMap
    // and ShowInvalidImage do. Otherwise a new picture of equal size would show the old pixels.
    if (scaled_.size() != QSize(w, h)) {
      // At scale 1 no scaling is done, and QImage shares its pixels, so the assignment costs no
      // second copy.
      scaled_ = w == view_.picW && h == view_.picH
                    ? picture_
                    : picture_.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    painter.drawImage(target.topLeft(), scaled_);
  } else {
    // Frees the copy kept from a smaller zoom. The limit is 25,165,824 pixels, which is 96 MiB at
    // four bytes each; a target of 6000 by 5000, 30,000,000 pixels, comes here.
    scaled_ = QImage();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture_);
  }
  // Nodes go on after the picture, or it would cover them.
  PaintNodes(painter, event->rect());
  // A negative x in trackLast_ means the mouse has not moved since the press, so there is no frame
  // to draw yet.
  if (trackMode_ && tracking_ && trackLast_.x() >= 0) {
    // Dragging up or left gives a rectangle of negative size; normalizing swaps the corners. From
    // a press at (200,150) to (120,90) the frame starts at (120,90).
    const QRect frame = QRect(press_, trackLast_).normalized();
    // XOR with the grey 153 keeps the frame visible on light and dark ground: white 255 becomes
    // 102, black 0 becomes 153, and the grey background becomes 0.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QColor(153, 153, 153));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
  }
}

// A key without a loaded icon draws nothing.
void CAtlasViewerCtrl::DrawIcon(QPainter& painter, const std::string& key, const Box& box, bool selected) {
  auto it = icons_.find(key);
  if (it == icons_.end()) return;
  painter.drawImage(ToRect(box), it->second);
  if (selected) {
    // Blended half with the highlight colour, inside the icon's own shape.
    QImage tinted = it->second.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Painting starts on a copy, since QImage detaches when written to, so the shared icon in
    // icons_ keeps its colours.
    QPainter tint(&tinted);
    tint.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    QColor highlight = palette().color(QPalette::Highlight);
    highlight.setAlpha(128);
    tint.fillRect(tinted.rect(), highlight);
    // The painter has to let go of the image before the image is drawn by the other one.
    tint.end();
    painter.drawImage(ToRect(box), tinted);
  }
}

// Takes the node's position in picture coordinates and writes the caption under the icon in rows
// of ten characters. Long captions are cut to two rows unless the node is selected.
void CAtlasViewerCtrl::DrawCaption(QPainter& painter, const std::string& text, int side, int x, int y, bool selected) {
  const QString caption = QString::fromStdString(text);
  // Counted on the QString, so a letter that takes several UTF-8 bytes does not use up several
  // places of the ten.
  const int n = static_cast<int>(caption.size());
  if (n == 0) return;
  // The strip is centred under the icon. With a side of 32 it starts (250 - 32) / 2 = 109 pixels
  // left of the icon and ends 109 pixels right of it.
  QRect line(static_cast<int>(x * view_.scaleX) + view_.originX - (250 - side) / 2,
             static_cast<int>(y * view_.scaleY) + view_.originY + side, 250, 16);
  painter.setPen(Qt::black);
  if (n <= 10) {
    painter.drawText(line, Qt::AlignCenter, caption);
    return;
  }
  // Counts the full rows. 25 characters give 2 full rows and a rest of 5; 30 or more give at least
  // 3, which is the case that gets shortened.
  const int lines = n / 10;
  if (selected || lines < 3) {
    for (int i = 0; i < lines; ++i) {
      painter.drawText(line, Qt::AlignCenter, caption.mid(i * 10, 10));
      line.translate(0, 16);
    }
    // The rest after the full rows. It is empty when the length is a multiple of ten, and then
    // nothing shows.
    painter.drawText(line, Qt::AlignCenter, caption.mid(lines * 10));
    return;
  }
  painter.drawText(line, Qt::AlignCenter, caption.left(10));
  line.translate(0, 16);
  // Seven characters and three dots fill the second row to ten again.
  painter.drawText(line, Qt::AlignCenter, caption.mid(10, 7) + QStringLiteral("..."));
}

// Paints kind by kind, and later kinds lie on top of earlier ones: cameras, alarm devices, sub
// maps, domains, then doors and the other icon kinds. Each list is locked while it is painted.
void CAtlasViewerCtrl::PaintNodes(QPainter& painter, const QRect& dirty) {
  const int position = slider_->GetPos();
  const int side = IconSide(position, iconZoom_);
  const int markSide = MarkSide(position, iconZoom_);
  // State 2 shows a steady mark in the icon's top left corner. State 3 shows the other mark only
  // while blinkOn_ is set, which makes it flash.
  auto mark = [&](const IconNode& node, const Box& box) {
    const QRect at(box.left, box.top, markSide, markSide);
    if (node.state == 2) {
      painter.drawImage(at, marks_[0]);
    } else if (node.state == 3 && blinkOn_) {
      painter.drawImage(at, marks_[1]);
    }
  };
  // What a node paints: its box and up to four caption lines of 250 pixels under it.
  auto outside = [&](const Box& box) {
    // For an icon wider than 250 pixels this offset turns negative, so the min and max below keep
    // the wider of icon and caption. With a side of 32 the tested area is 250 by 96.
    const int left = box.left - (250 - side) / 2;
    return !dirty.intersects(QRect(std::min(left, box.left), box.top, std::max(250, side), side + 4 * 16));
  };
  auto paintIcons = [&](int kind) {
    NodeList<IconNode>& list = icons7_[kind];
    CScopedLock guard(list.lock);
    for (const auto& node : list.nodes) {
      if (outside(NodeBox(view_, node->x, node->y, side))) continue;
      std::string key = kKindKeys[kind];
      // A camera whose type and direction have no icon is skipped whole, and so is a kind whose
      // icon is not loaded, so no caption stands without a picture.
      if (kind == kCameras && GetIconKey(node->nodeType, node->direction, key) != 0) continue;
      if (icons_.count(key) == 0) continue;
      const Box box = NodeBox(view_, node->x, node->y, side);
      // Doors are drawn from doorMarks_, with neither the highlight tint nor a state mark.
      if (kind == kDoors) {
        painter.drawImage(ToRect(box), doorMarks_[1]);
      } else {
        DrawIcon(painter, key, box, node->selected == 1);
        mark(*node, box);
      }
      DrawCaption(painter, node->name, side, node->x, node->y, node->selected == 1);
    }
  };
  paintIcons(kCameras);
  paintIcons(kAlarmDevs);
  {
    CScopedLock guard(subMaps_.lock);
    for (const auto& node : subMaps_.nodes) {
      const Box box = NodeBox(view_, node->x, node->y, side);
      if (outside(box)) continue;
      DrawIcon(painter, "EMAP", box, node->selected == 1);
      // The alarm flag is set in PlaceMapNodes when something on that map or further below it is
      // in the flash table.
      if (node->alarm == 1 && blinkOn_) painter.drawImage(QRect(box.left, box.top, markSide, markSide), marks_[1]);
      DrawCaption(painter, MapName(DocumentOf(curDomain_), node->map), side, node->x, node->y, node->selected == 1);
    }
  }
  {
    CScopedLock guard(domains_.lock);
    for (const auto& node : domains_.nodes) {
      const Box box = NodeBox(view_, node->x, node->y, side);
      if (outside(box)) continue;
      DrawIcon(painter, "DOMAINS", box, node->selected == 1);
      DrawCaption(painter, node->domain->title.str(), side, node->x, node->y, node->selected == 1);
    }
  }
  // Starts at the doors because cameras and alarm devices were painted above.
  for (int kind = kDoors; kind < kIconKinds; ++kind) paintIcons(kind);
}

// ---- hit tests and selection ----

CAtlasViewerCtrl::Hit CAtlasViewerCtrl::HitTest(QPoint point, const std::vector<int>& order) {
  // The pointers in a hit belong to the node lists, and the locks are released on return. They
  // hold only until the lists are cleared or placed anew, which ShowMap does.
  Hit hit;
  // Same side as in PaintNodes, so the area that reacts is the icon that was painted.
  const int side = IconSide(slider_->GetPos(), iconZoom_);
  for (int kind : order) {
    if (kind < kIconKinds) {
      CScopedLock guard(icons7_[kind].lock);
      for (const auto& node : icons7_[kind].nodes) {
        if (NodeBox(view_, node->x, node->y, side).Contains(point.x(), point.y())) {
          hit.icon = node.get();
          hit.kind = kind;
          return hit;
        }
      }
    } else if (kind == kSubMaps) {
      CScopedLock guard(subMaps_.lock);
      for (const auto& node : subMaps_.nodes) {
        if (NodeBox(view_, node->x, node->y, side).Contains(point.x(), point.y())) {
          hit.subMap = node.get();
          return hit;
        }
      }
    } else {
      CScopedLock guard(domains_.lock);
      for (const auto& node : domains_.nodes) {
        if (NodeBox(view_, node->x, node->y, side).Contains(point.x(), point.y())) {
          hit.domain = node.get();
          return hit;
        }
      }
    }
  }
  return hit;
}

void CAtlasViewerCtrl::RepaintBox(int x, int y) {
  update(ToRect(NodeBox(view_, x, y, IconSide(slider_->GetPos(), iconZoom_))));
}

// Each node is in its selection list once: only a node not yet selected is appended.
void CAtlasViewerCtrl::Select(const Hit& hit) {
  if (hit.icon) {
    if (hit.icon->selected == 0) {
      hit.icon->selected = 1;
      icons7_[hit.kind].selection.push_back(hit.icon);
    }
    RepaintBox(hit.icon->x, hit.icon->y);
  } else if (hit.subMap) {
    if (hit.subMap->selected == 0) {
      hit.subMap->selected = 1;
      subMaps_.selection.push_back(hit.subMap);
    }
    RepaintBox(hit.subMap->x, hit.subMap->y);
  } else if (hit.domain) {
    if (hit.domain->selected == 0) {
      hit.domain->selected = 1;
      domains_.selection.push_back(hit.domain);
    }
    RepaintBox(hit.domain->x, hit.domain->y);
  }
}

// Walks the selection lists and not all nodes, and asks for a repaint of each icon. The selected
// nodes must still exist, so this has to come before their lists are emptied.
void CAtlasViewerCtrl::ClearSelection() {
  for (auto& list : icons7_) {
    for (IconNode* node : list.selection) {
      node->selected = 0;
      RepaintBox(node->x, node->y);
    }
    list.selection.clear();
  }
  for (SubMapNode* node : subMaps_.selection) {
    node->selected = 0;
    RepaintBox(node->x, node->y);
  }
  subMaps_.selection.clear();
  for (DomainNode* node : domains_.selection) {
    node->selected = 0;
    RepaintBox(node->x, node->y);
  }
  domains_.selection.clear();
}

// Adds the icons in the frame to what is already selected. Sub maps and domains are not taken by a
// frame.
void CAtlasViewerCtrl::SelectInFrame() {
  if (!curMap_) return;
  const int left = std::min(press_.x(), trackLast_.x());
  const int right = std::max(press_.x(), trackLast_.x());
  const int top = std::min(press_.y(), trackLast_.y());
  const int bottom = std::max(press_.y(), trackLast_.y());
  const int side = IconSide(slider_->GetPos(), iconZoom_);
  for (int kind = 0; kind < kIconKinds; ++kind) {
    CScopedLock guard(icons7_[kind].lock);
    for (const auto& node : icons7_[kind].nodes) {
      const Box box = NodeBox(view_, node->x, node->y, side);
      // The top left corner of the icon decides, with the left and top edges counted in and the
      // right and bottom ones out. In a frame from 100 to 200 an icon starting at 100 is taken and
      // one starting at 200 is not.
      if (left <= box.left && box.left < right && top <= box.top && box.top < bottom && node->selected == 0) {
        node->selected = 1;
        icons7_[kind].selection.push_back(node.get());
      }
    }
  }
}

// Codes come grouped by icon kind and, within a kind, in the order they were selected. Each one
// ends with "#", as in "A1#B2#".
std::string CAtlasViewerCtrl::MakeSelectedNodeList() {
  std::string list;
  for (auto& kind : icons7_) {
    for (const IconNode* node : kind.selection) list += node->code + "#";
  }
  return list;
}

// For a camera this is the type given at placing, which may come from the host's override and not
// from the document.
int CAtlasViewerCtrl::EventType(const Hit& hit) const {
  if (!hit.icon) return 0;
  return hit.kind == kCameras ? hit.icon->nodeType : kKindTypes[hit.kind];
}

// ---- the mouse ----

void CAtlasViewerCtrl::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const int32_t mapId = curMap_ ? curMap_->id : -1;
  if (event->button() == Qt::LeftButton) {
    leftDown_ = true;
    // Start of a possible drag or frame; mouseReleaseEvent and SelectInFrame measure from it.
    press_ = p;
    if (trackMode_) {
      // A press alone makes no frame. The first move with the button down sets tracking_.
      tracking_ = false;
      trackLast_ = QPoint(-1, -1);
      setCursor(Qt::CrossCursor);
    }
    const Hit hit = HitTest(p, kLeftOrder);
    // An empty spot clears the selection even with Ctrl held. leftDown_ stays set, so a drag of
    // the map can follow.
    if (!hit.Any()) {
      ClearSelection();
      return;
    }
    if (!trackMode_) setCursor(Qt::PointingHandCursor);
    // A plain click replaces the selection. With Ctrl the node is added, and a node already
    // selected stays so.
    if (!WithCtrl(event)) ClearSelection();
    Select(hit);
    // A domain is selected by a click but fires no event.
    if (hit.icon) {
      events.Fire(atlasviewer::kOnCameraSelected, {int64_t{EventType(hit)}, hit.icon->code});
    } else if (hit.subMap) {
      events.Fire(atlasviewer::kOnSubMapSelected, {int64_t{hit.subMap->map->id}, int64_t{-1}});
    }
    return;
  }
  if (event->button() == Qt::RightButton) {
    const Hit hit = HitTest(p, kRightOrder);
    if (!hit.Any()) {
      ClearSelection();
      events.Fire(atlasviewer::kOnRBtnDownOnCtrl, {int64_t{0}, int64_t{0}, std::string(), int64_t{mapId}});
      return;
    }
    const bool selected = hit.icon ? hit.icon->selected == 1 : hit.subMap->selected == 1;
    // A right click on a selected node keeps the whole selection, so a menu of the host can act on
    // the group.
    if (!selected) {
      if (!WithCtrl(event)) ClearSelection();
      Select(hit);
    }
    if (hit.icon) {
      // In frame mode the host gets the codes of all selected icons in one event, not just the
      // icon under the mouse.
      if (trackMode_) {
        const std::string list = MakeSelectedNodeList();
        if (!list.empty()) events.Fire(atlasviewer::kOnTrackFrame, {list, int64_t{0}});
      } else {
        events.Fire(atlasviewer::kOnRBtnDownOnCtrl, {int64_t{1}, int64_t{EventType(hit)}, hit.icon->code, int64_t{mapId}});
      }
    } else {
      events.Fire(atlasviewer::kOnRBtnDownOnCtrl,
                  {int64_t{1}, int64_t{kSubMap}, std::string(), int64_t{hit.subMap->map->id}});
    }
    return;
  }
  // Frame mode can be switched only while a real map picture is shown. Clearing leftDown_ keeps a
  // button that is still held from starting a frame at an old press point.
  if (event->button() == Qt::MiddleButton && picState_ == 1) {
    trackMode_ = !trackMode_;
    tracking_ = false;
    leftDown_ = false;
  }
}

void CAtlasViewerCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  leftDown_ = false;
  unsetCursor();
  if (trackMode_ && tracking_) {
    tracking_ = false;
    // Reads press_ and trackLast_, so both are reset only afterwards.
    SelectInFrame();
    update();
    press_ = QPoint(-1, -1);
    trackLast_ = QPoint(-1, -1);
    return;
  }
  if (p == press_) return;
  // The map does not follow the mouse: it moves once, on release, by the whole distance from the
  // press.
  if (DragMap(view_, p.x() - press_.x(), p.y() - press_.y())) InvalidateMap();
}

void CAtlasViewerCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends a double click in place of the second press, so without this the second of two quick
  // right or middle clicks would be lost.
  if (event->button() != Qt::LeftButton) {
    mousePressEvent(event);
    return;
  }
  leftDown_ = true;
  const Hit hit = HitTest(event->position().toPoint(), kDoubleOrder);
  if (!hit.Any()) {
    ClearSelection();
    return;
  }
  setCursor(Qt::PointingHandCursor);
  if (!WithCtrl(event)) ClearSelection();
  if (hit.icon) {
    Select(hit);
    // An icon in state 2 can be selected by a double click but is not reported.
    if (hit.icon->state != 2) {
      events.Fire(atlasviewer::kOnCameraDoubleClicked, {int64_t{EventType(hit)}, hit.icon->code});
    }
    return;
  }
  if (hit.subMap) {
    XMLMapItem* child = curMap_ ? curMap_->FindSubMap(hit.subMap->map->id) : nullptr;
    // ShowMap also returns 0 when it put up the placeholder, so such a map enters the history too.
    if (child && ShowMap(child, true) == 0) history_.Add(child, curDomain_);
    return;
  }
  // Taken out of the node first: ShowMap places the nodes anew, and the node that was hit is gone
  // after it.
  XMLDomain* domain = hit.domain->domain;
  if (domain->entered == 1 && FirstRootMap(domain->subDocument.get())) {
    XMLMapItem* root = FirstRootMap(domain->subDocument.get());
    // The domain and its folder must be set before ShowMap, which looks up the image and the
    // picture path through them.
    curDomain_ = domain;
    MakeDomainCode(domain, domainDir_);
    if (ShowMap(root, true) == 0) history_.Add(root, domain);
    return;
  }
  // The domain has no document with a map yet. The host learns its code; LoadDomainXML is the call
  // that brings one in.
  std::string code;
  MakeDomainCode(domain, code);
  events.Fire(atlasviewer::kOnDomainXmlNotFound, {code, int64_t{0}});
}

void CAtlasViewerCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // The frame is drawn in paintEvent, so a move just stores the corner and asks for a repaint;
  // tips are not looked up meanwhile.
  if (trackMode_ && leftDown_) {
    trackLast_ = p;
    tracking_ = true;
    update();
    return;
  }
  const Hit hit = HitTest(p, kHoverOrder);
  std::string tip;
  bool have = false;
  if (hit.icon) {
    tip = hit.icon->name;
    have = true;
  } else if (hit.subMap) {
    XMLMapParser* document = DocumentOf(curDomain_);
    if (document && document->FindImage(hit.subMap->map->id)) {
      tip = MapName(document, hit.subMap->map);
      have = true;
    }
  } else if (hit.domain) {
    tip = hit.domain->domain->title.str();
    have = true;
  }
  if (hit.Any()) {
    if (have) setToolTip(QString::fromStdString(tip));
    // While the left button is down the cursor chosen at the press stays.
    if (!leftDown_) setCursor(Qt::PointingHandCursor);
  } else {
    setToolTip(QString());
    if (!leftDown_) unsetCursor();
  }
}

void CAtlasViewerCtrl::wheelEvent(QWheelEvent* event) {
  const WheelStep step = WheelZoom(view_, event->angleDelta().y(), picState_);
  if (step.zoomed) view_.scaleX = view_.scaleY = step.scale;
  // A negative position means the slider is to stay where it is.
  if (step.sliderPos >= 0) slider_->SetPos(step.sliderPos);
  if (step.zoomed || (picState_ == 1 && step.passOn)) {
    // A zoom ends a frame in progress, since its corners were taken at the old scale.
    tracking_ = false;
    InvalidateMap();
  }
  // Accepted in each case, so the wheel does not also scroll a parent widget.
  event->accept();
}

}  // namespace tavix::atlasviewer
