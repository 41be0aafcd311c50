#pragma once
// The program's log silenced while a QuietLog lives (the sink it replaced is put back when
// it ends); the warnings it silenced are kept unless told to drop everything.
#include <string>
#include <vector>

#include "platform/Log.h"

namespace tavix::test {

class QuietLog {
 public:
  enum class Keep { Warnings, Nothing };
  explicit QuietLog(Keep keep = Keep::Warnings)
      : previous_(platform::SetLogSink([this, keep](platform::LogLevel level, const std::string& line) {
          if (keep == Keep::Warnings && level == platform::LogLevel::Warning) warnings.push_back(line);
        })) {}
  ~QuietLog() { platform::SetLogSink(previous_); }
  QuietLog(const QuietLog&) = delete;
  QuietLog& operator=(const QuietLog&) = delete;

  std::vector<std::string> warnings;

 private:
  platform::LogSink previous_;
};

}  // namespace tavix::test
