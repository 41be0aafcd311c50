#pragma once
// The packets of the registration road: the device's registration message, the login the
// plug-in sends, the device's login reply and the media bind. Bytes in, values out; no
// socket here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavix::enrollee {

inline constexpr size_t kRegistrationLimit = 1024;  // a registration is shorter
inline constexpr size_t kMaxLoginReply = 64;        // a longer login reply is not stored

enum class RegistrationParse { NotRegistration, Registration, BadName };

// A registration message (0xB4, byte 8 = 7, under 1,024 bytes, body as declared). The
// name is the body up to its first NUL; a name over 127 bytes or an index over 40 gives
// BadName (the link is then named "" so that no member takes it).
RegistrationParse ParseRegistration(const uint8_t* packet, size_t length, std::string& name, int& linkIndex);

// The login request: short form when both texts have at most 8 bytes, else the long form.
// Empty when the texts cannot be sent (over 31 bytes, "&&" in the user name, NUL bytes).
std::vector<uint8_t> BuildLoginRequest(const std::string& user, const std::string& password);

// The media bind for link `index` of a member with `channels` channels.
std::vector<uint8_t> BuildBindPacket(uint32_t loginId, int index, int channels);

// A login reply worth storing: 0xB0 of 32..64 bytes, status 0, login id not 0 and a
// channel count of 1..39. False otherwise, with the reason.
bool ParseLoginReply(const uint8_t* packet, size_t length, uint32_t& loginId, int& channels, std::string& why);

// Checks a client's login request (short or long form) against the device's credentials,
// comparing in constant time. False for a malformed request too.
bool CheckClientLogin(const uint8_t* packet, size_t length, const std::string& user, const std::string& password);

// The refusal a client gets for wrong credentials: a 32-byte 0xB0 with status 1 (the
// reason does not tell which of the two texts was wrong).
std::vector<uint8_t> BuildLoginRefusal();

}  // namespace tavix::enrollee
