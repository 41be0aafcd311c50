/*
 * Runs one TCP stream on an engine that reports finished operations through the notice methods.
 * Connect and Attach build the key and receive context, then Activate attaches the socket and
 * posts the first receive; a receive the handler accepts is followed by the next, and a finished
 * send starts the next queued one. Failures of a running connection end in LoseConnection, which
 * only marks the state and tells the handler; socket, key and context stay until ReleaseIo. Where
 * locks nest, timerMutex_ comes before connLock_ and connLock_ before sendMutex_.
 */
#include "libs/relayhub/net/CTcpClient.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "libs/relayhub/net/CLockGuard.h"
#include "libs/relayhub/net/internal/PollClock.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace tavix::relaynet {

namespace {
// The client whose notice runs on this thread: releasing it from there must not wait for
// the notice itself.
thread_local const CTcpClient* t_inNotice = nullptr;

struct NoticeScope {
  explicit NoticeScope(const CTcpClient* client) : previous(t_inNotice) { t_inNotice = client; }
  ~NoticeScope() { t_inNotice = previous; }
  const CTcpClient* previous;
};
}  // namespace

CTcpClient::CTcpClient(CNetEngine* engine, INetHandler* handler)
    : CNetSocket(engine, handler), lastReceive_(platform::MonotonicMs()) {}

CTcpClient::~CTcpClient() {
  Close();
  std::lock_guard<std::mutex> lock(timerMutex_);
  if (heartbeat_) heartbeat_->Release();
}

bool CTcpClient::connected() {
  CLockGuard guard(connLock_, false);
  return connected_;
}

int CTcpClient::AllocIo(int socket) {
  CNetBuffer* buffer = CNetBuffer::Create(kReceiveBytes, nullptr, false);
  CIoContext* context = buffer ? CIoContext::Create(IoOperation::Receive, Transport::Stream, buffer) : nullptr;
  CSocketKey* key = context ? CSocketKey::Create(socket, context_, this) : nullptr;
  if (key == nullptr) {
    if (context) context->Release();
    if (buffer && !context) {
      buffer->AddRef();
      buffer->Release();
    }
    return -1;
  }
  CLockGuard guard(connLock_, true);
  key_ = key;
  recvContext_ = context;
  return 1;
}

// Takes the pointers out under connLock_, so a repeated call finds null and has nothing to detach.
// That lock is dropped before the wait on key->lock, because a running notice takes connLock_
// itself and could not finish otherwise. The key is detached before the socket is closed, and the
// references go last.
void CTcpClient::ReleaseIo() {
  CSocketKey* key;
  CIoContext* context;
  {
    CLockGuard guard(connLock_, true);
    key = key_;
    context = recvContext_;
    key_ = nullptr;
    recvContext_ = nullptr;
    connected_ = false;
  }
  if (key != nullptr) {
    if (t_inNotice == this) {
      key->sink = nullptr;  // the running notice is this thread's own
    } else {
      CLockGuard guard(key->lock, true);  // waits for running notices
      key->sink = nullptr;
    }
    if (engine_) engine_->DetachClient(-1, key);
  }
  CloseSocket();
  if (key) key->Release();
  if (context) context->Release();
}

void CTcpClient::ClearQueue() {
  std::lock_guard<std::mutex> lock(sendMutex_);
  for (Queued& q : queue_) q.buffer->Release();
  queue_.clear();
  // The in-flight mark belongs to the connection now gone; left false, the next connection would
  // queue its buffers and start none.
  canSend_ = true;
}

void CTcpClient::ResetSocket() {
  ReleaseIo();
  ClearQueue();
}

int CTcpClient::ConnectFrom(const char* localIp, uint16_t localPort, const char* peerIp, uint16_t peerPort,
                            int timeoutMs) {
  SetLocalAddress(localIp, localPort);
  return Connect(peerIp, peerPort, timeoutMs);
}

bool CTcpClient::StartConnect() {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  // Copied without conversion: peerIp_ and peerPort_ must already be in network byte order.
  sa.sin_addr.s_addr = peerIp_;
  sa.sin_port = peerPort_;
  const int rc = connect(socket_.load(), reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  return rc == 0 || errno == EINPROGRESS;
}

bool CTcpClient::IsConnected() const {
  const int fd = socket_.load();
  if (fd < 0) return false;
  pollfd p{fd, POLLOUT, 0};
  if (poll(&p, 1, 0) != 1 || !(p.revents & POLLOUT)) return false;
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  // A failed connect can also report the socket writable; only a connected one has a peer name.
  return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0;
}

int CTcpClient::PostReceive() {
  CLockGuard guard(connLock_, false);
  if (key_ == nullptr || recvContext_ == nullptr || engine_ == nullptr) return -1;
  // These references go with the posted receive, so ReleaseIo can drop the client's own while it
  // is pending; a refused post gives them back.
  key_->AddRef();
  recvContext_->AddRef();
  if (engine_->PostRecv(key_, recvContext_) < 0) {
    recvContext_->Release();
    key_->Release();
    return -1;
  }
  return 1;
}

bool CTcpClient::Activate() {
  CSocketKey* key;
  {
    CLockGuard guard(connLock_, false);
    key = key_;
  }
  if (key == nullptr || engine_ == nullptr || engine_->AttachClient(socket_.load(), key) < 0) return false;
  {
    // Set before the first post, because OnRecvDone may then run at once on another thread and
    // posts again only while connected.
    CLockGuard guard(connLock_, true);
    connected_ = true;
  }
  lastReceive_ = platform::MonotonicMs();
  // Armed before the first receive: once it is posted, the peer's end may reach the
  // handler, which can free this client on another thread, so nothing of it is touched
  // after a successful post.
  disconnectNotice_ = true;
  if (PostReceive() < 0) {
    disconnectNotice_ = false;
    CLockGuard guard(connLock_, true);
    connected_ = false;
    return false;
  }
  return true;
}

int CTcpClient::Connect(const char* peerIp, uint16_t peerPort, int timeoutMs) {
  if (peerIp == nullptr) return -1;
  SetPeerAddress(peerIp, peerPort);
  if (CreateSocket(kStream) < 0) return -1;
  if (AllocIo(socket_.load()) < 0) {
    CloseSocket();
    return -1;
  }
  bool ok = StartConnect();
  if (ok) {
    pollfd p{socket_.load(), POLLOUT, 0};
    int error = 0;
    socklen_t len = sizeof error;
    // Writable alone does not mean connected: a refused connection also makes poll return 1, and
    // SO_ERROR then holds the refusal.
    ok = poll(&p, 1, timeoutMs) == 1 && getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
  }
  if (ok && Activate()) return 1;
  ReleaseIo();
  return -1;
}

int CTcpClient::Attach(int socket, const char* peerIp, uint16_t peerPort) {
  if (socket < 0) return -1;
  if (socket_.load() >= 0 || AllocIo(socket) < 0) {
    close(socket);
    return -1;
  }
  socket_ = socket;
  SetPeerAddress(peerIp, peerPort);
  if (Activate()) return 1;
  ReleaseIo();
  return -1;
}

// On success the new context's first reference passes to the engine, and the context holds its own
// on the buffer, so the caller may drop its reference after a 1.
int CTcpClient::PostBuffer(int32_t tag, CNetBuffer* buffer) {
  if (key_ == nullptr || engine_ == nullptr) return -1;
  CIoContext* context = CIoContext::Create(IoOperation::Send, Transport::Stream, buffer, tag);
  if (context == nullptr) return -1;
  key_->AddRef();
  if (engine_->PostSend(key_, context) < 0) {
    context->Release();
    key_->Release();
    return -1;
  }
  return 1;
}

int CTcpClient::Send(int32_t tag, CNetBuffer* buffer) {
  if (buffer == nullptr) return -1;
  // Held shared to the end, so ReleaseIo, which needs it exclusively, cannot take the key away
  // under a running post.
  CLockGuard guard(connLock_, false);
  if (!connected_) return -2;
  std::lock_guard<std::mutex> lock(sendMutex_);
  if (static_cast<int>(queue_.size()) > sendQueueLimit_.load() && tag != -1) return -3;
  if (canSend_) {
    if (PostBuffer(tag, buffer) < 0) return -1;
    canSend_ = false;
    return 1;
  }
  buffer->AddRef();
  queue_.push_back({tag, buffer});
  return 1;
}

int CTcpClient::OnSendDone(void*, int socket, int32_t tag, bool ok) {
  NoticeScope scope(this);
  if (!ok) {
    // A send that fails leaves the stream broken: the connection is lost.
    {
      std::lock_guard<std::mutex> lock(sendMutex_);
      canSend_ = true;
    }
    LoseConnection();
    return 1;
  }
  {
    CLockGuard guard(connLock_, false);
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (connected_ && !queue_.empty()) {
      Queued next = queue_.front();
      if (PostBuffer(next.tag, next.buffer) > 0) {
        queue_.pop_front();
        next.buffer->Release();
      } else {
        canSend_ = true;
      }
    } else {
      canSend_ = true;
    }
  }
  if (tag != -1 && handler_) handler_->OnSent(context_, socket, tag);
  return 1;
}

int CTcpClient::OnRecvDone(void*, int socket, const uint8_t* data, size_t bytes, bool ok) {
  NoticeScope scope(this);
  lastReceive_ = platform::MonotonicMs();
  if (!ok) {
    LoseConnection();  // a failed receive is a disconnect
    return 1;
  }
  if (handler_) {
    int offers = 0;
    while (handler_->OnReceive(context_, socket, data, bytes) < 0) {
      // The handler gets the same bytes up to 1000 times with 999 sleeps of 1 ms between, so this
      // thread can be held here for a second or more.
      if (++offers >= kMaxOffers) {
        // Dropping the bytes would break the framing: the link is closed instead.
        TAVIX_LOG_WARN("connection closed: the receiver refused " + std::to_string(bytes) + " bytes " +
                       std::to_string(kMaxOffers) + " times");
        shutdown(socket, SHUT_RDWR);
        LoseConnection();
        return 1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  if (connected() && PostReceive() < 0) LoseConnection();
  return 1;
}

int CTcpClient::OnClosed(void*, int) {
  NoticeScope scope(this);
  LoseConnection();
  return 1;
}

void CTcpClient::LoseConnection() {
  {
    CLockGuard guard(connLock_, true);
    connected_ = false;
  }
  // The exchange lets one caller win when a failed send, a failed receive and the time-out meet;
  // the others find false.
  if (disconnectNotice_.exchange(false) && handler_) handler_->OnDisconnect(context_, socket_.load());
}

int CTcpClient::OnPoll(void*, int socket, uint8_t* scratch, size_t capacity) {
  const int64_t now = PollClockMs();
  {
    std::lock_guard<std::mutex> lock(pollMutex_);
    if (polling_) return 1;
    // After an idle step the handler rests 10 ms: with the last tick at 100, calls up to 109
    // return at once and 110 runs it. A busy step, answer 0, is followed without a pause.
    if (!lastPollBusy_ && now - lastPollTick_ < kIdlePollMs) return 1;
    polling_ = true;
  }
  NoticeScope scope(this);
  const int answer = handler_ ? handler_->OnIdle(context_, socket, scratch, capacity) : 1;
  std::lock_guard<std::mutex> lock(pollMutex_);
  lastPollTick_ = PollClockMs();
  lastPollBusy_ = answer == 0;
  polling_ = false;
  return answer;
}

int CTcpClient::SetHeartbeat(CNetBuffer* packet, int intervalSeconds) {
  // Taken before the old packet is released, so setting the same packet again cannot free it.
  if (packet) packet->AddRef();
  std::lock_guard<std::mutex> lock(timerMutex_);
  if (heartbeat_) heartbeat_->Release();
  heartbeat_ = packet;
  heartbeatSeconds_ = intervalSeconds;
  return 0;
}

// While connected, checks the receive time-out and then the heartbeat. Otherwise a call either
// finishes a connect started earlier or starts a new one once it is due. timerMutex_ is released
// before the handler is called, since a handler that sets the heartbeat needs it.
int CTcpClient::OnTimer() {
  const int64_t now = platform::MonotonicMs();
  std::unique_lock<std::mutex> timer(timerMutex_);
  if (connected()) {
    if (recvTimeoutCheck_ && now - lastReceive_.load() > int64_t{recvTimeoutSeconds_} * 1000) {
      lastReceive_ = now;
      timer.unlock();
      LoseConnection();  // may hand this client over to be deleted: touch nothing after
      return 1;
    }
    if (now - lastHeartbeat_ > int64_t{heartbeatSeconds_} * 1000) {
      CNetBuffer* packet = heartbeat_;
      lastHeartbeat_ = now;
      if (packet) {
        // Keeps the packet alive past the unlock, when SetHeartbeat may replace and release it.
        packet->AddRef();
        timer.unlock();
        Send(-1, packet);
        packet->Release();
      }
    }
    return 1;
  }
  if (!autoReconnect_) return 1;
  // False means an attempt started below is still pending: one begun at 10000 is replaced from
  // 12001 on. True lets the next attempt start without that wait, as on first use.
  if (!freshSocket_ && IsConnected()) {
    freshSocket_ = true;
    timer.unlock();
    if (Activate()) {
      if (handler_) handler_->OnConnect(context_, socket_.load());
    }
    return 1;
  }
  if (freshSocket_ || now - lastConnectAttempt_ > kReconnectMs) {
    // A connect that failed leaves its socket unusable: every attempt takes a new one.
    ResetSocket();
    if (CreateSocket(kStream) < 0) return 0;
    if (AllocIo(socket_.load()) < 0) {
      CloseSocket();
      return 0;
    }
    StartConnect();
    freshSocket_ = false;
    lastConnectAttempt_ = now;
  }
  return 1;
}

int CTcpClient::Close() {
  {
    CLockGuard guard(connLock_, true);
    // Later sends now get -2 and earlier ones have left the lock, so nothing joins the queue once
    // ClearQueue has emptied it.
    connected_ = false;
  }
  autoReconnect_ = false;
  ReleaseIo();
  ClearQueue();
  return 1;
}

}  // namespace tavix::relaynet
