/*
 * Accepts connections in two stages. OnAcceptDone queues the socket the engine accepted and posts
 * the next accept; OnPoll then takes at most one queued socket per call, prepares it and offers it
 * to the handler with no mutex held. An accept that could not be posted is remembered in repost_
 * and tried again by OnPoll. Where two mutexes nest, queueMutex_ is taken before ioMutex_.
 */
#include "libs/relayhub/net/CTcpServer.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "libs/relayhub/net/CLockGuard.h"
#include "libs/relayhub/net/internal/PollClock.h"

namespace tavix::relaynet {

namespace {
// The server whose accept notice runs on this thread: closing it from there must not
// wait for the notice itself.
thread_local const CTcpServer* t_inAcceptNotice = nullptr;

struct AcceptNoticeScope {
  explicit AcceptNoticeScope(const CTcpServer* server) : previous(t_inAcceptNotice) { t_inAcceptNotice = server; }
  ~AcceptNoticeScope() { t_inAcceptNotice = previous; }
  const CTcpServer* previous;
};
}  // namespace

CTcpServer::CTcpServer(CNetEngine* engine, INetHandler* handler) : CNetSocket(engine, handler) {}

CTcpServer::~CTcpServer() {
  Close();
  // A close from inside an accept notice returns while that poll is still running on the
  // engine's thread: the object outlives it. (Within the notice itself nothing is waited.)
  if (t_inAcceptNotice == this) return;
  std::unique_lock<std::mutex> lock(pollMutex_);
  pollIdle_.wait(lock, [this] { return !polling_; });
}

int CTcpServer::Listen(const char* localIp, uint16_t localPort) {
  if (engine_ == nullptr) return -1;
  SetLocalAddress(localIp, localPort);
  if (CreateSocket(kStream) < 0) return -1;
  const int fd = socket_.load();
  bool ok = true;
  if (localPort == 0) {
    // sin_port stays zero from the initialiser, which asks bind for a free port.
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = localIp_;
    ok = bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  }
  CNetBuffer* buffer = CNetBuffer::Create(kAcceptBufferBytes, nullptr, false);
  CIoContext* context = buffer ? CIoContext::Create(IoOperation::Accept, Transport::Stream, buffer) : nullptr;
  CSocketKey* key = context ? CSocketKey::Create(fd, context_, this) : nullptr;
  {
    // Stored even when a step has failed, so that ReleaseIo finds and frees whatever was made.
    std::lock_guard<std::mutex> lock(ioMutex_);
    key_ = key;
    acceptContext_ = context;
  }
  ok = ok && key != nullptr && listen(fd, kBacklog) == 0 && engine_->AttachServer(fd, key) > 0;
  if (ok) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    ok = PostAccept();
  }
  if (ok) return 1;
  // A context already holds the buffer and goes with ReleaseIo; a buffer left without one is
  // dropped here.
  if (key == nullptr && context == nullptr && buffer != nullptr) {
    buffer->AddRef();
    buffer->Release();
  }
  ReleaseIo();
  return -1;
}

bool CTcpServer::PostAccept() {
  std::lock_guard<std::mutex> lock(ioMutex_);
  if (key_ == nullptr || acceptContext_ == nullptr) return false;
  // The same context serves one accept after another; a reference on it and one on the key go with
  // the post and are taken back if it is refused.
  key_->AddRef();
  acceptContext_->AddRef();
  if (engine_->PostAccept(key_, acceptContext_) < 0) {
    acceptContext_->Release();
    key_->Release();
    return false;
  }
  return true;
}

int CTcpServer::OnAcceptDone(void*, int, int accepted, const char* peerIp, uint16_t peerPort, bool ok) {
  std::lock_guard<std::mutex> lock(queueMutex_);
  {
    std::lock_guard<std::mutex> io(ioMutex_);
    // Left in place, the descriptor would be closed with the context while the queue or the user
    // still holds it.
    if (acceptContext_) acceptContext_->acceptSocket = -1;  // the socket is ours now
  }
  if (handler_ && ok && accepted >= 0 && peerIp != nullptr) {
    accepted_.push_back({accepted, peerIp, peerPort});
  } else if (accepted >= 0) {
    close(accepted);
  }
  if (!PostAccept()) repost_ = true;
  return 1;
}

int CTcpServer::OnPoll(void*, int, uint8_t*, size_t) {
  const int64_t now = PollClockMs();
  {
    std::lock_guard<std::mutex> lock(pollMutex_);
    if (polling_) return 1;
    // Three waiting sockets go out in three calls in a row, each answering 0; the fourth finds
    // none, and calls in the next 10 ms return at once.
    if (!lastPollBusy_ && now - lastPollTick_ < kIdlePollMs) return 1;
    polling_ = true;
  }
  bool taken = false;
  Accepted entry{};
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (!accepted_.empty()) {
      entry = accepted_.front();
      accepted_.pop_front();
      taken = true;
    }
    if (repost_) repost_ = !PostAccept();
  }
  if (taken) {
    const int fd = entry.socket;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (recvBufferSize_ > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &recvBufferSize_, sizeof recvBufferSize_);
    if (sendBufferSize_ > 0) setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBufferSize_, sizeof sendBufferSize_);
    AcceptNoticeScope scope(this);
    // An answer other than 1 leaves the descriptor with the handler; without a handler it is
    // closed here.
    if (handler_ == nullptr || handler_->OnAccept(context_, fd, entry.ip.c_str(), entry.port) == 1) close(fd);
  }
  {
    std::lock_guard<std::mutex> lock(pollMutex_);
    lastPollTick_ = PollClockMs();
    lastPollBusy_ = taken;
    polling_ = false;
    pollIdle_.notify_all();  // under the lock: the destructor may run as soon as it is released
  }
  return taken ? 0 : 1;
}

// ioMutex_ is let go before the wait on key->lock, because a running OnAcceptDone needs it to
// finish. The key is detached before the socket is closed, and the references go last.
void CTcpServer::ReleaseIo() {
  CSocketKey* key;
  CIoContext* context;
  {
    std::lock_guard<std::mutex> lock(ioMutex_);
    key = key_;
    context = acceptContext_;
    key_ = nullptr;
    acceptContext_ = nullptr;
  }
  if (key != nullptr) {
    if (t_inAcceptNotice == this) {
      key->sink = nullptr;  // the running notice is this thread's own
    } else {
      CLockGuard guard(key->lock, true);  // waits for running notices
      key->sink = nullptr;
    }
    engine_->DetachServer(-1, key);
  }
  CloseSocket();
  if (key) key->Release();
  if (context) context->Release();
}

int CTcpServer::Close() {
  // Comes first so that, outside an accept notice, no running OnAcceptDone can add a socket after
  // the queue is emptied.
  ReleaseIo();
  std::lock_guard<std::mutex> lock(queueMutex_);
  for (const Accepted& a : accepted_) close(a.socket);
  accepted_.clear();
  repost_ = false;
  return 1;
}

}  // namespace tavix::relaynet
