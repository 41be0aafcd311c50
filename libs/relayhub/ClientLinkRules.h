#pragma once
// The proxy's rules for client packets that do not depend on sockets: the login check
// against the device's credentials, the refusals it sends, and the checks on a plug-in's
// verdict. Bytes in, decisions out; nothing here throws.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "libs/relayhub/PluginAbi.h"

namespace tavix::relayhub {

// An accepted client link that has not logged in within this time is closed (the
// registration plug-in gives its device links the same deadline).
inline constexpr int64_t kClientLoginDeadlineMs = 10000;

enum class LoginVerdict {
  NotLogin,   // the packet is no login request
  Accepted,   // user name and password match the device's
  Refused,    // a well-formed login with a wrong user name or password
  Malformed,  // a login request that cannot be decoded
};

// Checks a whole client packet (header and body). Both texts are compared in constant time.
LoginVerdict CheckClientLogin(const uint8_t* packet, size_t length, const std::string& user,
                              const std::string& password);

// The 32-byte 0xB0 refusal: status 1 with the reason byte (1 wrong password or unknown
// user, 2 other), or status 3 for a link that cannot log in (already logged in).
std::vector<uint8_t> LoginRefusal(LoginVerdict verdict);
std::vector<uint8_t> LoginNotPossible();
// A 32-byte reply to a request that needs a login first (result 4), or empty for a
// request that gets no reply.
std::vector<uint8_t> NotLoggedInReply(uint8_t requestCode);

// The answer to a media bind (0xF1) that could not be bound: the request's bytes 3, 8..11,
// 12 and 13 with the result (4 no such client, 6 sub id taken, 3 invalid sub id). Empty
// for any other packet.
std::vector<uint8_t> MediaBindRefusal(const uint8_t* packet, size_t length, uint8_t result);

// Brings a plug-in's verdict within its bounds: a reply length outside 0..512 becomes 0
// (no reply). Returns false when something had to be corrected.
bool SanitizeCommandResult(ProxyCommandResult& result);

// Sub ids a client may bind: 1..255 (0 names the main link).
bool IsValidSubId(int32_t id);

}  // namespace tavix::relayhub
