#include "libs/relayhub/net/NetFailureLog.h"

#include <cstdio>
#include <mutex>

#include "platform/Folders.h"
#include "platform/Log.h"

namespace tavix::relaynet {

namespace {
constexpr size_t kMaxLineBytes = 127;
constexpr const char* kLogName = "ProxyLog.txt";

std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}
std::string& LogFolder() {
  static std::string folder;  // guarded by LogMutex()
  return folder;
}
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
