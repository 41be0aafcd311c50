/*
 * Sets and reads a line's volume along one path: the line type becomes a component type, mixer
 * device 0 is opened, the line and its volume control are looked up, and the raw value is scaled
 * between 0 .. control.maximum and 0 .. scale_. A unique_ptr holds the device, so the early
 * returns let go of it too. Both calls answer 0 on failure, so a caller of GetVolume cannot tell a
 * silent line from a missing one.
 */
#include "ui/base/CMixer.h"

#include <memory>

#include "platform/IMixerBackend.h"

namespace tavix {

using namespace platform;

CMixer::CMixer() : CMixer(nullptr) {}

CMixer::CMixer(IMixerBackend* backend) : scale_(100), backend_(backend) {}

CMixer::~CMixer() = default;

// The process's backend is asked for at each use, not remembered at construction.
IMixerBackend* CMixer::Backend() const { return backend_ ? backend_ : CurrentMixerBackend(); }

uint32_t CMixer::GetComponentType(MixerLineType lineType) {
  static const uint32_t kTypes[24] = {
      MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED,   MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED,
      MIXERLINE_COMPONENTTYPE_SRC_DIGITAL,     MIXERLINE_COMPONENTTYPE_SRC_LINE,
      MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE,  MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER,
      MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, MIXERLINE_COMPONENTTYPE_SRC_TELEPHONE,
      MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER,   MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT,
      MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY,   MIXERLINE_COMPONENTTYPE_SRC_ANALOG,
      MIXERLINE_COMPONENTTYPE_SRC_ANALOG,      MIXERLINE_COMPONENTTYPE_DST_UNDEFINED,
      MIXERLINE_COMPONENTTYPE_DST_UNDEFINED,   MIXERLINE_COMPONENTTYPE_DST_DIGITAL,
      MIXERLINE_COMPONENTTYPE_DST_LINE,        MIXERLINE_COMPONENTTYPE_DST_MONITOR,
      MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,    MIXERLINE_COMPONENTTYPE_DST_HEADPHONES,
      MIXERLINE_COMPONENTTYPE_DST_TELEPHONE,   MIXERLINE_COMPONENTTYPE_DST_WAVEIN,
      MIXERLINE_COMPONENTTYPE_DST_VOICEIN,     MIXERLINE_COMPONENTTYPE_DST_VOICEIN,
  };
  // Keeps the index inside the 24 entries: 4 gives the microphone and 18 the speakers, while -1
  // and 24 fall back to the speakers.
  if (lineType < 0 || lineType >= 24) return MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
  return kTypes[lineType];
}

bool CMixer::GetLineControl(IMixerDevice& mixer, uint32_t componentType, uint32_t controlType,
                            MixerControl& control) {
  MixerLine line;
  bool found = false;
  if (componentType == MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE) {
    MixerLine recording;
    if (mixer.LineByComponentType(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, recording)) {
      for (uint32_t i = 0; i < recording.connections; ++i) {
        MixerLine source;
        // A source that cannot be read ends the search with found still false, so the unfilled
        // line is not passed on to LineControl.
        if (!mixer.SourceLine(recording, i, source)) break;
        if (source.componentType == MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE) {
          line = source;
          found = true;
          break;
        }
      }
    }
  } else {
    found = mixer.LineByComponentType(componentType, line);
  }
  return found && mixer.LineControl(line, controlType, control);
}

bool CMixer::SetControlValue(IMixerDevice& mixer, const MixerControl& control, uint32_t value) {
  return mixer.SetControlValue(control, value);
}

uint32_t CMixer::GetControlValue(IMixerDevice& mixer, const MixerControl& control) {
  uint32_t value = 0;
  return mixer.GetControlValue(control, value) ? value : kNoValue;
}

uint8_t CMixer::SetVolume(MixerLineType lineType, int value) {
  const uint32_t componentType = GetComponentType(lineType);
  std::unique_ptr<IMixerDevice> mixer = Backend()->Open(0);
  if (!mixer) return 0;
  MixerControl control;
  if (!GetLineControl(*mixer, componentType, MIXERCONTROL_CONTROLTYPE_VOLUME, control)) return 0;
  // value × maximum ÷ scale, truncated; values outside 0 .. scale are held to it.
  const int64_t clamped = value < 0 ? 0 : (value > scale_ ? scale_ : value);
  // The product is taken in 64 bits because a large maximum would overflow 32: 50 with a maximum
  // of 65535 gives 3276750 / 100 = 32767.
  const auto level = static_cast<uint32_t>(clamped * static_cast<int64_t>(control.maximum) / scale_);
  return SetControlValue(*mixer, control, level) ? 1 : 0;
}

int CMixer::GetVolume(MixerLineType lineType) {
  const uint32_t componentType = GetComponentType(lineType);
  std::unique_ptr<IMixerDevice> mixer = Backend()->Open(0);
  if (!mixer) return 0;
  MixerControl control;
  if (!GetLineControl(*mixer, componentType, MIXERCONTROL_CONTROLTYPE_VOLUME, control)) return 0;
  const uint32_t value = GetControlValue(*mixer, control);
  // kNoValue has to be caught before the scaling, where it would read as full volume; a maximum of
  // 0 would be a division by zero.
  if (value == kNoValue || control.maximum == 0) return 0;
  // value × scale ÷ maximum, truncated; a value beyond the maximum reads as full.
  const uint64_t level = static_cast<uint64_t>(value) * static_cast<uint64_t>(scale_) / control.maximum;
  // Both directions truncate, so a value may read back one lower than it was set: 32767 of 65535
  // gives 49, not 50.
  return level > static_cast<uint64_t>(scale_) ? scale_ : static_cast<int>(level);
}

}  // namespace tavix
