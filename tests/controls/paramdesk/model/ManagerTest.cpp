/*
 * Checks CCfgManager against a scripted host that records each call, so the tests can assert the
 * commands, sizes and order sent as well as the results. Page commands such as 16 are translated
 * to host commands such as 8, and the tests follow a record from the host into the cache, out to
 * page buffers and back through saves. Most cases start from a fixture with a small set of base
 * records, and clear the trace just before the step whose calls they count. The later tests cover
 * the shared instance's counted lifetime and the manager's use from two threads, including a
 * device get that blocks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <cstring>
#include <span>
#include <thread>
#include <vector>

#include "controls/paramdesk/model/CCfgManager.h"
#include "tests/controls/paramdesk/model/FakeParamHost.h"

namespace tavix::paramdesk {
namespace manager_test {
namespace {

using test::FakeParamHost;
using test::PutBaseRecords;

struct ManagerTest : ::testing::Test {
  FakeParamHost host;
  CCfgManager manager;
  std::vector<std::chrono::milliseconds> waits;

  void SetUp() override {
    manager.SetControl(&host);
    // The replacement sleeper returns at once and adds a 'w' entry to the host's trace, so a wait
    // can be checked for its length and for its place among the host calls.
    manager.SetSleeper([this](std::chrono::milliseconds wait) {
      waits.push_back(wait);
      host.trace.push_back({'w', 0, 0, 0, false, 0, 0, {}});
    });
    // The arguments are device type 16 and 8 channels; later expectations on type, raw count and
    // record sizes rest on them.
    PutBaseRecords(host, 16, 8);
    // Every byte differs, so a shifted or partial copy of the clock record cannot compare equal.
    host.records[8] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  }
};

TEST_F(ManagerTest, FirstReadFetchesTheBaseRecordsThenServesFromTheCache) {
  std::vector<uint8_t> page(24, 0xEE);
  ASSERT_EQ(manager.GetParam(16, page, 3, 7, 9), 1);
  EXPECT_EQ(page, host.records[8]);
  // The system record, command 1, comes first, then the other base records, and the page's own
  // command 8 last. Later reads skip whatever is already cached.
  EXPECT_EQ(host.GetCommands(), (std::vector<int32_t>{1, 202, 200, 209, 8}));
  for (const test::HostCall& call : host.trace) {
    EXPECT_EQ(call.channel, 3);  // the page's channel reaches the device-wide records too
    EXPECT_EQ(call.extra1, 7);
    EXPECT_EQ(call.extra2, 9);
    EXPECT_EQ(call.size, call.command == 1 ? 212 : call.size);
  }
  host.trace.clear();
  std::fill(page.begin(), page.end(), 0);
  // This read names channel -1 while the first named 3, and still makes no host call: the cached
  // clock record serves both.
  ASSERT_EQ(manager.GetParam(16, page, -1), 1);
  EXPECT_EQ(page, host.records[8]);
  EXPECT_TRUE(host.trace.empty());
  EXPECT_EQ(manager.GetRawChannelCount(), 8);
  EXPECT_EQ(manager.GetProtocolLevel(), 5);
  EXPECT_EQ(manager.HasSnapCapability(), 1);
  EXPECT_EQ(manager.GetDeviceType(), 16);
}

TEST_F(ManagerTest, ShortPageBufferIsRefusedBeforeAnyHostCall) {
  ASSERT_EQ(CCfgManager::PageRecordBytes(16), 24);
  struct Case {
    const char* name;
    size_t size;
    bool refresh;
    int result;
  };
  for (const Case& c : {Case{"read, one byte short", 23, false, 0}, Case{"refresh, one byte short", 23, true, 0},
                        Case{"read, exact", 24, false, 1}, Case{"refresh, larger", 40, true, 1}}) {
    SCOPED_TRACE(c.name);
    host.trace.clear();
    // Eight extra bytes follow the span handed to the manager, so a write past its end lands in
    // memory the test owns and changes the 0xEE pattern.
    std::vector<uint8_t> buffer(c.size + 8, 0xEE);
    const std::span<uint8_t> page(buffer.data(), c.size);
    const int got = c.refresh ? manager.RefreshParam(16, page, -1, false) : manager.GetParam(16, page, -1);
    EXPECT_EQ(got, c.result);
    if (c.result == 0) {
      EXPECT_TRUE(host.trace.empty());
      EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xEE; }));
    } else {
      EXPECT_TRUE(std::equal(host.records[8].begin(), host.records[8].end(), buffer.begin()));
      // Nothing past the page record is written.
      EXPECT_TRUE(std::all_of(buffer.begin() + 24, buffer.end(), [](uint8_t b) { return b == 0xEE; }));
    }
  }
  // A buffer without data only caches; one with data and no size is refused.
  EXPECT_EQ(manager.GetParam(16, nullptr, -1), 1);
  // Here the pointer is valid but the length is 0, which counts as a short buffer; only a null
  // pointer means "cache without copying".
  uint8_t byte = 0;
  EXPECT_EQ(manager.GetParam(16, std::span<uint8_t>(&byte, 0), -1), 0);
}

TEST_F(ManagerTest, FailedFetchLeavesThePageAndDropsTheRecord) {
  std::vector<uint8_t> page(24, 0xEE);
  ASSERT_EQ(manager.GetParam(16, page, -1), 1);
  host.failGets = {8};
  // The failed refresh returns 0 and leaves the caller's earlier bytes in place, but the cached
  // copy is gone. The next GetParam therefore asks for command 8 alone, as the base records are
  // still held.
  EXPECT_EQ(manager.RefreshParam(16, page, -1, false), 0);
  EXPECT_EQ(page, host.records[8]);
  std::vector<uint8_t> copy;
  EXPECT_FALSE(manager.CopyCachedParam(16, copy));
  host.failGets.clear();
  host.trace.clear();
  std::vector<uint8_t> fresh(24, 0);
  ASSERT_EQ(manager.GetParam(16, fresh, -1), 1);
  EXPECT_EQ(host.GetCommands(), std::vector<int32_t>{8});

  // Without a control every read, save and direct call fails and host values are empty.
  manager.SetControl(nullptr);
  EXPECT_EQ(manager.RefreshParam(16, fresh, -1, false), 0);
  EXPECT_EQ(manager.SaveParam(16, fresh, -1), 0);
  EXPECT_EQ(manager.GetParamDirect(64, -1, fresh.data(), 24), 0);
  // With no control the value reads as absent, so the default-on switch answers 1.
  EXPECT_EQ(manager.GetSwitchDefaultOn("CfgFunction", "Email"), 1);
}

TEST_F(ManagerTest, HostSwitchesReadTheirLeadingInteger) {
  struct Row {
    const char* value;  // null: absent
    int on;
    int off;
    int withDefault;
  };
  // Default-on gives 1 for an absent value or any non-zero integer; default-off gives 1 only for
  // exactly 1. So " 7x" parses as 7 and yields on 1, off 0. Text without a number is present and
  // counts as 0, not as the default, and a number too large for 32 bits stops at 2147483647.
  const Row rows[] = {{nullptr, 1, 0, 300}, {"0", 0, 0, 0}, {"abc", 0, 0, 0}, {"1", 1, 1, 1},    {"2", 1, 0, 2},
                      {"-5", 1, 0, -5},     {" 7x", 1, 0, 7}, {"+1", 1, 1, 1}, {"1 ", 1, 1, 1}, {"99999999999", 1, 0, 2147483647}};
  for (const Row& row : rows) {
    host.values.clear();
    if (row.value) host.values[{"CfgFunction", "K"}] = row.value;
    const char* shown = row.value ? row.value : "(absent)";
    EXPECT_EQ(manager.GetSwitchDefaultOn("CfgFunction", "K"), row.on) << shown;
    EXPECT_EQ(manager.GetSwitchDefaultOff("CfgFunction", "K"), row.off) << shown;
    EXPECT_EQ(manager.GetSwitch("CfgFunction", "K", 1), row.on) << shown;
    EXPECT_EQ(manager.GetSwitch("CfgFunction", "K", 0), row.off) << shown;
    // The third argument picks the default-on or default-off rule; a value other than 1 or 0
    // answers 0 whatever the host holds.
    EXPECT_EQ(manager.GetSwitch("CfgFunction", "K", 2), 0) << shown;
    EXPECT_EQ(manager.GetConfigInt("CfgFunction", "K", 300), row.withDefault) << shown;
  }
}

TEST_F(ManagerTest, SavesStoreMergedRecordsAndAccountOperationsCarryTheirKind) {
  std::vector<uint8_t> page(24, 0);
  ASSERT_EQ(manager.GetParam(16, page, -1), 1);
  page[5] = 0x42;
  host.trace.clear();
  ASSERT_EQ(manager.SaveParam(16, page, -1), 1);
  // One call is enough because the record to merge into is already cached; without it the save
  // would not be the only entry in the trace.
  ASSERT_EQ(host.trace.size(), 1u);
  EXPECT_EQ(host.trace[0].command, 8);
  EXPECT_EQ(host.trace[0].size, 24);
  EXPECT_EQ(host.trace[0].bytes, page);
  std::vector<uint8_t> cached;
  ASSERT_TRUE(manager.CopyCachedParam(16, cached));
  EXPECT_EQ(cached, page);

  // A refused save keeps the cached record as it was.
  host.failSaves = {8};
  std::vector<uint8_t> refused = page;
  refused[5] = 0x43;
  EXPECT_EQ(manager.SaveParam(16, refused, -1), 0);
  ASSERT_TRUE(manager.CopyCachedParam(16, cached));
  EXPECT_EQ(cached, page);

  // Account operations: the entry's size by kind, 0x10000 + kind as channel, nothing cached.
  struct Row {
    int32_t kind;
    int32_t sent;  // 0: refused without a call
  };
  const Row rows[] = {{0, 456}, {2, 912}, {3, 512}, {6, 1024}, {7, 0}, {-1, 0}};
  for (const Row& row : rows) {
    host.trace.clear();
    // Refused kinds get a 456-byte entry, the size kind 0 accepts, so the refusal comes from the
    // kind and not from an empty buffer. Kind 6 gets its full 1024 bytes.
    const std::vector<uint8_t> entry(static_cast<size_t>(std::max(row.sent, 456)), 0x61);
    // For page 64 the last argument is the operation kind, not a channel; kind 3 leaves as channel
    // 0x10003 with 512 bytes.
    const int32_t answer = manager.SaveParam(64, entry, row.kind);
    if (row.sent == 0) {
      EXPECT_EQ(answer, 0);
      EXPECT_TRUE(host.trace.empty()) << row.kind;
      continue;
    }
    ASSERT_EQ(host.trace.size(), 1u) << row.kind;
    EXPECT_EQ(host.trace[0].command, 500);
    EXPECT_EQ(host.trace[0].channel, 0x10000 + row.kind);
    EXPECT_EQ(host.trace[0].size, row.sent);
    EXPECT_EQ(host.trace[0].bytes, std::vector<uint8_t>(static_cast<size_t>(row.sent), 0x61));
  }
  EXPECT_FALSE(manager.CopyCachedParam(64, cached));

  // A raw save sends the caller's buffer as it is; a short buffer is refused.
  host.failSaves.clear();
  host.trace.clear();
  EXPECT_EQ(manager.SaveParamRaw(16, page.data(), 24, -1), 1);
  EXPECT_EQ(manager.SaveParamRaw(16, page.data(), 23, -1), 0);
  ASSERT_EQ(host.trace.size(), 1u);
  EXPECT_EQ(host.trace[0].bytes, page);
}

TEST_F(ManagerTest, DefaultRestoreEmptiesTheCacheAndTheDeviceFacts) {
  std::vector<uint8_t> page(24, 0);
  ASSERT_EQ(manager.GetParam(16, page, -1), 1);
  // Capability reads need record 201, which the base set lacks; all zeros suffice, as capability 2
  // then gives the channel count of 8.
  host.records[201] = std::vector<uint8_t>(1004, 0);
  ASSERT_EQ(manager.GetCapability(2), 8);
  std::vector<uint8_t> restore(4, 0);
  host.trace.clear();
  ASSERT_EQ(manager.SaveParam(45, restore, -1), 1);
  EXPECT_EQ(host.trace.back().command, 106);
  std::vector<uint8_t> cached;
  EXPECT_FALSE(manager.CopyCachedParam(16, cached));
  EXPECT_FALSE(manager.CopyCachedParam(45, cached));
  host.trace.clear();
  EXPECT_EQ(manager.GetCapability(2), 8);
  // The restore dropped the base records as well as the pages, so one capability question reads
  // all four again before 201.
  EXPECT_EQ(host.GetCommands(), (std::vector<int32_t>{1, 202, 200, 209, 201}));
  EXPECT_EQ(manager.GetCapability(8), 0);
  EXPECT_EQ(manager.GetCapability(10), -1);
}

TEST_F(ManagerTest, RefreshWaitsFirstAndTheRefreshSignalSendsCommandZero) {
  std::vector<uint8_t> page(24, 0);
  ASSERT_EQ(manager.GetParam(16, page, -1), 1);
  host.trace.clear();
  // The last argument asks for a wait before the get. The trace must show 'w' first, since a get
  // sent before the 400 ms would miss the point of waiting.
  ASSERT_EQ(manager.RefreshParam(16, page, -1, true), 1);
  ASSERT_EQ(host.trace.size(), 2u);
  EXPECT_EQ(host.trace[0].kind, 'w');
  EXPECT_EQ(host.trace[1].command, 8);
  EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(400)});

  host.trace.clear();
  // Refreshing page 1 is a bare signal: null buffer, size 0, and a result of 1 even when the host
  // refuses it.
  ASSERT_EQ(manager.RefreshParam(1, nullptr, -1, false), 1);
  ASSERT_EQ(host.trace.size(), 1u);
  EXPECT_EQ(host.trace[0].command, 0);
  EXPECT_EQ(host.trace[0].channel, -1);
  EXPECT_FALSE(host.trace[0].buffer);
  EXPECT_EQ(host.trace[0].size, 0);
  host.failGets = {0};
  EXPECT_EQ(manager.RefreshParam(1, nullptr, -1, false), 1);  // command 0's answer is not used
}

TEST_F(ManagerTest, PerChannelSaveKeepsTheCachedSlicesOfUnmarkedChannels) {
  // 93312 bytes are 32 channel slices of 2916 bytes each.
  host.records[402] = std::vector<uint8_t>(93312, 0);
  // The first two slices get values from 1 to 200, never 0, so a slice overwritten by the all-zero
  // page below is easy to tell from a kept one.
  for (size_t i = 0; i < 2 * 2916; ++i) host.records[402][i] = static_cast<uint8_t>(i % 200 + 1);
  ASSERT_EQ(manager.FetchParam(402, 0), 1);
  ASSERT_EQ(manager.FetchParam(402, 1), 1);
  const std::vector<uint8_t> fetched = host.records[402];
  uint32_t marks[32] = {};
  // Only channel 1 is marked, so the save may change its slice while channel 0 must keep the
  // fetched bytes.
  marks[1] = 1;
  std::vector<uint8_t> page(static_cast<size_t>(CCfgManager::SaveRecordBytes(81)), 0);  // the alarm page record
  ASSERT_EQ(manager.SaveParam(81, page, -1, marks), 1);
  // GetCachedRecord returns a pointer into the cache, not a copy, so the lock has to be held for
  // as long as the pointer is used.
  std::lock_guard<std::recursive_mutex> lock(manager.Mutex());
  int32_t size = 0;
  const uint8_t* cached = manager.Cache().GetCachedRecord(402, &size);
  ASSERT_NE(cached, nullptr);
  EXPECT_TRUE(std::equal(cached, cached + 2916, fetched.begin()));
}

TEST(ManagerChannelsTest, RemoteChannelsAreSubtractedFlooredAndCapped) {
  struct Row {
    uint8_t type;
    uint8_t channels;
    int32_t remote;
    int expected;
  };
  // Types 31 and 28 subtract, so 20 - 8 = 12. A remote count of 30 on 8 channels stops at 0, and
  // -3 gives 8 instead of 11. Type 16 does not subtract and keeps 20.
  const Row rows[] = {{31, 20, 8, 12}, {31, 20, 4, 16}, {28, 8, 30, 0}, {28, 8, -3, 8}, {16, 20, 8, 20}};
  for (const Row& row : rows) {
    FakeParamHost host;
    PutBaseRecords(host, row.type, row.channels);
    host.records[201] = std::vector<uint8_t>(1004, 0);
    host.records[64] = std::vector<uint8_t>(7956, 0);
    // The remote count sits in the first four bytes of record 64.
    std::memcpy(host.records[64].data(), &row.remote, 4);
    CCfgManager manager;
    manager.SetControl(&host);
    ASSERT_EQ(manager.GetCapability(7), row.type);
    EXPECT_EQ(manager.GetChannelCount(), row.expected) << int(row.type) << " remote " << row.remote;
    // Clears the low byte of the remote count on a little-endian machine. Read again, the first
    // row would give 20 instead of 12, so an unchanged answer shows the count was kept.
    host.records[64][0] = 0;
    EXPECT_EQ(manager.GetChannelCount(), row.expected);  // remembered
  }
}

TEST_F(ManagerTest, DeviceTextsAndVendorNames) {
  // 255 stands for an unknown type: nothing has been fetched yet, and asking for the type does not
  // fetch it.
  EXPECT_EQ(manager.GetDeviceType(), 255);
  EXPECT_EQ(manager.IsNveDevice(), 0);
  host.records[1] = test::SystemRecord(16, 8, "NVE-0104");
  ASSERT_EQ(manager.GetParam(16, nullptr, -1), 1);
  EXPECT_EQ(manager.GetDeviceTypeText(), "NVE-0104");
  EXPECT_EQ(manager.IsNveDevice(), 1);

  host.failGets = {205};
  // A failed fetch gives an empty name and is not remembered, so the same question succeeds once
  // the host answers.
  EXPECT_EQ(manager.GetVendorName(), "");
  host.failGets.clear();
  host.records[205] = std::vector<uint8_t>(384, 0);
  std::memset(host.records[205].data(), 'V', 128);  // no terminator: read to the field's end
  std::memcpy(host.records[205].data() + 128, "Second", 6);
  host.trace.clear();
  EXPECT_EQ(manager.GetVendorName(), std::string(128, 'V'));
  EXPECT_EQ(manager.GetVendorName2(), "Second");
  // Both names come from one 384-byte record, the second at offset 128, so the second question
  // makes no further call.
  ASSERT_EQ(host.trace.size(), 1u);
  EXPECT_EQ(host.trace[0].command, 205);
  EXPECT_EQ(host.trace[0].extra2, 384);

  manager.FirePreviewVideo(77, 3, true);
  EXPECT_EQ(host.previews, (std::vector<std::pair<int32_t, int16_t>>{{77, 3}}));
}

// Each Acquire needs its own Release; the instance exists from the first Acquire until the count
// returns to zero.
TEST(ManagerSharedTest, TheLastReleaseEndsTheSharedManager) {
  ASSERT_EQ(CCfgManager::GetInstance(), nullptr);
  // In turn.
  CCfgManager* first = CCfgManager::Acquire();
  CCfgManager::Release();
  EXPECT_EQ(CCfgManager::GetInstance(), nullptr);
  // Together: the first control's end leaves the second one's manager and registration.
  FakeParamHost a;
  FakeParamHost b;
  first = CCfgManager::Acquire();
  first->SetControl(&a);
  CCfgManager* second = CCfgManager::Acquire();
  EXPECT_EQ(first, second);
  second->SetControl(&b);
  // Clearing names the control being removed. Since b has replaced a by now, this must leave b
  // registered, or one closing control would cut off another that is still open.
  first->ClearControl(&a);
  CCfgManager::Release();
  ASSERT_EQ(CCfgManager::GetInstance(), second);
  EXPECT_EQ(second->Control(), &b);
  CCfgManager::Release();
  EXPECT_EQ(CCfgManager::GetInstance(), nullptr);
  CCfgManager::Release();  // an extra release changes nothing
  EXPECT_EQ(CCfgManager::GetInstance(), nullptr);
}

TEST_F(ManagerTest, WorkerAndUiThreadShareTheCache) {
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    std::vector<uint8_t> page(24, 0);
    for (int i = 0; i < 300; ++i) {
      // DropAll on the other thread can run at any point here, so a result other than 1 is
      // tolerated; a successful read must still deliver the whole record, never a mix.
      if (manager.GetParam(16, page, -1) == 1) {
        EXPECT_EQ(page, host.records.at(8));
      }
      manager.SaveParam(27, std::vector<uint8_t>(256, 1), -1);
    }
    stop = true;
  });
  while (!stop) {
    manager.DropAll();
    manager.GetCapability(2);
    manager.HasFunction(1);
  }
  // The worker uses the fixture's manager and host by reference, so it must end before they are
  // destroyed.
  worker.join();
}

TEST_F(ManagerTest, SavesOfAnotherSizeAndOfPagesSixAndSixtyFiveAreRefusedUnsent) {
  std::vector<uint8_t> clock(24, 0);
  ASSERT_EQ(manager.GetParam(16, clock, -1), 1);
  host.trace.clear();
  struct Row {
    int32_t pageCommand;
    size_t size;
  };
  const int32_t alarm = CCfgManager::SaveRecordBytes(75);
  ASSERT_GT(alarm, 6408);  // the abnormity merge reads the whole alarm page record
  // Saves demand the exact record size, unlike reads, which also take a larger buffer: 25 bytes
  // for page 16 is refused just like 23. The last two rows are refused by page.
  const Row rows[] = {{16, 23}, {16, 25}, {16, 0}, {75, 6408}, {76, 960}, {6, 1212}, {65, 1092}};
  for (const Row& row : rows) {
    const std::vector<uint8_t> page(row.size, 1);
    EXPECT_EQ(manager.SaveParam(row.pageCommand, page, -1), 0) << row.pageCommand << " " << row.size;
  }
  EXPECT_TRUE(host.trace.empty());
  // The right size goes through, which shows the refusals above did not come from the host or the
  // missing cache.
  EXPECT_EQ(manager.SaveParam(16, std::vector<uint8_t>(24, 1), -1), 1);
}

TEST_F(ManagerTest, ARecordThatNoLongerFitsIsReadAgainAndSavedAtItsNewSize) {
  std::vector<uint8_t> video(static_cast<size_t>(CCfgManager::SaveRecordBytes(19)), 0);
  ASSERT_EQ(manager.GetParam(19, video, -1), 1);
  std::vector<uint8_t> cached;
  ASSERT_TRUE(manager.CopyCachedParam(19, cached));
  EXPECT_EQ(cached.size(), 8u * 340);
  // The device now reports 4 channels.
  host.records[1] = test::SystemRecord(16, 4);
  ASSERT_EQ(manager.FetchParam(1, -1), 1);
  EXPECT_FALSE(manager.CopyCachedParam(19, cached));
  host.trace.clear();
  ASSERT_EQ(manager.GetParam(19, video, -1), 1);
  const auto got3 = std::find_if(host.trace.begin(), host.trace.end(),
                                 [](const test::HostCall& c) { return c.kind == 'g' && c.command == 3; });
  ASSERT_NE(got3, host.trace.end());
  EXPECT_EQ(got3->size, 4 * 340);
  host.trace.clear();
  ASSERT_EQ(manager.SaveParam(19, video, -1), 1);
  ASSERT_EQ(host.trace.size(), 1u);
  EXPECT_EQ(host.trace[0].command, 3);
  EXPECT_EQ(host.trace[0].size, 4 * 340);
}

// A host whose get of one command waits until it is let go.
struct SlowHost : FakeParamHost {
  int32_t slowCommand = 0;
  std::mutex gate;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
  int32_t CallGetParm(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t extra1,
                      intptr_t extra2) override {
    if (command == slowCommand) {
      std::unique_lock<std::mutex> hold(gate);
      entered = true;
      changed.notify_all();
      changed.wait(hold, [&] { return released; });
    }
    return FakeParamHost::CallGetParm(command, channel, buffer, size, extra1, extra2);
  }
  void Release() {
    std::lock_guard<std::mutex> hold(gate);
    released = true;
    changed.notify_all();
  }
};

TEST(ManagerLockTest, AUiThreadCallDuringASlowDeviceGetReturnsAtOnce) {
  SlowHost host;
  PutBaseRecords(host, 16, 8);
  host.records[74] = std::vector<uint8_t>(256, 3);
  CCfgManager manager;
  manager.SetControl(&host);
  std::vector<uint8_t> clock(24, 0);
  // Fills the cache while the host is still fast, so the UI calls below can be answered without
  // the device.
  ASSERT_EQ(manager.GetParam(16, clock, -1), 1);
  host.slowCommand = 74;
  std::thread worker([&] {
    std::vector<uint8_t> page(256, 0);
    manager.GetParam(27, page, -1);
  });
  {
    std::unique_lock<std::mutex> hold(host.gate);
    // Without this wait the UI calls could run before the worker reaches the host, and the test
    // would pass without any overlap.
    host.changed.wait(hold, [&] { return host.entered; });
  }
  // While the worker waits for the device, the UI thread reads the cache and the device facts.
  auto ui = std::async(std::launch::async, [&] {
    std::vector<uint8_t> cached;
    return manager.CopyCachedParam(16, cached) && manager.GetRawChannelCount() == 8 &&
           manager.GetDeviceType() == 16 && manager.HasFunction(1) == 1;
  });
  // The outcome is stored first and checked only after Release and join. If the UI call were stuck
  // behind the worker, it could then still finish, so the failure is reported instead of the test
  // hanging.
  const bool returned = ui.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready;
  host.Release();
  worker.join();
  EXPECT_TRUE(returned);
  EXPECT_TRUE(ui.get());
}

}  // namespace
}  // namespace manager_test
}  // namespace tavix::paramdesk
