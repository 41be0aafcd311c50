#pragma once
// LAN search datagrams (UDP): search query and replies, login and address change, each
// ending with the device tag.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/devproto/Packet.h"

namespace tavix::devproto {

inline constexpr uint8_t kSearchBinary = 2;
inline constexpr uint8_t kSearchText = 39;
inline constexpr size_t kNetConfigSize = 88;
inline constexpr size_t kMacTextBytes = 17;
inline constexpr size_t kMaxTagSerialBytes = 32;
inline constexpr size_t kSearchTextFields = 10;

// The 88-byte network block of a binary search reply and of a modify request. Bytes not
// named by an accessor are kept as they are.
class DeviceNetConfig {
 public:
  DeviceNetConfig() = default;
  explicit DeviceNetConfig(const uint8_t* bytes);

  const std::array<uint8_t, kNetConfigSize>& bytes() const { return bytes_; }

  // IPv4 words in network byte order, as they lie in the block.
  uint32_t address() const;
  uint32_t mask() const;
  uint32_t gateway() const;
  uint32_t dns() const;
  uint16_t port() const;
  void SetAddress(uint32_t value);
  void SetMask(uint32_t value);
  void SetGateway(uint32_t value);
  void SetDns(uint32_t value);
  void SetPort(uint16_t value);

  std::array<uint8_t, 6> mac() const;
  void SetMac(const std::array<uint8_t, 6>& mac);
  std::string name() const;
  void SetName(const std::string& name);
  std::string serial() const;
  void SetSerial(const std::string& serial);
  uint16_t httpPort() const;
  void SetHttpPort(uint16_t port);
  uint8_t deviceType() const { return bytes_[68]; }
  uint8_t channels() const { return bytes_[69]; }
  uint8_t alarmInputs() const { return bytes_[70]; }
  uint8_t alarmOutputs() const { return bytes_[71]; }
  void SetCounts(uint8_t deviceType, uint8_t channels, uint8_t alarmInputs, uint8_t alarmOutputs);

  bool operator==(const DeviceNetConfig&) const = default;

 private:
  std::array<uint8_t, kNetConfigSize> bytes_{};
};

// Dotted text of a network-order IPv4 word as it lies in memory (first octet first).
std::string Ipv4Text(uint32_t networkOrder);
// 0 for text that is not four dotted decimal octets.
uint32_t ParseIpv4(const std::string& text);
// "00:1a:2b:3c:4d:5e"
std::string MacText(const std::array<uint8_t, 6>& mac);
// MAC text followed by the serial number text (at most 32 bytes).
std::vector<uint8_t> MakeDeviceTag(const std::array<uint8_t, 6>& mac, const std::string& serial);

// One datagram: header, body and tag. The datagram length must equal 32 + body + tag.
struct SearchDatagram {
  std::array<uint8_t, kHeaderSize> header{};
  std::vector<uint8_t> body;
  std::vector<uint8_t> tag;
  uint8_t command() const { return header[0]; }
};

// Writes bytes 2 and 4..7 from the tag and body lengths.
Result<std::vector<uint8_t>> EncodeDatagram(const SearchDatagram& datagram);
Result<SearchDatagram> ParseDatagram(const uint8_t* data, size_t size);

std::vector<uint8_t> EncodeSearchQuery(uint8_t subCode);

struct SearchReply {
  uint8_t subCode = kSearchBinary;
  DeviceNetConfig config;                 // binary replies
  std::vector<std::string> fields;        // text replies: 10 fields
  std::vector<uint8_t> tag;
};
Result<std::vector<uint8_t>> EncodeBinarySearchReply(const DeviceNetConfig& config, const std::vector<uint8_t>& tag);
// Fields must not contain "::"; the text holds at most 7,999 bytes.
Result<std::vector<uint8_t>> EncodeTextSearchReply(const std::vector<std::string>& fields,
                                                   const std::vector<uint8_t>& tag);
Result<SearchReply> DecodeSearchReply(const SearchDatagram& datagram);

// Splits at every "::"; an empty piece is kept, a non-empty rest becomes the last field.
std::vector<std::string> SplitSearchFields(const std::string& text);

struct LanLogin {
  std::string user;
  std::string password;
  std::vector<uint8_t> tag;
};
Result<std::vector<uint8_t>> EncodeLanLogin(const LanLogin& login);
Result<LanLogin> DecodeLanLogin(const SearchDatagram& datagram);

struct LanLoginReply {
  uint8_t status = 0;
  uint8_t reason = 0;
  std::vector<uint8_t> tag;
};
Result<std::vector<uint8_t>> EncodeLanLoginReply(const LanLoginReply& reply);
Result<LanLoginReply> DecodeLanLoginReply(const SearchDatagram& datagram);

Result<std::vector<uint8_t>> EncodeModifyRequest(const DeviceNetConfig& config, const std::vector<uint8_t>& tag);
Result<DeviceNetConfig> DecodeModifyRequest(const SearchDatagram& datagram);
// Modify results: 0 changed, 1 failed, 3 invalid data, 4 cannot be changed.
Result<std::vector<uint8_t>> EncodeModifyReply(uint8_t result, const std::vector<uint8_t>& tag);
bool IsModifyReply(const SearchDatagram& datagram);

}  // namespace tavix::devproto
