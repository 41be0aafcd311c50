#pragma once
// The editor panel: the map, picture and device trees, the map canvas with its overview
// and the button strip. It owns the node records the host feeds in and the map tree;
// in edit mode the operator drags pictures and devices onto maps, moves, edits and
// deletes icons and saves; in view mode clicks become events for the host. UI thread only.
#include <QImage>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "controls/atlaseditor/CDialogResize.h"
#include "controls/atlaseditor/CMapView.h"
#include "controls/atlaseditor/CTreeCtrlEx.h"
#include "controls/atlaseditor/IEditorDialogs.h"
#include "controls/atlaseditor/model/EditorNodes.h"
#include "controls/atlaseditor/model/MapTree.h"
#include "ui/kit/ControlFactory.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tavix::atlaseditor {

// What the panel needs of the control that hosts it.
class IEditorHost {
 public:
  virtual ~IEditorHost() = default;
  virtual emap::XMLMapParser& Document() = 0;
  virtual const CRecordStore& Store() const = 0;
  virtual emap::XMLMapItem* MapOf(uint32_t mapRef) const = 0;
  virtual std::string FileRoot() const = 0;
  virtual void SetFileRoot(const std::string& root) = 0;
  virtual std::vector<ORGDEVINFO> OrganisationRecords() const = 0;
  virtual void Fire(int event, const ui::ControlArgs& args) = 0;
  // Feeds the stored organisation text in again (after "DelMap").
  virtual int RefeedDevices() = 0;
};

class CEditMapDev : public CDialogResize, public CMapView::EventSink {
 public:
  static constexpr int kTemplateId = 201;
  enum Id : int {
    kMapTree = 201,
    kPictureTree = 202,
    kDeviceTree = 203,
    kViewMap = 204,
    kViewPicture = 205,
    kPictureEdit = 206,
    kSave = 207,
    kViewDevice = 208,
    kDelMap = 209,
    kUp = 210,
    kDown = 211,
    kEdit = 222,
    kCanvas = 1124,
    kOverview = 1125,
  };
  static constexpr int kFlashTimer = 1;
  static constexpr int kRefreshTimer = 2;
  static constexpr QRgb kBackground = qRgb(198, 206, 225);

  CEditMapDev(QWidget* parent, IEditorHost* host);
  ~CEditMapDev() override;

  void SetDialogs(IEditorDialogs* dialogs) { dialogs_ = dialogs ? dialogs : &noDialogs_; }
  void Translate();

  // ---- what the control calls ----
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return readOnly_; }
  bool SetShowType(int32_t type) { return nodes_.SetShowType(type); }
  int32_t ShowType() const { return nodes_.ShowType(); }
  // One checked intake of SendInitData or the adapter; organisation records read their
  // entry arrays from entries (null: the host's store).
  void TakeRecords(const RecordBatch& batch, const CRecordStore* entries = nullptr);
  void UpdateDeviceInfo(int32_t id, const DEVITEMINFO* info);
  void SetItemState(int32_t id, int32_t state);
  int ClearData(int kind);
  void SetFileRootPath(const std::string& text);

  // ---- modes and layout ----
  void OnViewChoice();
  void OnEditCheck();
  int ViewChoice() const { return viewChoice_; }
  bool EditMode() const { return editMode_; }
  void SetViewChoice(int choice);

  // ---- the map tree and the shown map ----
  void ShowMap(MapTreeItem* item);
  void RefreshCurrentMap();
  MapTreeItem* SelectedMapItem() const;
  void SelectMapItem(MapTreeItem* item);
  QTreeWidgetItem* WidgetOf(const MapTreeItem* item) const;
  void OnMapTreeSelChanged();
  void OnMapTreeDblClick();

  // ---- placing, editing, deleting, saving ----
  void OnTreeBeginDrag(CTreeCtrlEx* tree, QTreeWidgetItem* item, QPoint point);
  // Drops what the drag carries at a screen point (the release of the drag).
  void DropFromTree(QPoint screen);
  bool TreeDragging() const { return dragTree_ != nullptr; }
  void PlaceNode(CTreeNodeInfo* node, int32_t x, int32_t y);
  void AddCanvasIcon(TREEITEMINFO* record, int32_t x, int32_t y);
  void ShowProperties(TREEITEMINFO* record, bool change);
  void ContextMenu(int item, QPoint screen);
  void DeleteMapItem(MapTreeItem* item);
  // The document's text for the host; false (nothing fired) when it does not fit.
  bool SaveMapXml();
  void OnSave();
  void OnDelMap();
  void OnPictureEdit();

  // ---- the picture library ----
  std::vector<PICITEM> PictureEntries() const;
  // 0 add, 1 remove, 2 modify.
  bool EditPicture(const PICITEM* entry, int operation);
  void FillPictureTree();

  // ---- the canvas's sink ----
  void OnBeginDrag(int item, bool& allow) override;
  void OnDragOver(int item, int x, int y, bool& canDrop) override;
  void OnDrop(int item, int x, int y, bool onMap) override;
  void OnGetInfoTip(int item, std::string& text) override;
  void OnItemClick(int item) override;
  void OnItemDblClick(int item) override;
  void OnItemRClick(int item) override;

  // ---- what tests and the control read ----
  CEditorNodes& Nodes() { return nodes_; }
  CMapTree& MapTree() { return mapTree_; }
  CMapView* Canvas() const { return canvas_; }
  CTreeCtrlEx* MapTreeCtrl() const { return mapTreeCtrl_; }
  CTreeCtrlEx* PictureTreeCtrl() const { return pictureTreeCtrl_; }
  CTreeCtrlEx* DeviceTreeCtrl() const { return deviceTreeCtrl_; }
  const std::vector<QImage>& LargeIcons() const { return largeIcons_; }
  bool FlashTimerRunning() const { return flashTimer_.isActive(); }
  void FlashTick();
  std::map<int, unsigned long> AlarmFlags();
  int32_t CurrentMapId() const { return mapTree_.CurrentMapId(); }
  // The map tree, one line per item: indentation, text, image.
  std::string DumpMapTree() const;
  // The canvas icons: "caption x y image" per line, in canvas order.
  std::string DumpCanvas() const;
  // The device tree: indentation, text, bold flag ("*" when bold).
  std::string DumpDeviceTree() const;
  // The three dumps as the panel's properties "mapTree", "canvasIcons" and "deviceTree",
  // for hosts' tests that do not link the control.
  void Publish();

 protected:
  const ResizeMapEntry* GetResizeMap() const override;
  void OnCommand(int id, int code) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void CreateChildren();
  void LoadIcons();
  void WriteControls();
  void ApplyTreesVisibility();
  void RebuildDeviceTree();
  void RebuildMapTree();
  void RefreshUseMarks();
  void ClearCanvas();
  void ClearMapTree();
  MapTreeItem* ItemOf(QTreeWidgetItem* widgetItem) const;
  TREEITEMINFO* RecordOfIcon(int item) const;
  int IconOf(const TREEITEMINFO* record) const;
  void FireClick(int event, const TREEITEMINFO& record);
  void SetAlarmFlag(TREEDEVINFO* node, unsigned long bits, bool on);
  int ToggleAlarmImage(int32_t id, bool flash);
  int ToggleStateImage(int32_t id, bool on);
  void SetCanvasImageOf(int32_t id, int image);
  void RenameEverywhere(const CTreeNodeInfo* node, const std::string& name);
  void Message(const char* text, const char* caption, uint32_t type);
  void CancelTreeDrag();

  IEditorHost* host_;
  IEditorDialogs noDialogs_;
  IEditorDialogs* dialogs_ = &noDialogs_;
  CEditorNodes nodes_;
  CMapTree mapTree_{nodes_};

  CTreeCtrlEx* deviceTreeCtrl_ = nullptr;
  CTreeCtrlEx* pictureTreeCtrl_ = nullptr;
  CTreeCtrlEx* mapTreeCtrl_ = nullptr;
  CMapView* canvas_ = nullptr;
  std::map<int, QAbstractButton*> buttons_;
  std::vector<QImage> largeIcons_;
  std::vector<QIcon> smallIcons_;

  int viewChoice_ = 0;
  bool editMode_ = false;
  bool readOnly_ = false;
  QTimer flashTimer_;
  QTimer refreshTimer_;
  std::mutex flagLock_;
  std::map<int, unsigned long> alarmFlags_;  // guarded by flagLock_
  QPointer<QWidget> pictureDialog_;
  // The strip's space given to the canvas and the map tree (read-only); the radio buttons
  // moved to their edit-layout places.
  bool stripTaken_ = false;
  bool radiosMoved_ = false;
  // The tree drag and the picture that follows the cursor.
  CTreeCtrlEx* dragTree_ = nullptr;
  QPointer<QLabel> dragImage_;
  bool rebuilding_ = false;
};

}  // namespace tavix::atlaseditor
