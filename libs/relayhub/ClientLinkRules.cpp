/*
 * Decides on client logins and builds the proxy's replies as finished packets, keeping no state
 * between calls. Incoming bytes are checked for length and command code before they are parsed. A
 * builder with nothing to answer returns an empty vector, which callers must treat as "send
 * nothing".
 */
#include "libs/relayhub/ClientLinkRules.h"

#include "sdk/devproto/Packet.h"
#include "sdk/devproto/SessionPackets.h"

namespace tavix::relayhub {

namespace {
constexpr int32_t kMaxSubId = 255;
}  // namespace


LoginVerdict CheckClientLogin(const uint8_t* packet, size_t length, const std::string& user,
                              const std::string& password) {
  // Length comes before the command code, so a short packet is never read: 31 bytes that start
  // with the login code count as NotLogin, not Malformed.
  if (packet == nullptr || length < devproto::kHeaderSize || packet[0] != devproto::cmd::kLogin) {
    return LoginVerdict::NotLogin;
  }
  auto parsed = devproto::Packet::Parse(packet, length);
  if (!parsed) return LoginVerdict::Malformed;
  auto login = devproto::DecodeLoginRequest(*parsed);
  if (!login) return LoginVerdict::Malformed;
  return devproto::CredentialsMatch(login->user, login->password, user, password) ? LoginVerdict::Accepted
                                                                                   : LoginVerdict::Refused;
}

std::vector<uint8_t> LoginRefusal(LoginVerdict verdict) {
  devproto::LoginReply reply;
  reply.status = devproto::LoginStatus::Refused;
  // A login that cannot be decoded gets the general reason, so the client is not told that its
  // password was wrong.
  reply.reason = static_cast<uint8_t>(verdict == LoginVerdict::Refused ? devproto::LoginRefusal::WrongPassword
                                                                        : devproto::LoginRefusal::Other);
  return devproto::EncodeLoginReply(reply).Serialize();
}

std::vector<uint8_t> LoginNotPossible() {
  devproto::LoginReply reply;
  reply.status = devproto::LoginStatus::NotPossible;
  return devproto::EncodeLoginReply(reply).Serialize();
}

std::vector<uint8_t> NotLoggedInReply(uint8_t requestCode) {
  const uint8_t reply = devproto::ReplyCodeFor(requestCode);
  if (reply == 0) return {};
  return devproto::MakeBareReply(reply, devproto::ResultCode::NotLoggedIn).Serialize();
}

std::vector<uint8_t> MediaBindRefusal(const uint8_t* packet, size_t length, uint8_t result) {
  if (packet == nullptr || length < devproto::kHeaderSize || packet[0] != devproto::cmd::kMediaBind) return {};
  auto parsed = devproto::Packet::Parse(packet, length);
  if (!parsed) return {};
  // The answer is built from the parsed request, and result is cast unchecked, so callers must
  // pass a valid result code.
  return devproto::EncodeMediaBindAnswer(*parsed, static_cast<devproto::ResultCode>(result)).Serialize();
}

// Lengths 0 and 512 pass; -1 and 513 become 0, which keeps a later copy within reply. The other
// fields stay as the plug-in set them.
bool SanitizeCommandResult(ProxyCommandResult& result) {
  if (result.replyLength >= 0 && result.replyLength <= kProxyCommandReplyBytes) return true;
  result.replyLength = 0;
  return false;
}

bool IsValidSubId(int32_t id) { return id >= 1 && id <= kMaxSubId; }

}  // namespace tavix::relayhub
