#pragma once
// The operator log as windows write it. CClientCore implements it.
//
// Threads: any thread; the rows are written by the core's log writer in order.
#include <cstdint>
#include <string>

namespace tavix {

class IAppLog {
 public:
  virtual ~IAppLog() = default;
  virtual void WriteAppLog(int logType, int subType, const std::string& info, const std::string& otherInfo,
                           int sourceDevice, int sourceChannel, int destDevice, int destChannel, int64_t start,
                           int64_t stop, int64_t update) = 0;
};

}  // namespace tavix
