#pragma once
// The host's wrapper of the e-map viewer control: its methods under their names over the
// generic control handle. Without the control every call fails (-1, or 0 for the short
// results) and the wrapper shows the "not installed" area in the control's place. Events
// reach the two callbacks.
#include <cstdint>
#include <functional>
#include <string>

#include "ui/kit/ControlHost.h"

namespace tavix {

// The record SetNodeInfo passes by address with an item's id.
struct EmapNodeInfo {
  std::string name;
  int32_t reserved = -1;
  int32_t state = 2;  // 1 online, 2 offline
  std::string second;
};

class CAtlasviewerctrl : public ui::ControlHost {
 public:
  static constexpr const char* kClassId = "{2C6396FA-6345-45DD-A540-A5FEDEA76209}";
  // Dispatch ids.
  static constexpr int kLoadXMLFile = 1;
  static constexpr int kHidePanel = 2;
  static constexpr int kFlashInMap = 4;
  static constexpr int kEnableCameraNode = 7;
  static constexpr int kEnableAlarmDevNode = 9;
  static constexpr int kImgPath = 10;  // property
  static constexpr int kClearNodeRight = 13;
  static constexpr int kSetNodeInfo = 14;
  static constexpr int kRefreshCurrentMap = 15;
  static constexpr int kEnableIconZoom = 18;
  // Events.
  static constexpr int kOnCameraDoubleClicked = 3;
  static constexpr int kOnRBtnDownOnCtrl = 9;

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
