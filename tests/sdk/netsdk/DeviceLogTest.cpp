// The device log in its entry forms, account records, typed lists, the GPS subscription
// and the DDNS address query.
#include <cstring>

#include "NetSdkFixture.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/HostRecords.h"
#include "sim/devsim/DdnsServer.h"

namespace tavix::netsdk::test {
namespace {

using devproto::ReadU32;

// Checks what the library writes into caller buffers, byte by byte, for log queries, account
// records and typed lists, and then the GPS subscription and DDNS lookups. The fixture fills the
// simulated log before logging in, and the tests recompute each expected entry from its event
// number with the formulas used there, so the two must change together. LogQuery covers the whole
// of the filled day, which leaves the type and index range to decide what comes back, and Packed
// builds the time word expected in an entry.
NetSdkLogQuery LogQuery(int32_t type, int32_t first, int32_t last, uint8_t detailed = 0) {
  NetSdkLogQuery q;
  std::memset(&q, 0, sizeof q);
  q.logType = type;
  q.start = NetSdkTime{2012, 3, 5, 0, 0, 0};
  q.end = NetSdkTime{2012, 3, 5, 23, 59, 59};
  q.startIndex = first;
  q.endIndex = last;
  q.detailedEntries = detailed;
  return q;
}

// Packs a time into 32 bits: seconds from bit 0, minutes from 6, hours from 12, day from 17, month
// from 22 and years since 2000 from 26. The fields cannot overlap for a valid time. 17:38:00 on
// 2012-03-05 is 38 << 6 | 17 << 12 | 5 << 17 | 3 << 22 | 12 << 26.
uint32_t Packed(int y, int mo, int d, int h, int mi, int s) {
  return static_cast<uint32_t>(s | mi << 6 | h << 12 | d << 17 | mo << 22 | (y - 2000) << 26);
}

class DeviceLogTest : public NetSdkTest {
 protected:
  void SetUp() override {
    NetSdkTest::SetUp();
    // 1,000 entries on 2012-03-05, one every 60 s from 01:00, types cycling through the
    // categories 1..4 (category in the second byte).
    for (int i = 0; i < 1000; ++i) {
      const int seconds = 3600 + i * 60;
      devproto::LogEntry e;
      e.time = {2012, 3, 5, seconds / 3600, seconds / 60 % 60, 0};
      // For entry 998 the category is 998 % 4 + 1 = 3 and the low byte 998 % 7 = 4, giving 0x304.
      // Each category gets 250 of the 1,000 entries.
      e.type = static_cast<uint32_t>((i % 4 + 1) << 8 | i % 7);
      e.text = "event " + std::to_string(i);
      server_->deviceLog().Add(e);
    }
    login_ = Login();
    ASSERT_GT(login_, 0);
  }
  int32_t login_ = 0;
};

TEST_F(DeviceLogTest, QueriesPickTheirIndexRangeInEitherEntryForm) {
  struct Case {
    int32_t type, first, last;
    uint8_t detailed;
    uint32_t capacity;  // entries the buffer holds
    int32_t count;
    int firstEvent;
  };
  // Indexes count within the entries that match the type, so index 0 of category 2 is event 1. The
  // count reports the matches in the range even when fewer fit: the last case asks for 500 with
  // room for 10.
  const std::vector<Case> cases = {
      {0, 0, 1023, 0, 1024, 1000, 0},    // more asked than exist; the log spans two packets
      {0, 990, 2000, 0, 1024, 10, 990},  // the tail
      {2, 0, 99, 1, 100, 100, 1},        // category 2 in the detailed form
      {0, 5, 5, 1, 100, 1, 5},           // a probe of one index
      {0, 1000, 1100, 0, 1024, 0, -1},   // past the end
      {0, 0, 499, 0, 10, 500, 0},        // a buffer smaller than the range
  };
  for (const Case& c : cases) {
    const size_t entry = c.detailed ? 4220 : 108;
    // The 0xEE fill makes a write behind the returned entries visible.
    std::vector<uint8_t> buffer(c.capacity * entry, 0xEE);
    const NetSdkLogQuery query = LogQuery(c.type, c.first, c.last, c.detailed);
    int32_t count = -1;
    ASSERT_EQ(NetSdk_QueryDeviceLog(login_, &query, buffer.data(), static_cast<uint32_t>(buffer.size()), &count,
                                    kWaitMs),
              1)
        << c.first;
    EXPECT_EQ(count, c.count) << c.first;
    // An empty result is still a successful query, but it has no first entry to examine.
    if (c.firstEvent < 0) continue;
    const uint8_t* e = buffer.data();
    const int i = c.firstEvent;
    const int seconds = 3600 + i * 60;
    EXPECT_EQ(ReadU32(e), static_cast<uint32_t>((i % 4 + 1) << 8 | i % 7));
    EXPECT_EQ(ReadU32(e + 4), Packed(2012, 3, 5, seconds / 3600, seconds / 60 % 60, 0));
    EXPECT_EQ(e[27], 0) << "text form";
    EXPECT_STREQ(reinterpret_cast<const char*>(e + 28), ("event " + std::to_string(i)).c_str());
    if (c.detailed) {
      EXPECT_STREQ(reinterpret_cast<const char*>(e + 124), ("Event:event " + std::to_string(i) + "\n").c_str());
    }
    const size_t written = std::min<size_t>(static_cast<size_t>(c.count), c.capacity);
    // When the entries fill the buffer there is no byte behind them, and the check would read out
    // of bounds.
    if (written < c.capacity) {
      EXPECT_EQ(buffer[written * entry], 0xEE) << "nothing written past the entries";
    }
  }
  // An end index below the start is a bad argument, unlike a range past the end of the log, which
  // succeeds with a count of 0.
  NetSdkLogQuery bad = LogQuery(0, 5, 4);
  int32_t count = 0;
  uint8_t buffer[108];
  EXPECT_EQ(NetSdk_QueryDeviceLog(login_, &bad, buffer, sizeof buffer, &count, kWaitMs), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_ARGUMENT);
}

TEST_F(DeviceLogTest, TheCompactLogComesNewestFirst) {
  std::vector<uint8_t> buffer(16384);
  uint32_t length = 0;
  int32_t flag = 1;
  ASSERT_EQ(NetSdk_Ordinal112(login_, 0, buffer.data(), 16384, &length, &flag, kWaitMs), 1);
  // The log holds the simulator's entries of today as well.
  EXPECT_EQ(length, 16384u);
  EXPECT_EQ(flag, 1) << "more entries than 512";
  // Entries take 32 bytes, so this buffer has room for 3,072 and all 250 of category 3 fit, which
  // clears the flag.
  std::vector<uint8_t> all(98304);
  ASSERT_EQ(NetSdk_Ordinal112(login_, 3, all.data(), 98304, &length, &flag, kWaitMs), 1);
  EXPECT_EQ(length, 250u * 32u);
  EXPECT_EQ(flag, 0);
  // Newest first: the last entry of category 3 is event 998 at 17:38.
  EXPECT_EQ(ReadU32(&all[0]), Packed(2012, 3, 5, 17, 38, 0));
  // The type is a 16-bit value with its low byte first: 4, then 3 for the category.
  EXPECT_EQ(all[4] | all[5] << 8, 3 << 8 | 998 % 7);
  EXPECT_STREQ(reinterpret_cast<const char*>(&all[16]), "event 998");
}

TEST_F(DeviceLogTest, AccountRecordsAndTypedListsKeepTheirSizes) {
  std::vector<uint8_t> accounts(118592, 0xEE);
  ASSERT_EQ(NetSdk_Ordinal124(login_, accounts.data(), kWaitMs), 1);
  EXPECT_EQ(ReadU32(&accounts[0]), 24u) << "rights: the eight device rights and the configuration pages' sixteen";
  EXPECT_EQ(ReadU32(&accounts[15928]), 1u) << "users";
  EXPECT_STREQ(reinterpret_cast<const char*>(&accounts[15940]), "admin");
  // The 16 extra bytes are a guard zone behind the record.
  std::vector<uint8_t> shortForm(108576 + 16, 0xEE);
  ASSERT_EQ(NetSdk_Ordinal57(login_, shortForm.data(), kWaitMs), 1);
  EXPECT_EQ(shortForm[108576], 0xEE) << "no byte past the 108,576-byte record";

  struct Case {
    int32_t type;
    size_t entry;
  };
  for (const Case& c : std::vector<Case>{{1, 4}, {2, 4}, {7, 32}}) {
    std::vector<uint8_t> list(3 * c.entry);
    // The pattern starts at the type number, so the equally long lists of types 1 and 2 differ (1
    // to 12 and 2 to 13) and a mix-up between them would show.
    for (size_t i = 0; i < list.size(); ++i) list[i] = static_cast<uint8_t>(i + c.type);
    ASSERT_EQ(NetSdk_Ordinal77(login_, c.type, list.data(), static_cast<uint32_t>(list.size())), 1) << c.type;
    std::vector<uint8_t> back(8 * c.entry, 0);
    int32_t count = 0;
    ASSERT_EQ(NetSdk_Ordinal78(login_, c.type, back.data(), static_cast<uint32_t>(back.size()), &count, kWaitMs), 1);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(std::equal(list.begin(), list.end(), back.begin())) << c.type;
    // Room for two of the three entries makes the call fail instead of returning a shortened list.
    EXPECT_EQ(NetSdk_Ordinal78(login_, c.type, back.data(), static_cast<uint32_t>(2 * c.entry), &count, kWaitMs), 0);
    EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BUFFER_SMALL);
    EXPECT_EQ(count, 3) << "the count tells the size needed";
  }
  int32_t count = -1;
  uint8_t empty[32];
  // No list of type 5 was stored in this test; that reads as an empty list, not as an error.
  ASSERT_EQ(NetSdk_Ordinal78(login_, 5, empty, sizeof empty, &count, kWaitMs), 1);
  EXPECT_EQ(count, 0);
}

TEST_F(DeviceLogTest, TheGpsSubscriptionReachesTheDevice) {
  ASSERT_EQ(NetSdk_Ordinal114(nullptr, 0), 1) << "no login needed";
  // The three arguments after the login become consecutive 32-bit words of the stored record, at
  // offsets 0, 4 and 8.
  ASSERT_EQ(NetSdk_Ordinal117(login_, 1, 3600, 5), 1);
  auto record = server_->config().Get(devproto::host::kGpsSubscription, devproto::kDeviceWide);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(ReadU32(record->data()), 1u);
  EXPECT_EQ(ReadU32(record->data() + 4), 3600u);
  EXPECT_EQ(ReadU32(record->data() + 8), 5u);
  ASSERT_EQ(NetSdk_Ordinal117(login_, 0, 0, 0), 1);
  EXPECT_EQ(ReadU32(server_->config().Get(devproto::host::kGpsSubscription, devproto::kDeviceWide)->data()), 0u);
}

TEST_F(DeviceLogTest, TheDdnsServerNamesTheDeviceAddress) {
  devsim::DdnsServer ddns;
  ASSERT_TRUE(ddns.Start());
  ddns.SetAddress("yard-dvr", "127.0.0.1");
  char address[1024];
  ASSERT_EQ(NetSdk_QueryDdnsAddress("127.0.0.1", ddns.port(), "yard-dvr", 8, 0, 0, address), 1);
  EXPECT_STREQ(address, "127.0.0.1");
  // The length counts: "yard" alone is another name.
  EXPECT_EQ(NetSdk_QueryDdnsAddress("127.0.0.1", ddns.port(), "yard-dvr", 4, 0, 0, address), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_NO_DATA);
  // The failed lookup must clear the address that the successful one left in the same buffer.
  EXPECT_STREQ(address, "");
  EXPECT_EQ(NetSdk_QueryDdnsAddress("127.0.0.1", ddns.port(), "", 0, 0, 0, address), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_ARGUMENT);
  // The two lookups with a name reached the server; the empty name was refused before anything was
  // sent.
  EXPECT_EQ(ddns.queries(), 2u);
  ddns.Stop();
  EXPECT_EQ(NetSdk_QueryDdnsAddress("127.0.0.1", ddns.port(), "yard-dvr", 8, 0, 0, address), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_CONNECT);
}

}  // namespace
}  // namespace tavix::netsdk::test
