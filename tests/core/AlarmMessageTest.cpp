// Device messages into alarm records: every layout against the stored record's alarm
// states, read back from GetDevice copies.
#include <gtest/gtest.h>

#include <functional>

#include "config/RecordsAlarm.h"
#include "core/CDeviceManager.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "platform/Log.h"

namespace tavix {
namespace {

constexpr int64_t kBaseWallMs = 1772366400000;  // 2026-03-01 12:00:00 UTC, 13:00 in the tests' zone
constexpr int kGate = 1001;     // 4 channels, 4 inputs, handle 77
constexpr int kYard = 1002;     // 8 channels, 2 inputs, handle 55
constexpr int kHall = 1003;     // 32 channels, no inputs, handle 66

void AddDevice(CDeviceManager& m, int id, const char* title, int handle, int channels, int inputs,
               std::initializer_list<const char*> channelNames, std::initializer_list<const char*> inputNames) {
  DeviceInfo d;
  d.id = id;
  SetText(d.title, title);
  d.loginHandle = handle;
  d.loggedIn = 1;
  d.channelCount = channels;
  d.alarmInCount = inputs;
  int i = 0;
  for (const char* name : channelNames) SetText(d.channels[i++].name, name);
  i = 0;
  for (const char* name : inputNames) SetText(d.alarmIns[i++].name, name);
  ASSERT_EQ(m.AddDevice(d), 0);
}

std::vector<uint8_t> Word(uint32_t value, size_t size = 4) {
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  bytes.resize(size);
  return bytes;
}

// The old-style state message: 8 bytes, then 16 external alarm, 16 motion, 16 video loss bytes.
std::vector<uint8_t> OldState(std::initializer_list<std::pair<int, uint8_t>> set, size_t size = 56) {
  std::vector<uint8_t> bytes(56, 0);
  for (const auto& [offset, value] : set) bytes[static_cast<size_t>(offset)] = value;
  bytes.resize(size);
  return bytes;
}

struct Expected {
  int index;
  int code;
  int key;
  std::string description;
};

struct Step {
  int device;
  int command;
  std::vector<uint8_t> bytes;
  std::vector<Expected> records;
  std::function<bool(const AlarmStateBlock&)> state;  // the block afterwards, in a GetDevice copy
};

int HandleOf(int device) { return device == kGate ? 77 : device == kYard ? 55 : 66; }

class AlarmMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    previousClock_ = platform::SetClockSource(&clock_);
    AddDevice(m_, kGate, "Gate", 77, 4, 4, {"Cam 1", "Cam 2", "Cam 3", "Cam 4"}, {"Door", "Window", "Roof", "Fence"});
    AddDevice(m_, kYard, "Yard", 55, 8, 2, {"Y1", "Y2", "Y3", "Y4"}, {"Gate in"});
    AddDevice(m_, kHall, "Hall", 66, 32, 0, {"H1"}, {});
  }
  void TearDown() override { platform::SetClockSource(previousClock_); }

  // Runs the steps; step k happens at 13:k:00 local time.
  void Run(const std::vector<Step>& steps) {
    for (size_t k = 0; k < steps.size(); ++k) {
      const Step& s = steps[k];
      SCOPED_TRACE("step " + std::to_string(k));
      clock_.SetWallMs(kBaseWallMs + static_cast<int64_t>(k) * 60000);
      char minute[3];
      std::snprintf(minute, sizeof minute, "%02d", static_cast<int>(k));
      std::vector<AlarmInfoRecord> out;
      EXPECT_EQ(m_.ParseAlarmMessage(HandleOf(s.device), s.command, s.bytes.data(),
                                     static_cast<uint32_t>(s.bytes.size()), out),
                s.device);
      std::vector<AlarmInfoRecord> want;
      for (const Expected& e : s.records) {
        AlarmInfoRecord r;
        r.deviceId = s.device;
        r.index = e.index;
        r.alarmCode = e.code;
        r.state = 1;
        r.channelKey = e.key;
        r.time = kBaseWallMs / 1000 + static_cast<int64_t>(k) * 60;
        r.timeText = std::string("2026-03-01 13:") + minute + ":00";
        r.description = e.description;
        want.push_back(r);
      }
      EXPECT_EQ(out, want);
      if (s.state) {
        EXPECT_TRUE(s.state(m_.GetDevice(s.device).alarmState));
      }
    }
  }

  int64_t StepTime(int k) const { return kBaseWallMs / 1000 + k * 60; }

  platform::ManualClock clock_{0, kBaseWallMs};
  platform::IClockSource* previousClock_ = nullptr;
  CDeviceManager m_;
};

TEST_F(AlarmMessages, EveryLayoutChangesTheStatesAndYieldsTheRecordsOfAlarmsThatBegan) {
  const int g = kGate * 10000;
  const int y = kYard * 10000;
  const int h = kHall * 10000;
  const std::vector<Step> steps = {
      // 0..3: motion 0,1,1 on four channels: two begin; again none; 0,0,1 none; 0,1,1 one.
      {kGate, 0x2102, {0, 1, 1}, {{1, 0x2102, g + 1, "[Gate][Cam 2] Motion Detect"},
                                  {2, 0x2102, g + 2, "[Gate][Cam 3] Motion Detect"}},
       [&](const AlarmStateBlock& b) { return b.motion[1] == 1 && b.motion[2] == 1 && b.motionTime[1] == StepTime(0); }},
      {kGate, 0x2102, {0, 1, 1}, {}, nullptr},
      {kGate, 0x2102, {0, 0, 1}, {}, [](const AlarmStateBlock& b) { return b.motion[1] == 0; }},
      {kGate, 0x2102, {0, 1, 1}, {{1, 0x2102, g + 1, "[Gate][Cam 2] Motion Detect"}},
       [&](const AlarmStateBlock& b) { return b.motionTime[1] == StepTime(3) && b.motionTime[2] == StepTime(0); }},
      // 4: 8 bytes of external alarm on 4 inputs: only the first 4 are read.
      {kGate, 0x2101, {1, 0, 0, 1, 1, 1, 1, 1}, {{0, 0x2101, g + 1000, "[Gate][Door] Outer Alarm"},
                                                {3, 0x2101, g + 1003, "[Gate][Fence] Outer Alarm"}},
       [](const AlarmStateBlock& b) { return b.externalAlarm[3] == 1 && b.externalAlarm[4] == 0; }},
      // 5..8: a 2 is kept; a 1 after it begins nothing; after 0 it does.
      {kGate, 0x2103, {2}, {}, [](const AlarmStateBlock& b) { return b.videoLoss[0] == 2; }},
      {kGate, 0x2103, {1}, {}, [](const AlarmStateBlock& b) { return b.videoLoss[0] == 1; }},
      {kGate, 0x2103, {0}, {}, nullptr},
      {kGate, 0x2103, {1}, {{0, 0x2103, g, "[Gate][Cam 1] Video Lost"}}, nullptr},
      // 9, 10: video cover, also as the old-style 0x1101. A byte 0xFF is kept as -1.
      {kGate, 0x2104, {0, 0xFF, 0, 1}, {{3, 0x2104, g + 3, "[Gate][Cam 4] Video Cover"}},
       [](const AlarmStateBlock& b) { return b.videoCover[1] == -1; }},
      {kGate, 0x1101, {1}, {{0, 0x2104, g, "[Gate][Cam 1] Video Cover"}}, nullptr},
      // 11..14: disk full, by byte and by the old-style word (no time field).
      {kGate, 0x2106, {1, 1}, {{0, 0x2106, g, "[Gate]:DiskFull"}},
       [](const AlarmStateBlock& b) { return b.diskFull == 1; }},
      {kGate, 0x1102, Word(1), {}, nullptr},
      {kGate, 0x1102, Word(0), {}, [](const AlarmStateBlock& b) { return b.diskFull == 0; }},
      {kGate, 0x1102, Word(1), {{0, 0x2106, g, "[Gate]:DiskFull"}}, nullptr},
      // 15, 16: disk errors: the word 5 is disks 0 and 2; then bytes end disk 0, begin disk 1.
      {kGate, 0x1103, Word(5), {{0, 0x2107, g, "[Gate][Disk:001] DiskErrorAlarm"},
                                {2, 0x2107, g, "[Gate][Disk:003] DiskErrorAlarm"}},
       [&](const AlarmStateBlock& b) { return b.diskError[2] == 1 && b.diskErrorTime[2] == StepTime(15); }},
      {kGate, 0x2107, {0, 1}, {{1, 0x2107, g, "[Gate][Disk:002] DiskErrorAlarm"}},
       [](const AlarmStateBlock& b) { return b.diskError[0] == 0 && b.diskError[2] == 1; }},
      // 17..19: old-style messages shorter than their layout are ignored.
      {kGate, 0x1103, Word(0xFFFFFFFF, 3), {}, [](const AlarmStateBlock& b) { return b.diskError[5] == 0; }},
      {kGate, 0x1102, Word(0, 3), {}, [](const AlarmStateBlock& b) { return b.diskFull == 1; }},
      {kGate, 0x1100, OldState({{24, 1}}, 55), {}, [](const AlarmStateBlock& b) { return b.motion[0] == 0; }},
      // 20: other commands change nothing.
      {kGate, 0x2108, {1, 1, 1, 1}, {}, nullptr},
      // 21..25: sound detection and encoder alarms are keyed by the device; empty names numbered.
      {kYard, 0x2105, {0, 0, 0, 0, 0, 0, 1}, {{6, 0x2105, y, "[Yard][Channel:007] SoundDetectAlarm"}},
       [&](const AlarmStateBlock& b) { return b.soundDetect[6] == 1 && b.soundDetectTime[6] == StepTime(21); }},
      {kYard, 0x1104, {1}, {{0, 0x2105, y, "[Yard][Channel:001] SoundDetectAlarm"}}, nullptr},
      {kYard, 0x210a, {0, 0, 0, 0, 1}, {{4, 0x210a, y, "[Yard][Channel:005] EncoderAlarm"}},
       [](const AlarmStateBlock& b) { return b.encoderAlarm[4] == 1; }},
      {kYard, 0x2102, {0, 0, 0, 0, 1}, {{4, 0x2102, y + 4, "[Yard][Channel:005] Motion Detect"}}, nullptr},
      {kYard, 0x2101, {0, 1, 1}, {{1, 0x2101, y + 1001, "[Yard][Channel:002] Outer Alarm"}},
       [](const AlarmStateBlock& b) { return b.externalAlarm[2] == 0; }},
      // 26: the old-style state message reads channels 0 to 15 (unsigned bytes), per channel
      // external alarm, motion, video loss.
      {kHall, 0x1100, OldState({{40, 1}, {9, 1}, {24 + 15, 1}, {24 + 2, 0xFF}}, 64),
       {{0, 0x2103, h, "[Hall][H1] Video Lost"},
        {1, 0x2101, h + 1001, "[Hall][Channel:002] Outer Alarm"},
        {15, 0x2102, h + 15, "[Hall][Channel:016] Motion Detect"}},
       [](const AlarmStateBlock& b) { return b.motion[2] == 255 && b.motion[16] == 0; }},
      // 27: on a device with 4 channels only channels 0 to 3.
      {kGate, 0x1100, OldState({{24 + 3, 1}, {24 + 5, 1}}), {{3, 0x2102, g + 3, "[Gate][Cam 4] Motion Detect"}},
       [](const AlarmStateBlock& b) { return b.motion[3] == 1 && b.motion[5] == 0; }},
  };
  std::vector<std::string> warnings;  // the message thread is this one
  platform::LogSink previous = platform::SetLogSink([&](platform::LogLevel level, const std::string& line) {
    if (level == platform::LogLevel::Warning) warnings.push_back(line);
  });
  Run(steps);
  platform::SetLogSink(previous);
  ASSERT_EQ(warnings.size(), 3u) << "each short old-style message is logged";
  EXPECT_NE(warnings[0].find("device 1001: message 0x1103 of 3 bytes"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[2].find("0x1100 of 55 bytes"), std::string::npos) << warnings[2];
}

TEST_F(AlarmMessages, UnknownHandleGivesMinusOneAndALoggedOutDeviceStartsAgain) {
  std::vector<AlarmInfoRecord> out(1);
  const uint8_t motion[] = {1};
  EXPECT_EQ(m_.ParseAlarmMessage(4242, 0x2102, motion, 1, out), -1);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(m_.ParseAlarmMessage(0, 0x2102, motion, 1, out), -1) << "handle 0 is no login";

  ASSERT_EQ(m_.ParseAlarmMessage(77, 0x2102, motion, 1, out), kGate);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(m_.ParseAlarmMessage(77, 0x2102, motion, 1, out), kGate);
  EXPECT_TRUE(out.empty()) << "still active";

  // Logout and a new login: the still-active alarm begins again.
  DeviceInfo d = m_.GetDevice(kGate);
  d.ResetLoginState(0);
  d.alarmState.Clear();
  ASSERT_EQ(m_.SetDevice(kGate, d), 0);
  EXPECT_EQ(m_.ParseAlarmMessage(77, 0x2102, motion, 1, out), -1) << "logged out";
  d = m_.GetDevice(kGate);
  d.loginHandle = 78;
  d.loggedIn = 1;
  ASSERT_EQ(m_.SetDevice(kGate, d), 0);
  ASSERT_EQ(m_.ParseAlarmMessage(78, 0x2102, motion, 1, out), kGate);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].index, 0);
  EXPECT_EQ(out[0].description, "[Gate][Cam 1] Motion Detect");
}

}  // namespace
}  // namespace tavix
