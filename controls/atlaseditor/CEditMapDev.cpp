// The editor panel: creation, layout and modes, record intakes, the trees, item states,
// the map tree and the shown map. Placing, editing, deleting and saving: EditMapActions.cpp.
#include "controls/atlaseditor/CEditMapDev.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <climits>
#include <functional>

#include "controls/emap/EmapFields.h"
#include "controls/atlaseditor/model/EditorTexts.h"
#include "controls/atlaseditor/model/NodeIcons.h"
#include "controls/atlaseditor/model/PictureNames.h"
#include "platform/Log.h"
#include "platform/com/AtlasEditorContract.h"
#include "tools/skingen/EditorPictures.h"
#include "ui/kit/ModalService.h"

namespace tavix::atlaseditor {

namespace {

// Pixel measures of the fixed layout: the height of the button strip at the bottom, the top edge
// and width of the trees, and how far the view radios move left once the editor becomes writable.
// The overview above the trees is a square of kTreeWidth, which leaves a gap of 2 before kTreeTop.
constexpr int kStrip = 35;
constexpr int kTreeTop = 182;
constexpr int kTreeWidth = 180;
constexpr int kRadioShift = 45;

// The canvas grows both ways and the trees only in height, since their width is fixed. Buttons
// keep their distance to the bottom edge; Save and DelMap also keep theirs to the right edge. The
// overview isn't listed and so stays put.
const CDialogResize::ResizeMapEntry kResizeMap[] = {
    {CEditMapDev::kCanvas, AR_SIZE_X | AR_SIZE_Y},
    {CEditMapDev::kMapTree, AR_SIZE_Y},
    {CEditMapDev::kPictureTree, AR_SIZE_Y},
    {CEditMapDev::kDeviceTree, AR_SIZE_Y},
    {CEditMapDev::kDelMap, AR_MOVE_X | AR_MOVE_Y},
    {CEditMapDev::kSave, AR_MOVE_X | AR_MOVE_Y},
    {CEditMapDev::kPictureEdit, AR_MOVE_Y},
    {CEditMapDev::kViewMap, AR_MOVE_Y},
    {CEditMapDev::kViewDevice, AR_MOVE_Y},
    {CEditMapDev::kViewPicture, AR_MOVE_Y},
    {CEditMapDev::kUp, AR_MOVE_Y},
    {CEditMapDev::kDown, AR_MOVE_Y},
    {CEditMapDev::kEdit, AR_MOVE_Y},
    {-1, 0},
};

// The device node id an icon shows; none for a map, whose picture ids may equal device ids.
int32_t DeviceIdOfIcon(quintptr data) {
  // The canvas stores a pointer to the map item's record with each icon, so data is valid only
  // while that record lives in the map tree. INT32_MIN stands for "no device" in the id search.
  const auto* record = reinterpret_cast<const TREEITEMINFO*>(data);
  return record && record->deviceNode && record->kind != kPlaceMap ? record->deviceNode->id : INT32_MIN;
}

}  // namespace

// Sets up both timers, then builds the children. InitResize, called at the end of CreateChildren,
// uses the virtual GetResizeMap; it finds this class's map because the call comes from this
// constructor's body and not from the base's.
CEditMapDev::CEditMapDev(QWidget* parent, IEditorHost* host) : CDialogResize(parent), host_(host) {
  setObjectName(QStringLiteral("EditMapDev"));
  setAutoFillBackground(false);
  resize(669, 458);  // template 201: 446 x 282 dialog units
  flashTimer_.setInterval(1000);
  // Runs each second while alarm flags exist; SetAlarmFlag starts the timer and FlashTick stops
  // it.
  connect(&flashTimer_, &QTimer::timeout, this, [this] { FlashTick(); });
  refreshTimer_.setSingleShot(true);
  refreshTimer_.setInterval(10);
  connect(&refreshTimer_, &QTimer::timeout, this, [this] { RefreshCurrentMap(); });
  CreateChildren();
}

// Takes things down from the users to the used: the picture dialog, the canvas with its callbacks
// cut off first, the widget trees, and the map tree. The icons and tree items hold bare pointers
// to records and nodes, which must outlive them.
CEditMapDev::~CEditMapDev() {
  flashTimer_.stop();
  refreshTimer_.stop();
  if (pictureDialog_) delete pictureDialog_.data();
  if (canvas_) canvas_->SetEventSink(nullptr);
  ClearCanvas();
  // The trees' items and the map tree go before the nodes they show.
  if (deviceTreeCtrl_) deviceTreeCtrl_->DeleteAllItems();
  if (pictureTreeCtrl_) pictureTreeCtrl_->DeleteAllItems();
  if (mapTreeCtrl_) mapTreeCtrl_->DeleteAllItems();
  mapTree_.Clear();
}

// Each button keeps its original key in the "textKey" property, apart from the text shown. Looking
// the text up from the key lets the language change any number of times.
void CEditMapDev::Translate() {
  for (const auto& [id, button] : buttons_) {
    const QString key = button->property("textKey").toString();
    button->setText(QString::fromStdString(LoadLangText(key.toStdString())));
  }
}

// Creates the children at the constructor's size of 669 x 458, so that InitResize can record that
// layout as the base for later resizing. Callbacks are connected along the way, but the canvas
// gets its event sink only near the end.
void CEditMapDev::CreateChildren() {
  const QRect client = rect();
  canvas_ = new CMapView(this);
  // A QRect made of two points includes both corners. At the starting size the canvas covers x 182
  // to 668 and y 0 to 422, leaving 35 rows for the strip.
  canvas_->Create(QRect(QPoint(kTreeWidth + 2, 0), QPoint(client.right(), client.bottom() - kStrip)), this, kCanvas);
  SetControl(kCanvas, canvas_);
  canvas_->GetGuiderWnd()->Create(QRect(0, 0, kTreeWidth, kTreeWidth), this, kOverview);
  canvas_->GetGuiderWnd()->setStyleSheet(QString());
  SetControl(kOverview, canvas_->GetGuiderWnd());

  // The three trees share one rectangle and start hidden; ApplyTreesVisibility shows the one that
  // matches viewChoice_.
  auto makeTree = [this, client](int id) {
    auto* tree = new CTreeCtrlEx(this, id);
    tree->setGeometry(QRect(QPoint(0, kTreeTop), QPoint(kTreeWidth - 1, client.bottom() - kStrip)));
    tree->setFrameShape(QFrame::Box);
    tree->setLineWidth(1);
    QPalette palette = tree->palette();
    palette.setColor(QPalette::Base, QColor(kBackground));
    palette.setColor(QPalette::Text, Qt::black);  // the light ground's text, whatever the program's palette
    tree->setPalette(palette);
    tree->hide();
    SetControl(id, tree);
    return tree;
  };
  mapTreeCtrl_ = makeTree(kMapTree);
  pictureTreeCtrl_ = makeTree(kPictureTree);
  deviceTreeCtrl_ = makeTree(kDeviceTree);
  mapTreeCtrl_->setRootIsDecorated(true);
  deviceTreeCtrl_->setRootIsDecorated(true);
  pictureTreeCtrl_->setRootIsDecorated(false);
  mapTreeCtrl_->dragAllowed = false;
  // Pictures and devices can be dragged from their trees; the map tree has dragging switched off
  // above.
  for (CTreeCtrlEx* tree : {pictureTreeCtrl_, deviceTreeCtrl_}) {
    tree->onBeginDrag = [this, tree](QTreeWidgetItem* item, QPoint point) { OnTreeBeginDrag(tree, item, point); };
  }
  // Selection changes made by the code itself, while rebuilding_ is set, must not show a map or
  // fire an event to the host.
  mapTreeCtrl_->onSelChanged = [this](QTreeWidgetItem*) {
    if (!rebuilding_) OnMapTreeSelChanged();
  };
  mapTreeCtrl_->onDoubleClick = [this](QTreeWidgetItem*) { OnMapTreeDblClick(); };

  const int y = client.bottom() - kStrip + 6;
  auto makeButton = [this, y](int id, QAbstractButton* button, const char* text, int x, int w) {
    button->setProperty("textKey", QString::fromLatin1(text));
    button->setText(QString::fromStdString(LoadLangText(text)));
    button->setGeometry(x, y, w, 24);
    if (!qobject_cast<QPushButton*>(button)) {
      // Boxes are drawn on the strip's light ground: their text in black.
      QPalette palette = button->palette();
      palette.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
      palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
      palette.setColor(QPalette::Active, QPalette::ButtonText, Qt::black);
      palette.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::black);
      button->setPalette(palette);
    }
    SetControl(id, button);
    buttons_[id] = button;
    // Qt emits clicked for the user's clicks but not for setChecked, so WriteControls can set the
    // boxes without running a command again.
    connect(button, &QAbstractButton::clicked, this, [this, id] { Command(id, 0); });
    return button;
  };
  makeButton(kViewMap, new QRadioButton(this), "Map", 60, 56);
  makeButton(kViewDevice, new QRadioButton(this), "Dev.", 120, 56);
  makeButton(kViewPicture, new QRadioButton(this), "Pic.", 180, 56);
  makeButton(kUp, new QRadioButton(this), "Up", 400, 50)->hide();
  makeButton(kDown, new QRadioButton(this), "Down", 450, 50)->hide();
  makeButton(kEdit, new QCheckBox(this), "Edit", 250, 60);
  makeButton(kPictureEdit, new QPushButton(this), "Picture Edit", 250, 100);
  makeButton(kSave, new QPushButton(this), "Save", client.right() - 170, 76);
  makeButton(kDelMap, new QPushButton(this), "DelMap", client.right() - 86, 76)->hide();
  static_cast<QRadioButton*>(buttons_[kViewMap])->setChecked(true);

  LoadIcons();
  // The canvas and the trees receive pointers to the icon lists, which are members of this panel.
  canvas_->SetImageList(&largeIcons_);
  for (CTreeCtrlEx* tree : {mapTreeCtrl_, pictureTreeCtrl_, deviceTreeCtrl_}) tree->SetImageList(&smallIcons_);
  canvas_->SetEventSink(this);
  InitResize();
  // The Edit box is still unchecked here, so the panel starts in the map view with the editing
  // buttons hidden until SetReadOnly(false) opens them.
  OnEditCheck();
}

// Both lists are filled in the same order, so one image index means the same icon on the canvas
// (32 pixels) and in the trees (16 pixels). Changing the order would change the meaning of every
// stored index.
void CEditMapDev::LoadIcons() {
  largeIcons_.clear();
  smallIcons_.clear();
  for (int resource : skingen::EditorIconOrder()) {
    const QImage icon = skingen::RenderEditorIcon(resource);
    largeIcons_.push_back(icon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    smallIcons_.emplace_back(QPixmap::fromImage(icon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  }
}

const CDialogResize::ResizeMapEntry* CEditMapDev::GetResizeMap() const { return kResizeMap; }

void CEditMapDev::resizeEvent(QResizeEvent* event) {
  CDialogResize::resizeEvent(event);
  for (QWidget* w : std::initializer_list<QWidget*>{mapTreeCtrl_, pictureTreeCtrl_, deviceTreeCtrl_, canvas_}) {
    if (w) w->update();
  }
}

void CEditMapDev::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.fillRect(event->rect(), QColor(kBackground));
}

// ---- modes ----

void CEditMapDev::WriteControls() {
  // The position in this array is the value of viewChoice_: 0 map, 1 pictures, 2 devices. It
  // differs from the order of the buttons on screen, so keep it in step with OnViewChoice and
  // ApplyTreesVisibility.
  const int ids[] = {kViewMap, kViewPicture, kViewDevice};
  for (int i = 0; i < 3; ++i) {
    if (auto* radio = qobject_cast<QRadioButton*>(buttons_[ids[i]])) radio->setChecked(viewChoice_ == i);
  }
  if (auto* box = qobject_cast<QCheckBox*>(buttons_[kEdit])) box->setChecked(editMode_);
}

void CEditMapDev::SetViewChoice(int choice) {
  viewChoice_ = choice;
  WriteControls();
  ApplyTreesVisibility();
}

// Exactly one tree is shown for the choices 0 to 2; a value outside that range leaves the
// visibility as it is.
void CEditMapDev::ApplyTreesVisibility() {
  if (viewChoice_ < 0 || viewChoice_ > 2) return;
  mapTreeCtrl_->setVisible(viewChoice_ == 0);
  pictureTreeCtrl_->setVisible(viewChoice_ == 1);
  deviceTreeCtrl_->setVisible(viewChoice_ == 2);
}

void CEditMapDev::OnViewChoice() {
  if (static_cast<QRadioButton*>(buttons_[kViewMap])->isChecked()) viewChoice_ = 0;
  else if (static_cast<QRadioButton*>(buttons_[kViewPicture])->isChecked()) viewChoice_ = 1;
  else if (static_cast<QRadioButton*>(buttons_[kViewDevice])->isChecked()) viewChoice_ = 2;
  ApplyTreesVisibility();
}

// Reads the mode from the box. Leaving edit mode also returns to the map view, because the picture
// radio is hidden then and its tree would otherwise stay open.
void CEditMapDev::OnEditCheck() {
  editMode_ = static_cast<QCheckBox*>(buttons_[kEdit])->isChecked();
  if (!editMode_) {
    viewChoice_ = 0;
    WriteControls();
  }
  ApplyTreesVisibility();
  for (int id : {kViewMap, kViewPicture, kPictureEdit, kSave, kDelMap}) buttons_[id]->setVisible(editMode_);
}

// Makes edit mode the opposite of read-only and shows or hides the editing buttons to match.
// Repeated calls with the same value don't move anything twice: stripTaken_ and radiosMoved_
// remember what has been done.
void CEditMapDev::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  editMode_ = !readOnly;
  WriteControls();
  ApplyTreesVisibility();
  for (int id : {kViewMap, kViewDevice, kViewPicture, kPictureEdit, kSave, kDelMap}) {
    buttons_[id]->setVisible(!readOnly);
  }
  // The strip's space goes to the canvas and the map tree, or comes back from them, once.
  if (readOnly != stripTaken_) {
    // At the starting size the canvas is 423 high; read-only adds 35 and makes it 458, the full
    // height of the panel. Going back subtracts the same 35.
    const int grow = readOnly ? kStrip : -kStrip;
    for (QWidget* w : std::initializer_list<QWidget*>{canvas_, mapTreeCtrl_}) w->resize(w->width(), w->height() + grow);
    stripTaken_ = readOnly;
  }
  if (!readOnly && !radiosMoved_) {
    // Moves the radios from x 60, 120 and 180 to 15, 75 and 135. This happens only the first time
    // the editor is writable, and they are not moved back.
    for (int id : {kViewMap, kViewDevice, kViewPicture}) buttons_[id]->move(buttons_[id]->x() - kRadioShift, buttons_[id]->y());
    radiosMoved_ = true;
  }
  buttons_[kEdit]->hide();
  // The rectangles changed above must become the new base; otherwise the next resize would compute
  // from the old ones and undo the changes.
  InitResize();
}

bool CEditMapDev::event(QEvent* event) {
  // A drag ends without a drop when the window loses the mouse.
  const QEvent::Type type = event->type();
  if (dragTree_ && (type == QEvent::UngrabMouse || type == QEvent::WindowDeactivate || type == QEvent::Hide)) {
    CancelTreeDrag();
  }
  return CDialogResize::event(event);
}

// ---- commands ----

void CEditMapDev::OnCommand(int id, int) {
  switch (id) {
    case kViewMap:
    case kViewPicture:
    case kViewDevice: OnViewChoice(); break;
    case kEdit: OnEditCheck(); break;
    case kSave: OnSave(); break;
    case kDelMap: OnDelMap(); break;
    case kPictureEdit: OnPictureEdit(); break;
    default: break;
  }
}

void CEditMapDev::Message(const char* text, const char* caption, uint32_t type) {
  ui::ModalMessageBox(this, LoadLangText(text), LoadLangText(caption), type);
}

// ---- intakes ----

void CEditMapDev::ClearCanvas() {
  if (canvas_) canvas_->SetPicture(nullptr);
}

// The order matters: icons point to records in mapTree_ and the widget items point to its items,
// so both are cleared before the model itself.
void CEditMapDev::ClearMapTree() {
  ClearCanvas();
  if (mapTreeCtrl_) mapTreeCtrl_->DeleteAllItems();
  mapTree_.Clear();
}

// Replaces one kind of data according to the batch type. Map items refer to device and picture
// nodes, so the map tree is cleared before either set is replaced, and the affected widget tree is
// emptied before its nodes go. An empty batch or an unknown type changes nothing.
void CEditMapDev::TakeRecords(const RecordBatch& batch, const CRecordStore* entries) {
  if (batch.empty()) return;
  switch (batch.type) {
    case kDeviceItems:
      // Map items point at device nodes: they go with them.
      ClearMapTree();
      deviceTreeCtrl_->DeleteAllItems();
      nodes_.SetDeviceRecords(batch);
      RebuildDeviceTree();
      break;
    case kPictures:
      ClearMapTree();
      pictureTreeCtrl_->DeleteAllItems();
      nodes_.SetPictureRecords(batch, readOnly_);
      // In read-only mode the picture nodes are still stored, since the maps need their file
      // names, but the picture tree stays empty.
      if (!readOnly_) {
        FillPictureTree();
        RefreshCurrentMap();
      }
      break;
    case kPlacements:
      ClearMapTree();
      // Placement records name their maps by reference; the host turns each reference into the
      // parsed map, or null when there is no host.
      mapTree_.SetPlacementRecords(batch, [this](uint32_t ref) { return host_ ? host_->MapOf(ref) : nullptr; });
      RebuildMapTree();
      RefreshUseMarks();
      WriteControls();
      RefreshCurrentMap();
      // Besides the refresh just done, the current map is shown again about 10 ms later, when
      // control has returned to the event loop. Several intakes in quick succession restart the
      // timer and share one late refresh.
      refreshTimer_.start();
      break;
    case kOrgDevices:
      // Without entries and without a host there is no store to resolve the entry arrays in, so
      // this returns before clearing anything.
      if (!entries && !host_) return;
      ClearMapTree();
      deviceTreeCtrl_->DeleteAllItems();
      // Records sent by handle bring their own store; records from the adapter refer to the host's
      // store. Mixing the two would resolve the references in the wrong memory.
      nodes_.SetOrgDevices(batch, entries ? *entries : host_->Store());
      RebuildDeviceTree();
      break;
    default:
      break;
  }
}

// Builds the widget tree from a flat list of rows in which a parent is named by its row index. A
// parent must come before its children: parent 0 finds made[0], while -1 or an index not yet made
// puts the row at the top level.
void CEditMapDev::RebuildDeviceTree() {
  deviceTreeCtrl_->DeleteAllItems();
  std::vector<QTreeWidgetItem*> made;
  for (const TreeRow& row : nodes_.DeviceRows()) {
    QTreeWidgetItem* parent =
        row.parent >= 0 && row.parent < static_cast<int>(made.size()) ? made[static_cast<size_t>(row.parent)] : nullptr;
    QTreeWidgetItem* item = deviceTreeCtrl_->InsertItem(QString::fromStdString(row.text), row.image, parent, false,
                                                        reinterpret_cast<quintptr>(row.node));
    // For a row with a node, bold means that its use count is zero; rows without a node bring
    // their own setting.
    deviceTreeCtrl_->SetItemBold(item, row.node ? row.node->useCount == 0 : row.bold);
    made.push_back(item);
  }
  deviceTreeCtrl_->expandAll();
  Publish();
}

void CEditMapDev::FillPictureTree() {
  nodes_.FillPictureTree();
  pictureTreeCtrl_->DeleteAllItems();
  for (const TreeRow& row : nodes_.PictureRows()) {
    QTreeWidgetItem* item = pictureTreeCtrl_->InsertItem(QString::fromStdString(row.text), 0, nullptr, false,
                                                         reinterpret_cast<quintptr>(row.node));
    pictureTreeCtrl_->SetItemBold(item, row.bold);
  }
  if (pictureTreeCtrl_->topLevelItemCount() > 0) pictureTreeCtrl_->SelectItem(pictureTreeCtrl_->topLevelItem(0));
  WriteControls();
}

// Sets the bold marks again from the nodes' use counts, without rebuilding the trees, so selection
// and expansion survive. It reads the nodes through the items' pointers, so the nodes must still
// exist.
void CEditMapDev::RefreshUseMarks() {
  for (CTreeCtrlEx* tree : {deviceTreeCtrl_, pictureTreeCtrl_}) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      const auto* node = reinterpret_cast<const CTreeNodeInfo*>(CTreeCtrlEx::GetItemData(*it));
      if (node) tree->SetItemBold(*it, node->useCount == 0);
    }
    tree->viewport()->update();
  }
  Publish();
}

// Recreates the widget items from the map model. The selection is remembered as a model item,
// because the widget items are deleted, and is found again by address while the new ones are made.
// rebuilding_ covers the whole time, so that no selection event is acted on.
void CEditMapDev::RebuildMapTree() {
  MapTreeItem* selected = SelectedMapItem();
  rebuilding_ = true;
  mapTreeCtrl_->DeleteAllItems();
  QTreeWidgetItem* reselect = nullptr;
  // Adds an item and then its children below it. Each widget item stores the address of its model
  // item, so the model must not free or move an item while the widget shows it.
  const std::function<void(const MapTreeItem&, QTreeWidgetItem*)> add = [&](const MapTreeItem& item,
                                                                            QTreeWidgetItem* parent) {
    QTreeWidgetItem* made = mapTreeCtrl_->InsertItem(QString::fromStdString(item.text), item.image, parent, false,
                                                     reinterpret_cast<quintptr>(&item));
    if (&item == selected) reselect = made;
    for (const auto& child : item.children) add(*child, made);
  };
  for (const auto& top : mapTree_.TopItems()) add(*top, nullptr);
  mapTreeCtrl_->expandAll();
  if (reselect) mapTreeCtrl_->SelectItem(reselect);
  rebuilding_ = false;
  Publish();
}

MapTreeItem* CEditMapDev::ItemOf(QTreeWidgetItem* widgetItem) const {
  return reinterpret_cast<MapTreeItem*>(CTreeCtrlEx::GetItemData(widgetItem));
}

MapTreeItem* CEditMapDev::SelectedMapItem() const {
  QTreeWidgetItem* current = mapTreeCtrl_ ? mapTreeCtrl_->currentItem() : nullptr;
  // Qt can keep a current item that isn't selected; that counts as no selection here.
  return current && current->isSelected() ? ItemOf(current) : nullptr;
}

// Searches the whole tree, since the model items keep no link back to their widgets. Null when the
// item isn't shown.
QTreeWidgetItem* CEditMapDev::WidgetOf(const MapTreeItem* item) const {
  if (!item) return nullptr;
  for (QTreeWidgetItemIterator it(mapTreeCtrl_); *it; ++it) {
    if (ItemOf(*it) == item) return *it;
  }
  return nullptr;
}

// Selects without triggering OnMapTreeSelChanged. The previous flag is restored instead of
// cleared, so a call made during a rebuild doesn't end the silence early.
void CEditMapDev::SelectMapItem(MapTreeItem* item) {
  const bool was = rebuilding_;
  rebuilding_ = true;
  mapTreeCtrl_->SelectItem(WidgetOf(item));
  rebuilding_ = was;
}

// ---- renaming and states ----

void CEditMapDev::UpdateDeviceInfo(int32_t id, const DEVITEMINFO* info) {
  // A new name has to reach four places: the device node, the icon on the canvas, the map model
  // and the widget items. Missing one would show the old name until the next rebuild. An unknown
  // id or null record is ignored.
  if (!info) return;
  TREEDEVINFO* node = nodes_.FindDevice(id);
  if (!node) return;
  node->name = GetText(info->name);
  node->title = GetText(info->secondName);
  const int icon = canvas_->FindItemById(id, DeviceIdOfIcon);
  if (icon >= 0) canvas_->SetItemText(icon, node->name);
  mapTree_.RenameMapItems(node->name, node);
  for (QTreeWidgetItemIterator it(mapTreeCtrl_); *it; ++it) {
    if (const MapTreeItem* item = ItemOf(*it); item && item->record.Node() == node) {
      (*it)->setText(0, QString::fromStdString(node->name));
    }
  }
}

void CEditMapDev::SetCanvasImageOf(int32_t id, int image) {
  // The toggle functions return -1 when no map item shows the device, and the canvas is then left
  // alone.
  if (image < 0) return;
  const int icon = canvas_->FindItemById(id, DeviceIdOfIcon);
  if (icon >= 0) canvas_->SetItemImage(icon, image);
}

// The state is either a plain value or two 16-bit halves. 0 and 1 choose the icon by the device's
// type and direction; -1 clears all alarm flags. Otherwise the high half chooses the action and
// the low half switches it: 0x00040001 has high 4 and low 1 and toggles the state image on,
// 0x00020001 sets alarm bit 2 and 0x00020000 clears it. Other high halves and unknown devices are
// ignored.
void CEditMapDev::SetItemState(int32_t id, int32_t state) {
  TREEDEVINFO* node = nodes_.FindDevice(id);
  if (!node) return;
  const auto high = static_cast<uint32_t>(state) >> 16;
  const bool lowOn = (static_cast<uint32_t>(state) & 0xFFFF) == 1;
  if (state == -1) {
    SetAlarmFlag(node, static_cast<unsigned long>(-1), false);
  } else if (state == 0 || state == 1) {
    const int image = GetNodeIcon(node->subType, node->direction, state);
    for (QTreeWidgetItemIterator it(mapTreeCtrl_); *it; ++it) {
      MapTreeItem* item = ItemOf(*it);
      if (item && item->record.Node() == node) {
        // The image is kept in the model as well as in the widget, because RebuildMapTree and
        // ShowMap draw from the model.
        item->image = image;
        mapTreeCtrl_->SetItemImage(*it, image);
      }
    }
    SetCanvasImageOf(id, image);
  } else if (high == 4) {
    SetCanvasImageOf(id, ToggleStateImage(id, (static_cast<uint32_t>(state) & 0xFFFF) != 0));
  } else if (high == 1 || high == 2 || high == 8) {
    SetAlarmFlag(node, high, lowOn);
  } else if (high == 0xFFFF) {
    // High half 0xFFFF addresses all alarm bits together, so 0xFFFF0001 sets them and 0xFFFF0000
    // clears them.
    SetAlarmFlag(node, static_cast<unsigned long>(-1), lowOn);
  }
}

// Changes the image of every map item that shows the device, in model and widget, and returns the
// last new image for the canvas icon, or -1 when there is none. Map items are skipped because
// their picture id may equal a device id.
int CEditMapDev::ToggleStateImage(int32_t id, bool on) {
  int last = -1;
  for (QTreeWidgetItemIterator it(mapTreeCtrl_); *it; ++it) {
    MapTreeItem* item = ItemOf(*it);
    if (!item || !item->record.deviceNode || item->record.kind == kPlaceMap || item->record.deviceNode->id != id) continue;
    const int image = ToggledStateImage(item->image, on);
    item->image = image;
    mapTreeCtrl_->SetItemImage(*it, image);
    last = image;
  }
  return last;
}

// Works like ToggleStateImage, with AlarmImage choosing the image: flash true for each tick of the
// timer, false to return to the normal icon. The next image is derived from the current one, so
// the model has to be updated each time.
int CEditMapDev::ToggleAlarmImage(int32_t id, bool flash) {
  int last = -1;
  for (QTreeWidgetItemIterator it(mapTreeCtrl_); *it; ++it) {
    MapTreeItem* item = ItemOf(*it);
    if (!item || !item->record.deviceNode || item->record.kind == kPlaceMap || item->record.deviceNode->id != id) continue;
    const int image = AlarmImage(item->image, flash);
    item->image = image;
    mapTreeCtrl_->SetItemImage(*it, image);
    last = image;
  }
  return last;
}

// Keeps a set of alarm bits for each device id; an entry exists only while at least one bit is
// set. Example: bit 1 is set, setting 2 gives 3, clearing 1 gives 2, and clearing 2 gives 0, which
// removes the entry and restores the normal icon. Bits other than 1, 2, 8 or all are refused.
void CEditMapDev::SetAlarmFlag(TREEDEVINFO* node, unsigned long bits, bool on) {
  const unsigned long all = static_cast<unsigned long>(-1);
  if (bits != 1 && bits != 2 && bits != 8 && bits != all) return;
  bool had = false;
  unsigned long now = 0;
  {
    // The lock covers only the flag map. The timer and the widgets are used after the block ends,
    // working from the copies in had and now.
    std::lock_guard<std::mutex> lock(flagLock_);
    const auto it = alarmFlags_.find(node->id);
    had = it != alarmFlags_.end();
    now = had ? it->second : 0;
    // Setting "all" stores 1 | 2 | 8 = 11, not -1, so that clearing the three bits one by one does
    // reach zero. Clearing "all" masks with ~(-1) = 0 and empties the set.
    now = on ? (now | (bits == all ? (1ul | 2ul | 8ul) : bits)) : (now & ~bits);
    if (now != 0) alarmFlags_[node->id] = now;
    else if (had) alarmFlags_.erase(node->id);
  }
  if (now != 0) {
    // A running timer isn't started again, since that would delay the next flash of the devices
    // already in alarm.
    if (!flashTimer_.isActive()) flashTimer_.start();
  } else if (had) {
    SetCanvasImageOf(node->id, ToggleAlarmImage(node->id, false));
  }
}

// Copies the ids under the lock and draws after releasing it. With no flags left the timer stops
// itself here, so clearing an alarm doesn't need to stop it.
void CEditMapDev::FlashTick() {
  std::vector<int> ids;
  {
    std::lock_guard<std::mutex> lock(flagLock_);
    if (alarmFlags_.empty()) {
      flashTimer_.stop();
      return;
    }
    for (const auto& [id, bits] : alarmFlags_) ids.push_back(id);
  }
  for (int id : ids) SetCanvasImageOf(id, ToggleAlarmImage(id, true));
}

std::map<int, unsigned long> CEditMapDev::AlarmFlags() {
  std::lock_guard<std::mutex> lock(flagLock_);
  return alarmFlags_;
}

// Clears by kind: 0 pictures, 1 devices, 2 only the maps, -1 everything including the controllers.
// Each case empties the map tree first, because its items point to the nodes about to be freed.
// Returns 1 also for an unknown kind.
int CEditMapDev::ClearData(int kind) {
  flashTimer_.stop();
  // The picture dialog is closed before any nodes are cleared.
  if (pictureDialog_) delete pictureDialog_.data();
  switch (kind) {
    case 0:
      ClearMapTree();  // map items show pictures
      pictureTreeCtrl_->DeleteAllItems();
      nodes_.ClearPictures();
      break;
    case 1:
      ClearMapTree();
      deviceTreeCtrl_->DeleteAllItems();
      nodes_.ClearDevices();
      RebuildDeviceTree();
      break;
    case 2:
      ClearMapTree();
      // Device and picture nodes stay in this case, so only their marks are drawn again.
      RefreshUseMarks();
      break;
    case -1:
      ClearMapTree();
      pictureTreeCtrl_->DeleteAllItems();
      deviceTreeCtrl_->DeleteAllItems();
      nodes_.ClearPictures();
      nodes_.ClearDevices();
      nodes_.ClearControllers();
      break;
    default:
      break;
  }
  {
    std::lock_guard<std::mutex> lock(flagLock_);
    // The flags are keyed by device id, so they are dropped only when the devices themselves go.
    if (kind == 1 || kind == -1) alarmFlags_.clear();
  }
  return 1;
}

// Makes sure the root ends in '/', so that file names can simply be appended: "/srv/pics" becomes
// "/srv/pics/" and an empty text becomes "/". The host and its document both receive it; without a
// host nothing is stored.
void CEditMapDev::SetFileRootPath(const std::string& text) {
  std::string root = text;
  if (root.empty() || root.back() != '/') root += '/';
  if (host_) {
    host_->SetFileRoot(root);
    host_->Document().SetImageRoot(emap::CutText(root, 127).c_str());
  }
}

// ---- the shown map ----

void CEditMapDev::ShowMap(MapTreeItem* item) {
  // Draws a map: its picture first, then an icon for each placed child. The map becomes the
  // current one before the picture is checked, so it stays current, with an empty canvas, when the
  // picture name is refused or the file can't be shown.
  if (!item || item->record.kind != kPlaceMap) return;
  TREEITEMINFO& record = item->record;
  mapTree_.SetCurrentMap(&record);
  TREEDEVINFO* picture = record.deviceNode;
  if (!picture) return;
  // The name comes from loaded data and is joined to a folder below, so one that isn't a plain
  // picture name is logged and never used as a path.
  if (!IsPlainPictureName(picture->fileName)) {
    TAVIX_LOG_WARN("e-map editor: map " + std::to_string(record.id) + " has no plain picture name: \"" +
                   picture->fileName + "\"");
    ClearCanvas();
    return;
  }
  const std::string path = GetMapsFolder(picture->inModuleMaps == 1) + picture->fileName;
  if (!canvas_->SetPicture(path.c_str())) {
    ClearCanvas();
    return;
  }
  for (const auto& child : item->children) {
    // Kinds above NODE_SPOTOUT get no icon on the canvas.
    if (child->record.kind > NODE_SPOTOUT) continue;
    const CTreeNodeInfo* node = child->record.Node();
    // The icon's data is the address of the child's record, which DeviceIdOfIcon reads later. A
    // child without a node is labelled with its own text.
    canvas_->InsertItem(0, node ? node->name : child->text, child->image, child->record.x, child->record.y,
                        reinterpret_cast<quintptr>(&child->record));
  }
  Publish();
}

// Shows the current map again, or the first top item when there is no current map or it is no
// longer in the tree. With no maps at all the canvas is emptied and the current map forgotten, so
// that no old pointer remains.
void CEditMapDev::RefreshCurrentMap() {
  if (!mapTree_.TopItems().empty()) {
    MapTreeItem* item = mapTree_.CurrentMap() ? mapTree_.FindMapItem(mapTree_.CurrentMap()) : nullptr;
    if (!item) item = mapTree_.TopItems().front().get();
    if (item) {
      SelectMapItem(item);
      // SelectMapItem raises no selection event, so the map has to be shown explicitly.
      ShowMap(item);
      return;
    }
  }
  ClearCanvas();
  mapTree_.SetCurrentMap(nullptr);
}

// In edit mode a selection only brings up the map it belongs to. Otherwise it tells the host of a
// single click, and only for items whose node is a device known to nodes_.
void CEditMapDev::OnMapTreeSelChanged() {
  MapTreeItem* item = SelectedMapItem();
  if (!item) return;
  if (editMode_) {
    MapTreeItem* map = item->record.kind == kPlaceMap ? item : item->parent;
    // Comparing record addresses avoids loading the picture again when another item of the shown
    // map is selected.
    if (map && &map->record != mapTree_.CurrentMap()) ShowMap(map);
    return;
  }
  const CTreeNodeInfo* node = item->record.Node();
  if (item->record.kind != kPlaceMap && node && nodes_.FindDevice(node->id) == node) {
    FireClick(atlaseditor::kLClickTreeItem, item->record);
  }
}

// Outside edit mode a double click opens the item's map if it isn't shown yet, then reports the
// item to the host. For a map itself no event is sent.
void CEditMapDev::OnMapTreeDblClick() {
  if (editMode_) return;
  MapTreeItem* item = SelectedMapItem();
  if (!item) return;
  MapTreeItem* map = item->record.kind == kPlaceMap ? item : item->parent;
  if (map && &map->record != mapTree_.CurrentMap()) ShowMap(map);
  if (item->record.kind != kPlaceMap) FireClick(atlaseditor::kLDbClickTreeItem, item->record);
}

// Fills a click record from the node and fires it together with its size. Without a host or a node
// nothing is sent.
void CEditMapDev::FireClick(int event, const TREEITEMINFO& record) {
  if (!host_) return;
  const CTreeNodeInfo* node = record.Node();
  if (!node) return;
  tavix::CLICKINFO info{};
  info.handle = node->id;
  info.nodeType = node->type;
  PutText(info.id, node->idText);
  // The channel comes from the first node pointer that is set; if none is, it stays 0 from the
  // initialisation.
  if (record.deviceNode) info.channel = record.deviceNode->channel;
  else if (record.doorNode) info.channel = record.doorNode->channel;
  else if (record.alarmNode) info.channel = record.alarmNode->channel;
  else if (record.peNode) info.channel = record.peNode->channel;
  host_->Fire(event, {ui::RecordOf(info), int64_t{sizeof(tavix::CLICKINFO)}});
}

// ---- dumps ----

std::string CEditMapDev::DumpMapTree() const {
  // One line for each item, indented two blanks per level, with the image index in brackets: a
  // child "Door" with image 5 gives "  Door [5]".
  std::string out;
  for (QTreeWidgetItemIterator it(mapTreeCtrl_); *it; ++it) {
    int depth = 0;
    for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + (*it)->text(0).toStdString() + " [" +
           std::to_string(CTreeCtrlEx::GetItemImage(*it)) + "]\n";
  }
  return out;
}

std::string CEditMapDev::DumpCanvas() const {
  // One line for each icon: caption, x, y and image index.
  std::string out;
  for (int i = 0; i < canvas_->GetItemCount(); ++i) {
    const CMapView::ITEMDATA* item = canvas_->Item(i);
    out += item->caption + " " + std::to_string(item->x) + " " + std::to_string(item->y) + " " +
           std::to_string(item->image) + "\n";
  }
  return out;
}

// Stores text copies of the trees and the canvas as Qt properties, so their content can be read
// from outside through the widget. The copies are snapshots; code that changes what they describe
// must call this again to keep them current.
void CEditMapDev::Publish() {
  setProperty("mapTree", QString::fromStdString(DumpMapTree()));
  setProperty("canvasIcons", QString::fromStdString(DumpCanvas()));
  setProperty("deviceTree", QString::fromStdString(DumpDeviceTree()));
}

std::string CEditMapDev::DumpDeviceTree() const {
  // Indented like DumpMapTree, but " *" marks the bold items in place of an image index.
  std::string out;
  for (QTreeWidgetItemIterator it(deviceTreeCtrl_); *it; ++it) {
    int depth = 0;
    for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + (*it)->text(0).toStdString() +
           (CTreeCtrlEx::GetItemBold(*it) ? " *" : "") + "\n";
  }
  return out;
}

}  // namespace tavix::atlaseditor
