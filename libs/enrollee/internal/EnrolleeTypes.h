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

// The 16-bit configuration command number of a 0xA3, 0xB3 or 0xC1 packet (bytes 16..17,
// little-endian; the packet holds at least kHeader bytes). Numbers past 255 share their low
// byte with the channel tables (2064 with 16), so the whole number is compared.
inline uint16_t ConfigCommand(const uint8_t* packet) {
  return static_cast<uint16_t>(packet[16] | (packet[17] << 8));
}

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
