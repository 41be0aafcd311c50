#pragma once
// Helpers of the log database tests: local times, rows, and a captured diagnostics log.
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "config/LogEntry.h"
#include "platform/Log.h"

namespace tavix::test {

inline time_t LocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return mktime(&t);
}

// A row of the kind, filed in the month by its update time; the text tells rows apart.
inline LogEntry MakeLogRow(int kind, int year, int month, const std::string& information) {
  LogEntry entry;
  entry.kind = kind;
  entry.logType = kind == 1 ? 2 : 1;
  entry.subType = kind == 1 ? 3000 : 1000;
  entry.updateTime = LocalTime(year, month, 15, 12, 0, 0);
  entry.information = information;
  entry.userId = "admin";
  return entry;
}

// Collects diagnostics lines while it lives.
class CapturedLog {
 public:
  CapturedLog() {
    previous_ = platform::SetLogSink([this](platform::LogLevel, const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(line);
    });
  }
  ~CapturedLog() { platform::SetLogSink(previous_); }

  bool Contains(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& line : lines_) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  platform::LogSink previous_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace tavix::test
