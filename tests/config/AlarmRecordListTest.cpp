/*
 * Alarm records are added to a bounded in-memory list and read back through a selector: an alarm
 * code gives that kind's own list, 0 gives a shared list for kinds such as 0x2105 to 0x2107 and
 * 0x3000, and -1 gives all listed records in order of arrival. Add also returns the sound to play,
 * decided by a lookup of the settings for the alarm's type. The last test adds from one thread
 * while another queries and changes the capacity.
 */
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "config/CAlarmRecordList.h"

namespace tavix {
namespace {

// State 1, the default, is an alarm that began; the sound test passes 2 to get a record that must
// stay silent.
AlarmInfoRecord Alarm(int device, int index, int code, const std::string& time, int state = 1) {
  AlarmInfoRecord record;
  record.deviceId = device;
  record.index = index;
  record.alarmCode = code;
  record.state = state;
  record.timeText = time;
  return record;
}

// Each record becomes "device/index@time". Device 0 means no filter by device.
std::vector<std::string> Ids(CAlarmRecordList& list, int selector, int device = 0) {
  std::vector<AlarmInfoRecord> out;
  list.Query(selector, device, out);
  std::vector<std::string> ids;
  for (const auto& r : out) ids.push_back(std::to_string(r.deviceId) + "/" + std::to_string(r.index) + "@" + r.timeText);
  return ids;
}

// Settings per alarm type: view flag and sound file.
struct Notices {
  std::map<int, std::pair<int, std::string>> byType;
  CAlarmRecordList::NoticeLookup Lookup() {
    // The function holds a pointer to this object, so the Notices must outlive the list that uses
    // it. For an unknown type it returns false and leaves view and sound untouched.
    return [this](int type, int& view, std::string& sound) {
      auto it = byType.find(type);
      if (it == byType.end()) return false;
      view = it->second.first;
      sound = it->second.second;
      return true;
    };
  }
};

TEST(AlarmRecordList, KindListsAreBoundedAndTheAllListFollows) {
  CAlarmRecordList list;
  list.SetCapacity(2);
  // With room for two, the third record pushes out t0, which must vanish from the -1 list as well.
  for (int i = 0; i < 3; ++i) list.Add(0x2102, Alarm(1001, i, 0x2102, "t" + std::to_string(i)));
  EXPECT_EQ(Ids(list, 0x2102), (std::vector<std::string>{"1001/1@t1", "1001/2@t2"}));
  EXPECT_EQ(Ids(list, -1), (std::vector<std::string>{"1001/1@t1", "1001/2@t2"}));

  list.Add(0x2106, Alarm(1002, 0, 0x2106, "d1"));
  EXPECT_EQ(Ids(list, 0x2106), (std::vector<std::string>{"1002/0@d1"}));
  EXPECT_EQ(Ids(list, 0), (std::vector<std::string>{"1002/0@d1"}));
  EXPECT_EQ(Ids(list, -1).back(), "1002/0@d1");
  for (int i = 0; i < 3; ++i) list.Add(0x3000, Alarm(1003, i, 0x3000, "o" + std::to_string(i)));
  EXPECT_EQ(Ids(list, 0), (std::vector<std::string>{"1003/1@o1", "1003/2@o2"}));
  EXPECT_EQ(Ids(list, 0x2106), (std::vector<std::string>{"1002/0@d1"}));  // kind list keeps its own bound
  // d1 was pushed out of the shared list by o1 and leaves the -1 list with it, although the 0x2106
  // list still holds it.
  EXPECT_EQ(Ids(list, -1), (std::vector<std::string>{"1001/1@t1", "1001/2@t2", "1003/1@o1", "1003/2@o2"}));
  EXPECT_EQ(Ids(list, 0x2108), std::vector<std::string>{});
  EXPECT_EQ(Ids(list, -1, 1003), (std::vector<std::string>{"1003/1@o1", "1003/2@o2"}));
}

// Codes map to settings types: 0x2102 to 3, 0x2101 to 2 and 0x2103 to 1. A view of 0 keeps the
// record out of the lists and also silences it, so "motion.wav" is not returned.
TEST(AlarmRecordList, ListingAndSoundFollowTheTypeSettings) {
  Notices notices;
  notices.byType[3] = {0, "motion.wav"};  // motion not listed
  notices.byType[2] = {1, "input.wav"};
  notices.byType[1] = {1, ""};
  CAlarmRecordList list;
  list.SetNoticeLookup(notices.Lookup());
  EXPECT_EQ(list.Add(0x2102, Alarm(1, 0, 0x2102, "a")), "");
  EXPECT_TRUE(Ids(list, 0x2102).empty());
  EXPECT_TRUE(Ids(list, -1).empty());
  EXPECT_EQ(list.Add(0x2101, Alarm(1, 0, 0x2101, "b")), "input.wav");
  EXPECT_EQ(list.Add(0x2101, Alarm(1, 1, 0x2101, "c", 2)), "");  // only an alarm that began sounds
  EXPECT_EQ(list.Add(0x2103, Alarm(1, 0, 0x2103, "d")), "");
  EXPECT_EQ(list.Add(0x2104, Alarm(1, 0, 0x2104, "e")), "");  // no settings: listed, no sound
  EXPECT_EQ(Ids(list, -1), (std::vector<std::string>{"1/0@b", "1/1@c", "1/0@d", "1/0@e"}));
  EXPECT_EQ(list.Add(0x2105, Alarm(1, 0, 0x2105, "f")), "");
  EXPECT_EQ(Ids(list, 0x2105), (std::vector<std::string>{"1/0@f"}));
  EXPECT_EQ(Ids(list, 0), (std::vector<std::string>{"1/0@f"}));
}

// A capacity of 0 is ignored and the default of 200 stays, while 9000 is lowered to the maximum of
// 5000.
TEST(AlarmRecordList, CapacityRulesAndTrimming) {
  CAlarmRecordList list;
  EXPECT_EQ(list.Capacity(), 200);
  list.SetCapacity(0);
  EXPECT_EQ(list.Capacity(), 200);
  list.SetCapacity(9000);
  EXPECT_EQ(list.Capacity(), 5000);
  list.SetCapacity(200);
  for (int i = 0; i < 30; ++i) {
    list.Add(0x2103, Alarm(1, i, 0x2103, "v"));
    list.Add(0x2107, Alarm(2, i, 0x2107, "x"));
  }
  // Lowering the capacity trims existing records at once, oldest first: of indexes 0 to 29, those
  // from 20 to 29 remain. The -1 list shrinks to 10 + 10 = 20.
  list.SetCapacity(10);
  std::vector<std::string> lost = Ids(list, 0x2103);
  ASSERT_EQ(lost.size(), 10u);
  EXPECT_EQ(lost.front(), "1/20@v");
  EXPECT_EQ(Ids(list, 0x2107).size(), 10u);
  EXPECT_EQ(Ids(list, 0).size(), 10u);
  std::vector<std::string> all = Ids(list, -1);
  EXPECT_EQ(all.size(), 20u);
  EXPECT_EQ(std::count(all.begin(), all.end(), "1/20@v"), 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), "1/19@v"), 0);
}

TEST(AlarmRecordList, FloodStaysBounded) {
  CAlarmRecordList list;
  list.SetCapacity(5);
  for (int i = 0; i < 10000; ++i) {
    int code = (i % 3 == 0) ? 0x2102 : (i % 3 == 1 ? 0x2101 : 0x2106);
    list.Add(code, Alarm(i % 7, i, code, std::to_string(i)));
  }
  // Three lists of 5 feed the -1 list: 0x2102, 0x2101 and the shared one that takes 0x2106.
  EXPECT_LE(Ids(list, -1).size(), 15u);
  EXPECT_EQ(Ids(list, 0x2102).size(), 5u);
}

TEST(AlarmRecordList, AddsFromOneThreadWhileAnotherQueries) {
  CAlarmRecordList list;
  list.SetCapacity(50);
  std::thread sdk([&] {
    for (int i = 0; i < 5000; ++i) list.Add(i % 2 ? 0x2102 : 0x2106, Alarm(1001, i, i % 2 ? 0x2102 : 0x2106, "t"));
  });
  for (int i = 0; i < 500; ++i) {
    std::vector<AlarmInfoRecord> out;
    list.Query(-1, 1001, out);
    // Two lists feed this query and the capacity never exceeds 50, so 100 holds at any moment,
    // also while the capacity changes.
    EXPECT_LE(out.size(), 100u);
    if (i % 100 == 0) list.SetCapacity(20 + i / 100);
  }
  // The thread uses the list by reference, so it must end before the final count and before the
  // list goes out of scope.
  sdk.join();
  EXPECT_LE(Ids(list, -1).size(), 2u * static_cast<size_t>(list.Capacity()));
}

}  // namespace
}  // namespace tavix
