/*
 * Checks the recordings a simulated device claims to have, first on the schedule itself and then
 * through the service that answers record query packets. The schedule is asked in local seconds
 * and by default holds back-to-back files of 600 seconds, 144 a day, from which most expected
 * counts follow. Clearing a day or setting another plan changes what later searches return, and a
 * found file's serial leads back to the same file. The service answers from its own schedule, so a
 * day cleared there turns up as a result code in the encoded reply.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sdk/devproto/RecordPackets.h"
#include "sim/devsim/RecordingSchedule.h"
#include "sim/devsim/RecordingService.h"

namespace tavix::devsim {
namespace {

// Turns a calendar time into the schedule's seconds, so that spans and expected starts can be
// written as plain sums.
int64_t At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return RecordingSchedule::ToLocalSeconds({year, month, day, hour, minute, second});
}

TEST(RecordingScheduleTest, ADayHoldsOneFileEveryPeriodWithAFixedTypePattern) {
  RecordingSchedule schedule(4);
  // The span stops at 23:59:59 because a file that begins exactly at the end of a span is
  // included: ending at midnight would add the next day's first file. 86400 / 600 gives the 144.
  const auto files = schedule.Find(1, At(2012, 3, 5), At(2012, 3, 5, 23, 59, 59), 0, 1000);
  ASSERT_EQ(files.size(), 144u);
  std::vector<int> types(3, 0);
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i].start, At(2012, 3, 5) + static_cast<int64_t>(i) * 600);
    EXPECT_EQ(files[i].end, files[i].start + 600);
    EXPECT_EQ(files[i].channel, 1);
    // 32768 bytes a second for 600 seconds make 19200 KB.
    EXPECT_EQ(files[i].sizeKb, 600u * 32768 / 1024);
    // at() throws on a type above 2, so an unexpected type fails the test instead of writing past
    // the counters.
    ++types.at(files[i].type);
  }
  // Channel 1: index 1 is motion, index 4 alarm, the rest regular, in a cycle of six.
  EXPECT_EQ(files[1].type, 2);
  EXPECT_EQ(files[4].type, 1);
  // 144 files are 24 cycles of six, and each cycle holds four regular files, one motion and one
  // alarm: 96, 24 and 24.
  EXPECT_EQ(types[0], 96);
  EXPECT_EQ(types[1], 24);
  EXPECT_EQ(types[2], 24);
}

TEST(RecordingScheduleTest, FindKeepsOverlappingFilesInOrderAndHonoursTypeAndLimit) {
  RecordingSchedule schedule(2);
  // A file matches when it starts no later than `to` and ends after `from`. For day + 599 to day +
  // 600, the first file ends at day + 600 and the second starts there, so both match. Type 0 asks
  // for all types, and `max` keeps the earliest files.
  struct Case {
    int64_t from, to;
    uint8_t type;
    size_t max;
    std::vector<int64_t> starts;
  };
  const int64_t day = At(2012, 3, 5);
  const std::vector<Case> cases = {
      // A span inside one file gives that file; a span ending where a file begins includes it.
      {day + 605, day + 700, 0, 10, {day + 600}},
      {day + 599, day + 600, 0, 10, {day, day + 600}},
      // A file ending exactly at the span start is not part of it.
      {day + 600, day + 601, 0, 10, {day + 600}},
      // Across midnight: the last file of the day and the first of the next.
      {day - 60, day + 60, 0, 10, {day - 600, day}},
      // Motion files of channel 0 (index 2 of every six) within the first hour.
      {day, day + 3599, 2, 10, {day + 1200}},
      {day, day + 86399, 0, 3, {day, day + 600, day + 1200}},
      // An empty span.
      {day + 10, day + 5, 0, 10, {}},
  };
  for (const Case& c : cases) {
    std::vector<int64_t> starts;
    for (const auto& f : schedule.Find(0, c.from, c.to, c.type, c.max)) starts.push_back(f.start);
    EXPECT_EQ(starts, c.starts) << c.from - day << ".." << c.to - day;
  }
}

TEST(RecordingScheduleTest, ClearedDaysAndPlansChangeTheAnswer) {
  RecordingSchedule schedule(4);
  schedule.ClearDay(2, {2012, 3, 6, 0, 0, 0});
  EXPECT_TRUE(schedule.Find(2, At(2012, 3, 6), At(2012, 3, 6, 23, 59, 59), 0, 10).empty());
  EXPECT_EQ(schedule.Find(3, At(2012, 3, 6), At(2012, 3, 6, 23, 59, 59), 0, 1000).size(), 144u);
  // Channel -1 clears the day without naming a channel, so channel 3 loses it as well.
  schedule.ClearDay(-1, {2012, 3, 7, 0, 0, 0});
  EXPECT_TRUE(schedule.Find(3, At(2012, 3, 7), At(2012, 3, 7, 12), 0, 10).empty());

  // A plan is the period, the file length and the bytes per second. A period of 59 is refused
  // while 60 is accepted below, a file may not outlast its period, and a rate of 0 is refused.
  EXPECT_FALSE(schedule.SetPlan({59, 59, 100}));
  EXPECT_FALSE(schedule.SetPlan({600, 601, 100}));
  EXPECT_FALSE(schedule.SetPlan({600, 300, 0}));
  ASSERT_TRUE(schedule.SetPlan({60, 45, 1024}));
  // One file a minute gives 60 in the hour. Each lasts 45 seconds and leaves a gap of 15; at 1024
  // bytes a second that is 45 KB.
  const auto files = schedule.Find(0, At(2012, 3, 5), At(2012, 3, 5, 0, 59, 59), 0, 1000);
  ASSERT_EQ(files.size(), 60u);
  EXPECT_EQ(files[3].end - files[3].start, 45);
  EXPECT_EQ(files[3].sizeKb, 45u);
}

TEST(RecordingScheduleTest, SerialsNameOneFileAndComeBack) {
  RecordingSchedule schedule(32);
  for (int channel : {0, 5, 31}) {
    // The span crosses a year's end and gives 13 files: twelve from 23:00 to 00:50, and the one
    // that starts at 01:00 exactly.
    for (const auto& file : schedule.Find(channel, At(2030, 12, 31, 23), At(2031, 1, 1, 1), 0, 100)) {
      auto back = schedule.FindBySerial(channel, file.serial);
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(*back, file);
      // The remainder turns the neighbour of channel 31 into channel 0, so the serial is refused
      // for naming another channel and not because the channel is out of range.
      EXPECT_FALSE(schedule.FindBySerial((channel + 1) % 32, file.serial).has_value());
    }
  }
  EXPECT_FALSE(schedule.FindBySerial(40, 1).has_value());
  EXPECT_TRUE(schedule.Find(0, At(1999, 12, 31), At(1999, 12, 31, 23), 0, 10).empty()) << "nothing before 2000";
}

// Builds the request with the protocol's own encoder, so the service has to decode it as it would
// a packet from a host.
devproto::Packet Query(int channel, uint8_t type, uint32_t max, devproto::DeviceTime start, devproto::DeviceTime end) {
  devproto::RecordQuery q;
  q.channel = channel;
  q.recordType = type;
  q.maxRecords = max;
  q.start = start;
  q.end = end;
  return *devproto::EncodeRecordQuery(q);
}

TEST(RecordingServiceTest, RecordQueriesAreAnsweredFromTheSchedule) {
  RecordingService service("Yard", 4);
  struct Case {
    devproto::Packet request;
    devproto::ResultCode result;
    size_t records;
  };
  devproto::Packet malformed = Query(0, 0, 10, {2012, 3, 5, 0, 0, 0}, {2012, 3, 5, 1, 0, 0});
  malformed.SetBody(std::vector<uint8_t>(20, 0));  // shorter than the span
  // Clearing channel 1 separates an existing channel without recordings, NoData, from channel 4,
  // which a device of four channels does not have.
  service.schedule().ClearDay(1, {2012, 3, 5, 0, 0, 0});
  const std::vector<Case> cases = {
      {Query(0, 0, 2000, {2012, 3, 5, 0, 0, 0}, {2012, 3, 5, 23, 59, 59}), devproto::ResultCode::Ok, 144},
      {Query(0, 0, 100, {2012, 3, 5, 0, 0, 0}, {2012, 3, 5, 23, 59, 59}), devproto::ResultCode::Ok, 100},
      {Query(0, 1, 2000, {2012, 3, 5, 0, 0, 0}, {2012, 3, 5, 23, 59, 59}), devproto::ResultCode::Ok, 24},
      {Query(1, 0, 2000, {2012, 3, 5, 0, 0, 0}, {2012, 3, 5, 23, 59, 59}), devproto::ResultCode::NoData, 0},
      {Query(4, 0, 10, {2012, 3, 5, 0, 0, 0}, {2012, 3, 5, 23, 59, 59}), devproto::ResultCode::NoSuchChannel, 0},
      {malformed, devproto::ResultCode::InvalidParameter, 0},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // Refusals come back as the same reply command with the result inside, so one decoding path
    // serves all the cases.
    const devproto::Packet reply = service.AnswerRecordQuery(cases[i].request);
    ASSERT_EQ(reply.command(), devproto::cmd::kRecordReply) << i;
    auto decoded = devproto::DecodeRecordReply(reply);
    ASSERT_TRUE(decoded.ok()) << i << ": " << decoded.what();
    EXPECT_EQ(decoded->result, cases[i].result) << i;
    EXPECT_EQ(decoded->records.size(), cases[i].records) << i;
  }
  // 23:55 lies in the file begun at 23:50, and 00:05 in the one begun at midnight, so two files
  // match and the limit of 3 is not reached. The first one's end is written as 00:00 of the next
  // day.
  const auto reply = *devproto::DecodeRecordReply(
      service.AnswerRecordQuery(Query(2, 0, 3, {2012, 3, 5, 23, 55, 0}, {2012, 3, 6, 0, 5, 0})));
  ASSERT_EQ(reply.records.size(), 2u);
  EXPECT_EQ(reply.records[0].start, (devproto::DeviceTime{2012, 3, 5, 23, 50, 0}));
  EXPECT_EQ(reply.records[0].end, (devproto::DeviceTime{2012, 3, 6, 0, 0, 0}));
  EXPECT_EQ(reply.records[1].start, (devproto::DeviceTime{2012, 3, 6, 0, 0, 0}));
  EXPECT_EQ(reply.records[1].channelLow, 2);
}

}  // namespace
}  // namespace tavix::devsim
