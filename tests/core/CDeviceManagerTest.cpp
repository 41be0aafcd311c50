/*
 * Checks the device table: how ids are given out and rewritten, how records are stored, replaced
 * and listed, and how it behaves under several threads. Tests build their own CDeviceManager, so
 * no table state passes from one to another. Records go in through AddDevice, which takes the
 * caller's variable and may change its id, and come back as copies from GetDevice or the list
 * calls. Across these calls 0 means done and -1 means refused or nothing found, while a looked-up
 * record with id 0 means there is no such device.
 */
#include "core/CDeviceManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace tavix {
namespace {

// The default port equals the one a constructed DeviceInfo has, so tests that don't care about
// addresses can leave it out.
DeviceInfo Device(int id, const char* title, const char* ip = "127.0.0.1", uint16_t port = 37777) {
  DeviceInfo d;
  d.id = id;
  SetText(d.title, title);
  SetText(d.ip, ip);
  d.port = port;
  return d;
}

// Reduces a list to its ids, so one comparison checks both which records are in it and their
// order.
std::vector<int> Ids(const std::vector<DeviceInfo>& list) {
  std::vector<int> ids;
  for (const DeviceInfo& d : list) ids.push_back(d.id);
  return ids;
}

TEST(DeviceInfoText, CutsAtACharacterBoundaryAndZeroesTheRest) {
  DeviceInfo d;
  // Fills the field with non-zero bytes first, so that any byte SetText leaves behind would show.
  std::memset(d.user, 'x', sizeof(d.user));
  SetText(d.user, "abcdef\xC3\xA9z");  // 9 bytes: the "é" would straddle the 8-byte limit
  EXPECT_EQ(GetText(d.user), "abcdef\xC3\xA9");
  // Seven letters leave one byte of the eight, too little for the two-byte character, so it is
  // dropped whole instead of being split.
  SetText(d.user, "abcdefg\xC3\xA9");
  EXPECT_EQ(GetText(d.user), "abcdefg");
  // Byte 7 held the second half of the accented character from the call before; it has to be
  // cleared, not just cut off by an earlier terminator.
  EXPECT_EQ(d.user[7], '\0');
  EXPECT_EQ(d.user[8], '\0');
}

TEST(ChannelKeys, EncodeAndDecode) {
  const int key = MakeChannelKey(1002, kChannelAlarmIn, 3);
  // 1002 * 10000 gives 10020000, and the last four digits hold kind and index together: alarm
  // input adds 1000 and the index adds 3.
  EXPECT_EQ(key, 10021003);
  EXPECT_EQ(ChannelKeyDevice(key), 1002);
  EXPECT_EQ(ChannelKeyKind(key), kChannelAlarmIn);
  EXPECT_EQ(ChannelKeyIndex(key), 3);
  EXPECT_EQ(ChannelKeyKind(MakeChannelKey(1002, kChannelAlarmOut, 63)), kChannelAlarmOut);
}

TEST(DeviceManager, NextDeviceIdRunsUpWrapsAndSkipsIdsInUse) {
  CDeviceManager m;
  // An empty table starts from a maximum of 1000, so the first id offered is 1001. Asking does not
  // reserve it; the maximum moves when a device is added.
  EXPECT_EQ(m.NextDeviceId(), 1001);
  EXPECT_EQ(m.MaxDeviceIdForTesting(), 1000);  // not stored

  DeviceInfo a = Device(9999, "a");
  ASSERT_EQ(m.AddDevice(a), 0);
  EXPECT_EQ(m.NextDeviceId(), 10000);
  DeviceInfo b = Device(10000, "b");
  ASSERT_EQ(m.AddDevice(b), 0);
  // Wraps to 1001, stored.
  EXPECT_EQ(m.NextDeviceId(), 1001);
  // The wrap is the case where the call itself changes the maximum, from 10000 down to 1001.
  EXPECT_EQ(m.MaxDeviceIdForTesting(), 1001);

  // An id in use is skipped, also right after the wrap.
  CDeviceManager n;
  // The highest id goes in first; adding the smaller 1001 and 1002 must not lower the maximum. The
  // next id then wraps to 1001, finds it and 1002 taken, and settles on 1003.
  DeviceInfo c = Device(10000, "c");
  DeviceInfo d = Device(1001, "d");
  DeviceInfo e = Device(1002, "e");
  ASSERT_EQ(n.AddDevice(c), 0);
  ASSERT_EQ(n.AddDevice(d), 0);
  ASSERT_EQ(n.AddDevice(e), 0);
  EXPECT_EQ(n.MaxDeviceIdForTesting(), 10000);
  EXPECT_EQ(n.NextDeviceId(), 1003);
}

TEST(DeviceManager, AddDeviceRulesTable) {
  struct Case {
    int id;
    int result;
    // The id the record must have afterwards. 999 is below the range and refused, 1000 and 10000
    // are accepted as they stand, and 12345 lies above and is rewritten to 10345.
    int storedAs;
  } cases[] = {{999, -1, 0}, {1000, 0, 1000}, {12345, 0, 10345}, {10000, 0, 10000}, {5000, 0, 5000}};
  for (const Case& c : cases) {
    CDeviceManager m;
    DeviceInfo d = Device(c.id, "x");
    EXPECT_EQ(m.AddDevice(d), c.result) << c.id;
    if (c.result == 0) {
      // The new id is written back into the caller's record, so the caller must go on with d.id
      // and not with the id it asked for.
      EXPECT_EQ(d.id, c.storedAs);
      EXPECT_EQ(m.GetDevice(c.storedAs).id, c.storedAs);
      EXPECT_EQ(m.DeviceCount(), 1);
    } else {
      EXPECT_EQ(m.DeviceCount(), 0);
    }
  }
}

TEST(DeviceManager, AddingAnIdInUseIsRefusedAndKeepsTheStoredRecord) {
  CDeviceManager m;
  DeviceInfo first = Device(1001, "first");
  DeviceInfo second = Device(1001, "second");
  ASSERT_EQ(m.AddDevice(first), 0);
  // Adding never overwrites; replacing a stored record is the job of SetDevice.
  EXPECT_EQ(m.AddDevice(second), -1);
  EXPECT_EQ(GetText(m.GetDevice(1001).title), "first");
  EXPECT_EQ(m.DeviceCount(), 1);
}

TEST(DeviceManager, FullTableRefusesAndStaysUnchanged) {
  CDeviceManager m;
  // A limit of two makes the edge easy to reach: IsFull turns true with the second record, and the
  // third is refused without a trace.
  m.SetMaxDevices(2);
  DeviceInfo a = Device(1001, "a"), b = Device(1002, "b"), c = Device(1003, "c");
  EXPECT_EQ(m.AddDevice(a), 0);
  EXPECT_FALSE(m.IsFull());
  EXPECT_EQ(m.AddDevice(b), 0);
  EXPECT_TRUE(m.IsFull());
  EXPECT_EQ(m.AddDevice(c), -1);
  EXPECT_EQ(m.GetDevice(1003).id, 0);
  EXPECT_EQ(m.DeviceCount(), 2);
}

TEST(DeviceManager, LookupsOfMissingIdsGiveConstructedRecords) {
  CDeviceManager m;
  // -1 and 0 can't be device ids, while 1005 could be one but is absent; the three cases give the
  // same answer.
  for (int id : {-1, 0, 1005}) {
    const DeviceInfo d = m.GetDevice(id);
    EXPECT_EQ(d.id, 0);
    // The ports of a missing device look usable because they are constructor defaults, so callers
    // have to test the id to learn that nothing was found.
    EXPECT_EQ(d.port, 37777);
    EXPECT_EQ(d.ddnsPort, 7070);
  }
  DeviceInfo out = Device(1001, "junk");
  // Unlike GetDevice, a failed QueryDevice overwrites the caller's record with zeroes, so even the
  // default port is gone.
  EXPECT_EQ(m.QueryDevice(1001, out), -1);
  EXPECT_EQ(out.port, 0);  // zeroed entirely
  EXPECT_EQ(out.title[0], '\0');
  EXPECT_EQ(m.RemoveDevice(1001), -1);
}

TEST(DeviceManager, SetDeviceReplacesWholeRecordsButNeverAdds) {
  CDeviceManager m;
  DeviceInfo a = Device(1001, "a");
  ASSERT_EQ(m.AddDevice(a), 0);
  // The record carries a different id on purpose: it is stored under the id passed to SetDevice,
  // and its own 4321 is replaced by 1001.
  DeviceInfo changed = Device(4321, "renamed");
  changed.channelCount = 16;
  EXPECT_EQ(m.SetDevice(1001, changed), 0);
  const DeviceInfo stored = m.GetDevice(1001);
  EXPECT_EQ(stored.id, 1001);
  EXPECT_EQ(GetText(stored.title), "renamed");
  EXPECT_EQ(stored.channelCount, 16);
  EXPECT_EQ(m.SetDevice(1002, Device(1002, "b")), -1);
  EXPECT_EQ(m.GetDevice(1002).id, 0);
  EXPECT_EQ(m.SetDevice(0, Device(1001, "x")), -1);
  // A record whose own id is 0 is refused although a valid one would be overridden anyway, which
  // keeps an empty record from wiping a stored device.
  EXPECT_EQ(m.SetDevice(1001, Device(0, "x")), -1);
  EXPECT_EQ(GetText(m.GetDevice(1001).title), "renamed");
}

TEST(DeviceManager, FindersPickTheFirstInIdOrder) {
  CDeviceManager m;
  // b and c share address, port and login handle, and a goes in first with the highest id, so
  // insertion order and id order give different answers.
  DeviceInfo a = Device(1003, "a", "10.1.1.1", 1), b = Device(1001, "b", "10.1.1.1", 2),
             c = Device(1002, "c", "10.1.1.1", 2);
  b.loginHandle = 7;
  c.loginHandle = 7;
  for (DeviceInfo* d : {&a, &b, &c}) ASSERT_EQ(m.AddDevice(*d), 0);
  EXPECT_EQ(m.FindDevice("10.1.1.1", 2).id, 1001);
  EXPECT_EQ(m.FindDevice("10.1.1.1", 3).id, 0);
  // Addresses must match in full; a leading part of one finds nothing.
  EXPECT_EQ(m.FindDevice("10.1.1.", 1).id, 0);
  EXPECT_EQ(m.FindByLoginHandle(7).id, 1001);
  EXPECT_EQ(m.FindByLoginHandle(8).id, 0);
}

TEST(DeviceManager, TitleListsKeepEmptyAndEqualTitlesOrderedByTitleThenId) {
  CDeviceManager m;
  DeviceInfo d1 = Device(1001, "Gate"), d2 = Device(1002, ""), d3 = Device(1003, "Gate"),
             d4 = Device(1004, "Abbey"), d5 = Device(1005, "gate");
  d1.loggedIn = 1;
  d4.loggedIn = 1;
  d3.loginType = 2;
  d5.loginType = 2;
  for (DeviceInfo* d : {&d1, &d2, &d3, &d4, &d5}) ASSERT_EQ(m.AddDevice(*d), 0);
  std::vector<DeviceInfo> list;
  EXPECT_EQ(m.ListDevices(list), 0);
  // Titles compare byte by byte: the empty one first, then Abbey, then both Gate records by id,
  // and gate last because lower case sorts after upper case.
  EXPECT_EQ(Ids(list), (std::vector<int>{1002, 1004, 1001, 1003, 1005}));
  EXPECT_EQ(m.ListLoggedInDevices(list), 0);
  EXPECT_EQ(Ids(list), (std::vector<int>{1004, 1001}));
  EXPECT_EQ(m.ListDevicesByLoginType(2, list), 0);
  EXPECT_EQ(Ids(list), (std::vector<int>{1003, 1005}));
  // A filter that matches nothing returns -1 and also empties the list, which still held two
  // records from the call before.
  EXPECT_EQ(m.ListDevicesByLoginType(3, list), -1);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(m.ListAllDevices(list), 0);
  EXPECT_EQ(Ids(list), (std::vector<int>{1001, 1002, 1003, 1004, 1005}));

  CDeviceManager none;
  EXPECT_EQ(none.ListLoggedInDevices(list), -1);
}

TEST(DeviceManager, SummariesListWhatTheRecordsHoldInTheListsOrderAndResults) {
  CDeviceManager m;
  std::vector<DeviceSummary> summaries;
  // On an empty table the full list counts as a success while the logged-in list reports -1; the
  // summaries must follow the same split.
  EXPECT_EQ(m.ListDeviceSummaries(summaries), 0);
  EXPECT_EQ(m.ListLoggedInDeviceSummaries(summaries), -1);
  EXPECT_TRUE(summaries.empty());

  DeviceInfo a = Device(1004, "Yard", "10.0.0.4", 4004), b = Device(1001, "Abbey", "cam.example", 4001),
             c = Device(1003, "", "10.0.0.3"), d = Device(1002, "Abbey", "10.0.0.2");
  std::memset(c.title, 'T', sizeof c.title);  // a title that fills its field, no terminator
  SetText(a.type, "NVR");
  SetText(b.type, "IPC");
  b.loggedIn = 1;
  b.loginHandle = 71;
  b.talking = 1;
  b.talkHandle = 9;
  b.channelCount = 1;
  b.alarmInCount = 2;
  b.alarmOutCount = 1;
  b.loginType = 2;
  d.loggedIn = 1;
  d.loginHandle = 72;
  // 256 would become 0 in a one-byte field, so this record shows that the summary keeps the counts
  // at full width.
  d.channelCount = 256;
  d.alarmInCount = 128;
  d.alarmOutCount = 64;
  for (DeviceInfo* x : {&a, &b, &c, &d}) ASSERT_EQ(m.AddDevice(*x), 0);

  struct Case {
    const char* list;
    // Pointers to members let one loop run each summary call against the record list it must agree
    // with, in result, size and order.
    int (CDeviceManager::*summaries)(std::vector<DeviceSummary>&);
    int (CDeviceManager::*records)(std::vector<DeviceInfo>&);
  } cases[] = {{"all", &CDeviceManager::ListDeviceSummaries, &CDeviceManager::ListDevices},
               {"logged in", &CDeviceManager::ListLoggedInDeviceSummaries, &CDeviceManager::ListLoggedInDevices}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.list);
    std::vector<DeviceInfo> records;
    const int recordsResult = (m.*k.records)(records);
    // The same vector serves both rounds, so the size check below also fails if a call appends to
    // old content.
    ASSERT_EQ((m.*k.summaries)(summaries), recordsResult);
    ASSERT_EQ(summaries.size(), records.size());
    for (size_t i = 0; i < summaries.size(); ++i) {
      const DeviceSummary& s = summaries[i];
      const DeviceInfo r = m.GetDevice(records[i].id);
      SCOPED_TRACE(r.id);
      EXPECT_EQ(s.id, r.id);
      EXPECT_EQ(GetText(s.title), GetText(r.title));
      EXPECT_EQ(GetText(s.type), GetText(r.type));
      EXPECT_EQ(GetText(s.ip), GetText(r.ip));
      EXPECT_EQ(s.port, r.port);
      EXPECT_EQ(s.loggedIn, r.loggedIn);
      EXPECT_EQ(s.loginHandle, r.loginHandle);
      EXPECT_EQ(s.talking, r.talking);
      EXPECT_EQ(s.talkHandle, r.talkHandle);
      EXPECT_EQ(s.loginType, r.loginType);
      EXPECT_EQ(s.channelCount, r.channelCount);
      EXPECT_EQ(s.alarmInCount, r.alarmInCount);
      EXPECT_EQ(s.alarmOutCount, r.alarmOutCount);
    }
  }
  ASSERT_EQ(m.ListDeviceSummaries(summaries), 0);
  std::vector<int> ids;
  for (const DeviceSummary& x : summaries) ids.push_back(x.id);
  EXPECT_EQ(ids, (std::vector<int>{1001, 1002, 1003, 1004}));
  // Third in title order is device 1003, whose title has no terminator; reading it must stop at
  // the end of the field.
  EXPECT_EQ(GetText(summaries[2].title), std::string(sizeof c.title, 'T'));
}

TEST(DeviceManager, VisitorSeesEveryRecordOnceInIdOrderWhileTheTableWaits) {
  CDeviceManager m;
  for (int id : {1005, 1002, 1009, 1001}) {
    DeviceInfo d = Device(id, "x");
    d.channelCount = 256;
    // Marks the last channel slot, so the visitor proves it is handed the whole record and not
    // just its leading part.
    SetText(d.channels[255].name, "last of " + std::to_string(id));
    ASSERT_EQ(m.AddDevice(d), 0);
  }
  std::vector<int> seen;
  std::vector<std::string> lastNames;
  std::atomic<bool> removed{false};
  std::thread writer;
  m.VisitDevices([&](const DeviceInfo& d) {
    seen.push_back(d.id);
    lastNames.push_back(GetText(d.channels[255].name));
    if (seen.size() == 1) {
      // A writer started now gets the table only after the visit.
      writer = std::thread([&] {
        m.RemoveDevice(1009);
        removed = true;
      });
      // Gives the writer time to reach RemoveDevice. If the visit did not hold the table, the
      // removal would finish in this pause and the check after it would fail.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_FALSE(removed.load());
    }
  });
  // Joining must wait until the visit has returned: inside the callback it would hang, since the
  // writer can't finish before the table is released.
  writer.join();
  // 1009 is still seen although its removal was requested during the first callback; it is gone in
  // the second visit below.
  EXPECT_EQ(seen, (std::vector<int>{1001, 1002, 1005, 1009}));
  EXPECT_EQ(lastNames, (std::vector<std::string>{"last of 1001", "last of 1002", "last of 1005", "last of 1009"}));
  EXPECT_TRUE(removed.load());
  seen.clear();
  m.VisitDevices([&](const DeviceInfo& d) { seen.push_back(d.id); });
  EXPECT_EQ(seen, (std::vector<int>{1001, 1002, 1005}));
}

TEST(DeviceManager, DeviceTypesAreDistinctAndSorted) {
  CDeviceManager m;
  const char* types[] = {"NVR", "DVR", "NVR", "IPC"};
  int id = 1001;
  for (const char* t : types) {
    DeviceInfo d = Device(id++, "x");
    SetText(d.type, t);
    ASSERT_EQ(m.AddDevice(d), 0);
  }
  // The old entry shows that the result replaces the vector's content.
  std::vector<std::string> out{"stale"};
  m.ListDeviceTypes(out);
  EXPECT_EQ(out, (std::vector<std::string>{"DVR", "IPC", "NVR"}));
}

TEST(DeviceManager, ChannelNamesByKey) {
  CDeviceManager m;
  DeviceInfo d = Device(1002, "Gate");
  SetText(d.channels[1].name, "Door");
  SetText(d.alarmIns[3].name, "Smoke");
  ASSERT_EQ(m.AddDevice(d), 0);
  std::string title, name;
  EXPECT_EQ(m.GetChannelName(MakeChannelKey(1002, kChannelVideo, 1), title, name), 0);
  EXPECT_EQ(title, "Gate");
  EXPECT_EQ(name, "Door");
  EXPECT_EQ(m.GetChannelName(MakeChannelKey(1002, kChannelAlarmIn, 3), title, name), 0);
  EXPECT_EQ(name, "Smoke");
  // An unknown device is no error here: the call returns 0 and empties both strings, so the values
  // from the calls before do not linger.
  EXPECT_EQ(m.GetChannelName(MakeChannelKey(1009, kChannelVideo, 1), title, name), 0);
  EXPECT_EQ(title, "");
  EXPECT_EQ(name, "");
  // GetChannelInfo goes by the index alone: a key of the alarm-input kind still yields video
  // channel 1, and an index such as 999 past the channel array yields an empty record.
  EXPECT_EQ(GetText(m.GetChannelInfo(MakeChannelKey(1002, kChannelAlarmIn, 1)).name), "Door");
  EXPECT_EQ(GetText(m.GetChannelInfo(MakeChannelKey(1002, 0, 999)).name), "");
}

TEST(DeviceManager, LoginErrorTexts) {
  CDeviceManager m;
  struct Case {
    int code;
    const char* text;
  } cases[] = {{0, "Other network error!"}, {1, "Password is wrong!"}, {7, "System busy!"},
               {8, ""}, {9, "Host is not find!"}, {16, "Query DDNS faild!"}, {17, ""}};
  for (const Case& c : cases) {
    DeviceInfo d = Device(1001, "x");
    d.lastError = c.code;
    // The cases share id 1001, and adding an id in use is refused, so the table is emptied each
    // time round.
    m.Clear();
    ASSERT_EQ(m.AddDevice(d), 0);
    EXPECT_EQ(m.GetLoginErrorText(1001), c.text) << c.code;
  }
  EXPECT_EQ(m.GetLoginErrorText(-1), "");
  EXPECT_EQ(m.GetLoginErrorText(1002), "");
}

TEST(DeviceManager, TalkFormatNames) {
  EXPECT_EQ(CDeviceManager::GetTalkFormatName(2), "G711a");
  EXPECT_EQ(CDeviceManager::GetTalkFormatName(5), "G726");
  EXPECT_EQ(CDeviceManager::GetTalkFormatName(6), "");
  EXPECT_EQ(CDeviceManager::GetTalkFormatName(-1), "");
}

TEST(DeviceManager, ResetLoginStateClearsRunTimeFieldsOnly) {
  DeviceInfo d = Device(1001, "Gate");
  d.loggedIn = 1;
  d.loginHandle = 5;
  d.talking = 1;
  d.talkHandle = 6;
  d.loginTime = 100;
  d.lastError = 3;
  d.streamCapsRead = 1;
  // Slot 255 lies far past the channelCount of 16, so this shows that the reset walks the whole
  // channel array and not just the channels in use.
  d.channels[255].mainStream = 1;
  d.channels[255].extraStreams = 6;
  d.channelCount = 16;
  // The argument is the time to note as the moment the device went offline.
  d.ResetLoginState(4242);
  EXPECT_EQ(d.loggedIn + d.loginHandle + d.talking + d.talkHandle + d.lastError + d.streamCapsRead, 0);
  EXPECT_EQ(d.loginTime, 0);
  EXPECT_EQ(d.offlineTime, 4242);
  EXPECT_EQ(d.channels[255].mainStream + d.channels[255].extraStreams, 0);
  EXPECT_EQ(d.channelCount, 16);
  EXPECT_EQ(GetText(d.title), "Gate");
}

TEST(DeviceManager, RemoveAndClearKeepTheCount) {
  CDeviceManager m;
  DeviceInfo a = Device(1001, "a"), b = Device(1002, "b");
  ASSERT_EQ(m.AddDevice(a), 0);
  ASSERT_EQ(m.AddDevice(b), 0);
  EXPECT_EQ(m.RemoveDevice(1001), 0);
  EXPECT_EQ(m.DeviceCount(), 1);
  EXPECT_EQ(m.Clear(), 0);
  EXPECT_EQ(m.DeviceCount(), 0);
  EXPECT_EQ(m.GetDevice(1002).id, 0);
}

TEST(DeviceManager, CopiesOutAndInFromManyThreads) {
  CDeviceManager m;
  for (int id = 1001; id <= 1008; ++id) {
    DeviceInfo d = Device(id, "x");
    ASSERT_EQ(m.AddDevice(d), 0);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&m, t] {
      for (int i = 0; i < 200; ++i) {
        // At the same step the four threads work on neighbouring ids, and over the loop they meet
        // on the same ones, so reads, writes and listings overlap.
        const int id = 1001 + (i + t) % 8;
        DeviceInfo d = m.GetDevice(id);
        d.diskCount = i;
        // The copy taken above may be outdated by now, so one thread's diskCount can replace
        // another's. That is why the test checks the record count and not the values.
        m.SetDevice(id, d);
        std::vector<DeviceInfo> list;
        m.ListDevices(list);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(m.DeviceCount(), 8);
}

}  // namespace
}  // namespace tavix
