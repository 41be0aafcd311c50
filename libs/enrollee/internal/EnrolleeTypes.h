#pragma once
// Limits, callback types and the member settings shared by the plug-in's classes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "libs/relayhub/PluginAbi.h"

namespace tavix::enrollee {

inline constexpr int kMaxMembers = 4;
// Link slot 0 is the main link, 1..40 the media links.
inline constexpr int kMaxMediaLinks = 40;
// Channels of one member over the registration road (its media links are 1..n+1).
inline constexpr int kMaxMemberChannels = kMaxMediaLinks - 1;
inline constexpr size_t kHeader = 32;
inline constexpr size_t kMaxCredentialBytes = 31;
inline constexpr size_t kMaxDeviceIdBytes = 127;
inline constexpr int kMaxCombinedChannels = 255;

using Target = ProxyTarget;

// What a member is opened with (one plug-in record).
struct MemberConfig {
  std::string deviceId;
  std::string user;
  std::string password;
  int channels = 0;
  int streamOption = 0;
};

// Reads the fields the plug-in uses from one record. False (with `why` set) when a text
// does not fit what a member holds or a count is out of range.
bool ReadMemberConfig(const PluginDeviceRecord& record, MemberConfig& config, std::string& why);

// Case-blind comparison of ASCII letters; other bytes must be equal.
bool SameDeviceId(const std::string& a, const std::string& b);

}  // namespace tavix::enrollee
