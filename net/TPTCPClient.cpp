/*
 * Runs one non-blocking TCP connection with a queue of blocks to send. Connect opens the socket,
 * Send only queues, and the traffic happens in Poll or, when one wait covers many objects, in
 * ProcessFdSets: both receive first, then send from the front of the queue through
 * SendOldestLocked. Methods ending in Locked expect lock_ to be held; SendNow is also called with
 * it held, so the lock must allow its owner to take it again. onData and onSendProgress run under
 * the lock, while HandleCloseLocked releases it for onClose.
 */
#include "net/TPTCPClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "net/NetDiagnostics.h"

namespace tavix::net {

namespace {

timespec ToTimespec(long seconds, long microseconds) {
  timespec t{};
  // Whole seconds inside the microseconds are carried over, since ppoll rejects 1000000000
  // nanoseconds or more: 1 s and 1500000 microseconds give 2 s and 500000000 ns.
  t.tv_sec = seconds + microseconds / 1000000;
  t.tv_nsec = (microseconds % 1000000) * 1000;
  return t;
}

// Waits for the events on one socket; the revents, 0 on time-out, -1 on failure.
int WaitSocket(int socket, short events, long seconds, long microseconds) {
  pollfd fd{socket, events, 0};
  const timespec limit = ToTimespec(seconds, microseconds);
  int result = 0;
  do {
    result = ppoll(&fd, 1, &limit, nullptr);
  } while (result < 0 && errno == EINTR);
  if (result < 0) return -1;
  return result == 0 ? 0 : fd.revents;
}

}  // namespace

TPTCPClient::TPTCPClient(ITPListener* listener, uintptr_t user) : ITPObject(listener, nullptr, user) {}

TPTCPClient::TPTCPClient(CNewMutex* lock, ITPListener* listener) : ITPObject(listener, lock, 0) {}

TPTCPClient::TPTCPClient(CNewMutex* lock, ITPListener* listener, uintptr_t user)
    : ITPObject(listener, lock, user) {}

TPTCPClient::~TPTCPClient() { Close(); }

bool TPTCPClient::IsOpen() {
  CNewMutexGuard guard(*lock_);
  return socket_ >= 0;
}

size_t TPTCPClient::QueueLength() {
  CNewMutexGuard guard(*lock_);
  return ownQueue_.size();
}

int TPTCPClient::SetMaxQueueLength(int n) {
  CNewMutexGuard guard(*lock_);
  maxQueueLength_ = n;
  return 0;
}

int TPTCPClient::ConnectFrom(const char* localAddress, uint16_t localPort, const char* peerAddress,
                             uint16_t peerPort) {
  {
    CNewMutexGuard guard(*lock_);
    in_addr parsed{};
    localAddress_ = localAddress != nullptr && inet_pton(AF_INET, localAddress, &parsed) == 1 ? parsed.s_addr
                                                                                             : htonl(INADDR_ANY);
    localPort_ = htons(localPort);
  }
  return Connect(peerAddress, peerPort);
}

int TPTCPClient::Connect(const char* peerAddress, uint16_t peerPort) {
  CNewMutexGuard guard(*lock_);
  in_addr parsed{};
  if (peerAddress == nullptr || inet_pton(AF_INET, peerAddress, &parsed) != 1) return kTPErrorGeneral;
  address_ = parsed.s_addr;
  port_ = htons(peerPort);
  // A socket still open is used again; if it is already connected, connect answers EISCONN and the
  // same socket is returned.
  if (socket_ < 0) {
    socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (socket_ < 0) return kTPErrorGeneral;
    ++generation_;
    // The rows queued while closed now belong to this socket.
    for (DataRow* row : ownQueue_) row->socket = socket_;
    if (localPort_ != 0) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      local.sin_addr.s_addr = localAddress_;
      local.sin_port = localPort_;
      if (bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
        WriteNetDiagnostic("bind local address error\n");
        CloseLocked();
        return kTPErrorBind;
      }
    }
  }
  if (!SetNonBlocking(socket_)) return kTPErrorNonBlocking;
  if (noDelay_) {
    const int one = 1;
    if (setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one)) != 0) {
      WriteNetDiagnostic("error setsockopt nodelay");
    }
  }
  ApplySocketBufferSizes(socket_);

  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = address_;
  peer.sin_port = port_;
  if (connect(socket_, reinterpret_cast<sockaddr*>(&peer), sizeof(peer)) == 0) return socket_;
  // A non-blocking connect normally ends with EINPROGRESS; after EINTR too the handshake goes on,
  // so both are waited for below.
  if (errno != EINPROGRESS && errno != EINTR && errno != EALREADY && errno != EISCONN) {
    CloseLocked();
    return kTPErrorGeneral;
  }
  if (errno == EISCONN) return socket_;

  const int revents = WaitSocket(socket_, POLLIN | POLLOUT, timeoutSeconds_, timeoutMicroseconds_);
  if (revents <= 0 || (revents & (POLLERR | POLLNVAL)) != 0) {
    CloseLocked();
    return kTPErrorGeneral;
  }
  if ((revents & POLLIN) != 0) {
    char byte = 0;
    // Readable this early means either data or a connection that failed or closed. Peeking tells
    // them apart and leaves the byte in place for ReceiveLocked.
    if (recv(socket_, &byte, 1, MSG_PEEK) == 1) return socket_;
    CloseLocked();
    return kTPErrorGeneral;
  }
  if ((revents & POLLOUT) != 0) {
    // Writable alone does not prove success: a failed connect can end the wait as well, and
    // SO_ERROR holds its result.
    int error = 0;
    socklen_t length = sizeof(error);
    if (getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) return socket_;
  }
  CloseLocked();
  return kTPErrorGeneral;
}

int TPTCPClient::Send(uint32_t tag, const char* data, int length) {
  if (length < 0 || (data == nullptr && length > 0)) return kTPErrorGeneral;
  CNewMutexGuard guard(*lock_);
  if (maxQueueLength_ >= 1 && static_cast<int>(ownQueue_.size()) >= maxQueueLength_) return kTPErrorGeneral;
  DataRow* row = pool_.Get();
  if (row == nullptr) return kTPErrorGeneral;
  row->AddRef();
  row->started = 0;
  row->clientId = tag;
  // Only the pointer is kept, so the bytes must stay unchanged until onSendProgress reports 0 for
  // this sequence or the queue is dropped.
  row->data = data;
  row->remaining = length;
  row->socket = socket_;
  row->sendTag = NextSendTag();
  ownQueue_.push_back(row);
  return static_cast<int>(row->sendTag);
}

int TPTCPClient::CloseLocked() {
  int result = 0;
  if (socket_ >= 0) {
    result = close(socket_);
    socket_ = -1;
  }
  ReleaseQueue(ownQueue_);
  return result;
}

int TPTCPClient::Close() {
  CNewMutexGuard guard(*lock_);
  return CloseLocked();
}

int TPTCPClient::SendNow(uint32_t, const char* data, int length) {
  CNewMutexGuard guard(*lock_);
  if (socket_ < 0) {
    WriteNetDiagnostic("socket invalid\n");
    return kTPErrorGeneral;
  }
  if (data == nullptr || length <= 0) return 0;
  ssize_t sent = 0;
  do {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE, which
    // by default ends the process. A full socket buffer gives an error too; SendOldestLocked then
    // leaves the block at the front for the next pass.
    sent = send(socket_, data, static_cast<size_t>(length), MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent < 0 ? kTPErrorGeneral : static_cast<int>(sent);
}

bool TPTCPClient::ReceiveLocked() {
  ssize_t got = 0;
  do {
    got = recv(socket_, recvBuffer_.get(), static_cast<size_t>(recvBufferSize_), 0);
  } while (got < 0 && errno == EINTR);
  // A readiness without data (a spurious wake) is no failure.
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  if (got <= 0) return false;
  // The buffer is overwritten by the next receive, so the listener must use or copy the bytes
  // before it returns.
  if (ITPListener* listener = Listener()) listener->onData(user_, static_cast<uint32_t>(socket_), recvBuffer_.get(), static_cast<int>(got));
  return true;
}

void TPTCPClient::HandleCloseLocked() {
  const int socket = socket_;
  const uint64_t generation = generation_;
  if (ITPListener* listener = Listener()) {
    // The lock is given up so that a listener may take its own lock first and then this one, as
    // HTTPFileProcessor::onClose does; ConnectTo takes them in the same order, and holding lock_
    // here could deadlock the two.
    CNewMutexUnguard unlocked(*lock_);
    listener->onClose(user_, static_cast<uint32_t>(socket));
  }
  // The listener, or another thread while the lock was released, may have closed the
  // socket or connected again (the new socket may even have the same number).
  if (socket_ >= 0 && generation_ == generation) CloseLocked();
}

bool TPTCPClient::SendOldestLocked() {
  if (ownQueue_.empty()) return false;
  DataRow* row = ownQueue_.front();
  const int sent = SendNow(row->clientId, row->data, row->remaining);
  if (sent < 0) return false;
  ITPListener* listener = Listener();
  if (sent >= row->remaining) {
    ownQueue_.pop_front();
    // Copied before Release, after which the row may no longer be read.
    const uint32_t tag = row->clientId;
    const uint32_t sequence = row->sendTag;
    row->Release();
    if (listener != nullptr) listener->onSendProgress(user_, tag, sequence, 0);
    return true;
  }
  row->started = 1;
  const int answer = listener != nullptr ? listener->onSendProgress(user_, row->clientId, row->sendTag, sent) : 0;
  // Of 10000 bytes with 4096 sent, 5904 remain at the front for the next pass; an answer of 1
  // drops the whole queue, not just this block.
  if (answer == 1) {
    ReleaseQueue(ownQueue_);
  } else {
    row->data += sent;
    row->remaining -= sent;
  }
  return false;
}

void TPTCPClient::ReportQueueLevelLocked() {
  const int level = static_cast<int>(ownQueue_.size());
  const int moved = level > lastReportedLevel_ ? level - lastReportedLevel_ : lastReportedLevel_ - level;
  // Only a move of more than the threshold since the last report counts, and 0 or less turns
  // reports off. With a threshold of 10 and a last level of 0, level 10 stays silent and 11 is
  // reported; the next report comes at 22 or at 0.
  if (queueReportThreshold_ <= 0 || moved <= queueReportThreshold_) return;
  lastReportedLevel_ = level;
  if (ITPListener* listener = Listener()) listener->onQueueLevel(user_, 0, 0, level);
}

int TPTCPClient::Poll() {
  int answer = 0;
  {
    CNewMutexGuard guard(*lock_);
    if (socket_ < 0) {
      answer = kTPErrorGeneral;
    } else {
      const int socket = socket_;
      // A connected socket is writable nearly all the time; asking for that with an empty queue
      // would end the wait at once.
      const bool wantWrite = !ownQueue_.empty();
      const int revents = WaitSocket(socket, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)),
                                     timeoutSeconds_, timeoutMicroseconds_);
      if (revents < 0) {
        WriteNetDiagnostic("client select error\n");
        answer = kTPErrorGeneral;
      } else if (revents == 0) {
        answer = 1;
      } else {
        int ready = ((revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0 ? 1 : 0) +
                    (wantWrite && (revents & (POLLOUT | POLLERR | POLLHUP)) != 0 ? 1 : 0);
        bool closed = false;
        if ((revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) {
          --ready;
          if (!ReceiveLocked()) {
            HandleCloseLocked();
            closed = true;
          }
        }
        if (!closed && ready > 0) {
          // The count is fixed first, so blocks that a listener queues from onSendProgress do not
          // prolong this pass without end.
          const size_t attempts = ownQueue_.size();
          for (size_t i = 0; i < attempts; ++i) {
            if (!SendOldestLocked()) break;
          }
        }
        if (!closed) ReportQueueLevelLocked();
      }
    }
  }
  RunTimers();
  return answer;
}

int TPTCPClient::ProcessFdSets(int* ready, TPFdSet* readSet, TPFdSet* writeSet, int* changed) {
  CNewMutexGuard guard(*lock_);
  if (ready == nullptr || socket_ < 0 || *ready <= 0) return 0;
  const int socket = socket_;
  bool readable = false;
  bool writable = false;
  if (readSet != nullptr && readSet->Contains(socket)) {
    --*ready;
    readable = true;
  }
  // TPWaitFdSets counts a socket ready in both sets twice, so each set takes its own share from
  // the common count.
  if (*ready > 0 && writeSet != nullptr && writeSet->Contains(socket)) {
    --*ready;
    writable = true;
  }
  int events = 0;
  if (readable) {
    ++events;
    if (!ReceiveLocked()) {
      HandleCloseLocked();
      if (changed != nullptr) *changed = 1;
      return 1;
    }
  }
  if (writable) {
    while (!ownQueue_.empty()) {
      // The attempt that stops the loop counts as well: a receive, two whole blocks and a partial
      // one give 4.
      ++events;
      if (!SendOldestLocked()) break;
    }
  }
  return events;
}

}  // namespace tavix::net
