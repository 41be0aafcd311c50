/*
 * Converts between the device's fixed-width byte records and User values. ParseList reads one list
 * record into users, and ControlRequests packs users into as many zero-filled requests as they
 * need. Both layouts begin with a 4-byte count in host byte order, followed by entries of a fixed
 * stride; no state is kept between calls.
 */
#include "controls/paramdesk/model/OnlineUserModel.h"

#include <algorithm>
#include <cstring>

namespace tavix::paramdesk::online {

namespace {

std::string Field(const uint8_t* at, size_t width) {
  const auto* text = reinterpret_cast<const char*>(at);
  return std::string(text, strnlen(text, width));
}

// Copies at most width - 1 bytes and writes no NUL itself, so the target must already be zeroed;
// its untouched last byte then ends the text.
void Put(uint8_t* at, size_t width, const std::string& text) {
  std::memcpy(at, text.data(), std::min(width - 1, text.size()));
}

}  // namespace

std::vector<User> ParseList(const std::vector<uint8_t>& record) {
  std::vector<User> users;
  if (record.size() < static_cast<size_t>(kListBytes)) return users;
  int32_t count = 0;
  std::memcpy(&count, record.data(), sizeof count);
  // Keeps the loop inside the record: 4 + 32 * 1292 = 41348 bytes, below the 41604 checked above.
  count = std::clamp(count, 0, kListEntries);
  for (int i = 0; i < count; ++i) {
    const uint8_t* entry = record.data() + 4 + static_cast<size_t>(i) * kEntryBytes;
    users.push_back(User{Field(entry + 16, 32), Field(entry + 48, 32), Field(entry, 16)});
  }
  return users;
}

std::vector<std::vector<uint8_t>> ControlRequests(const std::vector<User>& users, bool shield, uint32_t seconds) {
  // The stride must fit the request kind: 4 + 11 * 148 = 1632 bytes lie within the 1740 of a
  // shield request, 4 + 11 * 144 = 1588 within the 1700 of a reject.
  const size_t entryBytes = shield ? 148 : 144;
  std::vector<std::vector<uint8_t>> requests;
  // 25 users give requests of 11, 11 and 3; no users give no request.
  for (size_t first = 0; first < users.size(); first += kUsersPerRequest) {
    std::vector<uint8_t> request(static_cast<size_t>(shield ? kShieldBytes : kRejectBytes), 0);
    const size_t count = std::min<size_t>(kUsersPerRequest, users.size() - first);
    const auto count32 = static_cast<uint32_t>(count);
    std::memcpy(request.data(), &count32, sizeof count32);
    for (size_t i = 0; i < count; ++i) {
      uint8_t* entry = request.data() + 4 + i * entryBytes;
      const User& user = users[first + i];
      Put(entry, 16, user.ip);
      Put(entry + 16, 32, user.group);
      Put(entry + 48, 32, user.name);
      if (shield) std::memcpy(entry + 80, &seconds, sizeof seconds);
    }
    requests.push_back(std::move(request));
  }
  return requests;
}

}  // namespace tavix::paramdesk::online
