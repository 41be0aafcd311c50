// The device's GPS reports: while record 636 is on, a 136-byte status every interval on
// each logged-in main link, until the keep time has passed.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/HostRecords.h"
#include "sdk/devproto/Protocol.h"
#include "sim/devsim/DeviceServer.h"

namespace tavix::devsim {

namespace {

namespace host = devproto::host;
// The loop reads the subscription this often, so a change is noticed, and a due report sent, up to
// about this much late.
constexpr int kGpsPollMs = 100;

// 30°30′N 120°30′E at 10,000 units an hour until a status is set.
std::vector<uint8_t> DefaultStatus() {
  std::vector<uint8_t> status(host::kGpsStatusSize, 0);
  // Degrees are shifted to be positive and counted in millionths: 120.5 east becomes 300,500,000
  // and 30.5 north becomes 120,500,000.
  const double longitude = (120.5 + 180) * 1e6, latitude = (30.5 + 90) * 1e6, speed = 10000;
  std::memcpy(&status[80], &longitude, 8);
  std::memcpy(&status[88], &latitude, 8);
  std::memcpy(&status[112], &speed, 8);
  return status;
}

// Writes local time over the first 24 bytes, so a time given to SetGpsStatus never reaches a
// client.
void StampTime(std::vector<uint8_t>& status) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  const int32_t fields[6] = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
  for (int i = 0; i < 6; ++i) devproto::WriteU32(&status[4 * i], static_cast<uint32_t>(fields[i]));
}

}  // namespace

bool DeviceServer::SetGpsStatus(std::vector<uint8_t> status) {
  if (status.size() != host::kGpsStatusSize) return false;
  std::lock_guard<std::mutex> lock(gpsMutex_);
  gpsStatus_ = std::move(status);
  return true;
}

// Takes gpsMutex_ and then mutex_, one after the other and never together; the caller must hold
// neither.
size_t DeviceServer::SendGpsReport() {
  std::vector<uint8_t> status;
  {
    std::lock_guard<std::mutex> lock(gpsMutex_);
    status = gpsStatus_.empty() ? DefaultStatus() : gpsStatus_;
  }
  StampTime(status);
  devproto::Packet packet(devproto::cmd::kGpsReport);
  packet.SetBody(std::move(status));
  // The shared pointers keep the links alive while packets go out without mutex_, so a slow client
  // does not hold up the rest of the server.
  std::vector<std::shared_ptr<Link>> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& link : links_) {
      if (link->loggedIn && link->mediaKind.load() == 0) targets.push_back(link);
    }
  }
  size_t sent = 0;
  for (const auto& link : targets) sent += SendTo(*link, packet) ? 1 : 0;
  return sent;
}

void DeviceServer::GpsLoop() {
  std::vector<uint8_t> seen;     // the subscription last read
  int64_t started = 0, last = 0;  // monotonic ms
  std::unique_lock<std::mutex> lock(gpsMutex_);
  while (!gpsStop_) {
    // Comes back early only for a stop; otherwise the time-out is the poll tick.
    gpsWake_.wait_for(lock, std::chrono::milliseconds(kGpsPollMs), [this] { return gpsStop_; });
    if (gpsStop_) break;
    // SendGpsReport locks gpsMutex_ itself, so holding it here would deadlock.
    lock.unlock();
    const std::vector<uint8_t> record =
        config_.Get(host::kGpsSubscription, devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch()).count();
    // Bytes are compared, so writing the same record again does not restart the keep time.
    if (record != seen) {  // a new subscription starts its keep time and reports at once
      seen = record;
      started = now;
      // Far enough back that any interval has passed, yet halved so that now - last cannot
      // overflow.
      last = INT64_MIN / 2;
    }
    if (record.size() == host::kGpsSubscriptionSize && devproto::ReadU32(&record[0]) == 1) {
      // Widened before the multiplication, as 5,000,000 seconds in milliseconds no longer fits 32
      // bits. A keep time of 0 still gives one report, on the tick that first sees the record.
      const int64_t keepMs = int64_t{devproto::ReadU32(&record[4])} * 1000;
      // An interval of 0 counts as one second. With a keep time of 12 and an interval of 5,
      // reports go out near 0, 5 and 10 seconds.
      const int64_t intervalMs = std::max<int64_t>(1, devproto::ReadU32(&record[8])) * 1000;
      if (now - started <= keepMs && now - last >= intervalMs) {
        last = now;
        SendGpsReport();
      }
    }
    lock.lock();
  }
}

}  // namespace tavix::devsim
