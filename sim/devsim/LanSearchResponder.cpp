/*
 * Plays the answering side of a LAN search for a list of device profiles over one UDP socket.
 * Start binds the socket and launches a thread in Run, which hands each datagram to Answer and
 * sends the replies back to the sender. Answer works on the profiles under mutex_, so Device can
 * copy one from another thread while an address change is being made. Stop wakes the thread
 * through stop_ and joins it before closing the socket.
 */
#include "sim/devsim/LanSearchResponder.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "platform/Log.h"
#include "sdk/devproto/SearchPackets.h"
#include "sim/devsim/SocketUtil.h"

namespace tavix::devsim {

using namespace devproto;

namespace {

// A mask is valid when its ones are contiguous from the top and it is not empty.
bool IsValidMask(uint32_t networkOrder) {
  const uint32_t m = ntohl(networkOrder);
  return m != 0 && ((~m + 1) & ~m) == 0;
}

bool IsUsableAddress(uint32_t networkOrder) {
  const uint32_t a = ntohl(networkOrder);
  return a != 0 && a != 0xFFFFFFFFu;
}

}  // namespace

LanSearchResponder::LanSearchResponder(Settings settings, std::vector<DeviceProfile> devices)
    : settings_(std::move(settings)), devices_(std::move(devices)) {}

LanSearchResponder::~LanSearchResponder() { Stop(); }

bool LanSearchResponder::Start() {
  if (thread_.joinable()) return true;
  if (!stop_.valid()) {
    TAVIX_LOG_ERROR("LAN search: no wake-up descriptor");
    return false;
  }
  socket_ = OpenUdpSocket(settings_.address, settings_.port, &boundPort_);
  if (socket_ < 0) {
    TAVIX_LOG_ERROR("LAN search: cannot bind " + settings_.address + ":" + std::to_string(settings_.port));
    return false;
  }
  // A signal left from an earlier Stop would end the new thread at its first poll.
  stop_.Clear();
  thread_ = std::thread([this] { Run(); });
  return true;
}

void LanSearchResponder::Stop() {
  if (thread_.joinable()) {
    // Run polls without a timeout, so the signal has to come before the join.
    stop_.Signal();
    thread_.join();
  }
  CloseSocket(socket_);
}

DeviceProfile LanSearchResponder::Device(size_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return index < devices_.size() ? devices_[index] : DeviceProfile{};
}

void LanSearchResponder::Run() {
  std::vector<uint8_t> buffer(kMaxDatagramSize);
  while (true) {
    pollfd fds[2] = {{socket_, POLLIN, 0}, {stop_.fd(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    // Looked at before the socket, so a stop wins over datagrams still waiting.
    if (fds[1].revents & POLLIN) return;
    if (!(fds[0].revents & POLLIN)) continue;
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    const ssize_t n = recvfrom(socket_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n <= 0) continue;
    for (const std::vector<uint8_t>& reply : Answer(buffer.data(), static_cast<size_t>(n))) {
      sendto(socket_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
    }
  }
}

std::vector<std::vector<uint8_t>> LanSearchResponder::Answer(const uint8_t* data, size_t size) {
  std::vector<std::vector<uint8_t>> replies;
  Result<SearchDatagram> datagram = ParseDatagram(data, size);
  if (!datagram) {
    ++refused_;
    TAVIX_LOG_WARN("LAN search: datagram refused: " + datagram.what());
    return replies;
  }
  const SearchDatagram& d = *datagram;
  // Held to the end of the call: findByTag returns a pointer into devices_.
  std::lock_guard<std::mutex> lock(mutex_);
  auto findByTag = [&]() -> DeviceProfile* {
    for (DeviceProfile& device : devices_) {
      if (device.Tag() == d.tag) return &device;
    }
    return nullptr;
  };

  switch (d.command()) {
    case cmd::kGetConfig: {  // search query
      if (!d.body.empty() || !d.tag.empty()) break;
      const uint8_t subCode = d.header[16];
      if (subCode != kSearchText && subCode != kSearchBinary) break;
      // Counts the query once, however many devices reply.
      ++queries_;
      for (const DeviceProfile& device : devices_) {
        Result<std::vector<uint8_t>> reply =
            subCode == kSearchText ? EncodeTextSearchReply(device.SearchTextFields(), device.Tag())
                                   : EncodeBinarySearchReply(device.NetConfig(), device.Tag());
        if (reply) replies.push_back(std::move(*reply));
      }
      break;
    }
    case cmd::kLogin: {
      DeviceProfile* device = findByTag();
      // A tag that matches no device gets silence, not a refusal.
      if (!device) break;
      Result<LanLogin> login = DecodeLanLogin(d);
      LanLoginReply reply{0, 0, d.tag};
      if (!login) {
        ++refused_;
        TAVIX_LOG_WARN("LAN search: login refused: " + login.what());
        reply.status = static_cast<uint8_t>(LoginStatus::Refused);
        reply.reason = static_cast<uint8_t>(LoginRefusal::Other);
      } else if (!device->CheckCredentials(login->user, login->password)) {
        reply.status = static_cast<uint8_t>(LoginStatus::Refused);
        // The right user name with a wrong password gives WrongPassword; any other name gives
        // UnknownUser. Neither adds to refused_, which counts what could not be decoded.
        reply.reason = static_cast<uint8_t>(login->user == device->user ? LoginRefusal::WrongPassword
                                                                         : LoginRefusal::UnknownUser);
      }
      if (auto bytes = EncodeLanLoginReply(reply)) replies.push_back(std::move(*bytes));
      break;
    }
    case cmd::kSetConfig: {
      if (IsModifyReply(d)) break;  // a reply, possibly our own: never answered
      DeviceProfile* device = findByTag();
      if (!device) break;
      Result<DeviceNetConfig> config = DecodeModifyRequest(d);
      uint8_t result = 0;
      if (!config) {
        ++refused_;
        TAVIX_LOG_WARN("LAN search: address change refused: " + config.what());
        result = 3;
      } else if (device->addressLocked) {
        // The lock is tested before the values, so a locked device answers 4 even to a bad mask.
        result = 4;
      } else if (!IsUsableAddress(config->address()) || !IsValidMask(config->mask())) {
        result = 3;
      } else {
        // Reached only after every check, and under the lock, so Device never copies a half-made
        // change.
        device->address = config->address();
        device->mask = config->mask();
        device->gateway = config->gateway();
      }
      if (auto bytes = EncodeModifyReply(result, d.tag)) replies.push_back(std::move(*bytes));
      break;
    }
    default:
      break;  // replies and unknown datagrams are not answered
  }
  return replies;
}

}  // namespace tavix::devsim
