/*
 * Answers the pages' reads of records from the manager and of values from the host.
 */
#include "controls/paramdesk/CManagerSource.h"

#include <cstring>

namespace tavix::paramdesk {

bool CManagerSource::GetPageParam(int32_t pageCommand, int32_t channel, void* buffer, int32_t size) {
  if (!buffer || size <= 0) return false;
  // Without a manager the caller still gets zeros, not the buffer's old bytes.
  std::memset(buffer, 0, static_cast<size_t>(size));
  return manager_ && manager_->GetParam(pageCommand, std::span(static_cast<uint8_t*>(buffer), static_cast<size_t>(size)), channel) != 0;
}

std::string CManagerSource::ConfigValue(const std::string& section, const std::string& key) {
  return host_.GetConfigValue(section, key);
}

}  // namespace tavix::paramdesk
