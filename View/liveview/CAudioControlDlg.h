#pragma once
// The audio panel (template 169): the computer's microphone and playback volumes through
// the sound mixer (0 .. 100 percent of each line's range) and the button that stops the
// alarm sound. A skinned pop-up without caption, dragged by its background and hidden
// (not destroyed) by its close button.
#include "View/liveview/RightBarPanels.h"
#include "ui/CAudioControlDlgSkin.h"
#include "ui/CSkinDialog.h"
#include "ui/base/CMixer.h"

namespace tavix {

namespace platform {
class IMixerBackend;
}

class CClientConfig;
class ILiveCore;

class CAudioControlDlg : public CSkinDialog, public IAudioControlDlg {
 public:
  static constexpr int kTemplateId = 169;

  // Mixer line types (CMixer's numbering) each slider writes; the first is read at start.
  static constexpr MixerLineType kMicLines[] = {4, 16, 21};           // microphone, line, wave-in
  static constexpr MixerLineType kSoundLines[] = {18, 9, 8, 6, 19};   // speakers, wave-out, PC speaker,
                                                                      // compact disc, headphones

  // mixerBackend: null for the process's mixer. The sliders start at the mixer's
  // microphone and speakers volumes; the panel starts hidden.
  CAudioControlDlg(ILiveCore& core, const CClientConfig& config, platform::IMixerBackend* mixerBackend = nullptr,
                   QWidget* parent = nullptr);
  ~CAudioControlDlg() override;

  // IAudioControlDlg
  QWidget* Window() override { return this; }
  // Stops whatever alarm sound the program plays.
  void StopAlarmSound() override;
  void Close() override { hide(); }

  CAudioControlDlgSkin& SkinSet() { return skin_; }

 protected:
  bool event(QEvent* event) override;
  void OnCommand(int id, int code) override;

 private:
  // Both sliders to their lines.
  void WriteVolumes();

  ILiveCore& core_;
  CMixer mixer_;
  CAudioControlDlgSkin skin_;
};

}  // namespace tavix
