#pragma once
// The camera search of the remote device page without a socket: the two requests and the
// decoding of an answer into a found camera. Source 0 is the device's own search protocol
// (header, 88-byte device block, MAC text), source 1 the AEBell protocol (a fixed 670-byte
// answer with the address as dotted text).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavix::paramdesk::remote {

inline constexpr int kOwnSource = 0;
inline constexpr int kAebellSource = 1;
inline constexpr size_t kBodySize = 88;
inline constexpr size_t kMaxMacBytes = 64;
inline constexpr size_t kAebellReplySize = 670;
inline constexpr uint16_t kAebellReplyMark = 1296;
inline constexpr uint16_t kAebellReplyKind = 9911;
inline constexpr uint16_t kAebellRequestKind = 9901;
inline constexpr size_t kAebellNameAt = 272;
inline constexpr size_t kAebellAddressAt = 309;
inline constexpr size_t kAebellPortAt = 668;
inline constexpr const char* kAebellMac = "00:00:00:00:00:00";

struct FoundCamera {
  int source = kOwnSource;
  std::array<uint8_t, kBodySize> body{};  // name at 8, address at 24, port at 66
  std::string name;                       // at most 16 bytes
  uint32_t address = 0;                   // IPv4, network byte order
  uint16_t port = 0;
  std::string addressText;                // dotted
  std::string mac;                        // the answer's MAC text
  bool SameDevice(const FoundCamera& other) const { return address == other.address && port == other.port; }
};

// The own protocol's request (32 bytes) and the AEBell request (17 bytes).
std::vector<uint8_t> OwnSearchRequest();
std::vector<uint8_t> AebellSearchRequest();

// A found camera, or nothing for an answer that names none: an own-protocol datagram must
// be exactly 32 + body + MAC bytes long, a search reply with an 88-byte body and a MAC text
// of at most 64 bytes; an AEBell answer at least 670 bytes with its two marks, the address
// text ended by a NUL inside the datagram and a dotted IPv4 address. Any other source:
// nothing.
std::optional<FoundCamera> ParseSearchReply(int source, const uint8_t* data, size_t size);

}  // namespace tavix::paramdesk::remote
