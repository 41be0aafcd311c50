// The editor panel's edit actions: dragging from the trees onto the canvas, placing and
// moving nodes, the canvas's sink, the context menu, property dialogs, deleting, saving,
// clearing all maps and the picture library.
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "controls/atlaseditor/CEditMapDev.h"
#include "controls/emap/EmapFields.h"
#include "controls/atlaseditor/model/DropGrid.h"
#include "controls/atlaseditor/model/EditorSave.h"
#include "controls/atlaseditor/model/EditorTexts.h"
#include "controls/atlaseditor/model/NodeIcons.h"
#include "controls/atlaseditor/model/PictureNames.h"
#include "platform/Log.h"
#include "platform/com/AtlasEditorContract.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ModalService.h"

namespace tavix::atlaseditor {

// ---- dragging from the trees ----

void CEditMapDev::OnTreeBeginDrag(CTreeCtrlEx* tree, QTreeWidgetItem* item, QPoint) {
  // Dragging is an edit-mode action, so in view mode nothing is grabbed and no drag state is set.
  if (!editMode_ || !tree || !item) return;
  tree->setFocus();
  tree->SetDropTarget(item);
  // A non-null dragTree_ is the mark of a running drag: the mouse handlers below test it to choose
  // between the drag and the base class.
  dragTree_ = tree;
  setCursor(Qt::ForbiddenCursor);
  setMouseTracking(true);  // a move without the button tells of a release elsewhere
  // With the mouse grabbed, moves and the release reach this panel even when the cursor is over
  // the canvas or outside the window. CancelTreeDrag must give the grab back.
  grabMouse();
  // The dragged item follows the cursor: its icon and text on a small window of its own.
  auto* image = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
  image->setObjectName(QStringLiteral("EditorDragImage"));
  // The image moves close to the cursor, so it must let mouse events through and not become their
  // target.
  image->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Closing the label also deletes it. It has no parent that would do so, which is why
  // CancelTreeDrag calls close() on it.
  image->setAttribute(Qt::WA_DeleteOnClose);
  const QPixmap icon = item->icon(0).pixmap(16, 16);
  // The width is icon, gap, text, gap: a 16 pixel icon and a 50 pixel text give 16 + 6 + 50 + 6 =
  // 78. In the height of 20, the icon drawn at y 2 keeps 2 pixels above and below.
  QPixmap face(icon.width() + 6 + image->fontMetrics().horizontalAdvance(item->text(0)) + 6, 20);
  face.fill(QColor(255, 255, 255, 200));
  {
    // The painter lives in its own block so that it has finished with the pixmap before the label
    // takes it.
    QPainter p(&face);
    p.drawPixmap(3, 2, icon);
    p.setPen(QColor(20, 24, 30));
    p.drawText(QRect(icon.width() + 6, 0, face.width(), face.height()), Qt::AlignVCenter, item->text(0));
  }
  image->setPixmap(face);
  image->resize(face.size());
  image->move(QCursor::pos() + QPoint(8, 8));
  image->show();
  dragImage_ = image;
}

// Ends a drag in every case, dropped or not, and undoes what OnTreeBeginDrag set up: image, drop
// target, grab, tracking and cursor. A call with no drag running stops at the dragTree_ test and
// so releases no grab that is not its own.
void CEditMapDev::CancelTreeDrag() {
  if (dragImage_) dragImage_->close();
  if (!dragTree_) return;
  dragTree_->SetDropTarget(nullptr);
  dragTree_->viewport()->update();
  dragTree_ = nullptr;
  releaseMouse();
  setMouseTracking(false);
  unsetCursor();
}

void CEditMapDev::mouseMoveEvent(QMouseEvent* event) {
  if (!dragTree_) {
    CDialogResize::mouseMoveEvent(event);
    return;
  }
  // The button came up where the panel did not see it: the drag is over without a drop.
  if (!(event->buttons() & Qt::LeftButton)) {
    CancelTreeDrag();
    return;
  }
  const QPoint screen = event->globalPosition().toPoint();
  // The cursor shows in advance what DropFromTree will do, since both ask IsOverMap with the same
  // screen point.
  setCursor(canvas_->IsOverMap(screen) ? Qt::ArrowCursor : Qt::ForbiddenCursor);
  if (dragImage_) dragImage_->move(screen + QPoint(8, 8));
}

void CEditMapDev::mouseReleaseEvent(QMouseEvent* event) {
  if (dragTree_ && event->button() == Qt::LeftButton) {
    DropFromTree(event->globalPosition().toPoint());
    return;
  }
  CDialogResize::mouseReleaseEvent(event);
}

// Turns the release point into map coordinates, gathers the nodes selected in the source tree and
// places each at its own point.
void CEditMapDev::DropFromTree(QPoint screen) {
  // Kept in a local because CancelTreeDrag sets dragTree_ to null. The drag is ended before
  // placing, as PlaceNode can open a message box, which must not come up while the panel still
  // holds the mouse.
  CTreeCtrlEx* tree = dragTree_;
  CancelTreeDrag();
  if (!tree || !canvas_->IsOverMap(screen)) return;
  QPoint point = screen;
  canvas_->ScreenToMap(point);
  // The nodes are gathered before the first one is placed: PlaceNode rebuilds the map tree and
  // refreshes the use marks, so the selection is not walked while rows change. Rows whose data is
  // 0 carry no node and are left out.
  std::vector<CTreeNodeInfo*> dropped;
  for (QTreeWidgetItem* it = tree->GetFirstSelectedItem(); it; it = tree->GetNextSelectedItem(it)) {
    if (auto* node = reinterpret_cast<CTreeNodeInfo*>(CTreeCtrlEx::GetItemData(it))) dropped.push_back(node);
  }
  const std::vector<DropPoint> points =
      DropPositions(point.x(), point.y(), canvas_->GetPictureWidth(), canvas_->GetPictureHeight(), dropped.size());
  // points[i] is read without a check, so DropPositions has to return at least as many points as
  // there are nodes.
  for (size_t i = 0; i < dropped.size(); ++i) PlaceNode(dropped[i], points[i].x, points[i].y);
}

// ---- placing ----

int CEditMapDev::IconOf(const TREEITEMINFO* record) const {
  // A linear search for the icon whose item data is this record's address. The result is an index
  // that deleting or inserting icons can shift, so it is looked up anew for each use and not
  // stored; -1 means the record has no icon.
  for (int i = 0; i < canvas_->GetItemCount(); ++i) {
    if (canvas_->GetItemData(i) == reinterpret_cast<quintptr>(record)) return i;
  }
  return -1;
}

TREEITEMINFO* CEditMapDev::RecordOfIcon(int item) const {
  return reinterpret_cast<TREEITEMINFO*>(canvas_->GetItemData(item));
}

// mapTree_ decides what placing means and changes the map data; this method only brings the tree
// view and the canvas in line with the result, or tells the user why nothing was placed.
void CEditMapDev::PlaceNode(CTreeNodeInfo* node, int32_t x, int32_t y) {
  if (!node || !host_) return;
  const CMapTree::Placement placement =
      mapTree_.PlaceNode(node, x, y, SelectedMapItem(), host_->Document(),
                         [this](const TREEITEMINFO& record) { return IconOf(&record) >= 0; });
  switch (placement.result) {
    case CMapTree::PlaceResult::kAdded: {
      MapTreeItem* item = placement.item;
      RebuildMapTree();
      if (!item->parent) {
        // A new top-level map is selected (and so shown) at once.
        SelectMapItem(item);
        ShowMap(item);
      } else {
        // An item below a map needs only its icon. AddCanvasIcon checks by itself whether the
        // item's parent is the map on show.
        AddCanvasIcon(&item->record, x, y);
      }
      RefreshUseMarks();
      break;
    }
    case CMapTree::PlaceResult::kMoved: {
      const int icon = IconOf(&placement.item->record);
      // The moved record may have no icon, in which case only the map data has changed; Publish
      // follows either way.
      if (icon >= 0) canvas_->SetItemPosition(icon, x, y);
      Publish();
      break;
    }
    case CMapTree::PlaceResult::kInAnotherMap:
      Message("The node is located in another map!", "Hint", platform::MB_OK | platform::MB_ICONINFORMATION);
      break;
    case CMapTree::PlaceResult::kTooDeep:
      Message("The largest depth of map is 30!", "System Prompt", platform::MB_OK);
      break;
    case CMapTree::PlaceResult::kNothing:
      break;
  }
}

void CEditMapDev::AddCanvasIcon(TREEITEMINFO* record, int32_t x, int32_t y) {
  if (!record) return;
  // The record is looked up in the map tree because the icon needs the item around it, for the
  // parent, the fallback text and the image.
  MapTreeItem* item = mapTree_.FindMapItem(record);
  if (!item) return;
  // Only an item of the shown map stands on the canvas.
  if (!item->parent || &item->parent->record != mapTree_.CurrentMap()) return;
  if (record->kind == kPlaceMap && mapTree_.ItemCount() < 2) return;
  const CTreeNodeInfo* node = record->Node();
  // The record's address becomes the icon's item data, which IconOf and RecordOfIcon read back.
  // The icon therefore has to be removed before its record is freed, as DeleteMapItem does.
  canvas_->InsertItem(0, node ? node->name : item->text, item->image, x, y, reinterpret_cast<quintptr>(record));
  Publish();
}

// ---- the canvas's sink ----

void CEditMapDev::OnBeginDrag(int, bool& allow) { allow = editMode_; }

void CEditMapDev::OnDragOver(int, int, int, bool& canDrop) { canDrop = false; }

void CEditMapDev::OnDrop(int item, int x, int y, bool onMap) {
  if (!onMap) return;
  TREEITEMINFO* record = RecordOfIcon(item);
  if (!record) return;
  // Kept on the picture: a position outside it could not be reached again.
  x = std::clamp(x, 0, std::max(0, canvas_->GetPictureWidth() - 1));
  // The upper bound is kept at 0 or more because std::clamp needs a low bound not above the high
  // one. With a height of 600, y 650 becomes 599; with a height of 0 the bound would be -1, and is
  // held at 0 instead.
  y = std::clamp(y, 0, std::max(0, canvas_->GetPictureHeight() - 1));
  // The record is updated first, since SetXmlPosition is given the record and no separate
  // coordinates.
  record->x = x;
  record->y = y;
  TREEITEMINFO* current = mapTree_.CurrentMap();
  // A child map's position belongs to the map it stands on, so it is written into the shown map's
  // XML; any other record uses the XML map it refers to itself.
  emap::XMLMapItem* xmlMap = record->kind == kPlaceMap ? (current ? current->xmlMap : nullptr) : record->xmlMap;
  CMapTree::SetXmlPosition(xmlMap, *record);
  canvas_->SetItemPosition(item, x, y);
  Publish();
}

void CEditMapDev::OnGetInfoTip(int item, std::string& text) {
  // Tips are for view mode. When there is no device node, or the icon is a map, text keeps what
  // the caller put in it.
  if (editMode_) return;
  const TREEITEMINFO* record = RecordOfIcon(item);
  if (record && record->deviceNode && record->kind != kPlaceMap) text = record->deviceNode->description;
}

void CEditMapDev::OnItemClick(int item) {
  if (editMode_) return;
  const TREEITEMINFO* record = RecordOfIcon(item);
  // A single click on a map icon is not reported; a map reacts to the double click, which opens
  // it.
  if (record && record->kind != kPlaceMap) FireClick(atlaseditor::kLClickViewItem, *record);
}

// In edit mode a double click opens the properties. In view mode it opens a map inside the panel
// and reports any other record to the host.
void CEditMapDev::OnItemDblClick(int item) {
  TREEITEMINFO* record = RecordOfIcon(item);
  if (!record) return;
  if (editMode_) {
    // Only maps and cameras of subType 1 open for changing; other records open read-only.
    // ContextMenu offers its change entry by the same rule.
    const bool change = record->kind == kPlaceMap || (record->kind == NODE_CAMERA && record->deviceNode &&
                                                      record->deviceNode->subType == 1);
    ShowProperties(record, change);
    return;
  }
  if (record->kind != kPlaceMap) {
    FireClick(atlaseditor::kLDbClickViewItem, *record);
    return;
  }
  if (MapTreeItem* map = mapTree_.FindMapItem(record)) {
    SelectMapItem(map);
    ShowMap(map);
  }
}

void CEditMapDev::OnItemRClick(int item) {
  // In edit mode the menu opens for an icon and for an empty place alike; a negative item stands
  // for the empty place.
  if (editMode_) {
    ContextMenu(item, QCursor::pos());
    return;
  }
  if (item >= 0) return;
  // An empty place in view mode: the parent map, not selected in the tree.
  MapTreeItem* current = mapTree_.FindMapItem(mapTree_.CurrentMap());
  if (current && current->parent) ShowMap(current->parent);
}

// ---- the context menu ----

void CEditMapDev::ContextMenu(int item, QPoint screen) {
  if (!canvas_->HasPicture()) return;
  // A click on an empty place acts on the shown map itself, so its properties and removal are
  // reached from there.
  TREEITEMINFO* record = item >= 0 ? RecordOfIcon(item) : mapTree_.CurrentMap();
  if (!record) return;
  MapTreeItem* treeItem = mapTree_.FindMapItem(record);
  const bool isMap = record->kind == kPlaceMap;
  const bool generalCamera = record->kind == NODE_CAMERA && record->deviceNode && record->deviceNode->subType == 1;
  ui::MenuModel menu;
  if (isMap || generalCamera) menu.AppendMenu(ui::MF_STRING, 2, LoadLangText("Change Property"));
  menu.AppendMenu(ui::MF_STRING, 1, LoadLangText("Property"));
  menu.AppendMenu(ui::MF_SEPARATOR);
  bool more = false;
  if (item >= 0 && isMap) {
    menu.AppendMenu(ui::MF_STRING, 3, LoadLangText("GoTo ChildMap"));
    more = true;
  }
  // This holds for the empty place of a map that has a parent, since only there is the record the
  // shown map. The entry for going down is the counterpart and needs an icon.
  const bool canGoParent = record == mapTree_.CurrentMap() && treeItem && treeItem->parent;
  if (canGoParent) {
    menu.AppendMenu(ui::MF_STRING, 5, LoadLangText("Go Parent"));
    more = true;
  }
  // The second separator is added only if a navigation entry came before it; otherwise two
  // separators would stand together.
  if (more) menu.AppendMenu(ui::MF_SEPARATOR);
  menu.AppendMenu(ui::MF_STRING, 4, LoadLangText("Remove"));
  switch (ui::ModalTrackMenu(menu, screen, this)) {
    case 1:
      ShowProperties(record, false);
      RefreshCurrentMap();
      break;
    case 2:
      ShowProperties(record, true);
      RefreshCurrentMap();
      break;
    case 3:
      if (treeItem) {
        SelectMapItem(treeItem);
        ShowMap(treeItem);
      }
      break;
    case 4:
      // A top-level map has no parent, and DeleteMapItem returns for it without asking.
      DeleteMapItem(treeItem);
      RefreshCurrentMap();
      break;
    case 5:
      if (treeItem && treeItem->parent) {
        SelectMapItem(treeItem->parent);
        ShowMap(treeItem->parent);
      }
      break;
    default:
      RefreshCurrentMap();
      break;
  }
}

// ---- property dialogs ----

void CEditMapDev::RenameEverywhere(const CTreeNodeInfo* node, const std::string& name) {
  // The map items, both tree views and the canvas icons each show a name of their own, so all are
  // updated here. A view missed here would go on showing the old name.
  mapTree_.RenameMapItems(name, node);
  for (QTreeWidgetItemIterator it(mapTreeCtrl_); *it; ++it) {
    if (const MapTreeItem* item = ItemOf(*it); item && item->record.Node() == node) {
      (*it)->setText(0, QString::fromStdString(name));
    }
  }
  for (QTreeWidgetItemIterator it(pictureTreeCtrl_); *it; ++it) {
    const auto* picture = reinterpret_cast<const CTreeNodeInfo*>(CTreeCtrlEx::GetItemData(*it));
    // Pictures are matched by id, so the type is tested too: renaming a camera with id 7 must not
    // rename the row of picture 7.
    if (picture && picture->id == node->id && node->type == NODE_PICTURE) (*it)->setText(0, QString::fromStdString(name));
  }
  for (int i = 0; i < canvas_->GetItemCount(); ++i) {
    const TREEITEMINFO* record = RecordOfIcon(i);
    if (record && record->Node() == node) canvas_->SetItemText(i, name);
  }
}

void CEditMapDev::ShowProperties(TREEITEMINFO* record, bool change) {
  if (!editMode_ || !record) return;
  // Kind and node are noted before the dialog opens, to be compared with the record afterwards.
  const int32_t kind = record->kind;
  const CTreeNodeInfo* node = record->Node();
  PropertyChange out;
  // A read-only dialog ends here even when it is confirmed; nothing below runs unless a change was
  // asked for and accepted.
  if (!dialogs_->ShowItemProperties(*this, *record, change, &out) || !change) return;
  // The dialog ran its own event loop: the host may have fed new maps or devices meanwhile,
  // which frees the records. A change is applied only to a record still in the map tree.
  if (!mapTree_.FindMapItem(record) || record->kind != kind || record->Node() != node) {
    TAVIX_LOG_WARN("e-map editor: the item changed while its property dialog was open; the change is dropped");
    return;
  }
  if (record->kind == kPlaceMap && record->deviceNode) {
    TREEDEVINFO* picture = record->deviceNode;
    if (out.pictureId != picture->id) {
      TAVIX_LOG_WARN("e-map editor: a map's picture id is not changed (" + std::to_string(picture->id) + " to " +
                     std::to_string(out.pictureId) + ")");
    }
    // A refused file name is replaced by the present one, so the other fields of the same change
    // are still applied.
    if (!out.fileName.empty() && !IsPlainPictureName(out.fileName)) {
      TAVIX_LOG_WARN("e-map editor: picture file name refused: \"" + out.fileName + "\"");
      out.fileName = picture->fileName;
    }
    picture->idText = emap::CutText(out.idText, 31);
    picture->name = out.name;
    picture->title = out.title;
    if (!out.fileName.empty()) picture->fileName = out.fileName;
    if (host_) {
      // The document keeps its own entry for the picture, and that is what saving prints. It takes
      // the file name from the node, which still has the old one when the dialog returned an empty
      // name.
      if (emap::XMLImage* image = host_->Document().FindImage(picture->id)) {
        image->name = out.name;
        image->title = out.title;
        image->image = picture->fileName;
      }
    }
    RenameEverywhere(picture, picture->name);
  } else if (record->kind == NODE_CAMERA && record->deviceNode) {
    TREEDEVINFO* camera = record->deviceNode;
    // Directions run from 0 to 7. A value outside drops the change before the node or the XML is
    // touched.
    if (out.direction < 0 || out.direction > 7) return;
    camera->direction = out.direction;
    if (record->xmlMap) {
      if (emap::XMLCamera* xml = record->xmlMap->FindCamera(camera->idText.c_str())) {
        xml->direction = out.direction;
        // The position is written along with the direction, as x and y joined by a colon: x 120
        // and y 45 give "120:45".
        xml->pos = std::to_string(record->x) + ":" + std::to_string(record->y);
      }
    }
    // The icon depends on the direction, so a turned camera needs the new image in the device
    // tree, in the map tree and on the canvas.
    const int image = GetNodeIcon(camera->subType, camera->direction, 0);
    for (QTreeWidgetItemIterator it(deviceTreeCtrl_); *it; ++it) {
      if (reinterpret_cast<const CTreeNodeInfo*>(CTreeCtrlEx::GetItemData(*it)) == camera) {
        deviceTreeCtrl_->SetItemImage(*it, image);
      }
    }
    for (QTreeWidgetItemIterator it(mapTreeCtrl_); *it; ++it) {
      if (MapTreeItem* item = ItemOf(*it); item && item->record.Node() == camera) {
        // The map item stores the image besides the tree row, because AddCanvasIcon takes it from
        // the item when the icon is made later.
        item->image = image;
        mapTreeCtrl_->SetItemImage(*it, image);
      }
    }
    for (int i = 0; i < canvas_->GetItemCount(); ++i) {
      const TREEITEMINFO* icon = RecordOfIcon(i);
      if (icon && icon->Node() == camera) canvas_->SetItemImage(i, image);
    }
  }
}

// ---- deleting ----

void CEditMapDev::DeleteMapItem(MapTreeItem* item) {
  // A top-level map is not deleted here: without a parent there would be no map to show in its
  // place.
  if (!item || !item->parent || !host_) return;
  const uint32_t type = platform::MB_YESNO | platform::MB_ICONQUESTION;
  if (ui::ModalMessageBox(this, LoadLangText(CMapTree::DeleteQuestion(item->record.kind)), LoadLangText("Hint"), type) !=
      platform::IDYES) {
    return;
  }
  // Both the comparison and the parent are taken now, because the item is gone after
  // mapTree_.DeleteMapItem.
  const bool wasCurrent = &item->record == mapTree_.CurrentMap();
  MapTreeItem* parent = item->parent;
  // The icons of the record (and, for the shown map, all of them) go before the record.
  if (wasCurrent) {
    canvas_->DeleteAllItems();
  } else if (const int icon = IconOf(&item->record); icon >= 0) {
    canvas_->DeleteItem(icon);
  }
  if (!mapTree_.DeleteMapItem(item, host_->Document())) return;
  RebuildMapTree();
  RefreshUseMarks();
  if (wasCurrent) {
    SelectMapItem(parent);
    ShowMap(parent);
  }
}

// ---- saving ----

bool CEditMapDev::SaveMapXml() {
  if (!host_) return true;
  std::string text;
  // A document that cannot be printed is not handed over in part: the host gets the full text with
  // its length in bytes, or nothing.
  if (!PrintDocument(host_->Document(), host_->FileRoot(), &text)) {
    TAVIX_LOG_WARN("e-map editor: the map document does not fit the save buffer; not handed over");
    return false;
  }
  host_->Fire(atlaseditor::kOnSaveMapXmlData, {text, int64_t{static_cast<int64_t>(text.size())}});
  return true;
}

void CEditMapDev::OnSave() {
  if (!host_) return;
  // The titles are brought up to date before printing, so that the saved text carries them.
  RefreshDomainTitles(host_->Document(), host_->OrganisationRecords());
  // After a partial load the document holds only what could be read, and saving would replace the
  // full file with that part; hence the question.
  if (host_->Document().IsPartialLoad() &&
      ui::ModalMessageBox(this, LoadLangText("The map file was not read completely. Save it anyway?"),
                          LoadLangText("Save Data"), platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES) {
    return;
  }
  if (SaveMapXml()) {
    RefreshCurrentMap();
  } else {
    Message("Fail to save!", "Save Data", platform::MB_OK);
  }
}

void CEditMapDev::OnDelMap() {
  if (!host_) return;
  if (ui::ModalMessageBox(this, LoadLangText("Clear map info,Are you sure?"), LoadLangText("Clear Map Info"),
                          platform::MB_YESNO) != platform::IDYES) {
    return;
  }
  // The host takes the emptied text first; the document is cleared only after that.
  std::string text;
  // Printing works on the document as it stands, so a failure here leaves the maps and pictures as
  // they were.
  if (!PrintEmptiedDocument(host_->Document(), host_->FileRoot(), &text)) {
    Message("Fail to save!", "Save Data", platform::MB_OK);
    return;
  }
  host_->Fire(atlaseditor::kOnSaveMapXmlData, {text, int64_t{static_cast<int64_t>(text.size())}});
  host_->Document().ClearMaps();
  host_->Document().ClearImages();
  ClearMapTree();
  // The rows hold pointers to the picture records, so the tree is emptied before nodes_ drops
  // those records.
  pictureTreeCtrl_->DeleteAllItems();
  nodes_.ClearPictures();
  host_->RefeedDevices();
}

// ---- the picture library ----

void CEditMapDev::OnPictureEdit() {
  // A manager still open is deleted first, so that at most one works on the picture list.
  if (pictureDialog_) delete pictureDialog_.data();
  pictureDialog_ = dialogs_->OpenPictureManager(*this);
  if (pictureDialog_) pictureDialog_->show();
}

std::vector<PICITEM> CEditMapDev::PictureEntries() const {
  std::vector<PICITEM> entries;
  for (const TreeRow& row : nodes_.PictureRows()) {
    if (!row.node) continue;
    const CTreeNodeInfo& pic = *row.node;
    entries.push_back({pic.id, pic.name, pic.title, pic.fileName, pic.description, pic.inModuleMaps, {}});
  }
  return entries;
}

// Carries out one step of the picture manager: 0 adds, 1 removes, 2 changes. The return value
// tells the manager whether the step holds; any other operation gives false.
bool CEditMapDev::EditPicture(const PICITEM* entry, int operation) {
  if (!entry) return false;
  // Adding and changing must reach the host, so they fail without one. Removing works without it
  // and merely skips the notification.
  if ((operation == 0 || operation == 2) && !host_) return false;
  // Checked before the switch, so a refused name is neither sent to the host nor stored in a
  // record.
  if ((operation == 0 || operation == 2) && !IsPlainPictureName(entry->fileName)) {
    TAVIX_LOG_WARN("e-map editor: picture file name refused: \"" + entry->fileName + "\"");
    return false;
  }
  switch (operation) {
    case 0: {
      if (nodes_.FindPicture(entry->id)) {
        TAVIX_LOG_WARN("e-map editor: picture id " + std::to_string(entry->id) + " is taken");
        return false;
      }
      host_->Fire(atlaseditor::kOnEditImages, {int64_t{0}, entry->sourcePath, entry->fileName});
      TREEDEVINFO& pic = nodes_.AddPicture(entry->id);
      pic.idText = std::to_string(entry->id);
      pic.name = entry->name;
      pic.title = entry->title;
      pic.fileName = entry->fileName;
      pic.description = entry->description;
      // Where the manager put the file: its own maps folder, or only the file root.
      pic.inModuleMaps = entry->inModuleMaps == 1 ? 1 : 0;
      return true;
    }
    case 1: {
      TREEDEVINFO* pic = nodes_.FindPicture(entry->id);
      // A picture that is not there counts as removed, so repeating a removal succeeds.
      if (!pic) return true;
      // A picture that maps still use is kept, since their records point at its node.
      if (pic->useCount < 1) {
        // Fired while the record exists, because the file name and description come from it and
        // not from the entry.
        if (host_) host_->Fire(atlaseditor::kOnEditImages, {int64_t{1}, pic->fileName, pic->description});
        // The picture tree rows point at the record: rebuilt after it goes.
        pictureTreeCtrl_->DeleteAllItems();
        nodes_.RemovePicture(entry->id);
        FillPictureTree();
        return true;
      }
      Message("The picture is being used!", "Hint", platform::MB_OK);
      return false;
    }
    case 2: {
      TREEDEVINFO* pic = nodes_.FindPicture(entry->id);
      if (!pic) return false;
      host_->Fire(atlaseditor::kOnEditImages, {int64_t{2}, entry->fileName, entry->description});
      pic->name = entry->name;
      pic->title = entry->title;
      pic->fileName = entry->fileName;
      pic->description = entry->description;
      pic->inModuleMaps = entry->inModuleMaps == 1 ? 1 : 0;
      // Called after the fields are set, so the trees and the canvas show the name just stored.
      RenameEverywhere(pic, pic->name);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace tavix::atlaseditor
