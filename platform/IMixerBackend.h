#pragma once
// The sound mixer of the system, seen as the classic mixer model: lines (destinations and
// their sources) named by component type, each with controls such as its volume. The mixer
// class of the UI toolkit works through this interface; the program uses the ALSA backend,
// tests a fake one, so no test ever changes the host's volume.
#include <cstdint>
#include <memory>

#include "platform/Export.h"

namespace tavix::platform {

// Component types of lines, with the classic numbers.
constexpr uint32_t MIXERLINE_COMPONENTTYPE_DST_UNDEFINED = 0;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_DST_DIGITAL = 1;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_DST_LINE = 2;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_DST_MONITOR = 3;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_DST_SPEAKERS = 4;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_DST_HEADPHONES = 5;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_DST_TELEPHONE = 6;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_DST_WAVEIN = 7;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_DST_VOICEIN = 8;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED = 0x1000;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_DIGITAL = 0x1001;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_LINE = 0x1002;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE = 0x1003;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER = 0x1004;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC = 0x1005;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_TELEPHONE = 0x1006;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER = 0x1007;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT = 0x1008;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY = 0x1009;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_ANALOG = 0x100A;

constexpr uint32_t MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;

struct MixerLine {
  uint32_t componentType = 0;
  uint32_t lineId = 0;       // the backend's own number of the line
  uint32_t connections = 0;  // sources of a destination line
};

// A control's range starts at 0: a backend whose hardware range starts elsewhere shifts
// values by its own minimum.
struct MixerControl {
  uint32_t controlId = 0;
  uint32_t controlType = 0;
  uint32_t maximum = 0;
};

// One opened mixer device; closed when destroyed. Used on one thread at a time.
class TAVIX_PLATFORM_API IMixerDevice {
 public:
  virtual ~IMixerDevice();
  // The first line of the component type.
  virtual bool LineByComponentType(uint32_t componentType, MixerLine& line) = 0;
  // The source of the destination line with the index (0 .. connections - 1).
  virtual bool SourceLine(const MixerLine& destination, uint32_t index, MixerLine& source) = 0;
  // The line's control of the control type.
  virtual bool LineControl(const MixerLine& line, uint32_t controlType, MixerControl& control) = 0;
  // One value for every channel of the control, 0 .. maximum.
  virtual bool SetControlValue(const MixerControl& control, uint32_t value) = 0;
  // The value of the control's first channel.
  virtual bool GetControlValue(const MixerControl& control, uint32_t& value) = 0;
};

class TAVIX_PLATFORM_API IMixerBackend {
 public:
  virtual ~IMixerBackend();
  // Opens the mixer device with the number (0: the system's default mixer); null when
  // there is no such device or it cannot be opened.
  virtual std::unique_ptr<IMixerDevice> Open(uint32_t device) = 0;
};

// The process's mixer backend: the one set, else the ALSA backend. Never null.
TAVIX_PLATFORM_API IMixerBackend* CurrentMixerBackend();
// Replaces the process's backend (null restores the ALSA one); returns the one set before
// (null when it was the ALSA one). The caller keeps ownership.
TAVIX_PLATFORM_API IMixerBackend* SetMixerBackend(IMixerBackend* backend);

}  // namespace tavix::platform
