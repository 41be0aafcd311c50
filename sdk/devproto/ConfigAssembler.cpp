/*
 * Joins fragments by appending them to record_ while command, channel, total and position match
 * what the first one fixed. The state goes from idle to active to complete, and Reset() brings it
 * back to idle after a refusal, after TakeRecord(), or when a fragment follows a complete record
 * that was not taken.
 */
#include "sdk/devproto/ConfigAssembler.h"

#include <utility>

namespace tavix::devproto {

ConfigAssembler::ConfigAssembler(uint32_t maxTotal) : maxTotal_(maxTotal) {}

void ConfigAssembler::Reset() {
  active_ = false;
  complete_ = false;
  command_ = 0;
  channel_ = kDeviceWide;
  total_ = 0;
  record_.clear();
}

ConfigAssembler::Status ConfigAssembler::Add(const ConfigFragment& f) {
  if (complete_) Reset();
  // A total of 0 with data is a whole record in one piece (the proxy's empty answer).
  const uint32_t total = f.total == 0 ? static_cast<uint32_t>(f.data.size()) : f.total;
  if (!active_) {
    // The total is checked before reserve(), so an announced size above maxTotal_ allocates
    // nothing.
    if (f.offset != 0 || total > maxTotal_ || f.data.size() > kMaxConfigFragment || f.data.size() > total) {
      Reset();
      return Status::Refused;
    }
    active_ = true;
    command_ = f.command;
    channel_ = f.channel;
    total_ = total;
    record_.reserve(total);
  } else if (f.command != command_ || f.channel != channel_ || total != total_ || f.offset != record_.size() ||
             f.data.size() > kMaxConfigFragment || f.data.size() > total_ - record_.size() || f.data.empty()) {
    Reset();
    return Status::Refused;
  }
  record_.insert(record_.end(), f.data.begin(), f.data.end());
  // A total of 0 without data completes here at once, with an empty record.
  if (record_.size() < total_) return Status::Incomplete;
  complete_ = true;
  return Status::Complete;
}

std::vector<uint8_t> ConfigAssembler::TakeRecord() {
  // A partial record stays in place, so collecting can go on after an early call.
  if (!complete_) return {};
  std::vector<uint8_t> record = std::move(record_);
  Reset();
  return record;
}

}  // namespace tavix::devproto
