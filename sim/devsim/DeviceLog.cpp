/*
 * Keeps a device's log entries sorted by time and turns a query packet into reply packets.
 * Construction seeds the current day, AddHistory feeds generated events through Add, and Add finds
 * each entry's place by time, so EntriesOf and Answer can walk the vector without sorting. The
 * entries are shared between callers: Add, Clear, size, EntriesOf and Answer each take mutex_
 * themselves, and AddHistory relies on Add for it.
 */
#include "sim/devsim/DeviceLog.h"

#include <algorithm>
#include <ctime>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "sdk/devproto/LogTypes.h"
#include "sim/devsim/RecordingSchedule.h"

namespace tavix::devsim {

using devproto::LogEntry;
using devproto::Packet;
using devproto::ResultCode;

namespace {

// Events of the history, by page code (devproto::WireLogType gives the wire code).
struct HistoryEvent {
  // A page code, not what an entry stores: AddHistory passes it through WireLogType first.
  int32_t code;
  const char* text;
};
constexpr HistoryEvent kHistoryEvents[] = {
    {0, "Normal Reboot"},           {256, "Save Config: Net Config"}, {516, "Format HDD 1"},
    {773, "Motion Detect On ch 1"}, {774, "Motion Detect Off ch 1"},  {776, "Network Disconnect"},
    {1025, "Start Record ch 1"},    {1026, "Stop Record ch 1"},       {1280, "User Login: admin"},
    {1281, "User Logout: admin"},   {1536, "Clear Log"},              {1794, "Record Playback ch 2"},
    {devproto::kPageTimeUpdate, "Time Update"},
};

// Compares whole times as seconds; two entries of the same second are equal, neither being
// earlier.
bool Earlier(const devproto::DeviceTime& a, const devproto::DeviceTime& b) {
  return RecordingSchedule::ToLocalSeconds(a) < RecordingSchedule::ToLocalSeconds(b);
}

}  // namespace

DeviceLog::DeviceLog() {
  const time_t now = platform::WallTime();
  tm local{};
  localtime_r(&now, &local);
  // timegm reads the local fields as if they were UTC, so cutting to a multiple of 86400 gives
  // local midnight. At 15:30 local time it drops 55800 seconds.
  const int64_t midnight = static_cast<int64_t>(timegm(&local)) / 86400 * 86400;
  // Must stay in ascending order, because the loop below appends without sorting. The plain hex
  // types are already wire codes; 1280 is a page code and is converted.
  const struct {
    int64_t at;
    uint32_t type;
    const char* text;
  } defaults[] = {{60, 0x100, "System start"}, {120, devproto::WireLogType(1280), "Login admin"}, {180, 0x500, "Record start"}};
  for (const auto& d : defaults) entries_.push_back({RecordingSchedule::FromLocalSeconds(midnight + d.at), d.type, d.text});
}

// Must not hold mutex_ while calling Add, which locks it; std::mutex is not recursive. A second
// call adds the same entries again.
void DeviceLog::AddHistory() {
  constexpr size_t kinds = sizeof kHistoryEvents / sizeof kHistoryEvents[0];
  for (const auto& [year, count] : {std::pair{2024, kHistory2024}, std::pair{2025, kHistory2025}}) {
    for (size_t i = 0; i < count; ++i) {
      const HistoryEvent& e = kHistoryEvents[i % kinds];
      LogEntry entry;
      // Spreads entries over the year by remainders; days stop at 28 so that each date exists in
      // any month. For i = 13: month 2, day 2, 19:49:13, with event 13 % 13 = 0, "Normal Reboot".
      // The times don't come in order, so Add has to sort them in.
      entry.time = {year, static_cast<int>(1 + i % 12), static_cast<int>(1 + i / 12 % 28), static_cast<int>(i * 7 % 24),
                    static_cast<int>(i * 13 % 60), static_cast<int>(i % 60)};
      entry.type = devproto::WireLogType(e.code);
      entry.text = std::string(e.text) + " #" + std::to_string(year) + "-" + std::to_string(i + 1);
      Add(entry);
    }
  }
}

std::vector<LogEntry> DeviceLog::EntriesOf(int year) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<LogEntry> found;
  for (const LogEntry& e : entries_) {
    if (e.time.year == year) found.push_back(e);
  }
  return found;
}

void DeviceLog::Add(const LogEntry& entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  // upper_bound places an entry after those of the same second, so equal times keep the order in
  // which they were added.
  auto at = std::upper_bound(entries_.begin(), entries_.end(), entry,
                             [](const LogEntry& a, const LogEntry& b) { return Earlier(a.time, b.time); });
  entries_.insert(at, entry);
}

void DeviceLog::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

size_t DeviceLog::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

std::vector<Packet> DeviceLog::Answer(const Packet& request) const {
  auto query = devproto::DecodeDeviceLogQuery(request);
  // One packet without entries that carries only a result; if even that can't be encoded, a bare
  // reply takes its place.
  auto single = [](ResultCode result) {
    devproto::DeviceLogReply reply;
    reply.result = result;
    auto packet = devproto::EncodeDeviceLogReply(reply);
    return std::vector<Packet>{packet ? *packet : devproto::MakeBareReply(devproto::cmd::kDeviceLogReply, result)};
  };
  if (!query) {
    TAVIX_LOG_WARN("device server: log query refused: " + query.what());
    return single(ResultCode::InvalidParameter);
  }
  const int64_t from = RecordingSchedule::ToLocalSeconds(query->start);
  const int64_t to = RecordingSchedule::ToLocalSeconds(query->end);
  std::vector<LogEntry> found;
  {
    // The lock covers only the copying of matches; encoding works on the copies.
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t limit = devproto::kMaxDeviceLogPackets * devproto::kMaxLogEntriesPerPacket;
    for (const LogEntry& e : entries_) {
      const int64_t at = RecordingSchedule::ToLocalSeconds(e.time);
      // Both ends of the span count as inside; a start after the end matches nothing and gives the
      // empty Ok reply.
      if (at < from || at > to) continue;
      // The category of a type code is its second byte.
      if (query->logType != 0 && ((e.type >> 8) & 0xff) != query->logType) continue;
      // Entries are in time order, so a full result keeps the earliest matches and drops the later
      // ones.
      if (found.size() == limit) break;
      found.push_back(e);
    }
  }
  if (found.empty()) return single(ResultCode::Ok);
  std::vector<Packet> packets;
  for (size_t i = 0; i < found.size(); i += devproto::kMaxLogEntriesPerPacket) {
    devproto::DeviceLogReply reply;
    const size_t end = std::min(found.size(), i + devproto::kMaxLogEntriesPerPacket);
    reply.entries.assign(found.begin() + static_cast<std::ptrdiff_t>(i), found.begin() + static_cast<std::ptrdiff_t>(end));
    // Set only on the packet that reaches the end of the matches.
    reply.last = end == found.size();
    auto packet = devproto::EncodeDeviceLogReply(reply);
    // Packets already built are dropped, so the answer is either complete or a single Failed.
    if (!packet) return single(ResultCode::Failed);
    packets.push_back(std::move(*packet));
  }
  return packets;
}

}  // namespace tavix::devsim
