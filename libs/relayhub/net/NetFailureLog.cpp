#include "libs/relayhub/net/NetFailureLog.h"

#include <cstdio>
#include <mutex>

#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/ProcessSlots.h"

namespace tavix::relaynet {

namespace {
constexpr size_t kMaxLineBytes = 127;
constexpr const char* kLogName = "ProxyLog.txt";

// One state per process: the library is linked into the proxy and into its plug-ins, and a
// folder set through the proxy must reach every copy.
struct LogState {
  std::mutex mutex;
  std::string folder;  // guarded by mutex
};

LogState& State() {
  static LogState* const state = [] {
    auto* candidate = new LogState;
    void* held = platform::ClaimProcessSlot(platform::ProcessSlot::NetLogState, candidate);
    if (held != candidate) delete candidate;
    return static_cast<LogState*>(held);
  }();
  return *state;
}

std::mutex& LogMutex() { return State().mutex; }
std::string& LogFolder() { return State().folder; }
}  // namespace

void SetNetLogFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(LogMutex());
  LogFolder() = folder;
}

std::string NetLogPath() {
  std::lock_guard<std::mutex> lock(LogMutex());
  std::string folder = LogFolder().empty() ? platform::ProgramFolder() : LogFolder();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + kLogName;
}

void WriteNetFailureLog(const std::string& line) {
  const std::string cut = line.substr(0, kMaxLineBytes);
  TAVIX_LOG_ERROR(cut);
  const std::string path = NetLogPath();
  std::lock_guard<std::mutex> lock(LogMutex());
  if (FILE* file = std::fopen(path.c_str(), "ab")) {
    std::fwrite(cut.data(), 1, cut.size(), file);
    std::fclose(file);
  }
}

}  // namespace tavix::relaynet
