// Device maintenance against a scripted network SDK table: talk start failures, alarm
// output bounds and acceptance, the card-search vocabularies' bounds and the health
// check's codes and record-state rules.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/CDeviceManager.h"
#include "core/alarms/CDeviceCommand.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "tests/core/FakeNetSdk.h"
#include "tests/core/RecordConfigBlock.h"

namespace tavix {
namespace {

using test::FakeNetSdk;

// The manager calls a table of fake SDK functions that note their calls and return scripted
// results. A test sets those results through fake(), runs one operation and then compares the
// calls and the stored record.
class DeviceMaintenanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake keeps its state outside the fixture, so without the reset a test would see the
    // calls and results of the one before.
    FakeNetSdk::Reset();
    manager_.SetNetSdkApi(&FakeNetSdk::Api());
    // The alarm-output command calls the SDK through its own function pointer, not through the
    // manager's table, so it has to be pointed at the fake as well.
    command_.SetControlFunction(FakeNetSdk::Api().ControlDevice);
    command_.Set({5000, 0, 0, 0, 0});
    manager_.SetDeviceCommand(&command_);
    // Pauses are noted instead of slept, which lets a test check their number and length.
    manager_.SetMaintenanceSleep([this](int ms) { sleeps_.push_back(ms); });
  }

  // The returned reference is to a copy of the record: changes reach the manager only through
  // SetDevice. The next Add may grow the vector and invalidate it.
  DeviceInfo& Add(int id, bool loggedIn, int channels = 4) {
    DeviceInfo d;
    d.id = id;
    SetText(d.title, "Dev" + std::to_string(id));
    d.loggedIn = loggedIn ? 1 : 0;
    // The handle differs from the id, 1101 for device 1001, so mixing up the two would show.
    d.loginHandle = loggedIn ? id + 100 : 0;
    d.channelCount = channels;
    d.alarmOutCount = 2;
    d.talkFormats.count = 2;
    for (int i = 0; i < 2; ++i) {
      // Entries 0 and 1 get the encodings 2 and 4, which lets a test tell from the sent bytes
      // which one was chosen.
      const int32_t encoding = 2 + 2 * i;
      std::memcpy(d.talkFormats.entries[i].bytes, &encoding, 4);
    }
    EXPECT_EQ(manager_.AddDevice(d), 0);
    devices_.push_back(d);
    return devices_.back();
  }

  FakeNetSdk& fake() { return FakeNetSdk::Get(); }

  CDeviceManager manager_;
  CDeviceCommand command_;
  std::vector<int> sleeps_;
  std::vector<DeviceInfo> devices_;
};

TEST_F(DeviceMaintenanceTest, TalkWhoseCaptureFailsIsEndedAndFails) {
  Add(1001, true);
  fake().captureResult = 0;
  EXPECT_EQ(manager_.DeviceOperation(1001, 2, 1), -1);
  // The talk was already open when the capture failed, so it has to be undone. The order matters
  // here: the talk is stopped before the capture.
  EXPECT_EQ(fake().calls, (std::vector<std::string>{"SetTalkOption", "StartTalk", "StartAudioCapture", "StopTalk",
                                                    "StopAudioCapture"}));
  const DeviceInfo d = manager_.GetDevice(1001);
  EXPECT_EQ(d.talking, 0);
  EXPECT_EQ(d.talkHandle, 0);
  EXPECT_EQ(manager_.TalkDevice(), 0);
}

TEST_F(DeviceMaintenanceTest, TalkStartsWithTheChosenFormat) {
  Add(1001, true);
  ASSERT_EQ(manager_.DeviceOperation(1001, 2, 1), 0);
  ASSERT_EQ(fake().talkOptions.size(), 1u);
  int32_t encoding = 0;
  std::memcpy(&encoding, fake().talkOptions[0].data(), 4);
  // Format index 1 is the entry with encoding 2 + 2 * 1 = 4.
  EXPECT_EQ(encoding, 4);
  const DeviceInfo d = manager_.GetDevice(1001);
  EXPECT_EQ(d.talking, 1);
  EXPECT_EQ(d.talkHandle, 77);
  EXPECT_EQ(d.talkFormatInUse[0], 0);
  EXPECT_EQ(d.talkFormatInUse[1], 1);
  EXPECT_EQ(manager_.TalkDevice(), 1001);
  EXPECT_EQ(manager_.DeviceOperation(1001, 2, 0), -1);  // already talking
  EXPECT_EQ(manager_.DeviceOperation(1001, 3, 0), 0);
  EXPECT_EQ(manager_.GetDevice(1001).talking, 0);
  EXPECT_EQ(manager_.TalkDevice(), 0);
}

TEST_F(DeviceMaintenanceTest, TalkFormatIndexOutsideTheListFailsWithoutSdkCalls) {
  Add(1001, true);
  // The list holds two formats, so 2 is the first index past its end; the larger values go on past
  // the table itself.
  for (int index : {-1, 2, 63, 64, 1000}) {
    SCOPED_TRACE(index);
    // Cleared in each round so that the check below speaks for this index alone.
    fake().calls.clear();
    EXPECT_EQ(manager_.DeviceOperation(1001, 2, index), -1);
    EXPECT_TRUE(fake().calls.empty());
    EXPECT_EQ(manager_.GetDevice(1001).talking, 0);
  }
}

TEST_F(DeviceMaintenanceTest, TalkCallbackRoutesAudioByKind) {
  Add(1001, true);
  ASSERT_EQ(manager_.DeviceOperation(1001, 2, 0), 0);
  fake().calls.clear();
  const uint8_t audio[4] = {1, 2, 3, 4};
  // The fourth argument is the kind: 0 is captured audio and goes to the device, 1 is the device's
  // audio and is played, and 2 is dropped. Hence three calls leave two entries.
  CDeviceManager::OnTalkData(77, audio, 4, 0, 5);
  CDeviceManager::OnTalkData(77, audio, 4, 1, 5);
  CDeviceManager::OnTalkData(77, audio, 4, 2, 5);
  EXPECT_EQ(fake().calls, (std::vector<std::string>{"SendTalkData", "PlayTalkAudio"}));
}

struct AlarmOutputCase {
  const char* name;
  bool loggedIn;
  int32_t outCount;
  int index;
  int state;
  int32_t controlResult;
  int expected;
  // Tells whether the command must go out at all, which differs from success: a device may receive
  // it and refuse.
  bool sent;
  int32_t recordedState;
};

TEST_F(DeviceMaintenanceTest, AlarmOutputIsSentOnlyInRangeAndRecordedOnlyWhenAccepted) {
  const AlarmOutputCase cases[] = {
      {"accepted", true, 2, 1, 1, 1, 0, true, 1},
      {"accepted, state 7 is off", true, 2, 1, 7, 1, 0, true, 0},
      {"refused by the device", true, 2, 1, 1, 0, -1, true, 0},
      {"index = count", true, 2, 2, 1, 1, -1, false, 0},
      {"negative index", true, 2, -1, 1, 1, -1, false, 0},
      {"count above the table", true, 70, 64, 1, 1, -1, false, 0},
      {"last place of the table", true, 70, 63, 1, 1, 0, true, 1},
      {"logged out", false, 2, 1, 1, 1, -1, false, 0},
  };
  int id = 1001;
  for (const AlarmOutputCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeNetSdk::Reset();
    // Add stores a count of 2; the case's own count reaches the manager through the SetDevice call
    // that follows. A fresh id per case keeps an earlier recorded state out of the result.
    DeviceInfo& d = Add(++id, c.loggedIn);
    d.alarmOutCount = c.outCount;
    ASSERT_EQ(manager_.SetDevice(id, d), 0);
    fake().controlResult = c.controlResult;
    EXPECT_EQ(manager_.SetAlarmOutput(id, c.index, c.state), c.expected);
    if (c.sent) {
      ASSERT_EQ(fake().controls.size(), 1u);
      // The state is sent as given, so 7 goes out as 7, although the record then holds 0 for it.
      EXPECT_EQ(fake().controls[0], (std::vector<int32_t>{101, 12, c.index, c.state}));
    } else {
      EXPECT_TRUE(fake().controls.empty());
    }
    // Indexes such as -1 and 64 have no place in the table, so there is no state to read for them.
    if (c.index >= 0 && c.index < kMaxAlarmOutputs) {
      EXPECT_EQ(manager_.GetDevice(id).alarmOuts[c.index].state, c.recordedState);
    }
  }
}

TEST_F(DeviceMaintenanceTest, AlarmOutputOfADeviceNotInTheTableFails) {
  EXPECT_EQ(manager_.SetAlarmOutput(4242, 0, 1), -1);
  EXPECT_TRUE(fake().controls.empty());
}

// Builds a block of two 4-byte counts and two lists of 1024 places with 64 bytes each: 8 + 2 *
// 65536 = 131080 bytes. The counts are passed separately from the texts, so a test can claim more
// or fewer entries than it fills.
std::vector<uint8_t> TradeLists(int32_t count1, int32_t count2, const std::vector<std::string>& texts1,
                                const std::vector<std::string>& texts2) {
  std::vector<uint8_t> block(131080, 0);
  std::memcpy(block.data(), &count1, 4);
  std::memcpy(block.data() + 4, &count2, 4);
  // The bytes are copied without a terminator; shorter texts end at the zero fill, while one of 64
  // characters fills its place to the end.
  for (size_t i = 0; i < texts1.size(); ++i) std::memcpy(block.data() + 8 + i * 64, texts1[i].data(), texts1[i].size());
  for (size_t i = 0; i < texts2.size(); ++i) {
    std::memcpy(block.data() + 8 + 65536 + i * 64, texts2[i].data(), texts2[i].size());
  }
  return block;
}

TEST_F(DeviceMaintenanceTest, CardSearchTermsStayWithinTheBlocksPlaces) {
  struct Case {
    int32_t count1, count2;
    size_t expected1, expected2;
  };
  // Counts above 1024 are cut to 1024 and negative ones become 0, so 5000/1025 gives 1024/1024.
  const Case cases[] = {{2, 1, 2, 1}, {5000, 1025, 1024, 1024}, {-3, INT32_MIN, 0, 0}, {1024, 0, 1024, 0}};
  Add(1001, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count1 << "/" << c.count2);
    // A full 64-byte entry without a terminator stays within its place.
    fake().block28 = TradeLists(c.count1, c.count2, {"Deposit", std::string(64, 'x')}, {"Card jam"});
    std::vector<std::string> list1, list2;
    ASSERT_EQ(manager_.GetCardSearchTerms(1001, list1, list2), 0);
    EXPECT_EQ(list1.size(), c.expected1);
    EXPECT_EQ(list2.size(), c.expected2);
    if (c.expected1 >= 2) {
      EXPECT_EQ(list1[0], "Deposit");
      EXPECT_EQ(list1[1], std::string(64, 'x'));
    }
    if (c.expected2 >= 1) {
      EXPECT_EQ(list2[0], "Card jam");
    }
  }
}

TEST_F(DeviceMaintenanceTest, CardSearchTermsFailWithoutTheBlockOrLogin) {
  Add(1001, true);
  Add(1002, false);
  std::vector<std::string> list1, list2;
  EXPECT_EQ(manager_.GetCardSearchTerms(1001, list1, list2), -1);  // block read fails
  // With the block now readable, the missing login is the one reason left for device 1002 to fail.
  fake().block28 = TradeLists(1, 1, {"a"}, {"b"});
  EXPECT_EQ(manager_.GetCardSearchTerms(1002, list1, list2), -1);
  EXPECT_TRUE(list1.empty());
}

TEST_F(DeviceMaintenanceTest, HealthOfEveryDeviceWithNoneLoggedInIsMinusFour) {
  Add(1001, false);
  // Nothing can be checked, so the call fails before it reaches the SDK.
  EXPECT_EQ(manager_.CheckDeviceHealth(-1), -4);
  EXPECT_TRUE(fake().calls.empty());
}

// A failing step does not stop the check, and a later failure replaces the code of an earlier one:
// disks (-2) and record state (-3) failing together give -3.
TEST_F(DeviceMaintenanceTest, HealthReportsTheLastFailure) {
  struct Case {
    const char* name;
    bool loggedIn;
    int disks;
    int32_t recordState;
    bool recordConfig;
    int32_t deviceTime;
    int expected;
  };
  const Case cases[] = {
      {"all good", true, 1, 1, true, 1, 0},
      {"logged out", false, 1, 1, true, 1, -1},
      {"disks", true, 0, 1, true, 1, -2},
      {"record state after disks", true, 0, 0, true, 1, -3},
      {"record configuration", true, 1, 1, false, 1, -4},
      {"device time", true, 1, 1, true, 0, -5},
      {"device time after record state", true, 1, 0, true, 0, -5},
  };
  int id = 1001;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeNetSdk::Reset();
    Add(++id, c.loggedIn);
    fake().disks = c.disks;
    fake().recordStateResult = c.recordState;
    // Left unset, the configuration block makes its read fail.
    if (c.recordConfig) fake().recordConfig = test::RecordConfigBlock(4, {});
    fake().deviceTimeResult = c.deviceTime;
    EXPECT_EQ(manager_.CheckDeviceHealth(id), c.expected);
  }
  EXPECT_EQ(manager_.CheckDeviceHealth(4242), -1);
}

TEST_F(DeviceMaintenanceTest, HealthJudgesRecordingsAgainstThePcClockWhenTheDeviceTimeFails) {
  // Tuesday 2026-03-10 12:00:00 local time on the PC.
  tm local{};
  // Years count from 1900 and months from 0; the -1 below lets mktime work out daylight saving
  // time itself.
  local.tm_year = 126;
  local.tm_mon = 2;
  local.tm_mday = 10;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  // The clock takes milliseconds, while mktime returns seconds.
  platform::ManualClock clock(0, static_cast<int64_t>(mktime(&local)) * 1000);
  platform::IClockSource* previous = platform::SetClockSource(&clock);
  Add(1001, true, 2);
  fake().deviceTimeResult = 0;
  // The second value of a period is its weekday, 2 for Tuesday and 3 for Wednesday.
  fake().recordConfig = test::RecordConfigBlock(2, {{0, 2, 0, 4, {11, 0, 0}, {13, 0, 0}},
                                                    {1, 3, 0, 4, {11, 0, 0}, {13, 0, 0}}});
  EXPECT_EQ(manager_.CheckDeviceHealth(1001), -5);
  // The clock is a local object, so the former source is put back before it goes out of scope.
  platform::SetClockSource(previous);
  const DeviceInfo d = manager_.GetDevice(1001);
  EXPECT_EQ(d.recordState[0], 3);  // Tuesday's period covers noon, nothing recorded
  EXPECT_EQ(d.recordState[1], 0);  // only Wednesday has a period
  EXPECT_EQ(fake().Count("QueryRecordFile"), 6u);  // three tries per channel
  // Pauses fall between tries and not after the last one: two per channel, four in total.
  EXPECT_EQ(sleeps_, (std::vector<int>{100, 100, 100, 100}));
}

TEST_F(DeviceMaintenanceTest, HealthKeepsTheDeviceStateWhenOnlyOtherRecordingTypesAreFound) {
  Add(1001, true, 3);
  fake().recordState[0] = 7;
  fake().recordState[1] = 7;
  fake().recordState[2] = 7;
  fake().recordConfig = test::RecordConfigBlock(3, {});
  // The lists hold the recording types found per channel. Type 0 gives state 1 even next to type
  // 2; types 1 and 2 alone leave the device's own 7; an empty list gives 0.
  fake().recordFiles = {{1, 2}, {2, 0}, {}};
  ASSERT_EQ(manager_.CheckDeviceHealth(1001), 0);
  const DeviceInfo d = manager_.GetDevice(1001);
  EXPECT_EQ(d.recordState[0], 7);
  EXPECT_EQ(d.recordState[1], 1);
  EXPECT_EQ(d.recordState[2], 0);
  EXPECT_EQ(d.diskTotalMB, 1000);
  EXPECT_EQ(d.diskFreeMB, 400);
  EXPECT_EQ(d.diskCount, 1);
}

TEST_F(DeviceMaintenanceTest, HealthWritesBackOnlyItsOwnFields) {
  Add(1001, true, 2);
  fake().recordConfig = test::RecordConfigBlock(2, {});
  // A rename that lands while the check runs (here: inside the record-state query) stays.
  static CDeviceManager* target = nullptr;
  // The lambda has to convert to a plain function pointer and so cannot capture, hence the static
  // pointer to the manager.
  target = &manager_;
  // A copy of the fake table with one entry replaced; the remaining calls still go to the fake.
  NetSdkApi api = FakeNetSdk::Api();
  api.QueryRecordState = [](int32_t, void* buffer, uint32_t, uint32_t* length, int32_t) {
    DeviceInfo d = target->GetDevice(1001);
    SetText(d.title, "Renamed");
    target->SetDevice(1001, d);
    std::memset(buffer, 0, 256);
    *length = 256;
    return int32_t{1};
  };
  manager_.SetNetSdkApi(&api);
  ASSERT_EQ(manager_.CheckDeviceHealth(1001), 0);
  const DeviceInfo d = manager_.GetDevice(1001);
  // Had the check stored the whole record it read at the start, the old title would be back.
  EXPECT_EQ(GetText(d.title), "Renamed");
  EXPECT_EQ(d.diskTotalMB, 1000);
}

}  // namespace
}  // namespace tavix
