#pragma once
// The core's two log writers: operation logs into the monthly "{Y4}_{M2}.db" and alarm
// logs into "Alarm_{Y4}_{M2}.db" of the log database. Both only queue the row (the
// database's writer threads insert it) and return at once; any thread.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace tavix {

class CLogDb;

class CoreLogWriter {
 public:
  // The operator named in every row (the configuration object's UserName).
  using UserSource = std::function<std::string()>;

  CoreLogWriter(CLogDb& db, UserSource user);

  void WriteAppLog(int32_t logType, int32_t subType, const std::string& information,
                   const std::string& otherInformation, int32_t srcDevice, int32_t srcChannel,
                   int32_t desDevice, int32_t desChannel, time_t start, time_t stop,
                   time_t update);
  void WriteAlarmLog(int32_t logType, int32_t subType, const std::string& information,
                     const std::string& otherInformation, int32_t srcDevice, int32_t srcChannel,
                     int32_t desDevice, int32_t desChannel, time_t start, time_t stop,
                     time_t update);

 private:
  void Write(int32_t kind, int32_t logType, int32_t subType, const std::string& information,
             const std::string& otherInformation, int32_t srcDevice, int32_t srcChannel,
             int32_t desDevice, int32_t desChannel, time_t start, time_t stop, time_t update);

  CLogDb& db_;
  UserSource user_;
};

}  // namespace tavix
