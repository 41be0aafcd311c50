/*
 * Wraps one connection from a registering device, or the listening socket that accepts such
 * connections, and cuts the byte stream into packets. OnAccept creates a link, offers it through
 * the event callback and attaches the socket; OnReceive then fills the buffer and OnIdle takes
 * packets out. A link reports registrations as events until SetCallbacks hands it to a member,
 * which receives packets and losses instead. bufferMutex_ guards the buffer, callbackMutex_ the
 * callbacks and the peer name. Callbacks are copied under the lock but called without it, because
 * they may call back into the link.
 */
#include "libs/enrollee/internal/CDeviceLink.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "libs/enrollee/internal/EnrolleeTypes.h"
#include "libs/enrollee/internal/RegistrationPackets.h"
#include "libs/relayhub/net/CNetBuffer.h"
#include "platform/Log.h"
#include "sdk/devproto/ByteOrder.h"

namespace tavix::enrollee {

namespace {
// fetch_add returns the value before the addition, so the first link gets 1, the next 2.
std::atomic<uint64_t> g_nextSerial{1};
}

CDeviceLink::CDeviceLink(relaynet::CNetEngine* engine)
    : engine_(engine), serial_(g_nextSerial.fetch_add(1)), server_(engine, this), client_(engine, this) {}

CDeviceLink::~CDeviceLink() {
  client_.Close();
  server_.Close();
}

// Works once per link; a second call returns -1. Without a buffer OnReceive discards what comes
// in, so a data link needs this call before it is attached.
int CDeviceLink::AllocBuffers() {
  std::lock_guard<std::mutex> lock(bufferMutex_);
  if (!buffer_.empty()) return -1;
  buffer_.assign(kReceiveBytes, 0);
  write_ = read_ = 0;
  return 1;
}

// The callback is stored before the socket opens, since OnAccept turns connections away while
// there is none.
int CDeviceLink::Listen(const char* ip, uint16_t port, EventCallback callback, void* user) {
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    eventCallback_ = callback;
    eventUser_ = user;
  }
  return server_.Listen(ip, port);
}

int CDeviceLink::StopListening() { return server_.Close(); }

// Asks the socket itself, so a listener opened on port 0 yields the port the system picked. 0
// means no socket or a failed query.
uint16_t CDeviceLink::boundPort() const {
  const int fd = server_.socket();
  if (fd < 0) return 0;
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
  return ntohs(sa.sin_port);
}

// The fields are set before the socket is attached, because data or a disconnect may be reported
// from that moment on.
int CDeviceLink::Attach(int socket, const char* peerIp, uint16_t peerPort, EventCallback callback, void* user,
                        CDeviceLink* listener) {
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    eventCallback_ = callback;
    eventUser_ = user;
    listener_ = listener;
    peer_ = std::string(peerIp ? peerIp : "?") + ":" + std::to_string(peerPort);
  }
  return client_.Attach(socket, peerIp, peerPort);
}

int CDeviceLink::Send(const uint8_t* packet, size_t length) {
  if (packet == nullptr || length == 0) return -1;
  relaynet::CNetBuffer* buffer = relaynet::CNetBuffer::Copy(packet, length);
  if (buffer == nullptr) return -1;
  // This reference keeps the buffer valid for the length of the call, whatever the client does
  // with its own.
  buffer->AddRef();
  const int result = client_.Send(0, buffer);
  buffer->Release();
  return result;
}

int CDeviceLink::SetHeartbeat(const uint8_t* packet, size_t length, int intervalSeconds) {
  relaynet::CNetBuffer* buffer = relaynet::CNetBuffer::Copy(packet, length);
  if (buffer == nullptr) return -1;
  buffer->AddRef();
  const int result = client_.SetHeartbeat(buffer, intervalSeconds);
  buffer->Release();
  return result;
}

int CDeviceLink::OnTimer() { return client_.OnTimer(); }

int CDeviceLink::Close() { return client_.Close(); }

// Hands the link over under one lock: the member callbacks come in and the event callback goes
// out, so RaiseEvent and CheckRegistration do nothing from then on. With null arguments the link
// reports to nobody, which is how a member silences it before closing.
void CDeviceLink::SetCallbacks(LossCallback loss, DataCallback data, void* user) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  lossCallback_ = loss;
  dataCallback_ = data;
  memberUser_ = user;
  eventCallback_ = nullptr;
  eventUser_ = nullptr;
  listener_ = nullptr;
}

std::string CDeviceLink::peer() const {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  return peer_;
}

void CDeviceLink::RaiseEvent(int type, const char* name, int linkIndex) {
  EventCallback callback;
  void* user;
  CDeviceLink* listener;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callback = eventCallback_;
    user = eventUser_;
    listener = listener_;
  }
  if (callback) callback(listener, this, type, name, linkIndex, user);
}

int CDeviceLink::OnReceive(void*, int, const uint8_t* data, size_t length) {
  std::lock_guard<std::mutex> lock(bufferMutex_);
  if (buffer_.empty()) return static_cast<int>(length);  // a listener has no data
  if (write_ + length > buffer_.size()) {
    const size_t unread = write_ - read_;
    // Full: refused for now (the engine offers the bytes again and closes the link when
    // the buffer stays full), never dropped.
    if (unread + length >= buffer_.size()) return -1;
    // Packets already taken leave room at the front, so the unread bytes move down. In a buffer of
    // 100 with read_ at 60 and write_ at 90, 20 new bytes do not fit behind; the 30 unread ones
    // move to 0 and write_ ends at 50.
    std::memmove(buffer_.data(), buffer_.data() + read_, unread);
    read_ = 0;
    write_ = unread;
  }
  std::memcpy(buffer_.data() + write_, data, length);
  write_ += length;
  return static_cast<int>(length);
}

CDeviceLink::Extract CDeviceLink::ExtractPacket(uint8_t* dest, size_t capacity, size_t& length) {
  std::lock_guard<std::mutex> lock(bufferMutex_);
  if (buffer_.empty() || write_ - read_ < kHeader) return Extract::None;
  // Added in 64 bits, because a declared length near 0xFFFFFFFF plus the header would wrap to a
  // small total in 32 bits and pass the check below.
  const uint64_t total = uint64_t{kHeader} + devproto::ReadU32(buffer_.data() + read_ + 4);
  if (total > capacity) {
    read_ = write_ = 0;
    return Extract::Oversized;
  }
  // The rest of the packet is still to come. Nothing is consumed, so the next call starts at the
  // same header.
  if (write_ - read_ < total) return Extract::None;
  length = static_cast<size_t>(total);
  std::memcpy(dest, buffer_.data() + read_, length);
  read_ += length;
  if (read_ == write_) read_ = write_ = 0;
  return Extract::Packet;
}

// Handles at most one packet per call and returns 0 for it; 1 means that none was handled.
int CDeviceLink::OnIdle(void*, int socket, uint8_t* scratch, size_t capacity) {
  if (scratch == nullptr) return 1;
  size_t length = 0;
  const Extract got = ExtractPacket(scratch, capacity, length);
  if (got == Extract::Oversized) {
    // The stream cannot be trusted past a header like this: the link ends (the engine
    // reports the close as a disconnect).
    TAVIX_LOG_WARN("registration link " + peer() + ": a packet header declares more than " +
                   std::to_string(capacity) + " bytes; link closed");
    // shutdown ends the traffic but leaves the descriptor open, so its number cannot go to another
    // connection while the engine still uses it.
    shutdown(socket, SHUT_RDWR);
    return 1;
  }
  if (got == Extract::None) return 1;
  // The packet belongs to whoever had the link when it was taken: a registration that
  // makes a member take the link is not handed to that member as well.
  DataCallback data;
  void* user;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    data = dataCallback_;
    user = memberUser_;
  }
  CheckRegistration(scratch, length);
  if (data) data(this, scratch, length, user);
  return 0;
}

void CDeviceLink::CheckRegistration(const uint8_t* packet, size_t length) {
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    // Without an event callback there is nobody to tell, as after a member has taken the link.
    if (eventCallback_ == nullptr) return;
  }
  std::string name;
  int index = 0;
  const RegistrationParse parsed = ParseRegistration(packet, length, name, index);
  if (parsed == RegistrationParse::NotRegistration) return;
  if (parsed == RegistrationParse::BadName) {
    TAVIX_LOG_WARN("registration link " + peer() + ": device id over 127 bytes or link index over 40; refused");
  }
  RaiseEvent(kEventRegistration, name.c_str(), index);
}

int CDeviceLink::OnAccept(void*, int socket, const char* peerIp, uint16_t peerPort) {
  EventCallback callback;
  void* user;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callback = eventCallback_;
    user = eventUser_;
  }
  if (callback == nullptr) return 1;
  auto* link = new CDeviceLink(engine_);
  if (link->AllocBuffers() < 0) {
    delete link;
    return 1;
  }
  {
    // The peer name is set before the kEventNew call, so the receiver can already ask for it.
    std::lock_guard<std::mutex> lock(link->callbackMutex_);
    link->peer_ = std::string(peerIp ? peerIp : "?") + ":" + std::to_string(peerPort);
  }
  // A refused link is not attached yet: it goes, and the listener closes the socket.
  if (callback(this, link, kEventNew, "", 0, user) < 0) {
    delete link;
    return 1;
  }
  // From here the registration server owns the link.
  if (link->Attach(socket, peerIp, peerPort, callback, user, this) < 0) {
    TAVIX_LOG_WARN(std::string("registration link from ") + (peerIp ? peerIp : "?") + " could not be attached");
    // The link is not deleted here, since the callback accepted it; the event tells its owner
    // instead.
    callback(this, link, kEventClosed, "", 0, user);
  }
  return 0;  // the socket is the link's (closed already when attaching failed)
}

// Half a packet left in the buffer must not be joined to later data, so it is dropped first. A
// member then hears of the loss through value 0, and the registration side through kEventClosed.
void CDeviceLink::OnDisconnect(void*, int) {
  {
    std::lock_guard<std::mutex> lock(bufferMutex_);
    read_ = write_ = 0;
  }
  LossCallback loss;
  void* user;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    loss = lossCallback_;
    user = memberUser_;
  }
  if (loss) loss(this, 0, user);
  RaiseEvent(kEventClosed, "", 0);
}

void CDeviceLink::OnConnect(void*, int) {
  LossCallback loss;
  void* user;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    loss = lossCallback_;
    user = memberUser_;
  }
  if (loss) loss(this, 1, user);
}

}  // namespace tavix::enrollee
