// The core's log writers: each row goes to the month file of its kind with the operator
// named by the configuration.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "config/CLogDb.h"
#include "core/CoreLogWriter.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

TEST(CoreLogWriterTest, WritesOperationAndAlarmRowsToTheirMonthFiles) {
  CLogDb db;
  db.SetBaseDir(test::MakeTempDir("logs").string() + "/");
  std::string user = "alice";
  // The writer asks for the name through this lambda, which reads the variable by reference.
  // Changing user to "bob" between the two writes must therefore show in the second row only.
  CoreLogWriter writer(db, [&] { return user; });
  tm fields{};
  // tm_year counts from 1900 and tm_mon from 0, so 125 and 4 mean May 2025, the year and month
  // queried below.
  fields.tm_year = 125;
  fields.tm_mon = 4;
  fields.tm_mday = 20;
  fields.tm_hour = 9;
  // A negative value lets mktime work out daylight saving itself.
  fields.tm_isdst = -1;
  const time_t when = mktime(&fields);
  // Start, stop and update time all differ here, so a mix-up of the three would be noticed.
  writer.WriteAppLog(1, 1013, "[Gate]:Reboot", "other", 1001, 2, 1002, 3, when - 5, when - 1, when);
  user = "bob";
  writer.WriteAlarmLog(2, 3000, "Motion", "", 1001, 4, 0, 0, when, when, when);
  db.Close();

  struct Case {
    int32_t kind;
    int32_t logType, subType;
    std::string information, otherInfo, user;
    int32_t src, srcChannel, des, desChannel;
    time_t start, stop;
  };
  const Case cases[] = {
      {0, 1, 1013, "[Gate]:Reboot", "other", "alice", 1001, 2, 1002, 3, when - 5, when - 1},
      {1, 2, 3000, "Motion", "", "bob", 1001, 4, 0, 0, when, when},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    LogQuery query;
    query.year = 2025;
    query.month = 5;
    query.kind = c.kind;
    ASSERT_EQ(db.Query(query), 0);
    // Exactly one row per kind: a row written to the other kind's file would give 0 here and 2
    // there.
    ASSERT_EQ(query.results.size(), 1u);
    const LogEntry& row = query.results[0];
    EXPECT_EQ(row.logType, c.logType);
    EXPECT_EQ(row.subType, c.subType);
    EXPECT_EQ(row.information, c.information);
    EXPECT_EQ(row.otherInfo, c.otherInfo);
    EXPECT_EQ(row.userId, c.user);
    EXPECT_EQ(row.srcDeviceId, c.src);
    EXPECT_EQ(row.srcChannelIndex, c.srcChannel);
    EXPECT_EQ(row.desDeviceId, c.des);
    EXPECT_EQ(row.desChannelIndex, c.desChannel);
    EXPECT_EQ(row.startTime, c.start);
    EXPECT_EQ(row.stopTime, c.stop);
    EXPECT_EQ(row.updateTime, when);
  }
}

}  // namespace
}  // namespace tavix
