// The mixer over the fake backend: the host's volume is never touched.
#include "ui/base/CMixer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "tests/support/FakeMixerBackend.h"

using namespace tavix::platform;

namespace tavix {
namespace {

// Joins a mixer to a fake backend that records writes and counts open devices. The mixer gets the
// fake's address, so the fake must be declared first: members are built in that order and
// destroyed in reverse.
class CMixerTest : public ::testing::Test {
 protected:
  CMixerTest() : mixer(&fake) {}

  // One line of every component type; the microphone is a source of the recording
  // destination.
  void AddAllLines() {
    for (uint32_t type = MIXERLINE_COMPONENTTYPE_DST_UNDEFINED; type <= MIXERLINE_COMPONENTTYPE_DST_VOICEIN; ++type) {
      lineOf[type] = fake.AddLine(type);
    }
    for (uint32_t type = MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED; type <= MIXERLINE_COMPONENTTYPE_SRC_ANALOG; ++type) {
      // Left out here, so that the microphone exists only as a source of the recording line added
      // below.
      if (type == MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE) continue;
      lineOf[type] = fake.AddLine(type);
    }
    // A different source comes first, so the search has to pass it to reach the microphone. Its id
    // is not kept: lineOf goes on naming the line from the loop above.
    fake.AddSource(lineOf[MIXERLINE_COMPONENTTYPE_DST_WAVEIN], MIXERLINE_COMPONENTTYPE_SRC_LINE);
    lineOf[MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE] =
        fake.AddSource(lineOf[MIXERLINE_COMPONENTTYPE_DST_WAVEIN], MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE);
  }

  FakeMixerBackend fake;
  CMixer mixer;
  std::map<uint32_t, uint32_t> lineOf;  // component type -> fake line id
};

TEST_F(CMixerTest, LineTypesAddressTheirLines) {
  AddAllLines();
  struct Case {
    MixerLineType lineType;
    uint32_t componentType;
  };
  // Neighbouring numbers can share a component, as 0 and 1, 11 and 12, 13 and 14 or 22 and 23 do.
  // Numbers outside the table, such as 24, 30 and -1, fall back to the speakers.
  const std::vector<Case> cases = {
      {0, MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED},    {1, MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED},
      {2, MIXERLINE_COMPONENTTYPE_SRC_DIGITAL},      {3, MIXERLINE_COMPONENTTYPE_SRC_LINE},
      {4, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},   {5, MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER},
      {6, MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC},  {7, MIXERLINE_COMPONENTTYPE_SRC_TELEPHONE},
      {8, MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER},    {9, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT},
      {10, MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY},   {11, MIXERLINE_COMPONENTTYPE_SRC_ANALOG},
      {12, MIXERLINE_COMPONENTTYPE_SRC_ANALOG},      {13, MIXERLINE_COMPONENTTYPE_DST_UNDEFINED},
      {14, MIXERLINE_COMPONENTTYPE_DST_UNDEFINED},   {15, MIXERLINE_COMPONENTTYPE_DST_DIGITAL},
      {16, MIXERLINE_COMPONENTTYPE_DST_LINE},        {17, MIXERLINE_COMPONENTTYPE_DST_MONITOR},
      {18, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS},    {19, MIXERLINE_COMPONENTTYPE_DST_HEADPHONES},
      {20, MIXERLINE_COMPONENTTYPE_DST_TELEPHONE},   {21, MIXERLINE_COMPONENTTYPE_DST_WAVEIN},
      {22, MIXERLINE_COMPONENTTYPE_DST_VOICEIN},     {23, MIXERLINE_COMPONENTTYPE_DST_VOICEIN},
      {24, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS},    {30, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS},
      {-1, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lineType);
    EXPECT_EQ(CMixer::GetComponentType(c.lineType), c.componentType);
    // The count before the call shows that one SetVolume makes exactly one write, to the expected
    // line. 40 percent of 65535 is 26214, which reads back as 40 without a remainder.
    const size_t before = fake.Writes().size();
    EXPECT_EQ(mixer.SetVolume(c.lineType, 40), 1);
    ASSERT_EQ(fake.Writes().size(), before + 1);
    EXPECT_EQ(fake.Writes().back(), (FakeMixerBackend::Write{lineOf[c.componentType], 26214}));
    EXPECT_EQ(mixer.GetVolume(c.lineType), 40);
  }
  EXPECT_EQ(fake.OpenDevices(), 0);  // every call closes the mixer again
}

TEST_F(CMixerTest, ScalingWithTheControlMaximum) {
  const uint32_t speakers = fake.AddLine(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 65535);
  struct Case {
    int set;
    uint32_t written;
    int read;
  };
  // Both directions round down. 50 gives 32767.5, written as 32767, and that reads back as 49.99,
  // so 49; 1 gives 655 and reads back as 0. Values outside 0 to 100 are first brought to the
  // nearer end.
  for (const Case& c : std::vector<Case>{{100, 65535, 100}, {50, 32767, 49}, {0, 0, 0}, {1, 655, 0},
                                         {150, 65535, 100}, {-5, 0, 0}}) {
    SCOPED_TRACE(c.set);
    EXPECT_EQ(mixer.SetVolume(18, c.set), 1);
    EXPECT_EQ(fake.Value(speakers), c.written);
    EXPECT_EQ(mixer.GetVolume(18), c.read);
  }
  fake.SetValue(speakers, 70000);  // beyond the maximum: full, never more
  EXPECT_EQ(mixer.GetVolume(18), 100);
}

TEST_F(CMixerTest, FailuresGiveZero) {
  struct Case {
    const char* what;
    std::function<void(FakeMixerBackend&, uint32_t speakers)> arrange;
  };
  const std::vector<Case> cases = {
      {"no mixer", [](FakeMixerBackend& f, uint32_t) { f.SetOpenFails(true); }},
      {"no volume control", [](FakeMixerBackend& f, uint32_t line) { f.RemoveVolume(line); }},
      {"value unreadable", [](FakeMixerBackend& f, uint32_t line) { f.SetReadFails(line, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A backend for each case, so that a failure arranged in one does not act in the next.
    FakeMixerBackend backend;
    CMixer own(&backend);
    const uint32_t speakers = backend.AddLine(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 65535, 30000);
    c.arrange(backend, speakers);
    EXPECT_EQ(own.GetVolume(18), 0);
    // The device must be closed on the failing paths too.
    EXPECT_EQ(backend.OpenDevices(), 0);
  }
  // No line of the type at all.
  EXPECT_EQ(mixer.SetVolume(19, 50), 0);
  EXPECT_EQ(mixer.GetVolume(19), 0);
  // A refused write.
  const uint32_t line = fake.AddLine(MIXERLINE_COMPONENTTYPE_DST_HEADPHONES);
  fake.SetWriteFails(line, true);
  EXPECT_EQ(mixer.SetVolume(19, 50), 0);
  EXPECT_EQ(fake.OpenDevices(), 0);
}

TEST_F(CMixerTest, MicrophoneIsFoundOnlyAmongRecordingSources) {
  const uint32_t speakers = fake.AddLine(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS);
  const uint32_t recording = fake.AddLine(MIXERLINE_COMPONENTTYPE_DST_WAVEIN);
  const uint32_t playbackMic = fake.AddSource(speakers, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE);
  fake.AddSource(recording, MIXERLINE_COMPONENTTYPE_SRC_LINE);
  // The only microphone belongs to the speakers. The call fails rather than change that one.
  EXPECT_EQ(mixer.SetVolume(4, 50), 0);
  EXPECT_EQ(fake.Value(playbackMic), 0u);

  const uint32_t recordingMic = fake.AddSource(recording, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE);
  EXPECT_EQ(mixer.SetVolume(4, 50), 1);
  // Half of 65535, rounded down, on the recording side; the playback microphone still has its 0.
  EXPECT_EQ(fake.Value(recordingMic), 32767u);
  EXPECT_EQ(fake.Value(playbackMic), 0u);
}

TEST_F(CMixerTest, DefaultMixerUsesTheProcessBackend) {
  FakeMixerBackend process;
  // The backend is shared by the whole process and this one is a local variable, so the earlier
  // one is put back before the test ends.
  IMixerBackend* previous = SetMixerBackend(&process);
  const uint32_t speakers = process.AddLine(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 100);
  CMixer defaults;
  // The scale is 100 and so is the control's maximum, so 33 is written as 33.
  EXPECT_EQ(defaults.Scale(), 100);
  EXPECT_EQ(defaults.SetVolume(18, 33), 1);
  EXPECT_EQ(process.Value(speakers), 33u);
  SetMixerBackend(previous);
}

}  // namespace
}  // namespace tavix
