// The board layer's log file.
#include "libs/qbx/QbxLog.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/Clock.h"
#include "platform/Folders.h"

namespace tavix::qbx {
namespace {

// Never destroyed: the layer's process-exit work still writes and closes the log.
struct LogState {
  // Guards file, folder and path. PruneBackups and ApplySizeRule use them without locking, so
  // their callers must hold it already.
  std::mutex mutex;
  FILE* file = nullptr;
  std::string folder;  // the log folder
  std::string path;    // the log file
  // Atomic because LogSetMask swaps it without taking the mutex.
  std::atomic<uint32_t> mask{kLogDefaultMask};
};
LogState& S() {
  static LogState* state = new LogState;
  return *state;
}

struct Stamp {
  int year, month, day, hour, minute, second, millisecond;
};

Stamp Now() {
  int64_t ms = platform::WallMs();
  time_t seconds = static_cast<time_t>(ms / 1000);
  struct tm local {};
  localtime_r(&seconds, &local);
  return Stamp{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
               local.tm_min,         local.tm_sec,     static_cast<int>(ms % 1000)};
}

// Backups are named after the moment of the roll-over, so their names sort by age.
void PruneBackups() {
  std::vector<std::filesystem::path> backups;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(S().folder, ec)) {
    const auto& p = entry.path();
    // Files that don't start with a digit or end in ".bak" are neither counted nor removed.
    if (p.extension() == ".bak" && !p.filename().string().empty() && std::isdigit(p.filename().string()[0]))
      backups.push_back(p);
  }
  std::sort(backups.begin(), backups.end());
  while (backups.size() > static_cast<size_t>(kLogBackupsKept)) {
    std::filesystem::remove(backups.front(), ec);
    backups.erase(backups.begin());
  }
}

// With the lock held: past the limit the file becomes a backup and a new one starts.
void ApplySizeRule() {
  if (!S().file) return;
  // The position must be at the end for ftell to give the whole file's size. A file of exactly
  // 523264 bytes stays; one byte more rolls it over.
  if (std::fseek(S().file, 0, SEEK_END) != 0) return;
  long size = std::ftell(S().file);
  if (size <= kLogLimit) return;
  Stamp s = Now();
  char name[64];
  std::snprintf(name, sizeof name, "%d-%02d-%02d-%02d-%02d-%02d-%03d", s.year, s.month, s.day, s.hour, s.minute,
                s.second, s.millisecond);
  std::string backup = S().folder + name + ".bak";
  // If a backup with the same millisecond exists, "-1", "-2" and so on up to "-99" are tried.
  for (int n = 1; std::filesystem::exists(backup) && n < 100; ++n)
    backup = S().folder + name + "-" + std::to_string(n) + ".bak";
  // Closed before the rename, then opened again under the old path, where "a+" creates the new,
  // empty file.
  std::fclose(S().file);
  S().file = nullptr;
  std::rename(S().path.c_str(), backup.c_str());
  S().file = std::fopen(S().path.c_str(), "a+");
  PruneBackups();
}

}  // namespace

void LogOpen(const std::string& folder) {
  std::lock_guard<std::mutex> guard(S().mutex);
  std::string base = folder.empty() ? platform::ProgramFolder() : folder;
  if (base.empty()) base = "./";
  if (base.back() != '/') base += '/';
  std::string dir = base + "log/";
  std::string path = dir + "qbxlog.txt";
  // Opening the same path again keeps the current file; another path closes it first.
  if (S().file && path == S().path) return;
  if (S().file) std::fclose(S().file);
  S().file = nullptr;
  S().folder = dir;
  S().path = path;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  S().file = std::fopen(path.c_str(), "a+");
  // The file is opened for appending and may already be past the limit from earlier use.
  ApplySizeRule();
}

void LogWrite(uint32_t level, const char* format, ...) {
  char line[4096];
  Stamp s = Now();
  // The head's length tells where the text goes: "2024-01-02 03:04:05.006> " takes 25 characters
  // and leaves 4071 bytes, the end mark included.
  int head = std::snprintf(line, sizeof line, "%d-%02d-%02d %02d:%02d:%02d.%03d> ", s.year, s.month, s.day, s.hour,
                           s.minute, s.second, s.millisecond);
  va_list args;
  va_start(args, format);
  // Text beyond the buffer is cut (the line keeps its first 4095 bytes).
  std::vsnprintf(line + head, sizeof line - static_cast<size_t>(head), format, args);
  va_end(args);
  std::lock_guard<std::mutex> guard(S().mutex);
  if (!S().file) return;
  // One shared bit is enough. With the default 0x180F, kLogDspStart (2560 = 2048 + 512) passes
  // through its 2048 bit, while kLogCommand (512) is dropped.
  if (level & S().mask.load()) {
    std::fputs(line, S().file);
    // Flushed line by line, so lines already written don't wait in the process's buffer if it
    // dies.
    std::fflush(S().file);
  }
  ApplySizeRule();
}

void LogClose() {
  std::lock_guard<std::mutex> guard(S().mutex);
  if (S().file) std::fclose(S().file);
  S().file = nullptr;
  // With the path cleared, LogPath returns "" until the next LogOpen.
  S().path.clear();
  S().folder.clear();
}

uint32_t LogSetMask(uint32_t mask) { return S().mask.exchange(mask); }

std::string LogPath() {
  std::lock_guard<std::mutex> guard(S().mutex);
  return S().path;
}

}  // namespace tavix::qbx
