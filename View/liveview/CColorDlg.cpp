/*
 * Edits the picture colours of the selected live window through four sliders. A selection message
 * loads that window's values into the sliders, while a slider move or the default button sends all
 * four values to the core. The panel keeps no copy of its own: the slider positions are the
 * current values.
 */
#include "View/liveview/CColorDlg.h"

#include "ui/LookSettings.h"
#include "config/CClientConfig.h"
#include "core/ILiveCore.h"
#include "platform/AppMessages.h"
#include "ui/ControlIds.h"

namespace tavix {

CColorDlg::CColorDlg(ILiveCore& core, const CClientConfig& config, std::function<int()> selectedWindow,
                     QWidget* parent)
    : CSkinDialog({}, parent), core_(core), selectedWindow_(std::move(selectedWindow)) {
  setObjectName(QStringLiteral("CColorDlg"));
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  BindSkin(skin_, MaskedPicturesOf(config.ColorPanelLook), 0, config.LogoPath);
  SetDraggable(true);
  SetValues(kNeutral, kNeutral, kNeutral, kNeutral);
  hide();
}

CColorDlg::~CColorDlg() = default;

std::array<int, 4> CColorDlg::Values() const {
  return {skin_.brightness.GetPos(), skin_.contrast.GetPos(), skin_.saturation.GetPos(), skin_.hue.GetPos()};
}

void CColorDlg::SetValues(int brightness, int contrast, int saturation, int hue) {
  skin_.brightness.SetPos(brightness);
  skin_.contrast.SetPos(contrast);
  skin_.saturation.SetPos(saturation);
  skin_.hue.SetPos(hue);
}

void CColorDlg::OnSelectedWindowChanged(int window) {
  int brightness = 0, contrast = 0, hue = 0, saturation = 0;
  // The core takes and gives hue before saturation.
  if (core_.GetWindowColour(window, &brightness, &contrast, &hue, &saturation) != 0) {
    // When a window's colours cannot be read, the sliders go to neutral, so that they don't keep
    // showing the previous window's values.
    SetValues(kNeutral, kNeutral, kNeutral, kNeutral);
    return;
  }
  SetValues(brightness, contrast, saturation, hue);
}

void CColorDlg::SendColour() {
  // The window is asked for at the moment of sending, not remembered from the last selection
  // message. Without a getter, or with a negative window, nothing is sent.
  const int window = selectedWindow_ ? selectedWindow_() : -1;
  if (window < 0) return;
  const std::array<int, 4> v = Values();
  // Values puts saturation at index 2 and hue at index 3, so the two are swapped for the core: 50,
  // 60, 70, 10 goes out as 50, 60, 10, 70.
  core_.SetWindowColour(window, v[0], v[1], v[3], v[2]);
}

void CColorDlg::OnDefault() {
  SetValues(kNeutral, kNeutral, kNeutral, kNeutral);
  // SetValues makes no call to the core, so the reset has to be sent here.
  SendColour();
}

bool CColorDlg::event(QEvent* event) {
  if (const platform::AppMessageEvent* message = platform::AppMessageEvent::From(event)) {
    if (message->message() == platform::WM_SELECTED_WINDOW_CHANGED) {
      OnSelectedWindowChanged(static_cast<int>(message->wParam()));
    } else if (message->message() == platform::WM_SLIDER_POSITION) {
      // Leaving a slider after hovering moves nothing.
      if ((message->lParam() & CSkinSlider::kLeaveBit) == 0) SendColour();
    }
    // Application messages of other kinds are consumed here too and do not reach the base class.
    return true;
  }
  return CSkinDialog::event(event);
}

void CColorDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == ids::colour::kClose) {
    Close();
  } else if (id == ids::colour::kDefaultValue) {
    OnDefault();
  }
}

}  // namespace tavix
