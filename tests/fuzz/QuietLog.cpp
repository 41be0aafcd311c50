// Linked into every fuzz target: the log goes nowhere. Inputs are malformed by design, and
// the warnings they draw would fill the disk at the rate a fuzzer runs them.
#include "platform/Log.h"

namespace {

struct QuietLog {
  QuietLog() { tavix::platform::SetLogSink([](tavix::platform::LogLevel, const std::string&) {}); }
} quietLog;

}  // namespace
