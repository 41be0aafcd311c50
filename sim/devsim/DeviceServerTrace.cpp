// The trace of what a simulated device saw: connection tests, logins, the requests of its
// logged-in main links and their ends, for tests that check a client's order of requests.
#include <chrono>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sdk/devproto/SessionPackets.h"
#include "sim/devsim/DeviceServer.h"

namespace tavix::devsim {

namespace cmd = devproto::cmd;

// Takes mutex_ itself, so a caller must not already hold it.
void DeviceServer::Trace(std::string entry) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A full trace keeps its earliest entries and drops new ones, so a test that waits for an
    // entry after kMaxTraceEntries runs into its time-out.
    if (trace_.size() < kMaxTraceEntries) trace_.push_back(std::move(entry));
  }
  // Notified after the lock is released, so a woken WaitForTrace can take mutex_ without waiting
  // for this thread.
  changed_.notify_all();
}

// A request whose body does not decode leaves no entry, and heartbeats are left out because they
// would mix into the order a test compares.
void DeviceServer::TraceRequest(const devproto::Packet& request) {
  switch (request.command()) {
    case cmd::kHeartbeat:
      return;
    case cmd::kGetConfig: {
      auto query = devproto::DecodeGetConfig(request);
      // Only the piece at offset 0 is noted, so a record read in several pieces gives one entry.
      if (query && query->offset == 0) Trace("config " + std::to_string(query->command));
      return;
    }
    case cmd::kSetConfig: {
      auto fragment = devproto::DecodeSetConfig(request);
      if (fragment && fragment->offset == 0) Trace("set config " + std::to_string(fragment->command));
      return;
    }
    case cmd::kStateQuery: {
      auto type = devproto::DecodeStateQuery(request);
      if (type) Trace("state " + std::to_string(*type));
      return;
    }
    case cmd::kNamesQuery: {
      auto kind = devproto::DecodeNamesQuery(request);
      if (kind) Trace("names " + std::to_string(static_cast<int>(*kind)));
      return;
    }
    case cmd::kSubscribe: {
      auto subscription = devproto::DecodeSubscribe(request);
      if (subscription) {
        Trace(std::string(subscription->stop ? "unsubscribe " : "subscribe ") +
              std::to_string(subscription->kind));
      }
      return;
    }
    case cmd::kAlarmSubscribe:
      Trace("alarms");
      return;
    case cmd::kControl: {
      auto control = devproto::DecodeControl(request);
      if (control) Trace("control " + std::to_string(control->type));
      return;
    }
    case cmd::kPlaySeek: {
      auto seek = devproto::DecodePlaySeek(request);
      if (seek) {
        Trace("seek " + std::to_string(seek->channel) + " " + std::to_string(seek->timeOffset) + " " +
              std::to_string(seek->positionKb));
      }
      return;
    }
    default:
      Trace("request " + std::to_string(request.command()));
      return;
  }
}

std::vector<std::string> DeviceServer::trace() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const std::string& entry : trace_) {
    if (!entry.empty()) out.push_back(entry);
  }
  return out;
}

void DeviceServer::ClearTrace() {
  std::lock_guard<std::mutex> lock(mutex_);
  trace_.clear();
  // Raised under the same lock as the clearing, so a holder of mutex_ sees both changes or
  // neither.
  ++traceGeneration_;
  loginUsers_.clear();
}

// Entries already in the trace count, so an entry that came before the call returns true at once;
// to wait for a new one, call ClearTrace first. The whole text must match: "state 1" does not
// match "state 18".
bool DeviceServer::WaitForTrace(const std::string& entry, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    for (const std::string& seen : trace_) {
      if (seen == entry) return true;
    }
    return false;
  });
}

std::vector<std::string> DeviceServer::loginUsers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return loginUsers_;
}

}  // namespace tavix::devsim
