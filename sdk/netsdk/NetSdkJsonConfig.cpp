// Named (JSON) configurations and account operations: configuration commands 1000 + the
// name's index and 500 (docs/device-protocol.md, "Named configurations" and "Account
// operations"). Texts and account entries hold passwords: they are never logged.
#include <cstring>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/HostRecords.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/netsdk/internal/LastError.h"
#include "sdk/netsdk/internal/SdkContext.h"

using tavix::netsdk::DeviceSession;
using tavix::netsdk::FailWith;
using tavix::netsdk::Succeed;
namespace devproto = tavix::devproto;
namespace json = tavix::devproto::json;
namespace host = tavix::devproto::host;

namespace {

// The command and wire channel of a name on a channel; false for an unknown name or a
// per-channel name without a channel.
bool JsonTarget(const char* name, int32_t channel, uint16_t& command, int& wire) {
  // A null name takes the same path as an unknown one, so callers need no check of their own.
  const int index = name ? json::IndexOf(name) : -1;
  if (index < 0) return false;
  // The position in the name table is part of the wire protocol: with a base of 1000, index 3 is
  // command 1003. Reordering the table or inserting a name in the middle would send requests to
  // the wrong configuration.
  command = static_cast<uint16_t>(json::kCommandBase + index);
  // A name that is not per channel goes out device-wide, and the channel argument is ignored, even
  // a negative one.
  if (!json::kNames[index].perChannel) {
    wire = devproto::kDeviceWide;
    return true;
  }
  if (channel < 0 || channel > devproto::kMaxConfigChannel) return false;
  wire = channel;
  return true;
}

// Gives the code in two ways, through the optional pointer and as the last error. The pointer is
// also written on success, so a caller may rely on it after each call.
int32_t Report(int32_t* error, int32_t code) {
  if (error) *error = code;
  return code == NETSDK_NOERROR ? Succeed() : FailWith(code);
}

// The refusal code of an account operation the device refused with a reason.
int32_t AccountError(uint8_t reason, int32_t code) {
  switch (static_cast<devproto::AccountRefusal>(reason)) {
    case devproto::AccountRefusal::GroupUsersFull: return NETSDK_ERR_GROUP_USERS_FULL;
    case devproto::AccountRefusal::GroupsFull: return NETSDK_ERR_GROUPS_FULL;
    case devproto::AccountRefusal::NoRight: return NETSDK_ERR_NO_RIGHT;
    case devproto::AccountRefusal::OldPassword: return NETSDK_ERR_OLD_PASSWORD;
    // A reason without a code of its own, including the initial 0 when the device gave none, keeps
    // the general code of the request.
    default: return code;
  }
}

// Builds the body for both exported account calls. Adding and deleting send one entry; the
// modifying types send two of equal size, record first and second directly behind it.
int32_t OperateUser(int32_t login, int32_t type, const void* record, const void* second, int32_t waitMs) {
  if (type < NETSDK_USER_ADD_GROUP || type > NETSDK_USER_MODIFY_PASSWORD || !record) {
    return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  }
  // Depends on the numeric order of the types: those up to NETSDK_USER_MODIFY_GROUP use group
  // entries and the ones after it user entries. The size also says how many bytes are read from
  // record and second.
  const size_t entry = type <= NETSDK_USER_MODIFY_GROUP ? host::kGroupEntrySize : host::kUserEntrySize;
  const bool two = type == NETSDK_USER_MODIFY_GROUP || type == NETSDK_USER_MODIFY_USER ||
                   type == NETSDK_USER_MODIFY_PASSWORD;
  // The second entry is required only where it is sent; for the other types the pointer is
  // ignored.
  if (two && !second) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  std::vector<uint8_t> body(static_cast<const uint8_t*>(record), static_cast<const uint8_t*>(record) + entry);
  if (two) body.insert(body.end(), static_cast<const uint8_t*>(second), static_cast<const uint8_t*>(second) + entry);
  auto session = tavix::netsdk::FindSession(login);
  if (!session) return 0;
  uint8_t reason = 0;
  // All account operations share one command, and the type tells the device which one is meant.
  // The reason is used only if the call fails.
  const int32_t code = session->SetConfig(host::kAccounts, devproto::kDeviceWide, body,
                                          tavix::netsdk::DeadlineAfter(waitMs), static_cast<uint32_t>(type), &reason);
  return code == NETSDK_NOERROR ? Succeed() : FailWith(AccountError(reason, code));
}

}  // namespace

extern "C" {

// Copies the text with a terminating NUL into the caller's buffer, or leaves the buffer untouched
// on failure.
int32_t NetSdk_GetJsonConfig(int32_t login, const char* name, int32_t channel, char* text, uint32_t capacity,
                             int32_t* error, int32_t waitMs) {
  uint16_t command = 0;
  int wire = 0;
  if (!text || capacity == 0 || !JsonTarget(name, channel, command, wire)) {
    return Report(error, NETSDK_ERR_BAD_ARGUMENT);
  }
  auto session = tavix::netsdk::FindSession(login);
  if (!session) return Report(error, NetSdk_GetLastError());
  std::vector<uint8_t> record;
  const int32_t code = session->GetConfig(command, wire, tavix::netsdk::DeadlineAfter(waitMs), record);
  if (code != NETSDK_NOERROR) return Report(error, code);
  if (record.empty()) {
    TAVIX_LOG_WARN("configuration text from " + session->address() + " refused: the reply is empty");
    return Report(error, NETSDK_ERR_NO_DATA);
  }
  // The text is returned as a C string, so an inner NUL would hide whatever follows it from the
  // caller. Only the size is logged, not the content.
  if (record.size() > json::kMaxTextBytes || std::memchr(record.data(), 0, record.size()) != nullptr) {
    TAVIX_LOG_WARN("configuration text from " + session->address() + " refused: " + std::to_string(record.size()) +
                   " bytes or an inner NUL");
    return Report(error, NETSDK_ERR_MALFORMED);
  }
  // One extra byte is needed for the terminator: a text of 100 bytes needs a capacity of 101. With
  // 100 nothing is copied, so the caller never gets half a document.
  if (record.size() + 1 > capacity) return Report(error, NETSDK_ERR_BUFFER_SMALL);
  std::memcpy(text, record.data(), record.size());
  text[record.size()] = '\0';
  return Report(error, NETSDK_NOERROR);
}

int32_t NetSdk_SetJsonConfig(int32_t login, const char* name, int32_t channel, const char* text, uint32_t capacity,
                             int32_t* error, int32_t* restart, int32_t waitMs) {
  if (restart) *restart = 0;
  uint16_t command = 0;
  int wire = 0;
  // Capacity limits the search for the terminator, so text without a NUL in that range is refused
  // rather than read beyond its end.
  const void* end = text ? std::memchr(text, 0, capacity) : nullptr;
  if (!end || !JsonTarget(name, channel, command, wire)) return Report(error, NETSDK_ERR_BAD_ARGUMENT);
  // The length excludes the terminator, so an empty string gives 0 and is refused below.
  const size_t length = static_cast<size_t>(static_cast<const char*>(end) - text);
  if (length == 0 || length > json::kMaxTextBytes) return Report(error, NETSDK_ERR_BAD_ARGUMENT);
  auto session = tavix::netsdk::FindSession(login);
  if (!session) return Report(error, NetSdk_GetLastError());
  // Body: the name, a NUL, the text.
  std::vector<uint8_t> body(name, name + std::strlen(name) + 1);
  // The NUL after the name separates the two parts, and the text goes without one because the body
  // length marks its end. A 2-character name and a 10-byte text make 13 bytes.
  body.insert(body.end(), text, text + length);
  return Report(error, session->SetConfig(command, wire, body, tavix::netsdk::DeadlineAfter(waitMs)));
}

int32_t NetSdk_OperateUser(int32_t login, int32_t type, const void* record, const void* second, int32_t waitMs) {
  return OperateUser(login, type, record, second, waitMs);
}

// Takes the same path as NetSdk_OperateUser, so a change in OperateUser affects both entry points.
int32_t NetSdk_OperateUserEx(int32_t login, int32_t type, const void* record, const void* second, int32_t waitMs) {
  return OperateUser(login, type, record, second, waitMs);
}

}  // extern "C"
