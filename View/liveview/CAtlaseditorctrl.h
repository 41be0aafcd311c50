#pragma once
// The host's wrapper of the e-map editor control: its methods under their names over the
// generic control handle. Without the control every call fails (-1, or 0 for the BOOL
// results) and the wrapper shows the "not installed" area in the control's place. Ids:
// platform/com/AtlasEditorContract.h.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/com/AtlasEditorContract.h"
#include "ui/kit/ControlHost.h"

namespace tavix {

class CAtlaseditorctrl : public ui::ControlHost {
 public:
  static constexpr const char* kClassId = atlaseditor::kClassId;
  // Dispatch ids.
  static constexpr int kSetLoginFileName = atlaseditor::kSetLoginFileName;
  static constexpr int kLoadMapXML = atlaseditor::kLoadMapXML;
  static constexpr int kLoadDeviceXML = atlaseditor::kLoadDeviceXML;
  static constexpr int kSetFileRootPath = atlaseditor::kSetFileRootPath;
  // Events.
  static constexpr int kOnSaveData = atlaseditor::kOnSaveData;
  static constexpr int kOnEditImages = atlaseditor::kOnEditImages;
  static constexpr int kOnSaveMapXmlData = atlaseditor::kOnSaveMapXmlData;
  static constexpr int kOnDelMap = atlaseditor::kOnDelMap;

  CAtlaseditorctrl();
  ~CAtlaseditorctrl() override;

  QWidget* Create(QWidget* parent, int controlId);

  int32_t SetFileRootPath(const std::string& path);
  void SetLoginFileName(const std::string& file, int32_t reserved);
  int32_t LoadDeviceXML(const std::string& path);
  int32_t LoadMapXML(const std::string& path);

  // Event 8 (the whole map text, its size) and event 9. Events 1 and 2 are ignored.
  std::function<void(const std::string&, int32_t)> onSaveMapXmlData;
  std::function<void()> onDelMap;

 private:
  void OnEvent(int dispatchId, const ui::ControlArgs& args) override;
};

}  // namespace tavix
