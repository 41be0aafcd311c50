// Record queries of a simulated device through the network SDK: card and field searches
// answered with card recordings, the last search text kept, and refusal on command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/CommandLine.h"
#include "sim/devsim/DeviceServer.h"

namespace tavix::devsim::test {
namespace {

// Each test gets its own simulated device on loopback and an SDK login to it. The SDK side asks
// through Query, while the device side is inspected directly through server_, so a test can
// compare what was sent with what the device kept.
class RecordSearchDevsimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceProfile profile;
    profile.channels = 4;
    profile.user = "admin";
    profile.password = "12345";
    server_ = std::make_unique<DeviceServer>(DeviceServer::Settings{}, profile);
    ASSERT_TRUE(server_->Start());
    ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
    NetSdkDeviceInfo info{};
    int32_t error = 0;
    login_ = NetSdk_LoginEx("127.0.0.1", server_->port(), "admin", "12345", 0, nullptr, &info, &error);
    ASSERT_GT(login_, 0);
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, where login_ is still 0 or holds the failed result,
    // so there is nothing to log out. The logout comes before Stop, while the device can still
    // answer it.
    if (login_ > 0) NetSdk_Logout(login_);
    server_->Stop();
  }
  // Files of channel 1 from 08:00 to 09:00: success and the records.
  bool Query(int32_t type, const char* card, std::vector<NetSdkRecordFile>* out) {
    const NetSdkTime from{2012, 3, 5, 8, 0, 0};
    const NetSdkTime to{2012, 3, 5, 9, 0, 0};
    // The SDK writes into a caller's buffer and is told its size in bytes, so the vector is first
    // filled with 100 zeroed records and then cut to the reported count. That count starts at 0,
    // so a refused query that reports nothing leaves the vector empty.
    out->assign(100, NetSdkRecordFile{});
    int32_t count = 0;
    const int32_t ok = NetSdk_QueryRecordFile(login_, 1, type, &from, &to, card, out->data(),
                                              static_cast<uint32_t>(out->size() * sizeof(NetSdkRecordFile)), &count,
                                              5000, 0);
    out->resize(static_cast<size_t>(count));
    return ok != 0;
  }
  std::unique_ptr<DeviceServer> server_;
  int32_t login_ = 0;
};

// The plain query gives the baseline. A search must then find the same files, matched one by one
// by serial, with the record type changed to 3 in all of them.
TEST_F(RecordSearchDevsimTest, CardAndFieldSearchesAnswerWithCardRecordings) {
  std::vector<NetSdkRecordFile> all;
  ASSERT_TRUE(Query(0, nullptr, &all));
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(server_->recordings().lastSearchText(), "");
  struct Case {
    int32_t type;
    const char* text;
  } cases[] = {{5, "1234&&2&&5&&0"}, {10, "a&&&&c&&d&&"}};
  // The search text goes in the argument that a plain query leaves null, and the device must keep
  // it unchanged, separators included.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::vector<NetSdkRecordFile> found;
    ASSERT_TRUE(Query(c.type, c.text, &found));
    EXPECT_EQ(server_->recordings().lastSearchText(), c.text);
    ASSERT_EQ(found.size(), all.size());
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].recordType, 3) << i;
      EXPECT_EQ(found[i].serial, all[i].serial) << i;
    }
  }
  // A plain query still gives each file its own type.
  bool otherTypes = false;
  // One file of another type is enough. Without this check, a device that marked its files as type
  // 3 for plain queries too would pass the loop above.
  for (const NetSdkRecordFile& file : all) otherTypes |= file.recordType != 3;
  EXPECT_TRUE(otherTypes);
}

TEST_F(RecordSearchDevsimTest, RefusesRecordQueriesOnCommandUntilAccepted) {
  std::vector<NetSdkRecordFile> found;
  // The counter is compared as a difference, and a refused query still raises it by one.
  const uint64_t before = server_->recordings().recordQueries();
  server_->recordings().RefuseRecordQueries(true);
  EXPECT_FALSE(Query(0, nullptr, &found));
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(server_->recordings().recordQueries(), before + 1);
  server_->recordings().RefuseRecordQueries(false);
  EXPECT_TRUE(Query(0, nullptr, &found));
  EXPECT_FALSE(found.empty());
}

TEST(RecordSearchCommandTest, RefuseAndAcceptRecordsReachTheChosenDevices) {
  DemoSet set(DemoSet::Settings{}, DemoSet::DemonstrationDevices());
  ASSERT_TRUE(set.Start());
  // Reads the flag of each device in order, so position 0 in the vector is the device that a
  // command calls @1.
  auto refusing = [&] {
    std::vector<bool> states;
    for (size_t i = 0; i < set.size(); ++i) states.push_back(set.server(i).recordings().refusingRecordQueries());
    return states;
  };
  ASSERT_EQ(set.size(), 4u);
  // The rows build on each other: each expects the flags left by the rows before it plus its own
  // change. After "refuse-records" has set all four, "accept-records @1" clears the first, and the
  // rejected "accept-records now" must leave that state alone.
  struct Case {
    std::string line;
    bool ok;
    std::vector<bool> refusing;
  } cases[] = {
      {"refuse-records @2", true, {false, true, false, false}},
      {"refuse-records", true, {true, true, true, true}},
      {"accept-records @1", true, {false, true, true, true}},
      {"accept-records now", false, {false, true, true, true}},
      {"accept-records", true, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(RunCommand(set, c.line).ok, c.ok);
    EXPECT_EQ(refusing(), c.refusing);
  }
  // Parsing fills in the options and ApplyFaults carries them to the devices. The last row above
  // cleared all the flags, so the four set below come from this call.
  const CommandLineResult parsed = ParseCommandLine({"--refuse-records"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_TRUE(parsed.options.refuseRecords);
  EXPECT_FALSE(ParseCommandLine({}).options.refuseRecords);
  ApplyFaults(parsed.options, set);
  EXPECT_EQ(refusing(), (std::vector<bool>{true, true, true, true}));
  set.Stop();
}

}  // namespace
}  // namespace tavix::devsim::test
