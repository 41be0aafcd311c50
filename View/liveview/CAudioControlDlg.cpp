/*
 * Carries two slider positions to the sound mixer. They are read from the mixer once, at
 * construction; after that the flow is one way, from slider messages in event to WriteVolumes.
 * Button clicks arrive separately in OnCommand.
 */
#include "View/liveview/CAudioControlDlg.h"

#include "ui/LookSettings.h"
#include "config/CClientConfig.h"
#include "core/ILiveCore.h"
#include "platform/AppMessages.h"
#include "ui/ControlIds.h"

namespace tavix {

CAudioControlDlg::CAudioControlDlg(ILiveCore& core, const CClientConfig& config,
                                   platform::IMixerBackend* mixerBackend, QWidget* parent)
    : CSkinDialog({}, parent), core_(core), mixer_(mixerBackend) {
  setObjectName(QStringLiteral("CAudioControlDlg"));
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  BindSkin(skin_, MaskedPicturesOf(config.AudioPanelLook), 0, config.LogoPath);
  SetDraggable(true);
  skin_.mic.SetPos(mixer_.GetVolume(kMicLines[0]));
  skin_.sound.SetPos(mixer_.GetVolume(kSoundLines[0]));
  hide();
}

CAudioControlDlg::~CAudioControlDlg() = default;

void CAudioControlDlg::StopAlarmSound() { core_.StopAlarmSound(); }

void CAudioControlDlg::WriteVolumes() {
  const int mic = skin_.mic.GetPos();
  const int sound = skin_.sound.GetPos();
  for (const MixerLineType line : kMicLines) mixer_.SetVolume(line, mic);
  for (const MixerLineType line : kSoundLines) mixer_.SetVolume(line, sound);
}

bool CAudioControlDlg::event(QEvent* event) {
  if (const platform::AppMessageEvent* message = platform::AppMessageEvent::From(event)) {
    // The leave bit marks the pointer leaving a slider without moving it; writing then would
    // overwrite volumes changed outside this panel.
    if (message->message() == platform::WM_SLIDER_POSITION && (message->lParam() & CSkinSlider::kLeaveBit) == 0) {
      WriteVolumes();
    }
    // Application messages end here, even those not acted on; only other events reach the base
    // class.
    return true;
  }
  return CSkinDialog::event(event);
}

void CAudioControlDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == ids::audio::kClose) {
    Close();
  } else if (id == ids::audio::kAudioOff) {
    StopAlarmSound();
  }
}

}  // namespace tavix
