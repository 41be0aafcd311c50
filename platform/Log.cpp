#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tavix::platform {
namespace {

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "DEBUG";
    case LogLevel::Info:
      return "INFO";
    case LogLevel::Warning:
      return "WARNING";
    case LogLevel::Error:
      return "ERROR";
  }
  return "LOG";
}

// Recursive, so a sink that logs itself does not deadlock; held while the sink runs, so
// lines never interleave and a sink is never called after it was replaced.
// Both outlive the static destructors: threads still running at exit may log.
std::recursive_mutex& LogMutex() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

LogSink& Sink() {
  static auto* sink = new LogSink;  // guarded by LogMutex()
  return *sink;
}

const char* BaseName(const char* file) {
  if (!file) return "?";
  const char* slash = std::strrchr(file, '/');
  return slash ? slash + 1 : file;
}

// Debug lines reach the terminal only on request.
bool DebugOnTerminal() {
  static const bool on = [] {
    const char* level = std::getenv("TAVIX_LOG_LEVEL");
    return level != nullptr && std::strcmp(level, "debug") == 0;
  }();
  return on;
}

}  // namespace

void LogMessage(LogLevel level, const char* file, int line, const std::string& message) {
  std::string text = std::string(BaseName(file)) + ":" + std::to_string(line) + ": " + message;
  std::lock_guard<std::recursive_mutex> lock(LogMutex());
  if (Sink()) {
    Sink()(level, text);
    return;
  }
  if (level == LogLevel::Debug && !DebugOnTerminal()) return;
  std::string out = std::string(LevelName(level)) + " " + text + "\n";
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

LogSink SetLogSink(LogSink sink) {
  std::lock_guard<std::recursive_mutex> lock(LogMutex());
  LogSink previous = std::move(Sink());
  Sink() = std::move(sink);
  return previous;
}

}  // namespace tavix::platform
