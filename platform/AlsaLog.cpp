/*
 * Formats the ALSA library's printf-style messages, adds the error text when there is a code, and
 * passes them to LogMessage.
 */
#include "platform/AlsaLog.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/Log.h"

namespace tavix::platform {
namespace {

void AlsaMessage(const char* file, int line, const char* function, int error, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // Longer messages are cut to 511 characters and still end with a zero.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::string message = std::string("ALSA ") + (function ? function : "?") + ": " + text;
  if (error != 0) message += std::string(" (") + snd_strerror(error) + ")";
  LogMessage(LogLevel::Debug, file ? file : "alsa", line, message);
}

}  // namespace

void RouteAlsaMessagesToLog() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(&AlsaMessage); });
}

}  // namespace tavix::platform
