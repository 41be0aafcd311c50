#pragma once
// The typed wrapper of a configuration control (the one with the page tree): makes it by
// class id as a child with its control id (or the "not installed" area in its place) and
// calls its members 1 to 15 by dispatch id. Its PreviewVideo event goes to the preview
// sink. Without the control every call gives its failure value. UI thread only.
#include <QRect>
#include <cstdint>
#include <string>

#include "controls/optionhost/IHostedControls.h"
#include "controls/optionhost/CPageControlWrapper.h"

namespace tavix::optionhost {

class CConfigControlWrapper : public CPageControlWrapper {
 public:
  ~CConfigControlWrapper() override;

  // Makes the control over the area of parent (shown when visible); false when its class
  // has no creator (the "not installed" area stands in).
  bool Create(const QRect& area, QWidget* parent, int controlId, bool visible);

  void SetFunctionEnable(int32_t type, int32_t on);
  void SetDeviceInfo(int32_t value);
  void RefreshParm();
  void SetDefaultShowPage(int32_t type);
  void SetLanguageIniFilePath(const std::string& path);
  void RegisterGetParmBackcall(ParmBackcall callback, intptr_t user);
  void RegisterSaveParmBackcall(ParmBackcall callback, intptr_t user);
  int32_t SetConfigControlLimit(const std::string& user);
  int32_t InsertOtherCWnd(int32_t index, int32_t window, const std::string& name);
  int32_t DeleteOtherCWnd(int32_t index);
  int32_t GetOtherCWnd(int32_t index);
  int32_t UpdateTreeview(int32_t wParam, int32_t lParam);
  void RegisterGetConfigValue(ConfigValueBackcall callback);
  // The control's progress display (no host calls them today).
  int32_t ShowProgress();
  int32_t SetProgressPos(int16_t position);
  void AboutBox();

  void SetPreviewSink(PreviewSink sink) { preview_ = std::move(sink); }
  // The control's HostNotice event: the kind and the new address go to the sink.
  void SetNoticeSink(NoticeSink sink) { notice_ = std::move(sink); }

 protected:
  explicit CConfigControlWrapper(const char* classId) : CPageControlWrapper(classId) {}
  void OnEvent(int dispatchId, const ui::ControlArgs& args) override;

 private:
  PreviewSink preview_;
  NoticeSink notice_;
};

}  // namespace tavix::optionhost
