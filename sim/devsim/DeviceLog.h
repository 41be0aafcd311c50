#pragma once
// The operation log of a simulated device and its answer to the device log query
// (0xA2 -> up to 21 packets 0xB2). Entries are kept in time order; a query picks those of
// its span and type (0: every type) and sends at most as many as 21 packets hold.
#include <cstdint>
#include <mutex>
#include <vector>

#include "sdk/devproto/Packet.h"
#include "sdk/devproto/RecordPackets.h"

namespace tavix::devsim {

class DeviceLog {
 public:
  // A new log holds a few entries of the current day (a start, a login, a record start).
  DeviceLog();

  // Adds the history of a device in service: kHistory2024 entries in 2024 and
  // kHistory2025 in 2025, events of every category (wire codes of sdk/devproto/LogTypes.h).
  void AddHistory();
  static constexpr size_t kHistory2024 = 480;
  static constexpr size_t kHistory2025 = 600;
  // The entries whose time lies in a year.
  std::vector<devproto::LogEntry> EntriesOf(int year) const;

  void Add(const devproto::LogEntry& entry);
  void Clear();
  size_t size() const;

  std::vector<devproto::Packet> Answer(const devproto::Packet& request) const;

 private:
  mutable std::mutex mutex_;
  std::vector<devproto::LogEntry> entries_;  // guarded by mutex_; in time order
};

}  // namespace tavix::devsim
