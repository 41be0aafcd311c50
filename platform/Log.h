#pragma once
// Diagnostics log: one line per call, to stderr and to an optional file sink.
#include <functional>
#include <string>

#include "platform/Export.h"

namespace tavix::platform {

enum class LogLevel { Debug, Info, Warning, Error };

using LogSink = std::function<void(LogLevel level, const std::string& line)>;

// Hands "file:line: message" (the file's base name) to the sink at the level; the default
// sink writes "LEVEL file:line: message" to stderr, debug lines only when the environment
// has TAVIX_LOG_LEVEL=debug. Thread-safe; calls to the sink are
// serialised, and a sink may log itself.
TAVIX_PLATFORM_API void LogMessage(LogLevel level, const char* file, int line, const std::string& message);

// Replaces the sink (empty: stderr). Returns the previous sink.
TAVIX_PLATFORM_API LogSink SetLogSink(LogSink sink);

}  // namespace tavix::platform

#define TAVIX_LOG(level, msg) ::tavix::platform::LogMessage(level, __FILE__, __LINE__, (msg))
#define TAVIX_LOG_DEBUG(msg) TAVIX_LOG(::tavix::platform::LogLevel::Debug, msg)
#define TAVIX_LOG_INFO(msg) TAVIX_LOG(::tavix::platform::LogLevel::Info, msg)
#define TAVIX_LOG_WARN(msg) TAVIX_LOG(::tavix::platform::LogLevel::Warning, msg)
#define TAVIX_LOG_ERROR(msg) TAVIX_LOG(::tavix::platform::LogLevel::Error, msg)
// A check that fails logs file and line and lets the caller recover.
#define TAVIX_CHECK(cond) \
  ((cond) ? true : (TAVIX_LOG(::tavix::platform::LogLevel::Error, "check failed: " #cond), false))
