// Live-stream sharing: one connection per login and channel, counted by its users, the
// SDK stream types of extra streams and multi-picture views, and the recordings kept
// beside the connections.
#include "core/CRealPlayShare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

// Log and settings shared by the fake SDK entries, which take no object and so reach them through
// Get(). Handles count up from 41, so tests can name them in advance.
struct SdkCalls {
  std::vector<std::string> calls;
  int32_t nextHandle = 41;
  bool refuse = false;
  static SdkCalls& Get() {
    static SdkCalls calls;
    return calls;
  }
};

// Does nothing, as its address is what counts: the log says "set" for this function and "other"
// for a different one.
void NoData(int32_t, int32_t, const uint8_t*, uint32_t, intptr_t) {}

const NetSdkApi& RecordingSdk() {
  static const NetSdkApi api = [] {
    NetSdkApi a;
    a.StartRealPlay = [](int32_t login, int32_t channel, intptr_t window, int32_t type) {
      SdkCalls::Get().calls.push_back("start " + std::to_string(login) + " " + std::to_string(channel) + " " +
                                      std::to_string(window) + " " + std::to_string(type));
      // A refused start is still logged, returns 0 and uses up no handle.
      return SdkCalls::Get().refuse ? int32_t{0} : SdkCalls::Get().nextHandle++;
    };
    a.StopRealPlay = [](int32_t handle) {
      SdkCalls::Get().calls.push_back("stop " + std::to_string(handle));
      return int32_t{0};
    };
    a.SetRealDataCallback = [](int32_t handle, NetSdkRealDataCallback callback, intptr_t user) {
      SdkCalls::Get().calls.push_back("callback " + std::to_string(handle) + (callback == &NoData ? " set " : " other ") +
                                      std::to_string(user));
      return int32_t{0};
    };
    return a;
  }();
  return api;
}

class RealPlayShareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log outlives a test, so it is reset to make handles start at 41 again. The 9 is the user
    // value that shows up in "callback 41 set 9".
    SdkCalls::Get() = SdkCalls{};
    share_.SetDataCallback(&NoData, 9);
  }
  std::vector<std::string>& Calls() { return SdkCalls::Get().calls; }
  CRealPlayShare share_{&RecordingSdk()};
};

TEST_F(RealPlayShareTest, SecondUserOfAChannelJoinsItsStreamAndTheLastStopsIt) {
  int32_t typeA = 1;
  const int32_t a = share_.StartRealPlay(7, 3, typeA);
  // Asks for stream type 0 while type 1 runs; the argument is also an output and comes back as 1.
  int32_t typeB = 0;
  const int32_t b = share_.StartRealPlay(7, 3, typeB);
  EXPECT_EQ(a, 41);
  EXPECT_EQ(b, a);
  EXPECT_EQ(typeB, 1);  // the stream that runs
  EXPECT_EQ(share_.Users(a), 2);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"start 7 3 0 3", "callback 41 set 9"}));
  // A start value no channel has, so the check shows that the call wrote it.
  int32_t channel = -5;
  EXPECT_EQ(share_.GetChannel(a, channel), 0);
  EXPECT_EQ(channel, 3);

  // The result is the number of users left: 1 after the first stop, then 0, and only then does the
  // SDK get its stop.
  EXPECT_EQ(share_.StopRealPlay(a), 1);
  EXPECT_EQ(Calls().size(), 2u);  // still used: nothing stopped
  EXPECT_EQ(share_.StopRealPlay(b), 0);
  EXPECT_EQ(Calls().back(), "stop 41");
  EXPECT_EQ(share_.ConnectionCount(), 0u);
  EXPECT_EQ(share_.GetChannel(a, channel), -1);

  // Another login's channel 3 is a connection of its own.
  int32_t type = 0;
  EXPECT_EQ(share_.StartRealPlay(8, 3, type), 42);
  // Channel 3 of login 7 had its last user leave, so it gets a new connection and handle 43
  // instead of the old 41.
  EXPECT_EQ(share_.StartRealPlay(7, 3, type), 43);
  EXPECT_EQ(share_.ConnectionCount(), 2u);
}

TEST_F(RealPlayShareTest, SdkStreamTypesOfStreamsAndViews) {
  // For plain channel 5 the stream types 0, 1 and 2 become SDK types 0, 3 and 4, and the unknown 7
  // becomes 0. In view numbers the thousands choose the SDK type and the rest is the channel: 6002
  // gives type 11 on channel 2. Stream type 1 changes nothing for view 8000, while 5000 and 1000
  // are no views and fail.
  struct Case {
    int32_t channel;
    int32_t streamType;
    std::string call;  // empty: no SDK call, result 0
  } cases[] = {
      {5, 0, "start 1 5 0 0"},     {5, 1, "start 1 5 0 3"},      {5, 2, "start 1 5 0 4"},
      {5, 7, "start 1 5 0 0"},     {4000, 0, "start 1 0 0 7"},   {6002, 0, "start 1 2 0 11"},
      {8000, 1, "start 1 0 0 8"},  {9000, 0, "start 1 0 0 9"},   {12001, 0, "start 1 1 0 12"},
      {16000, 0, "start 1 0 0 10"}, {5000, 0, ""},                {1000, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channel) + "/" + std::to_string(c.streamType));
    // Cleared for each case, so the front entry is this case's start and not the callback line
    // after it.
    Calls().clear();
    int32_t type = c.streamType;
    const int32_t handle = share_.StartRealPlay(1, c.channel, type);
    if (c.call.empty()) {
      EXPECT_EQ(handle, 0);
      EXPECT_TRUE(Calls().empty());
      continue;
    }
    ASSERT_GT(handle, 0);
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(Calls().front(), c.call);
    EXPECT_EQ(type, c.streamType);
    // Frees the login for the next case, since a second, different view would be refused while
    // this one is open.
    EXPECT_EQ(share_.StopRealPlay(handle), 0);
  }
}

TEST_F(RealPlayShareTest, OneMultiPictureViewPerLogin) {
  int32_t type = 0;
  const int32_t view = share_.StartRealPlay(3, 16000, type);
  ASSERT_GT(view, 0);
  Calls().clear();
  // View 4000 is refused because view 16000 is open on this login, and the SDK is not asked.
  // FindShared reports that clash as -2 and a plain miss as -1.
  EXPECT_EQ(share_.StartRealPlay(3, 4000, type), 0);
  EXPECT_TRUE(Calls().empty());
  int32_t found = 0;
  EXPECT_EQ(share_.FindShared(3, 4000, found), -2);
  EXPECT_EQ(share_.StartRealPlay(3, 16000, type), view);
  EXPECT_EQ(share_.Users(view), 2);
  EXPECT_TRUE(Calls().empty());
  // A channel view and a plain channel of the same login do not meet.
  EXPECT_EQ(share_.FindShared(3, 0, found), -1);
  // Handles only count up, so a larger one proves a new connection.
  EXPECT_GT(share_.StartRealPlay(3, 0, type), view);
}

TEST_F(RealPlayShareTest, FailuresAndUnknownHandles) {
  SdkCalls::Get().refuse = true;
  int32_t type = 2;
  EXPECT_EQ(share_.StartRealPlay(1, 2, type), 0);
  EXPECT_EQ(share_.ConnectionCount(), 0u);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"start 1 2 0 4"}));  // no callback for nothing

  Calls().clear();
  EXPECT_EQ(share_.StopRealPlay(99), -1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"stop 99"}));  // stopped at the SDK all the same
  // Release also returns -1 for an unknown handle but sends no stop, so the log stays at one
  // entry.
  EXPECT_EQ(share_.Release(99), -1);
  EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(RealPlayShareTest, RecordingsOfAConnectionGoThroughTheShare) {
  const std::filesystem::path dir = test::MakeTempDir("share");
  int32_t type = 0;
  const int32_t handle = share_.StartRealPlay(1, 0, type);
  const std::string a = (dir / "a.tvr").string();
  const std::string b = (dir / "b.tvr").string();
  EXPECT_FALSE(share_.HasRecordings(handle));
  ASSERT_EQ(share_.SetRecordFile(handle, a, 1), 0);
  EXPECT_TRUE(share_.HasRecordings(handle));
  // 100000 bytes are 97.66 KB, which the share reports as 97.
  const std::vector<uint8_t> data(100000, 0x5a);
  EXPECT_EQ(share_.WriteRecordData(handle, data.data(), static_cast<int32_t>(data.size())), 0);
  EXPECT_EQ(share_.GetRecordFileSize(handle, a), 97);
  int32_t sizeKb = 0;
  // Switching reports the size of the file it leaves, so sizeKb is that of a.
  ASSERT_EQ(share_.SwitchRecordFile(handle, a, b, &sizeKb), 0);
  EXPECT_EQ(sizeKb, 97);
  share_.NoteLostBlock(handle);
  share_.NoteLostBlock(handle);
  // The count adds up over the connection's lost blocks, two here.
  EXPECT_EQ(share_.ReportLostBlocks(), 2);
  EXPECT_EQ(share_.SetRecordFile(handle, b, 0), 97);
  EXPECT_FALSE(share_.HasRecordings(handle));
  // Checked once recording has ended, when file a holds every byte written before the switch.
  EXPECT_EQ(std::filesystem::file_size(a), 100000u);
}

}  // namespace
}  // namespace tavix
