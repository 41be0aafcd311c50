#pragma once
// The e-map viewer control: shows the maps of an e-map document on their pictures with the
// nodes the host enabled (names, a red cross while offline, a blinking lamp in alarm),
// zooms, pans, enters sub maps and domains, and tells the host of clicks by events.
// Made by class id through the component layer; its dispatch members are the contract's
// (platform/com/AtlasViewerContract.h). UI thread only. Locks: the flash table before a
// node list, never the reverse.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/emap/XMLMapParser.h"
#include "controls/atlasviewer/FlashTable.h"
#include "controls/atlasviewer/MapHistory.h"
#include "controls/atlasviewer/NodeCodes.h"
#include "controls/atlasviewer/PlacedNodes.h"
#include "controls/atlasviewer/ViewTransform.h"
#include "platform/com/AtlasViewerContract.h"
#include "ui/kit/ControlDispatch.h"

class QToolButton;

namespace tavix {
class CxSkinButton;
}

namespace tavix::atlasviewer {

class CBitmapSlider;
class CBreviewDlg;
class CNodeListDlg;

// One flash entry as a test reads it.
struct FlashEntryView {
  std::string code;
  int nodeType = 0;
  int64_t start = 0;
};

class CAtlasViewerCtrl : public QWidget {
 public:
  static constexpr int kFlashTimerId = 9;
  static constexpr int kFlashPeriodMs = 1000;
  static constexpr uint32_t kBackground = 0x999999;

  explicit CAtlasViewerCtrl(QWidget* parent);
  ~CAtlasViewerCtrl() override;
  static int LiveInstances();

  ui::ControlEvents events;
  static const ui::DispatchTable<CAtlasViewerCtrl>& Dispatch();

  // ---- dispatch members ----
  int32_t LoadXMLFile(const std::string& path);
  void HidePanel(int32_t show);
  int32_t LocateToMap(int32_t type, const std::string& id);
  int32_t FlashInMap(int32_t type, const std::string& id);
  int32_t StopFlashInMap(const std::string& id);
  int16_t LocateSubMap(int16_t mapId, int16_t param);
  int16_t EnableCameraNode(const std::string& id, int16_t commType, int16_t refresh);
  int16_t EnableEmapNode(int16_t mapId, int16_t commType, int16_t refresh);
  int16_t EnableAlarmDevNode(const std::string& id, int16_t commType, int16_t refresh);
  std::string GetImgPath() const { return imgPath_; }
  void SetImgPath(const std::string& path);
  void FitToClient();
  int16_t ClearAtlaseditor();
  int16_t ClearNodeRight();
  int16_t SetNodeInfo(const std::string& id, const EmapNodeInfo* info);
  int16_t RefreshCurrentMap();
  int32_t LoadDomainXML(const std::string& path, const std::string& domainId);
  int32_t InputDomainNameInfo(const std::string& coding, const std::string& name, int32_t param);
  int32_t EnableIconZoom(int32_t on);
  int32_t GetCameraCountInEmap(int32_t mapId, int32_t param);
  int32_t GetCameraListInEmap(int32_t mapId, char* buffer, size_t capacity);

  // ---- toolbar commands ----
  void OnPanUp();
  void OnPanDown();
  void OnPanLeft();
  void OnPanRight();
  void OnCenterMap();
  void OnPreviousMap();
  void OnNextMap();
  void OnRootMap();
  void OnZoomIn();
  void OnZoomOut();
  void OnThumbnail();
  void OnMapHierarchy();
  // The slider's posted position change.
  int ZoomToSlider();

  // ---- what tests and the thumbnail read ----
  // The flash table, in code order (also kept as the widget's "flashCodes" property, a
  // list of codes, for tests that do not link the control).
  std::vector<FlashEntryView> FlashEntries();
  bool FlashTimerRunning() const { return flashTimer_.isActive(); }
  // One timer tick (what the 1000 ms timer runs).
  void FlashTick();
  bool BlinkOn() const { return blinkOn_; }
  // The placed nodes of the shown map, one line each: "<map id> <kind> <code> <x> <y>
  // <state> <name>" (kinds camera, alarmdev, door, input, output, spotin, spotout, submap,
  // domain; sub maps carry their alarm as state). Also the "placedNodes" property.
  std::string DumpPlacedNodes();
  std::string MapPath();
  ViewState& View() { return view_; }
  int PicState() const { return picState_; }
  const QImage& Picture() const { return picture_; }
  XMLMapItem* CurrentMap() const { return curMap_; }
  XMLDomain* CurrentDomain() const { return curDomain_; }
  XMLMapParser& Document() { return doc_; }
  MapHistory& History() { return history_; }
  CBitmapSlider* Slider() const { return slider_; }
  CBreviewDlg* Thumbnail() const { return breview_; }
  CNodeListDlg* NodeListPanel() const { return nodeList_; }
  QWidget* ThumbnailButton() const;
  QRect ThumbnailButtonHome() const { return breviewBtnHome_; }
  QRect& ThumbnailRect() { return rcBreview_; }
  bool TrackMode() const { return trackMode_; }
  bool IconZoom() const { return iconZoom_; }
  bool NodeListShown() const;
  // Waits of the picture download (ms) and a connect wait, for tests.
  void SetDownloadWaits(int waitMs, int connectWaitMs);
  // The node-information lookups the node list panel and counts use.
  int GetCameraInfo(const std::string& code, NodeInfo& info) { return cameraInfo_.Get(code, info); }
  int GetAlarmDevInfo(const std::string& code, NodeInfo& info) { return alarmDevInfo_.Get(code, info); }
  // Shows a map of the node list panel (history first).
  int ShowNodeMap(XMLMapItem* map, XMLDomain* domain);
  // Walks the nine node lists in the thumbnail's order: each node's picture position.
  void VisitNodePositions(const std::function<void(int x, int y)>& visit);
  void CenterViewOn(int x, int y);
  void GetViewGeometry(int& W, int& H, int& ox, int& oy, int& cw, int& ch) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  friend class CNodeListDlg;
  enum Kind { kCameras, kAlarmDevs, kDoors, kInputs, kOutputs, kSpotIns, kSpotOuts, kIconKinds };
  struct Hit {
    IconNode* icon = nullptr;
    int kind = -1;
    SubMapNode* subMap = nullptr;
    DomainNode* domain = nullptr;
    bool Any() const { return icon || subMap || domain; }
  };

  // Creation and layout.
  void CreateChildren();
  void LayoutToolbar();
  CxSkinButton* MakeButton(int id, int bitmap, const char* tip, void (CAtlasViewerCtrl::*command)());

  // Map state.
  XMLMapParser* DocumentOf(XMLDomain* domain) { return domain ? domain->subDocument.get() : &doc_; }
  void DropDocumentPointers();
  int ShowMap(XMLMapItem* map, bool force);
  int ShowInvalidImage(XMLMapItem* map, int state);
  void SetMapState(int state);
  int DownloadMapPicture(const std::string& fileName, const std::string& localPath);
  std::string PictureFolder() const;
  bool MakeFolder(const std::string& path);
  void AfterPictureChange();
  int PlaceMapNodes(XMLMapItem* map);
  bool HasAlarmBelow(XMLMapItem* map, int depth);
  void PublishState();
  void InvalidateMap();
  void ClearAllSelections();
  void EmptyNodeLists();
  void RebuildNodeTree();

  // Flashing.
  int SetNodeFlash(const void* item, XMLMapItem* map, int nodeType, int mode);
  SubMapNode* FindSubMapNodeFor(XMLMapItem* map);
  void InvalidateAlarmMark(int x, int y);
  NodeList<IconNode>& ListOfType(int nodeType);

  // Mouse.
  Hit HitTest(QPoint point, const std::vector<int>& order);
  void Select(const Hit& hit);
  void ClearSelection();
  void SelectInFrame();
  std::string MakeSelectedNodeList();
  int EventType(const Hit& hit) const;
  void RepaintBox(int x, int y);

  // Painting.
  void PaintNodes(QPainter& painter, const QRect& dirty);
  void DrawCaption(QPainter& painter, const std::string& text, int side, int x, int y, bool selected);
  void DrawIcon(QPainter& painter, const std::string& key, const Box& box, bool selected);

  // The document and what points into it.
  XMLMapParser doc_;
  XMLMapItem* curMap_ = nullptr;
  XMLDomain* curDomain_ = nullptr;
  std::string domainDir_;
  std::string imgPath_;
  QImage picture_;
  QImage scaled_;  // the picture at the last paint's zoom
  int picState_ = 0;
  ViewState view_;
  bool iconZoom_ = false;
  bool blinkOn_ = false;

  std::map<std::string, QImage> icons_;  // the icon table
  std::array<QImage, 2> marks_;          // red cross, lamp
  std::array<QImage, 2> doorMarks_;      // lamp, the control's own icon

  InfoTable cameraInfo_, alarmDevInfo_, doorInfo_, inputInfo_, outputInfo_, spotInInfo_, spotOutInfo_;
  std::array<NodeList<IconNode>, kIconKinds> icons7_;
  NodeList<SubMapNode> subMaps_;
  NodeList<DomainNode> domains_;
  std::vector<int32_t> emapNodes_;
  CSectionLock domainNameLock_;
  std::map<std::string, std::string> domainNames_;
  FlashTable flash_;
  QTimer flashTimer_;
  MapHistory history_;

  // Files and folders this instance made under the picture root (all that Clear removes).
  std::vector<std::string> madeFiles_;
  std::vector<std::string> madeFolders_;
  int downloadWaitMs_;
  int connectWaitMs_;

  // Mouse state.
  QPoint press_{0, 0};
  bool leftDown_ = false;
  bool trackMode_ = false;
  bool tracking_ = false;
  QPoint trackLast_{-1, -1};

  // Children.
  std::map<int, CxSkinButton*> buttons_;
  CBitmapSlider* slider_ = nullptr;
  CBreviewDlg* breview_ = nullptr;
  CNodeListDlg* nodeList_ = nullptr;
  QRect breviewBtnHome_;
  QRect rcBreview_;
  QSize lastSize_;
};

}  // namespace tavix::atlasviewer
