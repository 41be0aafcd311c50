#pragma once
// The colour panel (template 137): brightness, contrast, saturation and hue of the picture
// of the selected main video window, 0 .. 128 with 64 neutral, read from the core when the
// selection changes and sent to it while a slider moves. A skinned pop-up without caption,
// dragged by its background and hidden (not destroyed) by its close button.
#include <array>
#include <functional>

#include "View/liveview/RightBarPanels.h"
#include "ui/CColorSkin.h"
#include "ui/CSkinDialog.h"

namespace tavix {

class CClientConfig;
class ILiveCore;

class CColorDlg : public CSkinDialog, public IColorDlg {
 public:
  static constexpr int kTemplateId = 137;
  static constexpr int kNeutral = 64;

  // selectedWindow answers the main grid's selected window (-1 for none); the panel starts
  // hidden.
  CColorDlg(ILiveCore& core, const CClientConfig& config, std::function<int()> selectedWindow,
            QWidget* parent = nullptr);
  ~CColorDlg() override;

  // IColorDlg
  QWidget* Window() override { return this; }
  // Takes WM_SELECTED_WINDOW_CHANGED (and the sliders' WM_SLIDER_POSITION).
  QObject* Receiver() override { return this; }
  // All four sliders to 64, sent to the selected window.
  void OnDefault() override;
  void Close() override { hide(); }

  // The sliders: brightness, contrast, saturation, hue.
  std::array<int, 4> Values() const;
  CColorSkin& SkinSet() { return skin_; }

 protected:
  bool event(QEvent* event) override;
  void OnCommand(int id, int code) override;

 private:
  void OnSelectedWindowChanged(int window);
  // The four positions to the selected window; dropped when the core cannot colour it.
  void SendColour();
  void SetValues(int brightness, int contrast, int saturation, int hue);

  ILiveCore& core_;
  std::function<int()> selectedWindow_;
  CColorSkin skin_;
};

}  // namespace tavix
