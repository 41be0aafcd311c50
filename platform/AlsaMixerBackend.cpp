/*
 * Presents the elements of ALSA's simple mixer as destination and source lines with a volume
 * control each. Open loads the default mixer and hands it to an AlsaDevice, which finds elements
 * through ElementNames and classifies the others through SourceComponentType. A caller first gets
 * a line, then its control, then reads or sets the value; the ids passed along refer to the
 * device's own list of lines. Values count from 0, whatever range ALSA uses.
 */
#include "platform/AlsaMixerBackend.h"

#include <alsa/asoundlib.h>

#include <cstring>

#include "platform/AlsaLog.h"
#include "platform/Log.h"

namespace tavix::platform {

namespace {

// The element belongs to the mixer and is valid until that is closed. One element can have two
// entries, one for playback and one for capture.
struct AlsaLine {
  snd_mixer_elem_t* element = nullptr;
  bool capture = false;
  uint32_t componentType = 0;
  bool isDestination = false;
};

bool HasVolume(snd_mixer_elem_t* element, bool capture) {
  return capture ? snd_mixer_selem_has_capture_volume(element) != 0
                 : snd_mixer_selem_has_playback_volume(element) != 0;
}

bool VolumeRange(snd_mixer_elem_t* element, bool capture, long& minimum, long& maximum) {
  const int rc = capture ? snd_mixer_selem_get_capture_volume_range(element, &minimum, &maximum)
                         : snd_mixer_selem_get_playback_volume_range(element, &minimum, &maximum);
  // A reversed range is refused, so maximum - minimum is never negative for the callers.
  return rc == 0 && maximum >= minimum;
}

class AlsaDevice : public IMixerDevice {
 public:
  // Takes over the mixer handle; the destructor closes it, which also ends the elements held in
  // lines_.
  explicit AlsaDevice(snd_mixer_t* mixer) : mixer_(mixer) {}
  ~AlsaDevice() override { snd_mixer_close(mixer_); }
  AlsaDevice(const AlsaDevice&) = delete;
  AlsaDevice& operator=(const AlsaDevice&) = delete;

  bool LineByComponentType(uint32_t componentType, MixerLine& line) override {
    bool capture = false;
    // The names are tried in order of preference: for speakers, a "Master" without playback volume
    // is passed over for "Speaker", then "PCM".
    for (const std::string& name : AlsaMixerBackend::ElementNames(componentType, capture)) {
      snd_mixer_elem_t* element = FindElement(name);
      if (!element || !HasVolume(element, capture)) continue;
      // Destination types are numbered below the source types, so this comparison tells them
      // apart.
      AlsaLine found{element, capture, componentType, componentType < MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED};
      line = Describe(Remember(found));
      return true;
    }
    return false;
  }

  bool SourceLine(const MixerLine& destination, uint32_t index, MixerLine& source) override {
    const AlsaLine* dest = Get(destination.lineId);
    if (!dest || !dest->isDestination) return false;
    std::vector<snd_mixer_elem_t*> sources = Sources(*dest);
    if (index >= sources.size()) return false;
    // dest points into lines_, and Remember may move that vector, so the direction is copied
    // before the call.
    AlsaLine found{sources[index], dest->capture,
                   AlsaMixerBackend::SourceComponentType(snd_mixer_selem_get_name(sources[index])), false};
    source = Describe(Remember(found));
    return true;
  }

  bool LineControl(const MixerLine& line, uint32_t controlType, MixerControl& control) override {
    const AlsaLine* found = Get(line.lineId);
    long minimum = 0;
    long maximum = 0;
    if (!found || controlType != MIXERCONTROL_CONTROLTYPE_VOLUME || !HasVolume(found->element, found->capture) ||
        !VolumeRange(found->element, found->capture, minimum, maximum)) {
      return false;
    }
    control.controlId = line.lineId;
    control.controlType = controlType;
    // A range of -20 to 44 is shown as 0 to 64. The line id serves as control id, since a line has
    // no other control than its volume.
    control.maximum = static_cast<uint32_t>(maximum - minimum);
    return true;
  }

  bool SetControlValue(const MixerControl& control, uint32_t value) override {
    const AlsaLine* found = Get(control.controlId);
    long minimum = 0;
    long maximum = 0;
    if (!found || !VolumeRange(found->element, found->capture, minimum, maximum)) return false;
    // In a range of -20 to 44, a value of 30 sets level 10, while 100 would give 80 and is cut to
    // 44. All channels get the same level, so a balance between them is lost.
    long level = minimum + static_cast<long>(value);
    if (level > maximum) level = maximum;
    const int rc = found->capture ? snd_mixer_selem_set_capture_volume_all(found->element, level)
                                  : snd_mixer_selem_set_playback_volume_all(found->element, level);
    return rc == 0;
  }

  bool GetControlValue(const MixerControl& control, uint32_t& value) override {
    const AlsaLine* found = Get(control.controlId);
    long minimum = 0;
    long maximum = 0;
    long level = 0;
    if (!found || !VolumeRange(found->element, found->capture, minimum, maximum)) return false;
    const int rc = found->capture
                       ? snd_mixer_selem_get_capture_volume(found->element, SND_MIXER_SCHN_FRONT_LEFT, &level)
                       : snd_mixer_selem_get_playback_volume(found->element, SND_MIXER_SCHN_FRONT_LEFT, &level);
    // A level below the minimum would wrap to a huge unsigned value. In a range of -20 to 44,
    // level 10 is returned as 30.
    if (rc != 0 || level < minimum) return false;
    value = static_cast<uint32_t>(level - minimum);
    return true;
  }

 private:
  snd_mixer_elem_t* FindElement(const std::string& name) {
    snd_mixer_selem_id_t* id = nullptr;
    if (snd_mixer_selem_id_malloc(&id) != 0) return nullptr;
    // Several elements may share a name and differ by index; only the one with index 0 is looked
    // up.
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_selem_id_set_name(id, name.c_str());
    snd_mixer_elem_t* element = snd_mixer_find_selem(mixer_, id);
    snd_mixer_selem_id_free(id);
    return element;
  }

  // The sources of a destination: the other elements with a volume of the same kind.
  std::vector<snd_mixer_elem_t*> Sources(const AlsaLine& destination) {
    std::vector<snd_mixer_elem_t*> sources;
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer_); e; e = snd_mixer_elem_next(e)) {
      // The destination itself is left out, as are inactive elements and those without a volume in
      // its direction. The order is ALSA's, and SourceLine's index counts in it.
      if (e != destination.element && snd_mixer_selem_is_active(e) && HasVolume(e, destination.capture)) {
        sources.push_back(e);
      }
    }
    return sources;
  }

  // The same element and direction get the same id again. Entries are never removed, so an id
  // stays valid as long as the device.
  uint32_t Remember(const AlsaLine& line) {
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i].element == line.element && lines_[i].capture == line.capture) return static_cast<uint32_t>(i + 1);
    }
    lines_.push_back(line);
    return static_cast<uint32_t>(lines_.size());
  }

  const AlsaLine* Get(uint32_t lineId) const {
    return lineId == 0 || lineId > lines_.size() ? nullptr : &lines_[lineId - 1];
  }

  // Expects an id that came from Remember; it is not checked here.
  MixerLine Describe(uint32_t lineId) {
    const AlsaLine& known = lines_[lineId - 1];
    MixerLine line;
    line.lineId = lineId;
    line.componentType = known.componentType;
    line.connections = known.isDestination ? static_cast<uint32_t>(Sources(known).size()) : 0;
    return line;
  }

  snd_mixer_t* mixer_;
  std::vector<AlsaLine> lines_;  // line id = index + 1
};

}  // namespace

AlsaMixerBackend::AlsaMixerBackend() = default;
AlsaMixerBackend::~AlsaMixerBackend() = default;

std::unique_ptr<IMixerDevice> AlsaMixerBackend::Open(uint32_t device) {
  if (device != 0) return nullptr;
  // Comes before the first ALSA call, so that messages about a missing card already go to the log.
  RouteAlsaMessagesToLog();
  snd_mixer_t* mixer = nullptr;
  if (snd_mixer_open(&mixer, 0) != 0) return nullptr;
  // The order matters: the elements appear only once a card is attached, the simple element class
  // is registered and the mixer is loaded. Until AlsaDevice takes the handle, a failure must close
  // it here.
  if (snd_mixer_attach(mixer, "default") != 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) != 0 ||
      snd_mixer_load(mixer) != 0) {
    snd_mixer_close(mixer);
    TAVIX_LOG_INFO("no sound mixer: the default ALSA mixer cannot be opened");
    return nullptr;
  }
  return std::make_unique<AlsaDevice>(mixer);
}

std::vector<std::string> AlsaMixerBackend::ElementNames(uint32_t componentType, bool& capture) {
  // Reset first, because only the two recording destinations set it. An unknown type gives an
  // empty list, and LineByComponentType then answers false.
  capture = false;
  switch (componentType) {
    case MIXERLINE_COMPONENTTYPE_DST_SPEAKERS: return {"Master", "Speaker", "PCM"};
    case MIXERLINE_COMPONENTTYPE_DST_HEADPHONES: return {"Headphone"};
    case MIXERLINE_COMPONENTTYPE_DST_LINE: return {"Line Out"};
    case MIXERLINE_COMPONENTTYPE_DST_DIGITAL: return {"IEC958"};
    case MIXERLINE_COMPONENTTYPE_DST_MONITOR: return {"Monitor"};
    case MIXERLINE_COMPONENTTYPE_DST_TELEPHONE: return {"Phone"};
    case MIXERLINE_COMPONENTTYPE_DST_WAVEIN: capture = true; return {"Capture"};
    case MIXERLINE_COMPONENTTYPE_DST_VOICEIN: capture = true; return {"Voice"};
    case MIXERLINE_COMPONENTTYPE_SRC_LINE: return {"Line"};
    case MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE: return {"Mic"};
    case MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER: return {"Synth"};
    case MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC: return {"CD"};
    case MIXERLINE_COMPONENTTYPE_SRC_TELEPHONE: return {"Phone"};
    case MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER: return {"Beep", "PC Speaker"};
    case MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT: return {"PCM"};
    case MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY: return {"Aux"};
    default: return {};
  }
}

uint32_t AlsaMixerBackend::SourceComponentType(const std::string& elementName) {
  struct Prefix {
    const char* name;
    uint32_t type;
  };
  static const Prefix kPrefixes[] = {
      {"Mic", MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},   {"Microphone", MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},
      {"Front Mic", MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},
      {"Rear Mic", MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE}, {"Internal Mic", MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},
      {"Line", MIXERLINE_COMPONENTTYPE_SRC_LINE},        {"CD", MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC},
      {"Aux", MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY},    {"PCM", MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT},
      {"Beep", MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER},   {"PC Speaker", MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER},
      {"Synth", MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER}, {"Phone", MIXERLINE_COMPONENTTYPE_SRC_TELEPHONE},
      {"IEC958", MIXERLINE_COMPONENTTYPE_SRC_DIGITAL},
  };
  for (const Prefix& prefix : kPrefixes) {
    const size_t n = std::strlen(prefix.name);
    // A name must end after the prefix or go on with a space: "Mic Boost" matches "Mic", while
    // "Microphone" does not and needs its own entry. Equality over n characters means the name has
    // at least n, so reading elementName[n] stays in range.
    if (elementName.compare(0, n, prefix.name) == 0 && (elementName.size() == n || elementName[n] == ' ')) {
      return prefix.type;
    }
  }
  // A name such as "Master" ends here; SourceLine still lists the element, only without a specific
  // type.
  return MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED;
}

}  // namespace tavix::platform
