/*
 * Builds and parses the LAN datagrams for device search, login and address change. They share one
 * shape: a 32-byte header, a body and a device tag at the end. Encoders start from MakeDatagram,
 * fill in their fields and let EncodeDatagram write the lengths. On receipt ParseDatagram must
 * come first, as it checks the lengths and splits the bytes; the decoder for the command then
 * works on the resulting SearchDatagram. Login reuses the TCP login code for its credentials.
 */
#include "sdk/devproto/SearchPackets.h"

#include <cstdio>
#include <cstring>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/SessionPackets.h"
#include "sdk/devproto/WireText.h"

namespace tavix::devproto {

static_assert(kNetConfigSize == 88, "network block layout");

namespace {

// Offsets into the 88-byte network block. The name fills 8 to 23, the four address words 24 to 39,
// the serial 40 to 63 and the two ports 64 to 67. These fields touch, so widening one would
// overwrite the next.
constexpr size_t kAddressOffset = 24;
constexpr size_t kMaskOffset = 28;
constexpr size_t kGatewayOffset = 32;
constexpr size_t kDnsOffset = 36;
constexpr size_t kNameOffset = 8;
constexpr size_t kNameBytes = 16;
constexpr size_t kSerialOffset = 40;
constexpr size_t kSerialBytes = 24;
constexpr size_t kHttpPortOffset = 64;
constexpr size_t kPortOffset = 66;

// Network-order words are kept as they lie: the first octet in the first byte.
uint32_t ReadRaw(const uint8_t* p) {
  // The copy avoids an unaligned read and leaves the byte order alone, so the value can be handed
  // to Ipv4Text as it is.
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void WriteRaw(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Leaves the tag length in byte 2 and the body length in bytes 4 to 7 to EncodeDatagram.
SearchDatagram MakeDatagram(uint8_t command, const std::vector<uint8_t>& tag) {
  SearchDatagram d;
  d.header[0] = command;
  d.header[1] = kVersion;
  d.tag = tag;
  return d;
}

}  // namespace

// Copies 88 bytes without a length check, so callers compare the body size with kNetConfigSize
// first. Keeping the raw block means bytes without an accessor survive a read, change and send.
DeviceNetConfig::DeviceNetConfig(const uint8_t* bytes) { std::memcpy(bytes_.data(), bytes, kNetConfigSize); }

// The four address words are in network order, first octet in the first byte, and must not be
// treated as ordinary numbers. The ports differ: they go through ReadU16 and WriteU16.
uint32_t DeviceNetConfig::address() const { return ReadRaw(bytes_.data() + kAddressOffset); }
uint32_t DeviceNetConfig::mask() const { return ReadRaw(bytes_.data() + kMaskOffset); }
uint32_t DeviceNetConfig::gateway() const { return ReadRaw(bytes_.data() + kGatewayOffset); }
uint32_t DeviceNetConfig::dns() const { return ReadRaw(bytes_.data() + kDnsOffset); }
uint16_t DeviceNetConfig::port() const { return ReadU16(bytes_.data() + kPortOffset); }
void DeviceNetConfig::SetAddress(uint32_t v) { WriteRaw(bytes_.data() + kAddressOffset, v); }
void DeviceNetConfig::SetMask(uint32_t v) { WriteRaw(bytes_.data() + kMaskOffset, v); }
void DeviceNetConfig::SetGateway(uint32_t v) { WriteRaw(bytes_.data() + kGatewayOffset, v); }
void DeviceNetConfig::SetDns(uint32_t v) { WriteRaw(bytes_.data() + kDnsOffset, v); }
void DeviceNetConfig::SetPort(uint16_t v) { WriteU16(bytes_.data() + kPortOffset, v); }

// The address is the first six bytes of the block; bytes 6 and 7 are left alone by SetMac.
std::array<uint8_t, 6> DeviceNetConfig::mac() const {
  std::array<uint8_t, 6> mac{};
  std::memcpy(mac.data(), bytes_.data(), 6);
  return mac;
}
void DeviceNetConfig::SetMac(const std::array<uint8_t, 6>& mac) { std::memcpy(bytes_.data(), mac.data(), 6); }
std::string DeviceNetConfig::name() const { return ReadFixedText(bytes_.data() + kNameOffset, kNameBytes); }
void DeviceNetConfig::SetName(const std::string& name) { WriteFixedText(bytes_.data() + kNameOffset, kNameBytes, name); }
std::string DeviceNetConfig::serial() const { return ReadFixedText(bytes_.data() + kSerialOffset, kSerialBytes); }
void DeviceNetConfig::SetSerial(const std::string& serial) {
  WriteFixedText(bytes_.data() + kSerialOffset, kSerialBytes, serial);
}
uint16_t DeviceNetConfig::httpPort() const { return ReadU16(bytes_.data() + kHttpPortOffset); }
void DeviceNetConfig::SetHttpPort(uint16_t port) { WriteU16(bytes_.data() + kHttpPortOffset, port); }
// Fills the four bytes that directly follow the port at 66.
void DeviceNetConfig::SetCounts(uint8_t deviceType, uint8_t channels, uint8_t alarmInputs, uint8_t alarmOutputs) {
  bytes_[68] = deviceType;
  bytes_[69] = channels;
  bytes_[70] = alarmInputs;
  bytes_[71] = alarmOutputs;
}

std::string Ipv4Text(uint32_t networkOrder) {
  uint8_t o[4];
  std::memcpy(o, &networkOrder, 4);
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", o[0], o[1], o[2], o[3]);
  return text;
}

uint32_t ParseIpv4(const std::string& text) {
  uint8_t octets[4];
  size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (pos >= text.size() || text[pos] != '.') return 0;
      ++pos;
    }
    unsigned value = 0;
    size_t digits = 0;
    // Stopping after three digits keeps the value at 999 or less, so it cannot overflow. A fourth
    // digit stays unread and fails the next check: in 1234.1.1.1 the 4 stands where a dot is
    // required.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 3) {
      value = value * 10 + static_cast<unsigned>(text[pos] - '0');
      ++pos;
      ++digits;
    }
    if (digits == 0 || value > 255) return 0;
    octets[i] = static_cast<uint8_t>(value);
  }
  // Refuses anything after the fourth part, such as a space, a port or a fifth part.
  if (pos != text.size()) return 0;
  uint32_t v;
  std::memcpy(&v, octets, 4);
  return v;
}

std::string MacText(const std::array<uint8_t, 6>& mac) {
  // Six pairs of hex digits and five colons make 17 characters, plus the terminator.
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

// The tag is the 17-character MAC text followed directly by the serial, with no separator, so the
// serial starts at byte 17. CutUtf8 limits the serial's length.
std::vector<uint8_t> MakeDeviceTag(const std::array<uint8_t, 6>& mac, const std::string& serial) {
  const std::string text = MacText(mac) + CutUtf8(serial, kMaxTagSerialBytes);
  return std::vector<uint8_t>(text.begin(), text.end());
}

Result<std::vector<uint8_t>> EncodeDatagram(const SearchDatagram& d) {
  // The tag length travels in one header byte, so 256 would be written as 0.
  if (d.tag.size() > kMaxDeviceTagBytes) return {DecodeError::Oversized, "device tag longer than 255 bytes"};
  const size_t total = kHeaderSize + d.body.size() + d.tag.size();
  if (total > kMaxDatagramSize) return {DecodeError::Oversized, "datagram above 102,400 bytes"};
  std::vector<uint8_t> out(total);
  std::memcpy(out.data(), d.header.data(), kHeaderSize);
  // Both lengths come from the actual vectors and replace whatever the header held, so callers
  // need not set them.
  out[2] = static_cast<uint8_t>(d.tag.size());
  WriteU32(out.data() + 4, static_cast<uint32_t>(d.body.size()));
  std::copy(d.body.begin(), d.body.end(), out.begin() + kHeaderSize);
  std::copy(d.tag.begin(), d.tag.end(), out.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + d.body.size()));
  return out;
}

// Splits a received datagram into copies, so the input buffer may be reused afterwards. The size
// must match exactly: an 88-byte body with a 20-byte tag needs 32 + 88 + 20 = 140 bytes.
Result<SearchDatagram> ParseDatagram(const uint8_t* data, size_t size) {
  if (data == nullptr || size < kHeaderSize) return {DecodeError::Truncated, "datagram shorter than 32 bytes"};
  if (size > kMaxDatagramSize) return {DecodeError::Oversized, "datagram above 102,400 bytes"};
  // Held in 64 bits so that a declared length near the 32-bit maximum cannot wrap in the sum below
  // and match a small datagram.
  const uint64_t bodyLength = ReadU32(data + 4);
  const size_t tagLength = data[2];
  if (kHeaderSize + bodyLength + tagLength != size) {
    return {DecodeError::LengthMismatch, "datagram length does not match its body and tag lengths"};
  }
  SearchDatagram d;
  std::memcpy(d.header.data(), data, kHeaderSize);
  d.body.assign(data + kHeaderSize, data + kHeaderSize + bodyLength);
  d.tag.assign(data + kHeaderSize + bodyLength, data + size);
  return d;
}

std::vector<uint8_t> EncodeSearchQuery(uint8_t subCode) {
  SearchDatagram d = MakeDatagram(cmd::kGetConfig, {});
  d.header[16] = subCode;
  // Dereferencing without a check holds because the body and tag are empty: 32 bytes are within
  // both limits of EncodeDatagram.
  return *EncodeDatagram(d);
}

Result<std::vector<uint8_t>> EncodeBinarySearchReply(const DeviceNetConfig& config, const std::vector<uint8_t>& tag) {
  SearchDatagram d = MakeDatagram(cmd::kGetConfigReply, tag);
  // Byte 16 tells the receiver which form the body has; DecodeSearchReply chooses by it.
  d.header[16] = kSearchBinary;
  d.body.assign(config.bytes().begin(), config.bytes().end());
  return EncodeDatagram(d);
}

Result<std::vector<uint8_t>> EncodeTextSearchReply(const std::vector<std::string>& fields,
                                                   const std::vector<uint8_t>& tag) {
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) {
    // A field containing the separator would be split in two by the receiver, and a NUL would end
    // the text early and lose the fields after it.
    if (fields[i].find("::") != std::string::npos || fields[i].find('\0') != std::string::npos) {
      return {DecodeError::BadText, "search field contains \"::\" or NUL"};
    }
    if (i > 0) text += "::";
    text += fields[i];
  }
  if (text.size() > kMaxSearchTextBytes) return {DecodeError::Oversized, "search text above 7,999 bytes"};
  SearchDatagram d = MakeDatagram(cmd::kGetConfigReply, tag);
  d.header[16] = kSearchText;
  d.body.assign(text.begin(), text.end());
  return EncodeDatagram(d);
}

// Empty fields in the middle are kept, because a field is known by its position: a::::b gives a,
// an empty field and b. A trailing separator adds no field, so a:: gives just a, and an empty text
// gives none.
std::vector<std::string> SplitSearchFields(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t sep = text.find("::", start);
    if (sep == std::string::npos) {
      if (start < text.size()) fields.push_back(text.substr(start));
      break;
    }
    fields.push_back(text.substr(start, sep - start));
    start = sep + 2;
  }
  return fields;
}

Result<SearchReply> DecodeSearchReply(const SearchDatagram& d) {
  if (d.command() != cmd::kGetConfigReply) return {DecodeError::WrongCommand, "not a search reply"};
  SearchReply r;
  r.subCode = d.header[16];
  r.tag = d.tag;
  if (r.subCode == kSearchBinary) {
    // Must come before the constructor below, which reads 88 bytes regardless.
    if (d.body.size() != kNetConfigSize) return {DecodeError::LengthMismatch, "binary search reply is not 88 bytes"};
    r.config = DeviceNetConfig(d.body.data());
    return r;
  }
  if (r.subCode == kSearchText) {
    // An overlong text is cut to the limit here rather than refused, though the encoder refuses to
    // send one.
    const size_t used = d.body.size() < kMaxSearchTextBytes ? d.body.size() : kMaxSearchTextBytes;
    std::string text(d.body.begin(), d.body.begin() + static_cast<std::ptrdiff_t>(used));
    // Without a NUL, find returns npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));
    r.fields = SplitSearchFields(text);
    // Surplus fields are dropped, but a short list is not padded. Callers must check the size
    // before indexing.
    if (r.fields.size() > kSearchTextFields) r.fields.resize(kSearchTextFields);
    return r;
  }
  return {DecodeError::BadField, "unknown search sub-code"};
}

// Runs the TCP login encoder and moves its result into a datagram, so both transports share one
// credential format and the same limits. Header bytes 8 to 23 and the body are carried over.
Result<std::vector<uint8_t>> EncodeLanLogin(const LanLogin& login) {
  LoginRequest request{login.user, login.password, 0};
  Result<Packet> tcp = EncodeLoginRequest(request);
  if (!tcp) return {tcp.error(), tcp.what()};
  SearchDatagram d = MakeDatagram(cmd::kLogin, login.tag);
  // The datagram form keeps only the credentials, not the TCP form's marks.
  std::memcpy(d.header.data() + 8, tcp->header().data() + 8, 16);
  d.body = tcp->body();
  return EncodeDatagram(d);
}

// The reverse of EncodeLanLogin: rebuilds a TCP login packet from header bytes 8 to 23 and the
// body, then lets DecodeLoginRequest read it. Header bytes outside that range are not passed on.
Result<LanLogin> DecodeLanLogin(const SearchDatagram& d) {
  if (d.command() != cmd::kLogin) return {DecodeError::WrongCommand, "not a login datagram"};
  Packet p(cmd::kLogin);
  std::memcpy(p.header().data() + 8, d.header.data() + 8, 16);
  p.SetBody(d.body);
  Result<LoginRequest> r = DecodeLoginRequest(p);
  if (!r) return {r.error(), r.what()};
  return LanLogin{r->user, r->password, d.tag};
}

Result<std::vector<uint8_t>> EncodeLanLoginReply(const LanLoginReply& reply) {
  SearchDatagram d = MakeDatagram(cmd::kLoginReply, reply.tag);
  d.header[8] = reply.status;
  d.header[9] = reply.reason;
  return EncodeDatagram(d);
}

Result<LanLoginReply> DecodeLanLoginReply(const SearchDatagram& d) {
  if (d.command() != cmd::kLoginReply) return {DecodeError::WrongCommand, "not a login reply datagram"};
  return LanLoginReply{d.header[8], d.header[9], d.tag};
}

// Sends the complete block, not just the changed fields. Starting from the config of a search
// reply therefore keeps the device's other bytes as they were.
Result<std::vector<uint8_t>> EncodeModifyRequest(const DeviceNetConfig& config, const std::vector<uint8_t>& tag) {
  SearchDatagram d = MakeDatagram(cmd::kSetConfig, tag);
  d.header[16] = kSearchBinary;
  d.body.assign(config.bytes().begin(), config.bytes().end());
  return EncodeDatagram(d);
}

// Looks at the command and body size only. A modify reply has the same command, but its empty body
// fails the size check.
Result<DeviceNetConfig> DecodeModifyRequest(const SearchDatagram& d) {
  if (d.command() != cmd::kSetConfig) return {DecodeError::WrongCommand, "not a modify request"};
  if (d.body.size() != kNetConfigSize) return {DecodeError::LengthMismatch, "modify request body is not 88 bytes"};
  return DeviceNetConfig(d.body.data());
}

Result<std::vector<uint8_t>> EncodeModifyReply(uint8_t result, const std::vector<uint8_t>& tag) {
  SearchDatagram d = MakeDatagram(cmd::kSetConfig, tag);
  d.header[8] = result;
  return EncodeDatagram(d);
}

// Request and reply share one command code, so the empty body is what tells them apart.
// EncodeModifyReply therefore puts its result in header byte 8 and leaves the body empty.
bool IsModifyReply(const SearchDatagram& d) { return d.command() == cmd::kSetConfig && d.body.empty(); }

}  // namespace tavix::devproto
