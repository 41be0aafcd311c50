#pragma once
// The online-user page's records without a window: the device's list of logins and the
// reject and shield requests, at most 11 users a request. Qt-free.
#include <cstdint>
#include <string>
#include <vector>

namespace tavix::paramdesk::online {

inline constexpr int32_t kListCommand = 2002;
inline constexpr int32_t kListBytes = 41604;
inline constexpr int kListEntries = 32;
inline constexpr int kEntryBytes = 1292;
inline constexpr int32_t kControlCommand = 2001;
inline constexpr int32_t kRejectChannel = 214;
inline constexpr int32_t kShieldChannel = 215;
inline constexpr int32_t kRejectBytes = 1700;
inline constexpr int32_t kShieldBytes = 1740;
inline constexpr int kUsersPerRequest = 11;
inline constexpr int kMaxShieldSeconds = 65535;

struct User {
  std::string name;
  std::string group;
  std::string ip;
  bool operator==(const User&) const = default;
};

// The users of a list record (at most its 32 entries; a short or negative count gives
// fewer or none).
std::vector<User> ParseList(const std::vector<uint8_t>& record);
// The requests that reject (shield: shut out for the seconds) the users, each of at most
// 11 users, in order; texts cut to their fields.
std::vector<std::vector<uint8_t>> ControlRequests(const std::vector<User>& users, bool shield, uint32_t seconds);

}  // namespace tavix::paramdesk::online
