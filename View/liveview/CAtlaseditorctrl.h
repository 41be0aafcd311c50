#pragma once
// The host's wrapper of the e-map editor control: its methods under their names over the
// generic control handle. Without the control every call fails (-1, or 0 for the BOOL
// results) and the wrapper shows the "not installed" area in the control's place.
#include <cstdint>
#include <functional>
#include <string>

#include "ui/kit/ControlHost.h"

namespace tavix {

class CAtlaseditorctrl : public ui::ControlHost {
 public:
  static constexpr const char* kClassId = "{A4FF7CCD-EF06-4258-A69D-E5A99C960F71}";
  // Dispatch ids.
  static constexpr int kSetLoginFileName = 7;
  static constexpr int kLoadMapXML = 14;
  static constexpr int kLoadDeviceXML = 16;
  static constexpr int kSetFileRootPath = 19;
  // Events.
  static constexpr int kOnSaveData = 1;
  static constexpr int kOnEditImages = 2;
  static constexpr int kOnSaveMapXmlData = 8;
  static constexpr int kOnDelMap = 9;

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
