#pragma once
// The multiple DDNS page record (page command 30) and its rules without a window: the
// keep-alive bounds, the server address limit and the texts cut to their fields. Qt-free,
// packed, little-endian.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sdk/devproto/ConfigLayouts.h"

namespace tavix::paramdesk::ddns {

#pragma pack(push, 1)

// A server's settings as the device keeps them.
using DdnsServerEntry = devproto::layout::DdnsServer;

struct MultiDdnsPageRecord {
  uint8_t reserved0[4];
  uint8_t deviceType;
  uint8_t reserved5[3];
  int32_t serverCount;
  uint32_t reserved12;
  DdnsServerEntry servers[10];
};
static_assert(sizeof(MultiDdnsPageRecord) == 6896);
static_assert(offsetof(MultiDdnsPageRecord, serverCount) == 8);
static_assert(offsetof(MultiDdnsPageRecord, servers) == 16);

#pragma pack(pop)

inline constexpr int kMaxServers = 10;
// The server address: 30 bytes of UTF-8, cut at a character.
inline constexpr size_t kAddressBytes = 30;
inline constexpr const char* kNoIpLabel = "NO-IP DDNS";

// Services a record offers: its count held to 0..10.
int ServerCount(const MultiDdnsPageRecord& record);

struct AliveBounds {
  int low = 300;
  int high = 65535;
  bool operator==(const AliveBounds&) const = default;
};
// The keep-alive bounds of a service: the "NO-IP DDNS" service has its own lower bound;
// an upper bound not above both lower bounds falls back to 65535.
AliveBounds AliveBoundsFor(bool noIp, int noIpLow, int low, int high);
int ClampAlive(int seconds, const AliveBounds& bounds);
// "low~high".
std::string BoundsText(const AliveBounds& bounds);

// The address edit's text held to kAddressBytes, never splitting a character.
std::string LimitAddress(std::string_view text);
// A text field: zeroed over its width, then the text cut to width - 1 bytes at a
// character boundary.
void PutText(char* field, size_t width, std::string_view text);
template <size_t N>
void PutText(char (&field)[N], std::string_view text) {
  PutText(field, N, text);
}
// A field's text up to its NUL.
std::string FieldText(const char* field, size_t width);
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}

}  // namespace tavix::paramdesk::ddns
