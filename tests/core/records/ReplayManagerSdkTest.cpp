// What the replay manager hands to the network SDK, through a recording table of entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/records/CReplayManager.h"

namespace tavix {
namespace {

// What the fake entries saw (one test at a time).
struct Seen {
  std::vector<std::string> calls;
  // recordType and window start at -1 and existsBefore at -7, while the tests expect 0 there, so a
  // field that no fake has written cannot pass for a right one.
  int32_t login = 0, channel = 0, recordType = -1, window = -1, waitMs = 0, timeOffset = 0, positionKb = 0;
  NetSdkTime start{}, end{};
  NetSdkRecordFile record{};
  std::string path, card;
  bool cardNull = false;
  int32_t existsBefore = -7;
  NetSdkPlayPosCallback pos = nullptr;
  NetSdkTimePosCallback timePos = nullptr;
  NetSdkPlayDataCallback data = nullptr;
  intptr_t posUser = 0, dataUser = 0;
  // Answers.
  int32_t handle = 0x100001;
  int32_t lastError = 0;
  // 1 is success and 0 failure, so a list that has run out keeps failing.
  std::vector<int32_t> queryResults;  // one per call, then 0
  int32_t exists = 1;
};
// Most of the faked entries get no user value, so the fakes reach their record through a global.
// SetUp replaces it before each test, which also restores the default answers.
Seen gSeen;

int32_t FakeLastError() { return gSeen.lastError; }
int32_t FakeQueryRecordFile(int32_t login, int32_t channel, int32_t type, const NetSdkTime* start,
                            const NetSdkTime* end, const char* card, void*, uint32_t, int32_t* count, int32_t waitMs,
                            int32_t) {
  gSeen.calls.push_back("query");
  gSeen.login = login;
  gSeen.channel = channel;
  gSeen.recordType = type;
  gSeen.start = *start;
  gSeen.end = *end;
  // Kept apart from the text, because the next line turns a null card and an empty one into the
  // same string.
  gSeen.cardNull = card == nullptr;
  gSeen.card = card ? card : "";
  gSeen.waitMs = waitMs;
  if (count) *count = 0;
  // This call is already in the list, so its index is size() - 1: with {0, 0, 1} the third query
  // answers 1. The index counts entries of every sort, so it holds only while queries are the only
  // calls since the last reset.
  const size_t n = gSeen.calls.size() - 1;
  return n < gSeen.queryResults.size() ? gSeen.queryResults[n] : 0;
}
int32_t FakeRecordExists(int32_t login, int32_t channel, int32_t type, const NetSdkTime*, const NetSdkTime*,
                         const char* card, int32_t* exists, int32_t waitMs) {
  gSeen.calls.push_back("exists");
  gSeen.login = login;
  gSeen.channel = channel;
  gSeen.recordType = type;
  gSeen.cardNull = card == nullptr;
  // Read before the answer is written, to see what the manager had put there.
  gSeen.existsBefore = *exists;
  gSeen.waitMs = waitMs;
  *exists = gSeen.exists;
  return 1;
}
int32_t FakePlayByTime(int32_t login, int32_t channel, const NetSdkTime* start, const NetSdkTime* end,
                       intptr_t window, NetSdkPlayPosCallback pos, intptr_t posUser, NetSdkPlayDataCallback data,
                       intptr_t dataUser) {
  gSeen.calls.push_back("play by time");
  gSeen.login = login;
  gSeen.channel = channel;
  // The times are copied, because the pointers lead to variables of the caller and the checks run
  // after the call has returned.
  gSeen.start = *start;
  gSeen.end = *end;
  gSeen.window = static_cast<int32_t>(window);
  gSeen.pos = pos;
  gSeen.posUser = posUser;
  gSeen.data = data;
  gSeen.dataUser = dataUser;
  return gSeen.handle;
}
int32_t FakePlayByFile(int32_t login, const NetSdkRecordFile* file, intptr_t window, NetSdkPlayPosCallback pos,
                       intptr_t posUser, NetSdkPlayDataCallback data, intptr_t dataUser) {
  gSeen.calls.push_back("play by file");
  gSeen.login = login;
  // A copy of the whole record, so a test can compare all its bytes and not just the fields it
  // thought of.
  gSeen.record = *file;
  gSeen.window = static_cast<int32_t>(window);
  gSeen.pos = pos;
  gSeen.posUser = posUser;
  gSeen.data = data;
  gSeen.dataUser = dataUser;
  return gSeen.handle;
}
int32_t FakeDownloadByTime(int32_t login, int32_t channel, int32_t type, const NetSdkTime* start,
                           const NetSdkTime* end, const char* path, NetSdkTimePosCallback pos, intptr_t user) {
  gSeen.calls.push_back("download by time");
  gSeen.login = login;
  gSeen.channel = channel;
  gSeen.recordType = type;
  gSeen.start = *start;
  gSeen.end = *end;
  gSeen.path = path;
  // The entry for time spans takes a progress callback of another type and so has its own field,
  // while its user value shares posUser with the file entries.
  gSeen.timePos = pos;
  gSeen.posUser = user;
  return gSeen.handle;
}
int32_t FakeDownloadByFile(int32_t login, const NetSdkRecordFile* file, const char* path, NetSdkPlayPosCallback pos,
                           intptr_t user) {
  gSeen.calls.push_back("download by file");
  gSeen.login = login;
  gSeen.record = *file;
  gSeen.path = path;
  gSeen.pos = pos;
  gSeen.posUser = user;
  return gSeen.handle;
}
int32_t FakeSeek(int32_t handle, int32_t timeOffset, int32_t positionKb) {
  // The handle becomes part of the text, so one comparison checks both the entry that was called
  // and the handle it got.
  gSeen.calls.push_back("seek " + std::to_string(handle));
  gSeen.timeOffset = timeOffset;
  gSeen.positionKb = positionKb;
  return 1;
}
int32_t FakeStopPlay(int32_t handle) {
  gSeen.calls.push_back("stop play " + std::to_string(handle));
  return 1;
}
int32_t FakeStopDownload(int32_t handle) {
  gSeen.calls.push_back("stop download " + std::to_string(handle));
  return 1;
}

// The fakes store these three without calling them; the tests compare only their addresses.
void OnPos(int32_t, uint32_t, uint32_t, intptr_t) {}
void OnTimePos(int32_t, uint32_t, uint32_t, int32_t, const NetSdkRecordFile*, intptr_t) {}
int32_t OnData(int32_t, int32_t, const uint8_t*, uint32_t, intptr_t) { return 1; }

// A table shaped like the core's (extra fields are ignored by ReplaySdkApiFrom).
struct CoreLikeTable {
  // One of the extra fields. It stays null, so a call through it would end the test at once.
  decltype(&NetSdk_Init) Init = nullptr;
  // The types come from the real SDK functions, so a fake whose signature no longer matches does
  // not compile.
  decltype(&NetSdk_GetLastError) GetLastError = &FakeLastError;
  decltype(&NetSdk_QueryRecordFile) QueryRecordFile = &FakeQueryRecordFile;
  decltype(&NetSdk_QueryRecordExists) QueryRecordExists = &FakeRecordExists;
  decltype(&NetSdk_PlayBackByTime) PlayBackByTime = &FakePlayByTime;
  decltype(&NetSdk_PlayBackByFile) PlayBackByFile = &FakePlayByFile;
  decltype(&NetSdk_DownloadByTime) DownloadByTime = &FakeDownloadByTime;
  decltype(&NetSdk_DownloadByFile) DownloadByFile = &FakeDownloadByFile;
  decltype(&NetSdk_SeekPlayBack) SeekPlayBack = &FakeSeek;
  decltype(&NetSdk_StopPlayBack) StopPlayBack = &FakeStopPlay;
  decltype(&NetSdk_StopDownload) StopDownload = &FakeStopDownload;
};

class ReplayManagerSdk : public ::testing::Test {
 protected:
  // Three different user values show whose value reached an entry: 11 goes with file progress, 22
  // with time progress and 33 with the data.
  static CReplayManager::Callbacks Callbacks() {
    CReplayManager::Callbacks callbacks;
    callbacks.filePos = &OnPos;
    callbacks.filePosUser = 11;
    callbacks.timePos = &OnTimePos;
    callbacks.timePosUser = 22;
    callbacks.data = &OnData;
    callbacks.dataUser = 33;
    return callbacks;
  }
  void SetUp() override { gSeen = Seen{}; }

  CReplayManager manager_{Callbacks(), ReplaySdkApiFrom(CoreLikeTable{})};
  NetSdkTime start_{2012, 3, 5, 8, 0, 0};
  NetSdkTime end_{2012, 3, 5, 9, 30, 59};
};

// Login 0 must be turned down before the SDK is reached. Four of the calls then answer -1, but the
// existence query answers 0, the same as for "no recording".
TEST_F(ReplayManagerSdk, NoLoginMakesNoCall) {
  NetSdkRecordFile record{};
  int32_t count = 0;
  EXPECT_EQ(manager_.StreamByTime(0, 1, &start_, &end_), -1);
  EXPECT_EQ(manager_.StreamByFile(0, &record), -1);
  EXPECT_EQ(manager_.DownloadToFile(0, &record, "/tmp/x.tvr"), -1);
  EXPECT_EQ(manager_.QueryRecordFiles(0, 0, 1, &start_, &end_, "", &record, sizeof record, &count), -1);
  EXPECT_EQ(manager_.QueryRecordExists(0, 1, &start_, &end_), 0);
  EXPECT_TRUE(gSeen.calls.empty());
}

// StreamByTime and PlayBackByTime must reach the same SDK entry, and so must StreamByFile and
// PlayBackByFile; the test uses one name of each pair for the success and the other for the
// refusal.
TEST_F(ReplayManagerSdk, PlaybacksUseNoWindowAndTheCoresCallbacks) {
  EXPECT_EQ(manager_.StreamByTime(7, 2, &start_, &end_), 0x100001);
  EXPECT_EQ(gSeen.calls, std::vector<std::string>{"play by time"});
  EXPECT_EQ(gSeen.channel, 2);
  EXPECT_EQ(gSeen.start.hour, 8);
  EXPECT_EQ(gSeen.end.minute, 30);
  EXPECT_EQ(gSeen.window, 0);
  EXPECT_EQ(gSeen.pos, &OnPos);
  EXPECT_EQ(gSeen.posUser, 11);
  EXPECT_EQ(gSeen.data, &OnData);
  EXPECT_EQ(gSeen.dataUser, 33);
  NetSdkRecordFile record{};
  record.channel = 3;
  std::strcpy(record.fileName, "ch03_0800.tvr");
  record.serial = 99;
  EXPECT_EQ(manager_.PlayBackByFile(7, &record), 0x100001);
  // Compared byte by byte, so the fields that this test leaves at zero must arrive unchanged too.
  EXPECT_EQ(std::memcmp(&gSeen.record, &record, sizeof record), 0);
  EXPECT_EQ(gSeen.pos, &OnPos);
  EXPECT_EQ(gSeen.data, &OnData);
  // The SDK refuses with handle 0, which the manager turns into -1.
  gSeen.handle = 0;
  EXPECT_EQ(manager_.PlayBackByTime(7, 2, &start_, &end_), -1) << "an SDK refusal";
  EXPECT_EQ(manager_.StreamByFile(7, &record), -1);
}

TEST_F(ReplayManagerSdk, ATimeSpanRecordDownloadsByTimeAndAFileByFile) {
  NetSdkRecordFile span{};
  span.channel = 5;
  span.start = start_;
  span.end = end_;
  span.recordType = 255;
  EXPECT_EQ(manager_.DownloadToFile(7, &span, "/rec/span.tvr"), 0x100001);
  EXPECT_EQ(gSeen.calls, std::vector<std::string>{"download by time"});
  EXPECT_EQ(gSeen.channel, 5);
  // 255 only chooses the way of downloading; the SDK itself is asked with type 0.
  EXPECT_EQ(gSeen.recordType, 0);
  EXPECT_EQ(gSeen.start.hour, 8);
  EXPECT_EQ(gSeen.end.second, 59);
  EXPECT_EQ(gSeen.path, "/rec/span.tvr");
  EXPECT_EQ(gSeen.timePos, &OnTimePos);
  // Progress by time needs its own user value, 22. Handing it the 11 of the file callback would
  // make that callback work on the wrong object.
  EXPECT_EQ(gSeen.posUser, 22);
  // Channel and times stay as they were, which shows that these do not decide between the two ways
  // of downloading.
  NetSdkRecordFile file = span;
  file.recordType = 1;
  std::strcpy(file.fileName, "alarm.tvr");
  EXPECT_EQ(manager_.StartDownload(7, &file, "/rec/Gate ä.tvr"), 0x100001);
  EXPECT_EQ(gSeen.calls.back(), "download by file");
  EXPECT_EQ(std::memcmp(&gSeen.record, &file, sizeof file), 0) << "the record goes whole";
  // The name has a letter outside ASCII and must arrive byte for byte.
  EXPECT_EQ(gSeen.path, "/rec/Gate ä.tvr");
  EXPECT_EQ(gSeen.pos, &OnPos);
  EXPECT_EQ(gSeen.posUser, 11);
}

// Handle 0 makes the download fail, and the manager then reads the last error to choose its
// answer: 0x80000055 and 0x80000005 give -1 for busy, and the other codes in the table, 0
// included, give -2.
TEST_F(ReplayManagerSdk, AFailedDownloadIsBusyOrFailedByTheLastError) {
  NetSdkRecordFile file{};
  const struct {
    uint32_t error;
    int32_t result;
  } cases[] = {{0x80000055u, -1}, {0x80000005u, -1}, {0x80000006u, -2}, {0x8000000Du, -2}, {0, -2}};
  gSeen.handle = 0;
  for (const auto& c : cases) {
    // These codes have the top bit set and are beyond the range of int32_t; the cast keeps the
    // bits and gives a negative number.
    gSeen.lastError = static_cast<int32_t>(c.error);
    EXPECT_EQ(manager_.DownloadToFile(7, &file, "/rec/f.tvr"), c.result) << std::hex << c.error;
  }
  // Cleared so that the last check covers only the refusals that follow, which must not reach the
  // SDK.
  gSeen.calls.clear();
  EXPECT_EQ(manager_.DownloadToFile(7, &file, ""), -2) << "no path";
  // The length 8 keeps the NUL and the "b" after it, where a plain literal would end at the NUL.
  // Passed on as a C string, the path would name "/rec/a", a different file from the one asked
  // for.
  EXPECT_EQ(manager_.DownloadToFile(7, &file, std::string("/rec/a\0b", 8)), -2) << "a path cut by a NUL";
  EXPECT_EQ(manager_.DownloadToFile(7, nullptr, "/rec/f.tvr"), -2);
  EXPECT_TRUE(gSeen.calls.empty());
}

// Kind 3 is a playback and kind 4 a download. Operation 1 stops either of them, while 2 seeks a
// playback by kilobytes and 7 by seconds. The seek argument not in use is -1: {3, 2, 5000} becomes
// time offset -1 and position 5,000. Pairs with an empty call text reach no SDK entry, yet Control
// still answers 0.
TEST_F(ReplayManagerSdk, ControlMapsKindAndOperationToTheSdk) {
  const struct {
    int32_t kind, operation, value;
    std::string call;
    int32_t timeOffset, positionKb;
  } cases[] = {
      {3, 1, 0, "stop play 4242", 0, 0},    {3, 2, 5000, "seek 4242", -1, 5000}, {3, 7, 1800, "seek 4242", 1800, -1},
      {4, 1, 0, "stop download 4242", 0, 0}, {3, 3, 1, "", 0, 0},                 {4, 2, 9, "", 0, 0},
      {6, 1, 0, "", 0, 0},                   {5, 1, 0, "", 0, 0},
  };
  for (const auto& c : cases) {
    gSeen = Seen{};
    EXPECT_EQ(manager_.Control(4242, c.kind, c.operation, c.value), 0);
    if (c.call.empty()) {
      EXPECT_TRUE(gSeen.calls.empty()) << c.kind << "/" << c.operation;
      continue;
    }
    ASSERT_EQ(gSeen.calls, std::vector<std::string>{c.call}) << c.kind << "/" << c.operation;
    // rfind with position 0 tests for a prefix only. The stop entries take no offsets, so there is
    // nothing to compare for them.
    if (c.call.rfind("seek", 0) == 0) {
      EXPECT_EQ(gSeen.timeOffset, c.timeOffset);
      EXPECT_EQ(gSeen.positionKb, c.positionKb);
    }
  }
}

TEST_F(ReplayManagerSdk, TheRecordQueryTriesThreeTimesWithTheFirstWaitWord) {
  // Five different words, so the check for 4,500 fails if any but the first is used as the waiting
  // time.
  manager_.SetTimeouts({4500, 1, 2, 3, 4});
  EXPECT_EQ(manager_.WaitTimeMs(), 4500);
  NetSdkRecordFile buffer[4];
  int32_t count = -1;
  const struct {
    std::vector<int32_t> results;
    size_t calls;
    int32_t result;
  } cases[] = {{{1}, 1, 0}, {{0, 0, 1}, 3, 0}, {{0, 0, 0}, 3, -1}, {{0, 1}, 2, 0}};
  // A success ends the tries: {0, 1} makes two calls and answers 0, while {0, 0, 0} uses up all
  // three and answers -1.
  for (const auto& c : cases) {
    gSeen = Seen{};
    gSeen.queryResults = c.results;
    EXPECT_EQ(manager_.QueryRecordFiles(2, 7, 1, &start_, &end_, "", buffer, sizeof buffer, &count), c.result);
    EXPECT_EQ(gSeen.calls.size(), c.calls);
  }
  // gSeen is reset for each row, so these checks see the last call of the last row.
  EXPECT_FALSE(gSeen.cardNull) << "an empty card goes as an empty text";
  EXPECT_EQ(gSeen.card, "");
  EXPECT_EQ(gSeen.recordType, 2);
  EXPECT_EQ(gSeen.waitMs, 4500);
  gSeen = Seen{};
  gSeen.queryResults = {1};
  // A card text of 300 characters is cut to its first 255 and the query still goes out.
  manager_.QueryRecordFiles(3, 7, 1, &start_, &end_, std::string(300, 'c'), buffer, sizeof buffer, &count);
  EXPECT_EQ(gSeen.card, std::string(255, 'c'));
}

TEST_F(ReplayManagerSdk, RecordExistenceClearsTheFlagAndAnswersIt) {
  EXPECT_EQ(manager_.WaitTimeMs(), 3000) << "until the core's settings are known";
  EXPECT_EQ(manager_.QueryRecordExists(7, 4, &start_, &end_), 1);
  // Cleared before the call, so an SDK that fails without writing the flag is read as "no
  // recording" and not as whatever the variable held.
  EXPECT_EQ(gSeen.existsBefore, 0);
  EXPECT_EQ(gSeen.recordType, 0);
  // No card at all here, unlike the file query, which passes an empty text.
  EXPECT_TRUE(gSeen.cardNull);
  EXPECT_EQ(gSeen.channel, 4);
  EXPECT_EQ(gSeen.waitMs, 3000);
  gSeen.exists = 0;
  EXPECT_EQ(manager_.RecordExists(7, 4, &start_, &end_), 0);
}

}  // namespace
}  // namespace tavix
