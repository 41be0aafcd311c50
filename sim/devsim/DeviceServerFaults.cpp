// The device server's fault helpers: malformed and oversized packets, links cut after a
// number of bytes, links no longer read, requests left unanswered and media binds left
// unanswered.
#include <poll.h>

#include <cerrno>
#include <chrono>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sim/devsim/DeviceServer.h"

namespace tavix::devsim {

std::vector<uint8_t> DeviceServer::MalformedPacket() {
  // An alarm report of the external-alarm command (56-byte body) carrying 3 bytes.
  devproto::Packet packet(devproto::cmd::kAlarmAnswer);
  packet.SetU8(8, 2);
  packet.SetU32(12, 0x1100);
  packet.SetBody(std::vector<uint8_t>{1, 2, 3});
  return packet.Serialize();
}

std::vector<uint8_t> DeviceServer::OversizedPacket() {
  // The header announces one byte more than a packet may hold; a few body bytes follow.
  std::vector<uint8_t> bytes(devproto::kHeaderSize + 16, 0);
  bytes[0] = devproto::cmd::kNotification;
  bytes[1] = 1;
  devproto::WriteU32(&bytes[4], static_cast<uint32_t>(devproto::kMaxBodySize + 1));
  bytes[12] = devproto::kind::kExternalAlarm;
  return bytes;
}

size_t DeviceServer::SendMalformed() { return SendRaw(MalformedPacket()); }

size_t DeviceServer::SendOversized() { return SendRaw(OversizedPacket()); }

void DeviceServer::DropAfterBytes(std::optional<uint64_t> bytes) {
  std::vector<std::shared_ptr<Link>> links;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dropAfter_ = bytes;
    links = links_;
  }
  if (!bytes) return;
  for (const auto& link : links) {
    std::lock_guard<std::mutex> lock(link->sendMutex);
    if (link->closed) continue;
    link->sendBudget = *bytes;
    if (*bytes == 0) CutLink(*link);
  }
}

size_t DeviceServer::StopReading() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& link : links_) link->deaf = true;
  return links_.size();
}

void DeviceServer::SwallowRequests(uint8_t command, size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (count == 0) {
    swallow_.erase(command);
  } else {
    swallow_[command] = count;
  }
}

bool DeviceServer::Swallow(const devproto::Packet& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = swallow_.find(request.command());
  if (it == swallow_.end()) return false;
  if (--it->second == 0) swallow_.erase(it);
  return true;
}

void DeviceServer::HoldMediaBinds(bool hold) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (hold) bindRelease_.Clear();
    holdBinds_ = hold;
    if (!hold) bindRelease_.Signal();
  }
  changed_.notify_all();
}

bool DeviceServer::WaitForHeldMediaBinds(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return heldBinds_ >= count; });
}

void DeviceServer::AwaitMediaBindRelease() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!holdBinds_) return;
    ++heldBinds_;
  }
  changed_.notify_all();
  pollfd fds[2] = {{bindRelease_.fd(), POLLIN, 0}, {wake_.fd(), POLLIN, 0}};  // lifted, or stopping
  while (poll(fds, 2, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace tavix::devsim
