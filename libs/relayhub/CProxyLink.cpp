/*
 * Carries one connection of the proxy, either the listening socket or a client link; which of
 * server_ and client_ exists is fixed at construction, and the methods test for it. Received bytes
 * go through OnReceive into a packet splitter, and OnIdle later takes out one whole packet at a
 * time and hands it to the registry. Accepted sockets and disconnects go to the registry as well.
 * Listen or Attach has to store the registry first, since without one these callbacks hand nothing
 * on. bufferMutex_ guards the splitter and the broken flag, peerMutex_ the peer address.
 */
#include "libs/relayhub/internal/CProxyLink.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <unordered_set>

#include "libs/relayhub/internal/CLinkRegistry.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Random.h"

namespace tavix::relayhub {

namespace {

// Link ids are the login ids clients quote in their media binds: unique among the live
// links of the process, and not guessable from one another.
std::mutex& IdMutex() {
  static std::mutex mutex;
  return mutex;
}
std::unordered_set<uint32_t>& LiveIds() {
  static std::unordered_set<uint32_t> ids;  // guarded by IdMutex()
  return ids;
}

// 0 when the system's random source cannot be read: such a link is refused at attach.
uint32_t TakeLinkId() {
  std::lock_guard<std::mutex> lock(IdMutex());
  uint32_t id = 0;
  // A draw of 0 ends the loop as a failure, while an id in use is drawn again: if 7 is live and
  // comes up, the next draw decides. 0 never enters the set, which lets it mean "no id" elsewhere.
  do {
    id = platform::RandomU32();
  } while (id != 0 && LiveIds().count(id) != 0);
  if (id == 0) {
    TAVIX_LOG_ERROR("proxy: no link id: the system's random source cannot be read");
    return 0;
  }
  LiveIds().insert(id);
  return id;
}

void GiveLinkId(uint32_t id) {
  std::lock_guard<std::mutex> lock(IdMutex());
  LiveIds().erase(id);
}

// Per thread, the link whose callback is running there, or null outside of one.
thread_local const CProxyLink* t_inNotice = nullptr;

// Restores the previous link instead of null, so callbacks may nest: if A's OnIdle leads to B's
// OnDisconnect on the same thread, the mark goes A, B, A.
struct NoticeScope {
  explicit NoticeScope(const CProxyLink* link) : previous(t_inNotice) { t_inNotice = link; }
  ~NoticeScope() { t_inNotice = previous; }
  const CProxyLink* previous;
};

}  // namespace

CProxyLink::CProxyLink(relaynet::CNetEngine* engine, Kind kind)
    : engine_(engine), ownId_(TakeLinkId()), createdMs_(platform::MonotonicMs()), linkId_(ownId_) {
  // The connection object exists from the start, so timer steps may visit a link that is
  // still being attached.
  if (kind == kListening) {
    server_ = std::make_unique<relaynet::CTcpServer>(engine_, this);
  } else {
    client_ = std::make_unique<relaynet::CTcpClient>(engine_, this);
  }
}

const CProxyLink* CProxyLink::InNotice() { return t_inNotice; }

CProxyLink::~CProxyLink() {
  if (server_) server_->Close();
  if (client_) client_->Close();
  server_.reset();
  client_.reset();
  // Given back last, so no new link can draw this id while the old connection still exists.
  if (ownId_ != 0) GiveLinkId(ownId_);
}

int CProxyLink::Listen(CLinkRegistry* registry, const char* ip, uint16_t port) {
  if (registry == nullptr || !server_) return -1;
  // Stored before the socket listens, because OnAccept turns a client away while there is no
  // registry.
  registry_ = registry;
  return server_->Listen(ip, port) > 0 ? 1 : -1;
}

int CProxyLink::StopListening() { return server_ ? server_->Close() : 0; }

// Asks the socket itself, so a port picked by the system is reported too; 0 when there is no open
// socket.
uint16_t CProxyLink::boundPort() const {
  const int fd = server_ ? server_->socket() : -1;
  if (fd < 0) return 0;
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

// A link that cannot take the socket closes it here before returning -1. Registry and peer are set
// before the socket is attached, so that callbacks which follow find both.
int CProxyLink::Attach(int socket, const char* peerIp, uint16_t peerPort, CLinkRegistry* registry) {
  if (!client_ || ownId_ == 0) {
    if (socket >= 0) close(socket);
    return -1;
  }
  registry_ = registry;
  SetPeer(peerIp ? peerIp : "", peerPort);
  return client_->Attach(socket, peerIp, peerPort) > 0 ? 1 : -1;
}

int CProxyLink::Send(relaynet::CNetBuffer* buffer) {
  if (!client_ || buffer == nullptr) return -1;
  return client_->Send(0, buffer);
}

int CProxyLink::Send(const uint8_t* data, size_t length) {
  relaynet::CNetBuffer* buffer = relaynet::CNetBuffer::Copy(data, length);
  if (buffer == nullptr) return -1;
  // The reference taken here spans the call and is dropped whatever the result.
  buffer->AddRef();
  const int result = Send(buffer);
  buffer->Release();
  return result;
}

int CProxyLink::Close() { return client_ ? client_->Close() : 1; }

int CProxyLink::OnTimer() { return client_ ? client_->OnTimer() : 1; }

void CProxyLink::SetHeartbeat(const uint8_t* packet, size_t length, int intervalSeconds) {
  if (!client_) return;
  relaynet::CNetBuffer* buffer = relaynet::CNetBuffer::Copy(packet, length);
  if (buffer == nullptr) return;
  buffer->AddRef();
  client_->SetHeartbeat(buffer, intervalSeconds);
  buffer->Release();
}

void CProxyLink::SetRecvTimeoutCheck(bool on) {
  if (client_) client_->SetRecvTimeoutCheck(on);
}

// Shuts the socket down without closing it: traffic ends both ways, but the descriptor stays with
// client_, so its number cannot pass to another socket meanwhile.
void CProxyLink::Drop() {
  const int fd = client_ ? client_->socket() : -1;
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

void CProxyLink::GetPeer(std::string& ip, uint16_t& port) const {
  std::lock_guard<std::mutex> lock(peerMutex_);
  ip = peerIp_;
  port = peerPort_;
}

void CProxyLink::SetPeer(const std::string& ip, uint16_t port) {
  std::lock_guard<std::mutex> lock(peerMutex_);
  peerIp_ = ip.substr(0, 31);
  peerPort_ = port;
}

// ownId_ stays as it was, so the destructor still gives back the id that was taken, even after
// linkId_ has changed.
void CProxyLink::Bind(int role, uint32_t linkId, uint32_t secondId) {
  linkId_ = linkId;
  secondId_ = secondId;
  role_ = role;
}

// Bytes for a broken link are reported as taken and dropped, since a refusal would only have them
// offered again.
int CProxyLink::OnReceive(void*, int, const uint8_t* data, size_t length) {
  std::lock_guard<std::mutex> lock(bufferMutex_);
  if (broken_) return static_cast<int>(length);  // the link is closing; nothing more is read
  // Refused bytes are offered again; a receiver that stays full gets the link closed.
  if (splitter_.buffered() >= devproto::kMaxPacketSize) return -1;
  return splitter_.Feed(data, length) ? static_cast<int>(length) : -1;
}

// Gives the packet size, 0 when no whole packet is there, or -1 when the stream cannot go on. The
// -1 comes once: broken_ makes later calls return 0, so OnIdle logs and drops the link a single
// time.
int CProxyLink::ExtractPacket(uint8_t* out, size_t capacity) {
  std::lock_guard<std::mutex> lock(bufferMutex_);
  if (broken_) return 0;
  devproto::Packet packet;
  switch (splitter_.Next(packet)) {
    case devproto::PacketSplitter::State::NeedMore:
      return 0;
    case devproto::PacketSplitter::State::Failed:
      broken_ = true;
      return -1;
    case devproto::PacketSplitter::State::Ready:
      break;
  }
  if (out == nullptr || packet.size() > capacity) {
    broken_ = true;
    return -1;
  }
  // With a 32-byte header and a 100-byte body, the body lands at out + 32 and the result is 132.
  std::memcpy(out, packet.header().data(), devproto::kHeaderSize);
  if (!packet.body().empty()) std::memcpy(out + devproto::kHeaderSize, packet.body().data(), packet.body().size());
  return static_cast<int>(packet.size());
}

// Hands on at most one packet a call and returns 0 after doing so, otherwise 1. bufferMutex_ is
// already free when the registry gets the packet, so its handling does not block OnReceive.
int CProxyLink::OnIdle(void*, int, uint8_t* scratch, size_t capacity) {
  NoticeScope scope(this);
  CLinkRegistry* registry = registry_.load();
  if (registry == nullptr) return 1;
  const int length = ExtractPacket(scratch, capacity);
  if (length == 0) return 1;
  if (length < 0) {
    std::string ip;
    uint16_t port = 0;
    GetPeer(ip, port);
    // The byte stream cannot be trusted after a header it cannot hold: the link closes.
    TAVIX_LOG_WARN("proxy link from " + ip + ":" + std::to_string(port) +
                   " closed: a packet header declares more than the packet buffer holds");
    Drop();
    return 1;
  }
  registry->HandleClientPacket(this, scratch, static_cast<size_t>(length));
  return 0;
}

int CProxyLink::OnAccept(void*, int socket, const char* peerIp, uint16_t peerPort) {
  CLinkRegistry* registry = registry_.load();
  if (registry == nullptr) return 1;
  return registry->AcceptClient(socket, peerIp, peerPort);
}

void CProxyLink::OnDisconnect(void*, int) {
  NoticeScope scope(this);
  if (CLinkRegistry* registry = registry_.load()) registry->RemoveLink(this);
}

}  // namespace tavix::relayhub
