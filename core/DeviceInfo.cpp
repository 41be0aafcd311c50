/*
 * Fills fixed text fields and clears a device record's login state.
 */
#include "core/DeviceInfo.h"

#include "ui/base/TextConvert.h"

namespace tavix {

void SetFixedText(char* field, size_t capacity, std::string_view text) {
  if (capacity == 0) return;
  std::memset(field, 0, capacity);
  // The text ends at its first zero byte, and one byte stays zero as terminator: a 33-byte field
  // holds at most 32 bytes.
  const std::string cut = Utf8TruncateBytes(text.substr(0, text.find('\0')), capacity - 1);
  std::memcpy(field, cut.data(), cut.size());
}

void DeviceInfo::ResetLoginState(int64_t now) {
  loggedIn = 0;
  loginHandle = 0;
  talking = 0;
  talkHandle = 0;
  loginTime = 0;
  lastError = 0;
  streamCapsRead = 0;
  for (ChannelInfo& c : channels) {
    c.mainStream = 0;
    c.extraStreams = 0;
  }
  offlineTime = now;
}

}  // namespace tavix
