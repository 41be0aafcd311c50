/*
 * Turns the arguments of a log call into one LogEntry and queues it on the log database.
 * WriteAppLog and WriteAlarmLog differ only in the kind they pass to Write, which fills in missing
 * times and the operator. The writer keeps a reference to the database, which must outlive it.
 */
#include "core/CoreLogWriter.h"

#include <utility>

#include "config/CLogDb.h"
#include "config/LogEntry.h"
#include "platform/Clock.h"

namespace tavix {

CoreLogWriter::CoreLogWriter(CLogDb& db, UserSource user) : db_(db), user_(std::move(user)) {}

void CoreLogWriter::WriteAppLog(int32_t logType, int32_t subType, const std::string& information,
                                const std::string& otherInformation, int32_t srcDevice,
                                int32_t srcChannel, int32_t desDevice, int32_t desChannel,
                                time_t start, time_t stop, time_t update) {
  // Kind 0 marks an operation row and kind 1 an alarm row; the other arguments keep their order.
  Write(0, logType, subType, information, otherInformation, srcDevice, srcChannel, desDevice,
        desChannel, start, stop, update);
}

void CoreLogWriter::WriteAlarmLog(int32_t logType, int32_t subType, const std::string& information,
                                  const std::string& otherInformation, int32_t srcDevice,
                                  int32_t srcChannel, int32_t desDevice, int32_t desChannel,
                                  time_t start, time_t stop, time_t update) {
  Write(1, logType, subType, information, otherInformation, srcDevice, srcChannel, desDevice,
        desChannel, start, stop, update);
}

void CoreLogWriter::Write(int32_t kind, int32_t logType, int32_t subType,
                          const std::string& information, const std::string& otherInformation,
                          int32_t srcDevice, int32_t srcChannel, int32_t desDevice,
                          int32_t desChannel, time_t start, time_t stop, time_t update) {
  LogEntry entry;
  entry.logType = logType;
  entry.subType = subType;
  entry.information = information;
  entry.otherInfo = otherInformation;
  entry.srcDeviceId = srcDevice;
  entry.srcChannelIndex = srcChannel;
  entry.desDeviceId = desDevice;
  entry.desChannelIndex = desChannel;
  // A row is filed by its time: a caller without one gets the time of its event, now.
  const time_t now = platform::WallTime();
  // Each time is replaced on its own, and 0 means not given: start 0 with stop 500 gives now and
  // 500. The clock is read once, so all times filled in for a row are equal.
  entry.startTime = start != 0 ? start : now;
  entry.stopTime = stop != 0 ? stop : now;
  entry.updateTime = update != 0 ? update : now;
  // Asked for each row on the calling thread, so a change of operator shows in the next row.
  // Without a source the user stays empty, as calling an empty std::function would throw.
  entry.userId = user_ ? user_() : std::string();
  entry.kind = kind;
  // The database counts a row it cannot queue as lost; nothing to report here.
  db_.Enqueue(entry);
}

}  // namespace tavix
