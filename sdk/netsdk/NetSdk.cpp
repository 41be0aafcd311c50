// The exported entry points: argument checks, the per-thread last error, and the packets
// of each operation (docs/device-protocol.md, "Network SDK operations and their packets").
#include "sdk/netsdk/NetSdk.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/DecoderRecords.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sdk/devproto/WireText.h"
#include "sdk/netsdk/internal/LastError.h"
#include "sdk/netsdk/internal/SdkContext.h"
#include "sdk/netsdk/internal/TalkManager.h"

using tavix::devproto::Packet;
using tavix::devproto::ResultCode;
using tavix::netsdk::Deadline;
using tavix::netsdk::DeviceSession;
using tavix::netsdk::SdkContext;
using tavix::netsdk::Session;
namespace devproto = tavix::devproto;

namespace {

// Size of one channel name in the caller's buffers, where names sit back to back.
constexpr size_t kNameEntryBytes = 32;
constexpr int32_t kRecordStateBlock = 3;
constexpr size_t kRecordStateSize = 256;

// One value per thread, so a failure in one thread does not overwrite the code another is about to
// read.
thread_local int32_t t_lastError = NETSDK_NOERROR;

int32_t Fail(int32_t code) {
  t_lastError = code;
  return 0;
}

int32_t Done() {
  t_lastError = NETSDK_NOERROR;
  return 1;
}

// Turns an internal error code into the exported convention of 1 or 0, with the last error set
// either way.
int32_t Finish(int32_t code) { return code == NETSDK_NOERROR ? Done() : Fail(code); }

// The wire channel of a configuration call: -1 every channel, 0.. one channel.
bool ConfigChannel(int32_t channel, int& out) {
  // Maps -1 to the wire's value for all channels. Other negative numbers and those above the
  // highest configurable channel are refused, leaving out unchanged.
  if (channel == -1) {
    out = devproto::kAllChannels;
    return true;
  }
  if (channel < 0 || channel > devproto::kMaxConfigChannel) return false;
  out = channel;
  return true;
}

// Reads one configuration record into the caller's buffer. The command must fit the 16 bits it is
// cast to, or 0x10001 would be sent as 1. A null session returns plain 0, with the error already
// set by the lookup.
int32_t GetRecord(int32_t login, int32_t command, int channel, void* buffer, uint32_t size, uint32_t* length,
                  int32_t waitMs) {
  if (!buffer || command < 0 || command > 0xffff) return Fail(NETSDK_ERR_BAD_ARGUMENT);
  auto session = Session(login);
  if (!session) return 0;
  std::vector<uint8_t> record;
  const int32_t code = session->GetConfig(static_cast<uint16_t>(command), channel, Deadline(waitMs), record);
  if (code != NETSDK_NOERROR) return Fail(code);
  // Written before the size check, so a caller whose buffer is too small learns what it needs. A
  // 256-byte record with size 100 gives NETSDK_ERR_BUFFER_SMALL, *length 256 and an untouched
  // buffer.
  if (length) *length = static_cast<uint32_t>(record.size());
  if (record.size() > size) return Fail(NETSDK_ERR_BUFFER_SMALL);
  // An empty vector's data() may be null, which memcpy must not be given.
  if (!record.empty()) std::memcpy(buffer, record.data(), record.size());
  return Done();
}

// Writes one record. A null buffer is accepted only with size 0, which sends an empty record.
int32_t SetRecord(int32_t login, int32_t command, int channel, const void* buffer, uint32_t size, int32_t waitMs) {
  if ((!buffer && size != 0) || command < 0 || command > 0xffff) return Fail(NETSDK_ERR_BAD_ARGUMENT);
  auto session = Session(login);
  if (!session) return 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  const std::vector<uint8_t> record(bytes, bytes + size);
  return Finish(session->SetConfig(static_cast<uint16_t>(command), channel, record, Deadline(waitMs)));
}

// The 256-byte recording state record; false (last error set) when it cannot be read or
// has another size.
bool ReadRecordState(int32_t login, std::vector<uint8_t>& record, int32_t waitMs) {
  auto session = Session(login);
  if (!session) return false;
  const int32_t code = session->GetConfig(kRecordStateBlock, devproto::kDeviceWide, Deadline(waitMs), record);
  if (code != NETSDK_NOERROR) {
    Fail(code);
    return false;
  }
  // NetSdk_SetRecordState copies up to 256 bytes into the record, so a shorter one would be
  // overrun.
  if (record.size() != kRecordStateSize) {
    TAVIX_LOG_WARN("recording state from " + session->address() + " refused: " + std::to_string(record.size()) +
                   " bytes");
    Fail(NETSDK_ERR_MALFORMED);
    return false;
  }
  return true;
}

}  // namespace

void tavix::netsdk::SetLastError(int32_t code) { t_lastError = code; }

// Looks up a login for an operation and sets the last error itself when it finds none, so callers
// need no code of their own. An SDK that is not initialised is reported apart from an unknown
// handle. On success the last error is left alone.
std::shared_ptr<DeviceSession> tavix::netsdk::FindSession(int32_t login) {
  SdkContext& context = SdkContext::Instance();
  if (!context.initialised()) {
    t_lastError = NETSDK_ERR_NOT_INIT;
    return nullptr;
  }
  auto session = context.Find(login);
  if (!session) t_lastError = NETSDK_ERR_BAD_HANDLE;
  return session;
}

// Turns a wait into a point on the monotonic clock, so the steps of an operation can share one
// limit and changes of the system time do not move it.
int64_t tavix::netsdk::DeadlineAfter(int32_t waitMs) {
  return tavix::platform::MonotonicMs() + SdkContext::Instance().WaitMs(waitMs);
}

extern "C" {

int32_t NetSdk_Init(NetSdkDisconnectCallback callback, intptr_t user) {
  return Finish(SdkContext::Instance().Init(callback, user));
}

void NetSdk_Cleanup(void) {
  SdkContext::Instance().Cleanup();
  // Clears only the calling thread's code; other threads keep theirs.
  t_lastError = NETSDK_NOERROR;
}

// Reading the code does not reset it; it stays until an operation on this thread sets another.
int32_t NetSdk_GetLastError(void) { return t_lastError; }

int32_t NetSdk_SetNetworkParam(const NetSdkNetworkParam* param) {
  if (!param) return Fail(NETSDK_ERR_BAD_ARGUMENT);
  return Finish(SdkContext::Instance().SetNetworkParam(*param));
}

int32_t NetSdk_SetConnectTime(int32_t waitMs, int32_t tries) {
  return Finish(SdkContext::Instance().SetConnectTime(waitMs, tries));
}

int32_t NetSdk_GetConnectTime(int32_t* waitMs, int32_t* tries) {
  return Finish(SdkContext::Instance().GetConnectTime(waitMs, tries));
}

int32_t NetSdk_SetMessageCallback(NetSdkMessageCallback callback, intptr_t user) {
  return Finish(SdkContext::Instance().SetMessageCallback(callback, user));
}

int32_t NetSdk_Ordinal157(NetSdkStreamEventCallback callback, intptr_t user) {
  return Finish(SdkContext::Instance().SetStreamEventCallback(callback, user));
}

int32_t NetSdk_SetMediaSilenceTime(int32_t ms) { return Finish(SdkContext::Instance().SetMediaSilenceMs(ms)); }

int32_t NetSdk_GetQueueStats(NetSdkQueueStats* stats) {
  if (!stats) return Fail(NETSDK_ERR_BAD_ARGUMENT);
  *stats = NetSdkQueueStats{};
  stats->messageCap = static_cast<uint32_t>(SdkContext::kMaxQueuedMessages);
  stats->talkCap = static_cast<uint32_t>(tavix::netsdk::TalkManager::kMaxQueuedItems);
  // The caps are constants, while the counters come from the two queues one after the other, so
  // they need not describe the same moment.
  SdkContext::Instance().MessageQueueStats(&stats->messageQueued, &stats->messagePeak, &stats->messageDrops);
  tavix::netsdk::TalkManager::Instance().QueueStats(&stats->talkQueued, &stats->talkPeak, &stats->talkDrops);
  return Done();
}

// Reports failure in two ways: *error gets the login's own reason, the last error gets the general
// SDK code. Success returns a positive handle rather than 1. *error is preset so that it holds a
// value even when the arguments are refused.
int32_t NetSdk_LoginEx(const char* address, uint16_t port, const char* user, const char* password, int32_t mode,
                       void* /*reserved*/, NetSdkDeviceInfo* info, int32_t* error) {
  if (error) *error = NETSDK_LOGIN_OTHER;
  if (!address || !user || !password || port == 0) return Fail(NETSDK_ERR_BAD_ARGUMENT);
  int32_t code = NETSDK_NOERROR;
  int32_t loginError = NETSDK_LOGIN_OTHER;
  const int32_t handle =
      SdkContext::Instance().Login(address, port, user, password, mode, info, &loginError, &code);
  if (error) *error = loginError;
  if (handle <= 0) return Fail(code);
  t_lastError = NETSDK_NOERROR;
  return handle;
}

int32_t NetSdk_Login(const char* address, uint16_t port, const char* user, const char* password,
                     NetSdkDeviceInfo* info, int32_t* error) {
  return NetSdk_LoginEx(address, port, user, password, 0, nullptr, info, error);
}

int32_t NetSdk_Logout(int32_t login) {
  // Logout does not pass through FindSession, so missing initialisation is checked here.
  if (!SdkContext::Instance().initialised()) return Fail(NETSDK_ERR_NOT_INIT);
  return Finish(SdkContext::Instance().Logout(login));
}

int32_t NetSdk_GetDevConfig(int32_t login, int32_t block, void* buffer, uint32_t size, uint32_t* length,
                            int32_t waitMs) {
  // SDK block numbers are translated to wire commands; a negative result means the block is
  // refused. The record is requested for the whole device, so there is no channel argument.
  const int32_t command = devproto::sdkblock::WireCommand(block);
  if (command < 0) return Fail(NETSDK_ERR_BAD_ARGUMENT);
  return GetRecord(login, command, devproto::kDeviceWide, buffer, size, length, waitMs);
}

// The command number goes to the wire as given; only the channel is translated.
int32_t NetSdk_GetChannelConfig(int32_t login, int32_t command, int32_t channel, void* buffer, uint32_t size,
                                uint32_t* length, int32_t waitMs) {
  int wire = 0;
  if (!ConfigChannel(channel, wire)) return Fail(NETSDK_ERR_BAD_ARGUMENT);
  return GetRecord(login, command, wire, buffer, size, length, waitMs);
}

int32_t NetSdk_SetChannelConfig(int32_t login, int32_t command, int32_t channel, const void* buffer, uint32_t size,
                                int32_t waitMs) {
  int wire = 0;
  if (!ConfigChannel(channel, wire)) return Fail(NETSDK_ERR_BAD_ARGUMENT);
  return SetRecord(login, command, wire, buffer, size, waitMs);
}

int32_t NetSdk_GetDevConfigEx(int32_t login, int32_t command, int32_t channel, int32_t /*reserved*/, void* buffer,
                              uint32_t size, uint32_t* length, int32_t waitMs) {
  int wire = 0;
  // Extended numbers get a range of their own: command 5 is sent as kCommandBase + 5. Checking the
  // number before adding keeps the sum inside that range.
  if (command < 0 || command > devproto::extended::kMaxNumber || !ConfigChannel(channel, wire)) {
    return Fail(NETSDK_ERR_BAD_ARGUMENT);
  }
  return GetRecord(login, devproto::extended::kCommandBase + command, wire, buffer, size, length, waitMs);
}

int32_t NetSdk_SetDevConfigEx(int32_t login, int32_t command, int32_t channel, int32_t /*reserved*/,
                              const void* buffer, uint32_t size, int32_t waitMs) {
  int wire = 0;
  // Same mapping as NetSdk_GetDevConfigEx, so a record is written back under the number it was
  // read with.
  if (command < 0 || command > devproto::extended::kMaxNumber || !ConfigChannel(channel, wire)) {
    return Fail(NETSDK_ERR_BAD_ARGUMENT);
  }
  return SetRecord(login, devproto::extended::kCommandBase + command, wire, buffer, size, waitMs);
}

// Unlike the configuration reads, a small buffer is no error: size 16 yields the first 16 bytes
// and *length 16, size 1000 yields 256.
int32_t NetSdk_QueryRecordState(int32_t login, void* buffer, uint32_t size, uint32_t* length, int32_t waitMs) {
  if (!buffer || size == 0) return Fail(NETSDK_ERR_BAD_ARGUMENT);
  std::vector<uint8_t> record;
  if (!ReadRecordState(login, record, waitMs)) return 0;
  // The device keeps 256 channels; a caller may ask for its first channels only.
  const size_t copied = std::min<size_t>(size, record.size());
  std::memcpy(buffer, record.data(), copied);
  if (length) *length = static_cast<uint32_t>(copied);
  return Done();
}

// Changes the first size bytes only. The whole record is read first, overlaid and written back, so
// with size 16 the bytes 16 to 255 keep the values just read.
int32_t NetSdk_SetRecordState(int32_t login, const void* buffer, uint32_t size) {
  if (!buffer || size == 0 || size > kRecordStateSize) return Fail(NETSDK_ERR_BAD_ARGUMENT);
  std::vector<uint8_t> record;
  if (!ReadRecordState(login, record, 0)) return 0;
  std::memcpy(record.data(), buffer, size);
  return SetRecord(login, kRecordStateBlock, devproto::kDeviceWide, record.data(),
                   static_cast<uint32_t>(record.size()), 0);
}

// Queries one state record by type. The reply has to name the type asked for, so an answer to some
// other query is not handed out as this one.
int32_t NetSdk_QueryDevState(int32_t login, int32_t type, void* buffer, uint32_t size, uint32_t* length,
                             int32_t waitMs) {
  if (!buffer) return Fail(NETSDK_ERR_BAD_ARGUMENT);
  auto session = Session(login);
  if (!session) return 0;
  Packet reply;
  const int32_t code = session->Request(devproto::EncodeStateQuery(static_cast<uint32_t>(type)),
                                        devproto::cmd::kStateReply, Deadline(waitMs), reply);
  if (code != NETSDK_NOERROR) return Fail(code);
  auto state = devproto::DecodeStateReply(reply);
  if (!state || state->stateType != static_cast<uint32_t>(type)) {
    TAVIX_LOG_WARN("state reply from " + session->address() + " refused: " +
                   (state ? std::string("wrong state type") : state.what()));
    return Fail(NETSDK_ERR_MALFORMED);
  }
  if (state->result != ResultCode::Ok) return Fail(tavix::netsdk::ErrorFromResult(state->result));
  if (length) *length = static_cast<uint32_t>(state->record.size());
  if (state->record.size() > size) return Fail(NETSDK_ERR_BUFFER_SMALL);
  if (!state->record.empty()) std::memcpy(buffer, state->record.data(), state->record.size());
  return Done();
}

int32_t NetSdk_QueryChannelNames(int32_t login, void* buffer, uint32_t size, int32_t* count, int32_t waitMs) {
  // Zeroed first, so every failure below leaves a count of 0.
  if (count) *count = 0;
  if (!buffer) return Fail(NETSDK_ERR_BAD_ARGUMENT);
  auto session = Session(login);
  if (!session) return 0;
  Packet reply;
  const int32_t code = session->Request(devproto::EncodeNamesQuery(devproto::NamesKind::Channels),
                                        devproto::cmd::kNamesReply, Deadline(waitMs), reply);
  if (code != NETSDK_NOERROR) return Fail(code);
  auto names = devproto::DecodeNamesReply(reply);
  if (!names) {
    TAVIX_LOG_WARN("names reply from " + session->address() + " refused: " + names.what());
    return Fail(NETSDK_ERR_MALFORMED);
  }
  if (names->result != ResultCode::Ok) return Fail(tavix::netsdk::ErrorFromResult(names->result));
  // Names beyond the device's channel count are not taken.
  const devproto::LoginReply& loginReply = session->loginReply();
  // The summary's count stands in when the reply's main count is 0, as in LivePlay::Start.
  const size_t channels = loginReply.channels != 0 ? loginReply.channels : loginReply.summary.channels;
  if (names->names.size() > channels) {
    TAVIX_LOG_WARN("names reply from " + session->address() + ": " + std::to_string(names->names.size() - channels) +
                   " names beyond the channel count ignored");
  }
  auto* out = static_cast<uint8_t*>(buffer);
  // The smallest of names received, channels and whole entries that fit: 20 names, 16 channels and
  // 320 bytes give 10. A short buffer is thus no error, and the count tells how many entries were
  // written.
  const size_t fit = std::min({names->names.size(), channels, size / kNameEntryBytes});
  for (size_t i = 0; i < fit; ++i) {
    devproto::WriteFixedText(out + i * kNameEntryBytes, kNameEntryBytes, names->names[i]);
  }
  if (count) *count = static_cast<int32_t>(fit);
  return Done();
}

// Sends the names packed in 32-byte entries. Bytes after the last whole entry are ignored, and so
// are entries beyond the channel count: 100 bytes hold 3 names.
int32_t NetSdk_SetChannelNames(int32_t login, const void* buffer, uint32_t size) {
  if (!buffer) return Fail(NETSDK_ERR_BAD_ARGUMENT);
  auto session = Session(login);
  if (!session) return 0;
  const auto* in = static_cast<const uint8_t*>(buffer);
  const size_t channels = session->loginReply().channels;
  const size_t entries = std::min<size_t>(size / kNameEntryBytes, channels);
  std::vector<std::string> names;
  for (size_t i = 0; i < entries; ++i) names.push_back(devproto::ReadFixedText(in + i * kNameEntryBytes, kNameEntryBytes));
  auto request = devproto::EncodeSetChannelNames(names);
  if (!request) return Fail(NETSDK_ERR_BAD_ARGUMENT);
  Packet reply;
  const int32_t code = session->Request(*request, devproto::cmd::kSetChannelNames, Deadline(0), reply);
  if (code != NETSDK_NOERROR) return Fail(code);
  // A request that was answered can still be refused by the device, so the reply's result decides.
  return Finish(tavix::netsdk::ErrorFromResult(reply.result()));
}

// Sends one control command and maps the device's result to the last error. There is no size
// argument: the caller must supply at least the number of bytes ControlRecordSize gives for the
// type.
int32_t NetSdk_ControlDevice(int32_t login, int32_t type, const void* buffer, int32_t waitMs) {
  // Each type sends its own record size; a buffer is never read beyond it.
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  const size_t recordSize = devproto::ControlRecordSize(static_cast<uint32_t>(type));
  const bool optional = type == static_cast<int32_t>(devproto::ControlType::Shutdown);
  // A type without a record refuses a buffer and a type with one requires it; only Shutdown may
  // leave its record out, which sends an empty body.
  if ((recordSize == 0 && bytes) || (recordSize != 0 && !bytes && !optional)) return Fail(NETSDK_ERR_BAD_ARGUMENT);
  std::vector<uint8_t> body;
  if (bytes) body.assign(bytes, bytes + recordSize);
  // Encoded before the login is looked up, so a request that cannot be encoded is reported as a
  // bad argument, whatever the handle.
  auto request = devproto::EncodeControl(static_cast<uint32_t>(type), body);
  if (!request) return Fail(NETSDK_ERR_BAD_ARGUMENT);
  auto session = Session(login);
  if (!session) return 0;
  Packet reply;
  const int32_t code = session->Request(*request, devproto::cmd::kControlReply, Deadline(waitMs), reply);
  if (code != NETSDK_NOERROR) return Fail(code);
  auto answer = devproto::DecodeControlReply(reply);
  // An answer about another control type does not count as success, even with an Ok result.
  if (!answer || answer->type != static_cast<uint32_t>(type)) {
    TAVIX_LOG_WARN("control reply from " + session->address() + " refused: " +
                   (answer ? std::string("wrong type") : answer.what()));
    return Fail(NETSDK_ERR_MALFORMED);
  }
  return Finish(tavix::netsdk::ErrorFromResult(answer->result));
}

// Asks with a control request that has an empty body and fills *time only from a valid answer; on
// failure *time keeps what it held.
int32_t NetSdk_QueryDeviceTime(int32_t login, NetSdkTime* time, int32_t waitMs) {
  if (!time) return Fail(NETSDK_ERR_BAD_ARGUMENT);
  auto session = Session(login);
  if (!session) return 0;
  auto request = devproto::EncodeControl(static_cast<uint32_t>(devproto::ControlType::GetTime), {});
  Packet reply;
  const int32_t code = session->Request(*request, devproto::cmd::kControlReply, Deadline(waitMs), reply);
  if (code != NETSDK_NOERROR) return Fail(code);
  auto answer = devproto::DecodeControlReply(reply);
  if (!answer || answer->type != static_cast<uint32_t>(devproto::ControlType::GetTime)) {
    TAVIX_LOG_WARN("time reply from " + session->address() + " refused");
    return Fail(NETSDK_ERR_MALFORMED);
  }
  if (answer->result != ResultCode::Ok) return Fail(tavix::netsdk::ErrorFromResult(answer->result));
  const devproto::DeviceTime t = devproto::DecodeDeviceTime(answer->body.data());
  // The decoded fields are plain numbers that could form an impossible date, so they are checked
  // before the caller sees them.
  if (!devproto::IsValidDeviceTime(t)) {
    TAVIX_LOG_WARN("time reply from " + session->address() + " refused: no valid date and time");
    return Fail(NETSDK_ERR_MALFORMED);
  }
  *time = NetSdkTime{t.year, t.month, t.day, t.hour, t.minute, t.second};
  return Done();
}

int32_t NetSdk_SetDeviceTime(int32_t login, const NetSdkTime* time) {
  if (!time) return Fail(NETSDK_ERR_BAD_ARGUMENT);
  const devproto::DeviceTime t{time->year, time->month, time->day, time->hour, time->minute, time->second};
  // Refused before anything is sent, by the same check that received times must pass.
  if (!devproto::IsValidDeviceTime(t)) return Fail(NETSDK_ERR_BAD_ARGUMENT);
  std::vector<uint8_t> body(devproto::kDeviceTimeSize);
  devproto::EncodeDeviceTime(t, body.data());
  auto session = Session(login);
  if (!session) return 0;
  auto request = devproto::EncodeControl(static_cast<uint32_t>(devproto::ControlType::SetTime), body);
  if (!request) return Fail(NETSDK_ERR_BAD_ARGUMENT);
  Packet reply;
  const int32_t code = session->Request(*request, devproto::cmd::kControlReply, Deadline(0), reply);
  if (code != NETSDK_NOERROR) return Fail(code);
  return Finish(tavix::netsdk::ErrorFromResult(reply.result()));
}

// Passes no record, so it relies on ControlRecordSize being 0 for Reboot; otherwise the null
// buffer would be refused.
int32_t NetSdk_RebootDevice(int32_t login) {
  return NetSdk_ControlDevice(login, static_cast<int32_t>(devproto::ControlType::Reboot), nullptr, 0);
}

// Sends Shutdown with a null buffer, which NetSdk_ControlDevice accepts whether or not the type
// has a record.
int32_t NetSdk_Ordinal82(int32_t login) {
  return NetSdk_ControlDevice(login, static_cast<int32_t>(devproto::ControlType::Shutdown), nullptr, 0);
}

// Subscribes to the event kinds listed, one packet each, without reading any answer. Success means
// only that the packets were sent.
int32_t NetSdk_Ordinal85(int32_t login) {
  auto session = Session(login);
  if (!session) return 0;
  static constexpr uint8_t kKinds[] = {devproto::kind::kExternalAlarm, devproto::kind::kMotion,
                                       devproto::kind::kVideoLoss,     devproto::kind::kVideoCover,
                                       devproto::kind::kSoundDetect,   devproto::kind::kDiskFull,
                                       devproto::kind::kDiskError,     devproto::kind::kEncoderAlarm};
  // Stops at the first failed send; the subscriptions sent before it are not withdrawn.
  for (uint8_t kind : kKinds) {
    const int32_t code = session->Send(devproto::EncodeSubscribe(devproto::Subscription{kind, false}));
    if (code != NETSDK_NOERROR) return Fail(code);
  }
  // A decoder also reports its decoding ability (message 8463).
  if (session->loginReply().summary.deviceType == devproto::nvd::kDeviceType) {
    const int32_t code =
        session->Send(devproto::EncodeSubscribe(devproto::Subscription{devproto::kind::kDecodeAbility, false}));
    if (code != NETSDK_NOERROR) return Fail(code);
  }
  return Done();
}

// Subscribes to alarms through a request of its own and, unlike NetSdk_Ordinal85, waits for the
// device's answer.
int32_t NetSdk_Ordinal8(int32_t login) {
  auto session = Session(login);
  if (!session) return 0;
  Packet reply;
  const int32_t code =
      session->Request(devproto::EncodeAlarmSubscribe(false), devproto::cmd::kAlarmAnswer, Deadline(0), reply);
  if (code != NETSDK_NOERROR) return Fail(code);
  if (!devproto::IsAlarmAnswer(reply)) {
    TAVIX_LOG_WARN("alarm answer from " + session->address() + " refused");
    return Fail(NETSDK_ERR_MALFORMED);
  }
  return Done();
}

}  // extern "C"
