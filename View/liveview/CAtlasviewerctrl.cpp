/*
 * Drives the map viewer control through numbered calls and passes its mouse events on to the
 * owner. The call methods wrap their arguments as control values, hand Invoke a fallback result
 * and narrow the answer to the declared type. Events go the other way: OnEvent unpacks the
 * arguments and runs the matching callback if one is set.
 */
#include "View/liveview/CAtlasviewerctrl.h"

namespace tavix {

using ui::ControlArgs;
using ui::ControlValue;

CAtlasviewerctrl::CAtlasviewerctrl() : ControlHost(kClassId) {}
CAtlasviewerctrl::~CAtlasviewerctrl() = default;

QWidget* CAtlasviewerctrl::Create(QWidget* parent, int controlId) { return CreateControl(parent, controlId, true); }

int32_t CAtlasviewerctrl::LoadXMLFile(const std::string& path) {
  return static_cast<int32_t>(Invoke(kLoadXMLFile, {path}, -1));
}

// The value goes to the control as given; it is not inverted to suit the method's name.
void CAtlasviewerctrl::HidePanel(int32_t show) { Invoke(kHidePanel, {int64_t{show}}, 0); }

int32_t CAtlasviewerctrl::FlashInMap(int32_t itemType, const std::string& id) {
  return static_cast<int32_t>(Invoke(kFlashInMap, {int64_t{itemType}, id}, -1));
}

int16_t CAtlasviewerctrl::EnableCameraNode(const std::string& id, int16_t enable, int16_t reserved) {
  return static_cast<int16_t>(Invoke(kEnableCameraNode, {id, int64_t{enable}, int64_t{reserved}}, 0));
}

int16_t CAtlasviewerctrl::EnableAlarmDevNode(const std::string& id, int16_t enable, int16_t reserved) {
  return static_cast<int16_t>(Invoke(kEnableAlarmDevNode, {id, int64_t{enable}, int64_t{reserved}}, 0));
}

int16_t CAtlasviewerctrl::ClearNodeRight() { return static_cast<int16_t>(Invoke(kClearNodeRight, {}, 0)); }

int16_t CAtlasviewerctrl::SetNodeInfo(const std::string& id, const EmapNodeInfo& info) {
  return static_cast<int16_t>(Invoke(kSetNodeInfo, {id, ui::RecordOf(info)}, 0));
}

int16_t CAtlasviewerctrl::RefreshCurrentMap() { return static_cast<int16_t>(Invoke(kRefreshCurrentMap, {}, 0)); }

int32_t CAtlasviewerctrl::EnableIconZoom(int32_t on) {
  return static_cast<int32_t>(Invoke(kEnableIconZoom, {int64_t{on}}, -1));
}

void CAtlasviewerctrl::SetImgPath(const std::string& folder) {
  // Without a control the folder is dropped and not remembered for a later one.
  if (Handle()) Handle()->SetProperty(kImgPath, folder);
}

std::string CAtlasviewerctrl::GetImgPath() const {
  ControlValue value;
  // Empty text is returned alike for no control, a failed read and an empty property.
  if (!Handle() || !Handle()->GetProperty(kImgPath, &value)) return {};
  return ui::ControlText(value);
}

void CAtlasviewerctrl::OnEvent(int dispatchId, const ControlArgs& args) {
  // An event with too few arguments reads default values here instead of running past the end of
  // args.
  auto arg = [&args](size_t i) { return i < args.size() ? args[i] : ControlValue{}; };
  auto number = [&](size_t i) { return static_cast<int32_t>(ui::ControlInt(arg(i))); };
  if (dispatchId == kOnCameraDoubleClicked && onCameraDoubleClicked) {
    // The id text is a temporary, so a callback that needs it later must keep a copy.
    onCameraDoubleClicked(number(0), ui::ControlText(arg(1)));
  } else if (dispatchId == kOnRBtnDownOnCtrl && onRBtnDownOnCtrl) {
    onRBtnDownOnCtrl(number(0), number(1), ui::ControlText(arg(2)), number(3));
  }
}

}  // namespace tavix
