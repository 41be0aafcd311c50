// The ALSA backend's naming of lines; no mixer is opened here (tests never touch the
// host's volume).
#include "platform/AlsaMixerBackend.h"

#include <gtest/gtest.h>

using namespace tavix::platform;

namespace {

// ElementNames returns the candidate names and reports the direction through its second argument.
// An unknown type such as 0x12345 gives an empty list and false. The vectors are compared in
// order, so for speakers Master must come before Speaker and PCM.
TEST(AlsaMixerBackendTest, LinesByComponentType) {
  struct Case {
    uint32_t type;
    std::vector<std::string> names;
    bool capture;
  };
  const std::vector<Case> cases = {
      {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, {"Master", "Speaker", "PCM"}, false},
      {MIXERLINE_COMPONENTTYPE_DST_HEADPHONES, {"Headphone"}, false},
      {MIXERLINE_COMPONENTTYPE_DST_WAVEIN, {"Capture"}, true},
      {MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, {"PCM"}, false},
      {MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER, {"Beep", "PC Speaker"}, false},
      {MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, {"CD"}, false},
      {MIXERLINE_COMPONENTTYPE_DST_UNDEFINED, {}, false},
      {MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED, {}, false},
      {0x12345, {}, false},
  };
  for (const Case& c : cases) {
    // Starting from the opposite value proves that the call writes the flag itself. For 0x12345 it
    // starts as true and must come back false.
    bool capture = !c.capture;
    EXPECT_EQ(AlsaMixerBackend::ElementNames(c.type, capture), c.names) << c.type;
    EXPECT_EQ(capture, c.capture) << c.type;
  }
}

// Mic counts as a word anywhere in the name, yet Mice must not match, so a plain search for the
// letters would fail here. Names without a known meaning, such as Digital, give SRC_UNDEFINED.
TEST(AlsaMixerBackendTest, SourcesByElementName) {
  struct Case {
    const char* name;
    uint32_t type;
  };
  for (const Case& c : std::vector<Case>{{"Mic", MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},
                                         {"Front Mic", MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},
                                         {"Mic Boost", MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},
                                         {"Microphone Array", MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},
                                         {"Mice", MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED},
                                         {"Line", MIXERLINE_COMPONENTTYPE_SRC_LINE},
                                         {"CD", MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC},
                                         {"Digital", MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED}}) {
    EXPECT_EQ(AlsaMixerBackend::SourceComponentType(c.name), c.type) << c.name;
  }
}

TEST(AlsaMixerBackendTest, OnlyTheFirstDeviceExists) {
  AlsaMixerBackend backend;
  // Devices count from 0, so index 1 is a second one. Refusal is a null result that callers must
  // check.
  EXPECT_EQ(backend.Open(1), nullptr);
}

}  // namespace
