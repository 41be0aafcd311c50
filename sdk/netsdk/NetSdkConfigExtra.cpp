// The exported operations of the configuration host that are not plain configuration
// blocks: the device log in its three entry forms, account records, typed lists, GPS
// reports and the DDNS address query.
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/HostRecords.h"
#include "sdk/devproto/PacketSplitter.h"
#include "sdk/devproto/RecordPackets.h"
#include "sdk/devproto/WireText.h"
#include "sdk/netsdk/internal/LastError.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/netsdk/internal/RecordQuery.h"
#include "sdk/netsdk/internal/SdkContext.h"
#include "sdk/netsdk/internal/SocketLink.h"

using tavix::devproto::Packet;
using tavix::netsdk::Deadline;
using tavix::netsdk::DeviceSession;
using tavix::netsdk::FailWith;
using tavix::netsdk::SdkContext;
using tavix::netsdk::Session;
using tavix::netsdk::Succeed;
namespace devproto = tavix::devproto;
namespace host = tavix::devproto::host;

namespace {

constexpr size_t kLogEntryBytes = 108;
constexpr size_t kDetailedEntryBytes = 4220;
constexpr size_t kCompactEntryBytes = 32;
constexpr size_t kDdnsAddressBytes = 1024;
static_assert(sizeof(NetSdkLogQuery) == 108, "log query layout");
static_assert(sizeof(NetSdkGpsStatus) == 136, "GPS status layout");

// Date and time in 32 bits: second, minute, hour, day, month, year - 2000 from bit 0 up.
uint32_t PackLogTime(const devproto::DeviceTime& t) {
  return static_cast<uint32_t>(t.second & 0x3f) | static_cast<uint32_t>(t.minute & 0x3f) << 6 |
         static_cast<uint32_t>(t.hour & 0x1f) << 12 | static_cast<uint32_t>(t.day & 0x1f) << 17 |
         static_cast<uint32_t>(t.month & 0x0f) << 22 | static_cast<uint32_t>((t.year - 2000) & 0x3f) << 26;
}

// Every entry of the device log of a type within the span, oldest first.
int32_t ReadLog(DeviceSession& session, uint32_t logType, const devproto::DeviceTime& start,
                const devproto::DeviceTime& end, int64_t deadlineMs, std::vector<devproto::LogEntry>& entries) {
  // Entries from earlier packets may already be in the vector when a later packet fails, so a
  // caller must ignore it unless the code is NETSDK_NOERROR.
  entries.clear();
  auto request = devproto::EncodeDeviceLogQuery(devproto::DeviceLogQuery{logType, start, end});
  if (!request) return NETSDK_ERR_BAD_ARGUMENT;
  std::vector<Packet> replies;
  // One query can be answered by several packets, up to kMaxDeviceLogPackets. The predicate looks
  // at byte 9 of a reply for the value 1, and one deadline covers the whole series.
  const int32_t code = session.RequestSeries(*request, devproto::cmd::kDeviceLogReply, deadlineMs,
                                             devproto::kMaxDeviceLogPackets,
                                             [](const Packet& p) { return p.U8(9) == 1; }, replies);
  if (code != NETSDK_NOERROR) return code;
  for (const Packet& packet : replies) {
    auto reply = devproto::DecodeDeviceLogReply(packet);
    if (!reply) {
      TAVIX_LOG_WARN("device log reply from " + session.address() + " refused: " + reply.what());
      return NETSDK_ERR_MALFORMED;
    }
    // A result other than Ok in any packet fails the whole query, so a caller gets the full span
    // or an error and not a log with a silent gap.
    if (reply->result != devproto::ResultCode::Ok) return tavix::netsdk::ErrorFromResult(reply->result);
    entries.insert(entries.end(), reply->entries.begin(), reply->entries.end());
  }
  return NETSDK_NOERROR;
}

// Writes one fixed-size entry into the caller's buffer, which must have room for 108 bytes, or
// 4220 when detailed. Both forms share the same leading layout.
void WriteLogEntry(const devproto::LogEntry& e, bool detailed, uint8_t* out) {
  // Clearing the whole entry first gives the bytes that no field below covers a defined value, so
  // no old buffer content reaches the caller as data.
  std::memset(out, 0, detailed ? kDetailedEntryBytes : kLogEntryBytes);
  devproto::WriteU32(out, e.type);
  devproto::WriteU32(out + 4, PackLogTime(e.time));
  out[27] = 0;  // text form
  devproto::WriteFixedText(out + 28, 64, e.text);
  // The detailed form repeats the text in a wide field behind the 64-byte one. It starts at 124
  // and is 4096 long, which ends exactly at the entry size of 4220.
  if (detailed) devproto::WriteFixedText(out + 124, 4096, "Event:" + e.text + "\n");
}

// The 32-byte form has the time first and the type second, the reverse of WriteLogEntry. The text
// field takes the last 16 bytes.
void WriteCompactEntry(const devproto::LogEntry& e, uint8_t* out) {
  std::memset(out, 0, kCompactEntryBytes);
  devproto::WriteU32(out, PackLogTime(e.time));
  // Only the low 16 bits of the type fit here: 0x12345 would be stored as 0x2345.
  devproto::WriteU16(out + 4, static_cast<uint16_t>(e.type & 0xffff));
  devproto::WriteFixedText(out + 16, 16, e.text);
}

// Fetches one device-wide record and returns a bare code without recording it, so callers pass a
// failure on through FailWith. An expected size of 0 turns the size check off.
int32_t GetRecord(int32_t login, uint16_t command, size_t expected, std::vector<uint8_t>& record, int32_t waitMs) {
  auto session = Session(login);
  if (!session) return NETSDK_ERR_BAD_HANDLE;
  const int32_t code = session->GetConfig(command, devproto::kDeviceWide, Deadline(waitMs), record);
  if (code != NETSDK_NOERROR) return code;
  if (expected != 0 && record.size() != expected) {
    TAVIX_LOG_WARN("record " + std::to_string(command) + " from " + session->address() + " refused: " +
                   std::to_string(record.size()) + " bytes instead of " + std::to_string(expected));
    return NETSDK_ERR_MALFORMED;
  }
  return NETSDK_NOERROR;
}

// Shared by the two account reads. The buffer comes without a length, so the caller must provide
// at least the record size of the chosen command. GetRecord has matched the record against that
// size before the copy.
int32_t ReadAccounts(int32_t login, void* buffer, uint16_t command, size_t size, int32_t waitMs) {
  if (!buffer) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  std::vector<uint8_t> record;
  const int32_t code = GetRecord(login, command, size, record, waitMs);
  if (code != NETSDK_NOERROR) return FailWith(code);
  std::memcpy(buffer, record.data(), record.size());
  return Succeed();
}

// Guards the callback and its user value as a pair, so a delivery can't combine a new callback
// with an old user value.
std::mutex g_gpsMutex;
NetSdkGpsCallback g_gpsCallback = nullptr;  // guarded by g_gpsMutex
intptr_t g_gpsUser = 0;                     // guarded by g_gpsMutex

}  // namespace

extern "C" {

// Reads the whole time span from the device and cuts the index window out here. Both indexes are
// inclusive and count from 0 within the span. The count reports how many entries the window holds,
// which can be more than were written if the buffer is small.
int32_t NetSdk_QueryDeviceLog(int32_t login, const NetSdkLogQuery* query, void* buffer, uint32_t size, int32_t* count,
                              int32_t waitMs) {
  // Zeroed before any check, so every failure path leaves a count of 0.
  if (count) *count = 0;
  if (!query || !buffer || query->startIndex < 0 || query->endIndex < query->startIndex) {
    return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  }
  const devproto::DeviceTime start = tavix::netsdk::ToDeviceTime(query->start);
  const devproto::DeviceTime end = tavix::netsdk::ToDeviceTime(query->end);
  if (!devproto::IsValidDeviceTime(start) || !devproto::IsValidDeviceTime(end) || query->logType < 0) {
    return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  }
  auto session = Session(login);
  if (!session) return 0;
  std::vector<devproto::LogEntry> entries;
  const int32_t code = ReadLog(*session, static_cast<uint32_t>(query->logType), start, end, Deadline(waitMs), entries);
  if (code != NETSDK_NOERROR) return FailWith(code);
  const bool detailed = query->detailedEntries == 1;
  const size_t entryBytes = detailed ? kDetailedEntryBytes : kLogEntryBytes;
  const size_t first = static_cast<size_t>(query->startIndex);
  // The end index is clamped to the last entry. With 10 entries and a window of 8 to 20, last
  // becomes 9 and two entries are found. The empty log is handled apart because size() - 1 would
  // wrap around.
  const size_t last = std::min(static_cast<size_t>(query->endIndex), entries.empty() ? 0 : entries.size() - 1);
  // The test on first must come before the subtraction: a window that starts beyond the log would
  // make last smaller than first, and the unsigned difference would wrap.
  const size_t found = first < entries.size() ? last - first + 1 : 0;
  // Only whole entries are written. A 300-byte buffer takes two plain entries of 108 bytes; if the
  // window holds four, the count still says 4.
  const size_t written = std::min(found, size / entryBytes);
  auto* out = static_cast<uint8_t*>(buffer);
  for (size_t i = 0; i < written; ++i) WriteLogEntry(entries[first + i], detailed, out + i * entryBytes);
  if (count) *count = static_cast<int32_t>(found);
  return Succeed();
}

// Returns the log in compact form without a time window from the caller. Length is the number of
// bytes written, and flag tells whether entries were left out. For 5 entries and a 100-byte
// buffer, 3 are written, length is 96 and flag is 1.
int32_t NetSdk_Ordinal112(int32_t login, int32_t logType, void* buffer, uint32_t size, uint32_t* length, int32_t* flag,
                          int32_t waitMs) {
  if (length) *length = 0;
  if (!buffer || logType < 0) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  auto session = Session(login);
  if (!session) return 0;
  std::vector<devproto::LogEntry> entries;
  // The fixed span from 2000 to 2255 stands for the whole log, as this entry point takes no dates.
  // These times only go into the query and are not packed with PackLogTime.
  const int32_t code = ReadLog(*session, static_cast<uint32_t>(logType), devproto::DeviceTime{2000, 1, 1, 0, 0, 0},
                               devproto::DeviceTime{2255, 12, 31, 23, 59, 59}, Deadline(waitMs), entries);
  if (code != NETSDK_NOERROR) return FailWith(code);
  const size_t written = std::min(entries.size(), size / kCompactEntryBytes);
  auto* out = static_cast<uint8_t*>(buffer);
  for (size_t i = 0; i < written; ++i) {
    // ReadLog delivers oldest first, so the index runs from the back. When the buffer is short it
    // is therefore the oldest entries that are dropped.
    WriteCompactEntry(entries[entries.size() - 1 - i], out + i * kCompactEntryBytes);  // newest first
  }
  if (length) *length = static_cast<uint32_t>(written * kCompactEntryBytes);
  if (flag) *flag = written < entries.size() ? 1 : 0;
  return Succeed();
}

// Differs from NetSdk_Ordinal124 only in the command and the record size, so a buffer sized for
// one form must not be assumed to fit the other.
int32_t NetSdk_Ordinal57(int32_t login, void* buffer, int32_t waitMs) {
  return ReadAccounts(login, buffer, host::kAccountsShort, host::kAccountsShortSize, waitMs);
}

int32_t NetSdk_Ordinal124(int32_t login, void* buffer, int32_t waitMs) {
  return ReadAccounts(login, buffer, host::kAccounts, host::kAccountsSize, waitMs);
}

// Writes a whole typed list: a 32-bit count followed by the entries, in a record of fixed size for
// the type. The type, 0 to 15, selects both the command and the entry size.
int32_t NetSdk_Ordinal77(int32_t login, int32_t type, const void* buffer, uint32_t size) {
  // A null buffer is accepted only together with size 0, which sends a list with a count of 0.
  if ((!buffer && size != 0) || type < 0 || type > 15) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  const size_t entry = host::TypedListEntry(type);
  // The division drops an incomplete last entry. If an entry had 20 bytes, a size of 50 would send
  // two entries and ignore the last 10 bytes.
  const size_t entries = size / entry;
  if (entries > host::kTypedListCapacity) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  // The record always has its full length; slots behind the last entry stay zero.
  std::vector<uint8_t> record(host::TypedListRecordSize(type), 0);
  devproto::WriteU32(record.data(), static_cast<uint32_t>(entries));
  // Skipped for an empty list because the buffer may be null then, and memcpy must not be given a
  // null pointer even for zero bytes.
  if (entries != 0) std::memcpy(record.data() + 4, buffer, entries * entry);
  auto session = Session(login);
  if (!session) return 0;
  const int32_t code = session->SetConfig(static_cast<uint16_t>(host::kTypedListBase + type), devproto::kDeviceWide,
                                          record, Deadline(0));
  return code == NETSDK_NOERROR ? Succeed() : FailWith(code);
}

// Counterpart of NetSdk_Ordinal77: reads the same record and hands out only the entries that its
// count declares.
int32_t NetSdk_Ordinal78(int32_t login, int32_t type, void* buffer, uint32_t size, int32_t* count, int32_t waitMs) {
  if (count) *count = 0;
  if (!buffer || type < 0 || type > 15) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  std::vector<uint8_t> record;
  const int32_t code =
      GetRecord(login, static_cast<uint16_t>(host::kTypedListBase + type), host::TypedListRecordSize(type), record, waitMs);
  if (code != NETSDK_NOERROR) return FailWith(code);
  const size_t entry = host::TypedListEntry(type);
  const uint32_t entries = devproto::ReadU32(record.data());
  // The count comes from the device and sets the length of the copy below, so it is held to the
  // list's capacity before it is used.
  if (entries > host::kTypedListCapacity) {
    TAVIX_LOG_WARN("typed list " + std::to_string(type) + " refused: count beyond the record");
    return FailWith(NETSDK_ERR_MALFORMED);
  }
  // Set before the size check on purpose: on NETSDK_ERR_BUFFER_SMALL nothing is copied, but the
  // caller learns how many entries to make room for.
  if (count) *count = static_cast<int32_t>(entries);
  if (entries * entry > size) return FailWith(NETSDK_ERR_BUFFER_SMALL);
  if (entries != 0) std::memcpy(buffer, record.data() + 4, entries * entry);
  return Succeed();
}

// Has C++ linkage inside the extern "C" block because it is a namespace member taking a
// std::vector. A status of another size is dropped without an error.
extern "C++" void tavix::netsdk::DeliverGpsStatus(int32_t login, const std::vector<uint8_t>& status) {
  if (status.size() != sizeof(NetSdkGpsStatus)) return;
  NetSdkGpsStatus copy;
  std::memcpy(copy.bytes, status.data(), sizeof copy.bytes);
  // The lock is held while the callback runs. The callback must therefore not call
  // NetSdk_Ordinal114, which takes the same non-recursive mutex on the same thread.
  std::lock_guard<std::mutex> lock(g_gpsMutex);
  if (g_gpsCallback) g_gpsCallback(login, copy, g_gpsUser);
}

// There is one callback for all logins, and a new one replaces the old. A null callback ends
// delivery. Because the lock is shared with delivery, the previous callback is no longer running
// once this returns.
int32_t NetSdk_Ordinal114(NetSdkGpsCallback callback, intptr_t user) {
  std::lock_guard<std::mutex> lock(g_gpsMutex);
  g_gpsCallback = callback;
  g_gpsUser = user;
  return Succeed();
}

// Sends a record that starts with three 32-bit values: the switch, the keep time and the interval.
// With value 0 both times are sent as 0, whatever the caller passed.
int32_t NetSdk_Ordinal117(int32_t login, int32_t value, intptr_t keepTime, intptr_t interval) {
  if (value != 0 && value != 1) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  std::vector<uint8_t> record(host::kGpsSubscriptionSize, 0);
  devproto::WriteU32(record.data(), static_cast<uint32_t>(value));
  // intptr_t can be wider than the field, so the value is clamped before the cast: -5 becomes 0,
  // and 5000000000 becomes 2147483647 instead of losing its upper bits.
  devproto::WriteU32(record.data() + 4, value ? static_cast<uint32_t>(std::clamp<intptr_t>(keepTime, 0, INT32_MAX)) : 0);
  devproto::WriteU32(record.data() + 8, value ? static_cast<uint32_t>(std::clamp<intptr_t>(interval, 0, INT32_MAX)) : 0);
  auto session = Session(login);
  if (!session) return 0;
  const int32_t code = session->SetConfig(host::kGpsSubscription, devproto::kDeviceWide, record, Deadline(0));
  return code == NETSDK_NOERROR ? Succeed() : FailWith(code);
}

// Needs no login: it opens its own connection, sends the name in one packet and waits for one
// reply. The address buffer must hold kDdnsAddressBytes, as no length is passed.
int32_t NetSdk_QueryDdnsAddress(const char* server, uint16_t port, const char* name, int32_t nameLength,
                                int32_t /*reserved1*/, int32_t /*reserved2*/, char* address) {
  if (address) address[0] = '\0';
  if (!server || !*server || port == 0 || !name || nameLength <= 0 ||
      static_cast<size_t>(nameLength) > devproto::kMaxCardTextBytes || !address) {
    return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  }
  const int waitMs = SdkContext::Instance().WaitMs(0);
  // Taken before connecting, so the time spent on the connection counts against the wait for the
  // reply. Of 5000 ms, a connection that takes 2000 leaves 3000.
  const int64_t deadline = tavix::platform::MonotonicMs() + waitMs;
  tavix::netsdk::SocketLink link;
  switch (link.Connect(server, port, waitMs)) {
    case tavix::netsdk::SocketLink::ConnectResult::Connected: break;
    case tavix::netsdk::SocketLink::ConnectResult::TimedOut: return FailWith(NETSDK_ERR_TIMEOUT);
    default: return FailWith(NETSDK_ERR_CONNECT);
  }
  Packet request(devproto::cmd::kDdnsQuery);
  // The name ends at its NUL or at nameLength, whichever comes first, so it need not be
  // terminated.
  request.SetBody(reinterpret_cast<const uint8_t*>(name), strnlen(name, static_cast<size_t>(nameLength)));
  if (!link.SendAll(request.Serialize())) return FailWith(NETSDK_ERR_LINK_LOST);
  devproto::PacketSplitter splitter;
  Packet reply;
  std::vector<uint8_t> buffer(4096);
  // A reply may arrive in pieces. The splitter is asked first on each turn, and the socket is read
  // only while it has no complete packet.
  while (true) {
    const auto state = splitter.Next(reply);
    if (state == devproto::PacketSplitter::State::Ready) break;
    if (state == devproto::PacketSplitter::State::Failed) {
      TAVIX_LOG_WARN(std::string("DDNS reply from ") + server + " refused: " + splitter.failure());
      return FailWith(NETSDK_ERR_MALFORMED);
    }
    const int64_t left = deadline - tavix::platform::MonotonicMs();
    // The remaining time is worked out anew each turn, so a slow trickle of bytes can't stretch
    // the wait. Returning here also keeps a negative timeout from poll, which would wait without
    // limit.
    if (left <= 0) return FailWith(NETSDK_ERR_TIMEOUT);
    pollfd p{link.fd(), POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return FailWith(NETSDK_ERR_TIMEOUT);
    // A poll error is turned into -1, so it ends like a failed recv or a recv of 0, which means
    // the peer has closed the connection.
    const ssize_t n = ready > 0 ? recv(link.fd(), buffer.data(), buffer.size(), 0) : -1;
    if (n <= 0) return FailWith(NETSDK_ERR_LINK_LOST);
    splitter.Feed(buffer.data(), static_cast<size_t>(n));
  }
  // The limit is exclusive to leave room for the terminator: 1023 bytes is the longest text
  // accepted. An inner NUL is refused because the caller would see a shortened address. These
  // checks come before the result code is looked at.
  if (reply.command() != devproto::cmd::kDdnsQuery || reply.body().size() >= kDdnsAddressBytes ||
      std::find(reply.body().begin(), reply.body().end(), 0) != reply.body().end()) {
    TAVIX_LOG_WARN(std::string("DDNS reply from ") + server + " refused: not an address text");
    return FailWith(NETSDK_ERR_MALFORMED);
  }
  if (reply.result() != devproto::ResultCode::Ok) return FailWith(tavix::netsdk::ErrorFromResult(reply.result()));
  if (reply.body().empty()) return FailWith(NETSDK_ERR_NO_DATA);
  std::memcpy(address, reply.body().data(), reply.body().size());
  address[reply.body().size()] = '\0';
  return Succeed();
}

}  // extern "C"
