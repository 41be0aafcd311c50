/*
 * Builds the two search requests and decodes an answer into a FoundCamera, choosing the parser by
 * the source the caller names. Both parsers return nothing at the first failed check and fill a
 * camera only after the last one. They leave the same body layout behind, so name, address and
 * port sit at the same offsets whichever protocol answered.
 */
#include "controls/paramdesk/model/SearchReply.h"

#include <cstring>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/Protocol.h"
#include "sdk/devproto/SearchPackets.h"

namespace tavix::paramdesk::remote {

namespace {

constexpr size_t kNameAt = 8;
constexpr size_t kNameBytes = 16;
constexpr size_t kAddressAt = 24;
constexpr size_t kPortAt = 66;

// A field filled to its full width has no NUL, so the length is bounded: a 16-byte name with no
// terminator gives 16 characters.
std::string TextOf(const uint8_t* at, size_t width) {
  const auto* chars = reinterpret_cast<const char*>(at);
  return std::string(chars, strnlen(chars, width));
}

std::optional<FoundCamera> ParseOwn(const uint8_t* data, size_t size) {
  // The length rule (32 + body + MAC, counted without overflow) is the datagram's own.
  devproto::Result<devproto::SearchDatagram> datagram = devproto::ParseDatagram(data, size);
  if (!datagram) return std::nullopt;
  const devproto::SearchDatagram& d = *datagram;
  if (d.command() != devproto::cmd::kGetConfigReply || d.header[16] != devproto::kSearchBinary) return std::nullopt;
  // The exact body size is what allows the fixed-size copy and the field offsets below.
  if (d.body.size() != kBodySize || d.tag.size() > kMaxMacBytes) return std::nullopt;
  FoundCamera camera;
  camera.source = kOwnSource;
  std::memcpy(camera.body.data(), d.body.data(), kBodySize);
  const devproto::DeviceNetConfig config(d.body.data());
  camera.name = TextOf(camera.body.data() + kNameAt, kNameBytes);
  camera.address = config.address();
  camera.port = config.port();
  camera.addressText = devproto::Ipv4Text(camera.address);
  camera.mac = TextOf(d.tag.data(), d.tag.size());
  return camera;
}

std::optional<FoundCamera> ParseAebell(const uint8_t* data, size_t size) {
  // The minimum size covers the fixed fields: the port, the last of them, takes bytes 668 and 669
  // of 670.
  if (data == nullptr || size < kAebellReplySize || size > devproto::kMaxDatagramSize) return std::nullopt;
  if (devproto::ReadU16(data + 4) != kAebellReplyMark || devproto::ReadU16(data + 6) != kAebellReplyKind)
    return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(data + kAebellAddressAt);
  // The search for the NUL stops at the end of the datagram, 361 bytes on for a 670-byte answer,
  // so the string built below cannot run past it.
  const void* end = std::memchr(text, '\0', size - kAebellAddressAt);
  if (end == nullptr) return std::nullopt;
  const std::string dotted(text, static_cast<const char*>(end));
  const uint32_t address = devproto::ParseIpv4(dotted);
  // Zero counts as no address, so such an answer names no camera.
  if (address == 0) return std::nullopt;
  FoundCamera camera;
  camera.source = kAebellSource;
  // Rebuilds the body in the own protocol's layout; bytes other than name, address and port stay
  // zero. The name is read back from this copy below, so the copy has to come first.
  std::memcpy(camera.body.data() + kNameAt, data + kAebellNameAt, kNameBytes);
  std::memcpy(camera.body.data() + kAddressAt, &address, 4);
  camera.port = devproto::ReadU16(data + kAebellPortAt);
  devproto::WriteU16(camera.body.data() + kPortAt, camera.port);
  camera.name = TextOf(camera.body.data() + kNameAt, kNameBytes);
  camera.address = address;
  camera.addressText = devproto::Ipv4Text(address);
  // No MAC is read from this answer; the fixed text stands in its place.
  camera.mac = kAebellMac;
  return camera;
}

}  // namespace

std::vector<uint8_t> OwnSearchRequest() { return devproto::EncodeSearchQuery(devproto::kSearchBinary); }

std::vector<uint8_t> AebellSearchRequest() {
  // Zero-filled, so the bytes after the kind, 8 to 16, go out as zeros. The number written at 4
  // equals the request's size.
  std::vector<uint8_t> request(17, 0);
  std::memcpy(request.data(), "AEBN", 4);
  devproto::WriteU16(request.data() + 4, 17);
  devproto::WriteU16(request.data() + 6, kAebellRequestKind);
  return request;
}

std::optional<FoundCamera> ParseSearchReply(int source, const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0) return std::nullopt;
  switch (source) {
    case kOwnSource: return ParseOwn(data, size);
    case kAebellSource: return ParseAebell(data, size);
    default: return std::nullopt;
  }
}

}  // namespace tavix::paramdesk::remote
