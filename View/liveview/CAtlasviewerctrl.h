#pragma once
// The host's wrapper of the e-map viewer control: its methods under their names over the
// generic control handle. Without the control every call fails (-1, or 0 for the short
// results) and the wrapper shows the "not installed" area in the control's place. Events
// reach the two callbacks. Ids and records: platform/com/AtlasViewerContract.h.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/com/AtlasViewerContract.h"
#include "ui/kit/ControlHost.h"

namespace tavix {

class CAtlasviewerctrl : public ui::ControlHost {
 public:
  static constexpr const char* kClassId = atlasviewer::kClassId;
  // Dispatch ids.
  static constexpr int kLoadXMLFile = atlasviewer::kLoadXMLFile;
  static constexpr int kHidePanel = atlasviewer::kHidePanel;
  static constexpr int kFlashInMap = atlasviewer::kFlashInMap;
  static constexpr int kEnableCameraNode = atlasviewer::kEnableCameraNode;
  static constexpr int kEnableAlarmDevNode = atlasviewer::kEnableAlarmDevNode;
  static constexpr int kImgPath = atlasviewer::kImgPath;
  static constexpr int kClearNodeRight = atlasviewer::kClearNodeRight;
  static constexpr int kSetNodeInfo = atlasviewer::kSetNodeInfo;
  static constexpr int kRefreshCurrentMap = atlasviewer::kRefreshCurrentMap;
  static constexpr int kEnableIconZoom = atlasviewer::kEnableIconZoom;
  // Events.
  static constexpr int kOnCameraDoubleClicked = atlasviewer::kOnCameraDoubleClicked;
  static constexpr int kOnRBtnDownOnCtrl = atlasviewer::kOnRBtnDownOnCtrl;

  CAtlasviewerctrl();
  ~CAtlasviewerctrl() override;

  // Makes the control (or the "not installed" area) as a child of parent tagged with the
  // control id; the widget placed.
  QWidget* Create(QWidget* parent, int controlId);

  int32_t LoadXMLFile(const std::string& path);
  void HidePanel(int32_t show);
  int32_t FlashInMap(int32_t itemType, const std::string& id);
  int16_t EnableCameraNode(const std::string& id, int16_t enable, int16_t reserved);
  int16_t EnableAlarmDevNode(const std::string& id, int16_t enable, int16_t reserved);
  int16_t ClearNodeRight();
  int16_t SetNodeInfo(const std::string& id, const EmapNodeInfo& info);
  int16_t RefreshCurrentMap();
  int32_t EnableIconZoom(int32_t on);
  void SetImgPath(const std::string& folder);
  std::string GetImgPath() const;

  // Event 3 (long, id text) and event 9 (hit flag, node type, id text, selected flag).
  std::function<void(int32_t, const std::string&)> onCameraDoubleClicked;
  std::function<void(int32_t, int32_t, const std::string&, int32_t)> onRBtnDownOnCtrl;

 private:
  void OnEvent(int dispatchId, const ui::ControlArgs& args) override;
};

}  // namespace tavix
