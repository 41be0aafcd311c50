#include "config/LogEntry.h"

namespace tavix {

time_t LogTimeNotSet() {
  struct tm local {};
  local.tm_year = 100;
  local.tm_mon = 0;
  local.tm_mday = 1;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  return mktime(&local);
}

}  // namespace tavix
