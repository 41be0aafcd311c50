/*
 * Reads and builds the packets of a device's registration, login and media link binding, and
 * checks and refuses client logins. The parsers test pointer and length before they read fixed
 * offsets, and no state is kept between calls. A login reply yields the login id and channel count
 * that building a bind packet needs.
 */
#include "libs/enrollee/internal/RegistrationPackets.h"

#include <cstring>

#include "libs/enrollee/internal/EnrolleeTypes.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/SessionPackets.h"

namespace tavix::enrollee {

using devproto::ReadU32;


RegistrationParse ParseRegistration(const uint8_t* packet, size_t length, std::string& name, int& linkIndex) {
  if (packet == nullptr || length < kHeader || length >= kRegistrationLimit) return RegistrationParse::NotRegistration;
  if (packet[0] != devproto::cmd::kRegistration || packet[8] != devproto::kRegistrationMark) {
    return RegistrationParse::NotRegistration;
  }
  // The stated body size must match exactly: a packet of kHeader + 8 bytes has to say 8, so a
  // truncated or padded one is no registration.
  if (ReadU32(packet + 4) != length - kHeader) return RegistrationParse::NotRegistration;
  const uint8_t* body = packet + kHeader;
  const size_t bodyLength = length - kHeader;
  const void* nul = std::memchr(body, 0, bodyLength);
  // A name without a NUL runs to the end of the body. An empty body or a leading NUL gives an
  // empty name, which still counts as a registration.
  const size_t nameLength = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - body) : bodyLength;
  linkIndex = packet[28];
  // On BadName the name is cleared, but the link index already holds the packet's byte, even one
  // above the limit.
  if (nameLength > kMaxDeviceIdBytes || linkIndex > kMaxMediaLinks) {
    name.clear();
    return RegistrationParse::BadName;
  }
  name.assign(reinterpret_cast<const char*>(body), nameLength);
  return RegistrationParse::Registration;
}

std::vector<uint8_t> BuildLoginRequest(const std::string& user, const std::string& password) {
  devproto::Result<devproto::Packet> packet = devproto::EncodeLoginRequest({user, password, 0});
  // An empty vector means the login could not be encoded; callers have to test for it before
  // sending.
  if (!packet) return {};
  return packet->Serialize();
}

std::vector<uint8_t> BuildBindPacket(uint32_t loginId, int index, int channels) {
  devproto::MediaBind bind;
  bind.loginId = loginId;
  // Indexes up to the channel count bind as channel links and those above as extra ones: with 16
  // channels, 16 is a channel link and 17 an extra.
  bind.kind = index <= channels ? devproto::MediaLinkKind::Channel : devproto::MediaLinkKind::Extra;
  bind.index = static_cast<uint8_t>(index);
  return devproto::EncodeMediaBind(bind).Serialize();
}

bool ParseLoginReply(const uint8_t* packet, size_t length, uint32_t& loginId, int& channels, std::string& why) {
  if (packet == nullptr || length < kHeader || packet[0] != devproto::cmd::kLoginReply) {
    why = "not a login reply";
  } else if (length > kMaxLoginReply) {
    // The status is tested before the login id and channel count, so a refusal reports its own
    // status and reason whatever those fields hold.
    why = "login reply of " + std::to_string(length) + " bytes (at most 64 are kept)";
  } else if (packet[8] != 0) {
    why = "login refused with status " + std::to_string(packet[8]) + ", reason " + std::to_string(packet[9]);
  } else if (ReadU32(packet + 16) == 0) {
    why = "login reply with login id 0";
  } else if (packet[10] < 1 || packet[10] > kMaxMemberChannels) {
    why = "login reply with " + std::to_string(packet[10]) + " channels (1..39 fit the media links)";
  } else {
    // Both outputs are written only after every check has passed, so a rejected reply leaves the
    // caller's values as they were.
    loginId = ReadU32(packet + 16);
    channels = packet[10];
    return true;
  }
  return false;
}

// A malformed packet and wrong credentials both give false; the caller cannot tell them apart.
bool CheckClientLogin(const uint8_t* packet, size_t length, const std::string& user, const std::string& password) {
  if (packet == nullptr || length < kHeader) return false;
  devproto::Result<devproto::Packet> parsed = devproto::Packet::Parse(packet, length);
  if (!parsed) return false;
  devproto::Result<devproto::LoginRequest> login = devproto::DecodeLoginRequest(*parsed);
  if (!login) return false;
  return devproto::CredentialsMatch(login->user, login->password, user, password);
}

std::vector<uint8_t> BuildLoginRefusal() {
  devproto::LoginReply reply;
  reply.status = devproto::LoginStatus::Refused;
  reply.reason = static_cast<uint8_t>(devproto::LoginRefusal::WrongPassword);
  return devproto::EncodeLoginReply(reply).Serialize();
}

}  // namespace tavix::enrollee
