#pragma once
// Volume of the computer's sound lines as 0 .. 100, on the first mixer device. Every call
// opens the mixer, works and closes it again. The backend is the platform's (ALSA) unless
// one is given; tests give a fake.
#include <cstdint>

namespace tavix {

namespace platform {
class IMixerBackend;
class IMixerDevice;
struct MixerControl;
}  // namespace platform

// The mixer's own numbering of sound lines: 0 .. 12 sources, 13 .. 23 destinations.
using MixerLineType = int;

class CMixer {
 public:
  // Uses the process's mixer backend at each call.
  CMixer();
  // Uses the backend given (kept, not owned).
  explicit CMixer(platform::IMixerBackend* backend);
  virtual ~CMixer();

  // 1 when the volume was set, 0 otherwise (no mixer, no such line or no volume control).
  uint8_t SetVolume(MixerLineType lineType, int value);
  // The volume scaled to 0 .. 100; 0 when the mixer, the line or its volume control
  // cannot be found, or its value cannot be read.
  int GetVolume(MixerLineType lineType);

  int Scale() const { return scale_; }

  // The component type of the line type; unknown types give the speakers.
  static uint32_t GetComponentType(MixerLineType lineType);
  // The line of the component type and its control of the control type. The microphone is
  // searched among the sources of the recording (wave-in) destination.
  static bool GetLineControl(platform::IMixerDevice& mixer, uint32_t componentType, uint32_t controlType,
                             platform::MixerControl& control);
  static bool SetControlValue(platform::IMixerDevice& mixer, const platform::MixerControl& control, uint32_t value);
  // The value, or all bits set (kNoValue) when it cannot be read.
  static constexpr uint32_t kNoValue = 0xFFFFFFFFu;
  static uint32_t GetControlValue(platform::IMixerDevice& mixer, const platform::MixerControl& control);

 private:
  platform::IMixerBackend* Backend() const;

  int32_t scale_;
  platform::IMixerBackend* backend_;  // null: the process's backend
};

}  // namespace tavix
