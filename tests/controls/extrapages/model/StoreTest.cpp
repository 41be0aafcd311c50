// The per-control configuration store over a fake control: what is cached, what the host
// is asked, and what a failure leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "controls/extrapages/model/CInterCfgStore.h"
#include "controls/extrapages/model/PageTypes.h"

namespace tavix::extrapages {
namespace {

// Answers from a map keyed by command alone, so the channel is logged but does not select a
// record. Both methods log the call before they look at the failure switches, which means refused
// calls count in gets and saves as well.
class FakeControl final : public IExtraHost {
 public:
  int32_t GetParm(int32_t command, int32_t channel, void* buffer, int32_t size) override {
    gets.push_back({command, channel, size});
    if (failGets) {
      std::memset(buffer, 0xEE, static_cast<size_t>(size));  // a failing host may scribble
      return 0;
    }
    auto it = records.find(command);
    if (it == records.end()) return 0;
    // Copies the smaller of the two sizes. A record shorter than the request leaves the rest of
    // the buffer as it was and still reports success.
    std::memcpy(buffer, it->second.data(), std::min(it->second.size(), static_cast<size_t>(size)));
    return 1;
  }
  int32_t SaveParm(int32_t command, int32_t channel, void* buffer, int32_t size) override {
    saves.push_back({command, channel, size});
    if (refuseSaves) return 0;
    // A saved record replaces the stored one, so a later read of the same command is answered with
    // it.
    records[command].assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
    return 1;
  }
  struct Call {
    int32_t command, channel, size;
    // Lets whole call lists be compared with one EXPECT_EQ.
    bool operator==(const Call&) const = default;
  };
  std::map<int32_t, std::vector<uint8_t>> records;
  std::vector<Call> gets, saves;
  bool failGets = false;
  bool refuseSaves = false;
};

// The four fixed values differ from one another, so a capability read from the wrong byte shows up
// in the table test.
std::vector<uint8_t> System(uint8_t channels, uint8_t alarmOutputs, uint8_t serialPorts) {
  std::vector<uint8_t> record(212, 0);
  record[181] = channels;
  record[187] = alarmOutputs;
  record[191] = serialPorts;
  record[182] = 11;
  record[186] = 12;
  record[188] = 13;
  record[190] = 14;
  return record;
}

TEST(StoreTest, CapabilitiesComeFromOneReadOfTheSystemRecordUntilItIsDropped) {
  FakeControl host;
  host.records[1] = System(16, 4, 2);
  CInterCfgStore store(&host);
  struct Row {
    int index;
    int value;
  };
  // Indexes 1 to 7 read bytes 182, 181, 186, 187, 188, 190 and 191 of the record. Anything outside
  // that range gives -1.
  const Row rows[] = {{1, 11}, {2, 16}, {3, 12}, {4, 4}, {5, 13}, {6, 14}, {7, 2}, {0, -1}, {8, -1}, {-1, -1}};
  for (const Row& row : rows) EXPECT_EQ(store.GetCapability(row.index), row.value) << row.index;
  // Ten lookups, one request to the host: channel -1 and the full 212 bytes.
  EXPECT_EQ(host.gets, (std::vector<FakeControl::Call>{{1, -1, 212}}));
  store.FreeAll();
  EXPECT_EQ(store.GetCapability(2), 16);
  // FreeAll dropped the block, so the lookup after it had to ask again.
  EXPECT_EQ(host.gets.size(), 2u);
}

TEST(StoreTest, AnIndexOutsideTheTableStillFetchesTheRecord) {
  FakeControl host;
  host.records[1] = System(8, 1, 1);
  CInterCfgStore store(&host);
  // The record is fetched before the index is judged, so even a -1 answer leaves it cached.
  EXPECT_EQ(store.GetCapability(8), -1);
  EXPECT_TRUE(store.Cached(1));
}

TEST(StoreTest, AFailedReadCachesNothingAndLeavesTheBufferAlone) {
  FakeControl host;
  host.failGets = true;
  CInterCfgStore store(&host);
  std::vector<uint8_t> buffer(24644, 0x5A);
  EXPECT_EQ(store.Get(50, buffer.data(), 0), 0);
  // The host wrote 0xEE over what it was given. The caller's bytes are intact, so the store can't
  // have passed the caller's buffer straight to the host.
  EXPECT_EQ(buffer, std::vector<uint8_t>(24644, 0x5A));
  EXPECT_FALSE(store.Cached(50));
  EXPECT_EQ(store.GetCapability(2), -1);
  EXPECT_FALSE(store.Cached(1));
  host.failGets = false;
  host.records[50] = std::vector<uint8_t>(24644, 0x33);
  EXPECT_EQ(store.Get(50, buffer.data(), 0), 1);
  EXPECT_EQ(buffer[24643], 0x33);
  // Two failed reads, commands 50 and 1, and then the good one. A failure is not remembered, so
  // the next request goes to the host again.
  EXPECT_EQ(host.gets.size(), 3u);
}

TEST(StoreTest, ASavedRecordIsWhatTheNextReadGivesWithoutAskingTheHost) {
  FakeControl host;
  CInterCfgStore store(&host);
  std::vector<uint8_t> sent(24644, 0);
  sent[100] = 7;
  EXPECT_EQ(store.Save(51, sent.data(), 0), 1);
  // The store supplies the record size itself; the caller gives only command, buffer and channel.
  EXPECT_EQ(host.saves, (std::vector<FakeControl::Call>{{51, 0, 24644}}));
  std::vector<uint8_t> read(24644, 0);
  EXPECT_EQ(store.Get(51, read.data(), 0), 1);
  EXPECT_EQ(read, sent);
  // Nothing was cached for command 51 before the save, so the save itself must have filled the
  // cache.
  EXPECT_TRUE(host.gets.empty());
  // Reload asks again.
  EXPECT_EQ(store.Reload(51, read.data(), 0), 1);
  // Reload passes over the cached block. It succeeds because the fake kept the saved record.
  EXPECT_EQ(host.gets.size(), 1u);
}

TEST(StoreTest, ARefusedSaveLeavesTheCacheAsItWas) {
  FakeControl host;
  host.records[50] = std::vector<uint8_t>(24644, 1);
  CInterCfgStore store(&host);
  std::vector<uint8_t> buffer(24644, 0);
  ASSERT_EQ(store.Get(50, buffer.data(), 0), 1);
  host.refuseSaves = true;
  std::vector<uint8_t> changed(24644, 9);
  EXPECT_EQ(store.Save(50, changed.data(), 0), 0);
  // Answered from the cache with the old ones: the refused nines must not have reached it.
  EXPECT_EQ(store.Get(50, buffer.data(), 0), 1);
  EXPECT_EQ(buffer, std::vector<uint8_t>(24644, 1));
}

TEST(StoreTest, CommandsWithoutABlockAndAMissingControlGiveNothing) {
  FakeControl host;
  CInterCfgStore store(&host);
  // A command with size 0 gets no slot even when one is asked for, and Get returns before touching
  // the buffer, so a single byte is enough here.
  for (int32_t command : {0, 2, 16, 49, 52}) {
    EXPECT_EQ(CInterCfgStore::RecordSize(command), 0) << command;
    EXPECT_EQ(store.Slot(command, true), nullptr) << command;
    uint8_t byte = 0x42;
    EXPECT_EQ(store.Get(command, &byte, -1), 0);
    EXPECT_EQ(byte, 0x42);
  }
  EXPECT_TRUE(host.gets.empty());
  // With no host, reads and saves report 0 and a capability gives -1.
  CInterCfgStore alone(nullptr);
  std::vector<uint8_t> buffer(212, 0);
  EXPECT_EQ(alone.Get(1, buffer.data(), -1), 0);
  EXPECT_EQ(alone.Save(1, buffer.data(), -1), 0);
  EXPECT_EQ(alone.GetCapability(2), -1);
}

// Two controls' stores: one control's drop leaves the other's blocks alone.
TEST(StoreTest, EachControlKeepsItsOwnBlocks) {
  FakeControl first, second;
  first.records[1] = System(4, 1, 1);
  second.records[1] = System(16, 2, 2);
  CInterCfgStore a(&first), b(&second);
  EXPECT_EQ(a.GetCapability(2), 4);
  EXPECT_EQ(b.GetCapability(2), 16);
  b.FreeAll();
  EXPECT_EQ(a.GetCapability(2), 4);
  // The answer after the other store's FreeAll came from this store's own cache, without a second
  // request.
  EXPECT_EQ(first.gets.size(), 1u);
}

TEST(PageTypesTest, TheTableHasThePlatformAndFunctionPagesOnly) {
  int platform = 0, function = 0;
  for (const PageType& row : PageTypes()) {
    // Compares addresses, not contents. Two rows with the same type would fail here, because the
    // lookup can return only one of them.
    EXPECT_EQ(FindPageType(row.type), &row);
    (row.type < 500 ? platform : function) += 1;
  }
  EXPECT_EQ(platform, 37);
  EXPECT_EQ(function, 22);
  // Numbers below, between and above the known types; a lookup that falls back to a neighbouring
  // row would be caught.
  for (int type : {-1, 0, 1, 16, 27, 35, 43, 46, 52, 54, 499, 506, 508, 519, 522, 526, 527}) {
    EXPECT_EQ(FindPageType(type), nullptr) << type;
  }
  EXPECT_EQ(FindPageType(517)->dialogId, 286);
  EXPECT_EQ(FindPageType(41)->dialogId, 5174);
}

}  // namespace
}  // namespace tavix::extrapages
