#pragma once
// The e-map video pop-up: one video window control showing the core's single e-map
// window, with digital zoom by a drawn rectangle. Closing it closes the e-map window's
// video. UI thread only.
#include <cstdint>

#include "View/liveview/EmapDialogFrame.h"
#include "sdk/vistagrid/CVistagridctrl1.h"
#include "ui/CSkinDialog.h"
#include "ui/CWndResizeInfo.h"
#include "ui/TitleDialogSkins.h"

namespace tavix {

class CClientConfig;
class IEmapCore;

class CEmapVideoDlg : public CEmapFrameDialog {
 public:
  static constexpr int kTemplateId = 266;
  static constexpr int kGridId = 1931;
  static constexpr int kClose = 2339;
  static constexpr int kSizeSwitch = 2340;

  CEmapVideoDlg(IEmapCore& core, CClientConfig& config, QWidget* parent = nullptr);
  ~CEmapVideoDlg() override;

  // Binds the skin and makes the control; false when the control cannot be made.
  bool Create();
  // Opens the channel in window 0: the core's result (0 playing, negative failed).
  int PlayChannel(int deviceId, int channel, int streamType);
  // Button 2339: the e-map window's video closed, the pop-up hidden.
  void CloseVideo();

  // Control events: 3 tool button, 7 rectangle drawn, 1 right click.
  void OnToolButton(int32_t window, int32_t button, int16_t pressed);
  void OnRectDrawn(int32_t window, int32_t left, int32_t top, int32_t right, int32_t bottom, int16_t flag);
  void OnRightClick();

  vistagrid::CVistagridctrl1& Grid() { return grid_; }

 protected:
  void OnCloseButton() override { CloseVideo(); }

 private:
  // Control-wide options and window 0's, again after every successful play.
  void ApplyWindowOptions();
  // The zoom released and the whole picture shown again.
  void ResetZoom(int32_t window);
  bool ShowsOnePicture(int32_t window);

  IEmapCore& core_;
  CClientConfig& config_;
  CEmapVideoDlgSkin skin_;
  vistagrid::CVistagridctrl1 grid_;
};

}  // namespace tavix
