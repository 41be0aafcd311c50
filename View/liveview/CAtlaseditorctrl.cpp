/*
 * Forwards typed calls to the map editor control as dispatch ids with argument lists, and turns
 * its save and delete events into callbacks.
 */
#include "View/liveview/CAtlaseditorctrl.h"

namespace tavix {

using ui::ControlArgs;

CAtlaseditorctrl::CAtlaseditorctrl() : ControlHost(kClassId) {}
CAtlaseditorctrl::~CAtlaseditorctrl() = default;

QWidget* CAtlaseditorctrl::Create(QWidget* parent, int controlId) { return CreateControl(parent, controlId, true); }

int32_t CAtlaseditorctrl::SetFileRootPath(const std::string& path) {
  // The last argument of Invoke is the result to give when the call fails, here -1; the two XML
  // loaders use 0 instead.
  return static_cast<int32_t>(Invoke(kSetFileRootPath, {path}, -1));
}

void CAtlaseditorctrl::SetLoginFileName(const std::string& file, int32_t reserved) {
  Invoke(kSetLoginFileName, {file, int64_t{reserved}}, 0);
}

int32_t CAtlaseditorctrl::LoadDeviceXML(const std::string& path) {
  return static_cast<int32_t>(Invoke(kLoadDeviceXML, {path}, 0));
}

int32_t CAtlaseditorctrl::LoadMapXML(const std::string& path) {
  return static_cast<int32_t>(Invoke(kLoadMapXML, {path}, 0));
}

void CAtlaseditorctrl::OnEvent(int dispatchId, const ControlArgs& args) {
  if (dispatchId == kOnSaveMapXmlData && onSaveMapXmlData) {
    // A missing argument becomes empty text or size 0. The size passed on is the one the control
    // reports, not one measured from the text.
    const std::string text = args.empty() ? std::string() : ui::ControlText(args[0]);
    const auto size = static_cast<int32_t>(args.size() > 1 ? ui::ControlInt(args[1]) : 0);
    onSaveMapXmlData(text, size);
  } else if (dispatchId == kOnDelMap && onDelMap) {
    onDelMap();
  }
}

}  // namespace tavix
