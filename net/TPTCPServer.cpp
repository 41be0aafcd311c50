/*
 * Serves a listening socket and its accepted clients under one shared lock. After Listen, the work
 * is driven either by Poll, which does its own waiting, or by AddToFdSets and ProcessFdSets around
 * a wait of the caller's. Send only queues a block that points at the caller's bytes; a later pass
 * writes it and reports progress under the block's tag. CloseClient likewise only notes an id,
 * which the next Poll pass hands to RemoveClient. Because the wait and some callbacks run with the
 * lock released, the passes carry client ids and look sockets and queues up again.
 */
#include "net/TPTCPServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>

#include "net/NetDiagnostics.h"
#include "ui/base/CScopedLock.h"

namespace tavix::net {

TPTCPServer::TPTCPServer(ITPListener* listener, CNewMutex* lock, uintptr_t user)
    : ITPObject(listener, lock, user) {
  pendingLock_.Init();
}

TPTCPServer::~TPTCPServer() {
  Close();
  // Close leaves the wake descriptor open, so it is given up here; after the exchange, Wake finds
  // -1 and not a closed number.
  const int wake = wakeFd_.exchange(-1);
  if (wake >= 0) close(wake);
  pendingLock_.Destroy();
}

// Takes only pendingLock_, so a caller is not held up by a pass that holds lock_. The id is not
// checked: RemoveClient does nothing for one it cannot find.
int TPTCPServer::CloseClient(uint32_t clientId) {
  {
    CScopedLock guard(pendingLock_);
    pendingCloses_.push_back(clientId);
  }
  Wake();
  return 0;
}

int TPTCPServer::SetWaitUntilReady(bool on) {
  CNewMutexGuard guard(*lock_);
  // The descriptor is made once and kept when the mode goes off, so off and on again reuses it. If
  // it cannot be made, the mode stays as it was.
  if (on && wakeFd_.load() < 0) {
    const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0) return kTPErrorGeneral;
    wakeFd_.store(wake);
  }
  waitUntilReady_ = on;
  return 0;
}

int TPTCPServer::Wake() {
  const int wake = wakeFd_.load();
  if (wake < 0) return kTPErrorGeneral;
  // Only the caller that turns the flag from false to true writes: three calls in a row before a
  // drain add 1 to the counter, not 3.
  if (!wakePending_.exchange(true)) {
    const uint64_t one = 1;
    // EAGAIN means the counter is full and so already readable. After another error the flag is
    // taken back, so that a later call tries again.
    if (write(wake, &one, sizeof(one)) < 0 && errno != EAGAIN) wakePending_.store(false);
  }
  return 0;
}

void TPTCPServer::DrainWake() {
  wakePending_.store(false);
  uint64_t count = 0;
  if (read(wakeFd_.load(), &count, sizeof(count)) < 0 && errno != EAGAIN) {
    WriteNetDiagnostic("TPTCPServer^_^wake read failed\n");
  }
}

int TPTCPServer::SetMaxClients(int limit) {
  CNewMutexGuard guard(*lock_);
  // 0, -5 and a number above the limit all give kMaxClientsLimit. Lowering the value disconnects
  // nobody; AdmitClient refuses newcomers until the table has shrunk below it.
  maxClients_ = limit <= 0 || limit > kMaxClientsLimit ? kMaxClientsLimit : limit;
  return 0;
}

int TPTCPServer::Listen(const char* address, uint16_t port) {
  CNewMutexGuard guard(*lock_);
  address_ = 0;
  if (address != nullptr) {
    in_addr parsed{};
    address_ = inet_pton(AF_INET, address, &parsed) == 1 ? parsed.s_addr : INADDR_NONE;
  }
  port_ = htons(port);
  // A socket that is still open is used again, and binding it a second time fails, which closes
  // the clients as well. Call Close before listening anew.
  if (socket_ < 0) socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (socket_ < 0) return kTPErrorGeneral;
  if (!SetNonBlocking(socket_)) return kTPErrorNonBlocking;
  const int reuse = 1;
  // Must come before bind: it lets a restarted server take the port while old connections still
  // linger in TIME_WAIT.
  setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = address_;
  addr.sin_port = port_;
  if (address_ == INADDR_NONE || bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      listen(socket_, SOMAXCONN) != 0) {
    CloseAllSockets();
    socket_ = -1;
    return kTPErrorGeneral;
  }
  ApplySocketBufferSizes(socket_);
  // A spare descriptor that RefuseWithReserve gives up when the process has no other left.
  if (reserveFd_ < 0) reserveFd_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
  return socket_;
}

int TPTCPServer::SetQueueLimit(int limit) {
  CNewMutexGuard guard(*lock_);
  // 0 gives 4096 and 40000 gives 32768. A queue already longer than a new limit keeps its blocks;
  // Send refuses more until it has shrunk.
  if (limit <= 0) limit = kDefaultQueueLimit;
  queueLimit_ = limit > kMaxQueueLimit ? kMaxQueueLimit : limit;
  return 0;
}

int TPTCPServer::SocketOf(uint32_t clientId) const {
  auto it = clients_.find(clientId);
  if (it == clients_.end() || !it->second) return -1;
  return it->second->socket;
}

// Stores the pointer, not the bytes: the data must stay alive and unchanged until onSendProgress
// reports the tag with 0 or the block is dropped. A length of 0 is allowed and finishes in a later
// pass without a system call.
int TPTCPServer::Send(uint32_t clientId, const char* data, int length) {
  CNewMutexGuard guard(*lock_);
  if (clients_.find(clientId) == clients_.end()) return kTPErrorNotConnected;
  if (length < 0 || (data == nullptr && length > 0)) return kTPErrorGeneral;
  TPSendQueue& queue = sendQueues_[clientId];
  if (static_cast<int>(queue.size()) >= queueLimit_) return kTPErrorGeneral;
  DataRow* row = pool_.Get();
  if (row == nullptr) return kTPErrorGeneral;
  // This reference belongs to the queue; whoever takes the block out of the queue must release it.
  row->AddRef();
  row->started = 0;
  row->clientId = clientId;
  row->data = data;
  row->remaining = length;
  row->socket = SocketOf(clientId);
  row->sendTag = NextSendTag();
  queue.push_back(row);
  // A waiting pass watches this socket for writing only from its next wait on.
  if (waitUntilReady_) Wake();
  return static_cast<int>(row->sendTag);
}

int TPTCPServer::SendNow(uint32_t clientId, const char* data, int length) {
  const int socket = SocketOf(clientId);
  if (socket < 0) {
    WriteNetDiagnostic("TPTCPServer^_^socket invalid\n");
    return kTPErrorNotConnected;
  }
  if (length <= 0 || data == nullptr) return 0;
  // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE and by
  // default end the process. The -1 also covers a full socket buffer, so it does not by itself
  // mean a lost client.
  const ssize_t sent = send(socket, data, static_cast<size_t>(length), MSG_NOSIGNAL);
  return sent < 0 ? -1 : static_cast<int>(sent);
}

// Poll already holds lock_ when it gets here through ProcessPendingCloses, so the lock must let
// the same thread enter it twice.
void TPTCPServer::RemoveClient(uint32_t clientId) {
  CNewMutexGuard guard(*lock_);
  auto it = clients_.find(clientId);
  if (it != clients_.end()) {
    if (it->second && it->second->socket >= 0) close(it->second->socket);
    clients_.erase(it);
  }
  auto queue = sendQueues_.find(clientId);
  if (queue != sendQueues_.end()) {
    ReleaseQueue(queue->second);
    sendQueues_.erase(queue);
  }
}

// Two blocks with 300 and 1000 bytes left and 200 bytes in the socket's output queue give 1500. If
// the ioctl fails, only the blocks count.
int64_t TPTCPServer::UnsentBytes(uint32_t clientId) {
  CNewMutexGuard guard(*lock_);
  const int socket = SocketOf(clientId);
  if (socket < 0) return -1;
  int64_t unsent = 0;
  auto queue = sendQueues_.find(clientId);
  if (queue != sendQueues_.end()) {
    for (const DataRow* row : queue->second) unsent += row->remaining;
  }
  int outq = 0;
  if (ioctl(socket, SIOCOUTQ, &outq) == 0 && outq > 0) unsent += outq;
  return unsent;
}

size_t TPTCPServer::ClientCount() {
  CNewMutexGuard guard(*lock_);
  return clients_.size();
}

// The caller holds lock_. Send queues are left alone, and the result is that of the listening
// socket only. Setting socket_ to -1 is what ends the loop in AcceptPending and makes Poll answer
// -1.
int TPTCPServer::CloseAllSockets() {
  for (auto& entry : clients_) {
    if (entry.second && entry.second->socket >= 0) close(entry.second->socket);
  }
  clients_.clear();
  if (reserveFd_ >= 0) {
    close(reserveFd_);
    reserveFd_ = -1;
  }
  if (socket_ >= 0) {
    const int result = close(socket_);
    socket_ = -1;
    return result;
  }
  return 0;
}

int TPTCPServer::Close() {
  CNewMutexGuard guard(*lock_);
  const int result = CloseAllSockets();
  for (auto& entry : sendQueues_) ReleaseQueue(entry.second);
  sendQueues_.clear();
  return result;
}

// The pointer leads into the table and ends with the queue, for example at RemoveClient or
// ClearSendQueue, so use it only while holding lock_.
TPSendQueue* TPTCPServer::GetSendQueue(uint32_t clientId) {
  if (clients_.find(clientId) == clients_.end()) return nullptr;
  auto it = sendQueues_.find(clientId);
  return it == sendQueues_.end() ? nullptr : &it->second;
}

int TPTCPServer::ClearSendQueue() {
  CNewMutexGuard guard(*lock_);
  for (auto it = sendQueues_.begin(); it != sendQueues_.end();) {
    TPSendQueue kept;
    for (DataRow* row : it->second) {
      // Dropping the rest of a started block would leave the peer with a cut one. A queue of A
      // (started), B and C shrinks to A; a queue with nothing started is erased.
      if (row->started != 0) {
        kept.push_back(row);
      } else {
        row->Release();
      }
    }
    if (kept.empty()) {
      it = sendQueues_.erase(it);
    } else {
      it->second.swap(kept);
      ++it;
    }
  }
  return 0;
}

void TPTCPServer::ProcessPendingCloses() {
  std::vector<uint32_t> ids;
  {
    CScopedLock guard(pendingLock_);
    // Swapping the list out lets the sockets be closed without pendingLock_, so CloseClient on
    // other threads need not wait. An id noted twice does nothing the second time.
    ids.swap(pendingCloses_);
  }
  for (uint32_t id : ids) RemoveClient(id);
}

int TPTCPServer::AcceptPending() {
  int admitted = 0;
  // The listener runs unlocked in between, so the socket is looked at on every round.
  while (socket_ >= 0) {
    sockaddr_in peer{};
    socklen_t len = sizeof(peer);
    const int socket = accept4(socket_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (socket >= 0) {
      if (AdmitClient(socket, peer)) ++admitted;
      continue;
    }
    const int error = errno;
    // These errors concern one attempt only; further connections may still be pending. The loop
    // normally ends with EAGAIN, which needs the non-blocking mode set in Listen.
    if (error == EINTR || error == ECONNABORTED) continue;
    // A connection that cannot be accepted would stay pending and keep the listening socket
    // readable, ending each following wait at once. So it is refused through the reserve: 1 goes
    // on, 0 ends quietly, -1 falls through to the message.
    if (error == EMFILE || error == ENFILE) {
      const int refused = RefuseWithReserve();
      if (refused > 0) continue;
      if (refused == 0) break;
    }
    if (error != EAGAIN && error != EWOULDBLOCK) WriteNetDiagnostic("invalid dlg socket\n");
    break;
  }
  return admitted;
}

int TPTCPServer::RefuseWithReserve() {
  if (reserveFd_ < 0) return -1;
  close(reserveFd_);
  const int socket = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
  // Saved at once, because the close and open below may change errno.
  const int error = errno;
  if (socket >= 0) close(socket);
  reserveFd_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (socket < 0) return error == EAGAIN || error == EWOULDBLOCK ? 0 : -1;
  refused_.fetch_add(1);
  WriteNetDiagnostic("TPTCPServer^_^no descriptor left: connection refused\n");
  return 1;
}

// Owns the socket from here on: each way out either closes it or puts it in the table. The limit
// is tested first, so the listener never hears of a connection refused by it.
bool TPTCPServer::AdmitClient(int socket, const sockaddr_in& peer) {
  if (static_cast<int>(clients_.size()) >= maxClients_) {
    close(socket);
    refused_.fetch_add(1);
    WriteNetDiagnostic("TPTCPServer^_^client table full (" + std::to_string(maxClients_) + "): connection refused\n");
    return false;
  }
  auto record = std::make_unique<TPClientRecord>();
  record->address = peer.sin_addr.s_addr;
  record->port = peer.sin_port;
  record->state = 1;
  record->socket = socket;
  record->clientId = NextClientId();
  ITPListener* listener = Listener();
  if (listener == nullptr) {
    close(socket);
    return false;
  }
  char dotted[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &peer.sin_addr, dotted, sizeof(dotted));
  int verdict = 0;
  {
    // The record enters the table only after the callback, so a Send to the new id from within
    // onConnect answers kTPErrorNotConnected. An answer other than 0 turns the connection away.
    CNewMutexUnguard unlocked(*lock_);
    verdict = listener->onConnect(user_, record->clientId, dotted, ntohs(peer.sin_port));
  }
  if (verdict != 0) {
    close(socket);
    return false;
  }
  if (noDelay_) {
    const int one = 1;
    if (setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one)) != 0) {
      WriteNetDiagnostic("error setsockopt nodelay");
    }
  }
  ApplySocketBufferSizes(socket);
  // The mode is not inherited from the listening socket on Linux. Reads and sends run under lock_,
  // so a blocking client could hold up all the others.
  if (!SetNonBlocking(socket)) WriteNetDiagnostic("noblock set failed!\n");
  const uint32_t id = record->clientId;
  clients_[id] = std::move(record);
  return true;
}

void TPTCPServer::SendQueued(uint32_t clientId, bool oneBlockOnly, int* pending, int* served) {
  auto it = sendQueues_.find(clientId);
  if (it == sendQueues_.end() || it->second.empty()) return;
  // The count is fixed at the start, so blocks the listener adds from its callback wait for a
  // later pass. With three queued and a fourth added meanwhile, at most three are finished here.
  const size_t remembered = oneBlockOnly ? 1 : it->second.size();
  size_t completed = 0;
  while (true) {
    // The listener may have changed the tables during a callback: look the queue up again.
    it = sendQueues_.find(clientId);
    if (it == sendQueues_.end() || it->second.empty()) return;
    DataRow* row = it->second.front();
    if (served != nullptr) ++*served;
    const int sent = SendNow(clientId, row->data, row->remaining);
    if (sent < 0) return;
    ITPListener* listener = Listener();
    if (sent >= row->remaining) {
      if (pending != nullptr) --*pending;
      // 0 means the block is finished; a partial write passes the bytes just written instead.
      if (listener != nullptr) listener->onSendProgress(user_, clientId, row->sendTag, 0);
      it = sendQueues_.find(clientId);
      // The callback may have emptied or removed the queue, so the block is taken out only if it
      // is still in front.
      if (it != sendQueues_.end() && !it->second.empty() && it->second.front() == row) {
        it->second.pop_front();
        row->Release();
      }
      if (++completed >= remembered) return;
      continue;
    }
    // Set before the callback, so that a ClearSendQueue called from it keeps this block.
    row->started = 1;
    const int verdict = listener != nullptr ? listener->onSendProgress(user_, clientId, row->sendTag, sent) : 0;
    it = sendQueues_.find(clientId);
    if (it == sendQueues_.end() || it->second.empty() || it->second.front() != row) return;
    // An answer of 1 gives up the whole queue. Otherwise the block moves on: with 1000 bytes left
    // and 400 written, 600 remain and data advances by 400.
    if (verdict == 1) {
      ReleaseQueue(it->second);
    } else {
      row->remaining -= sent;
      row->data += sent;
    }
    return;
  }
}

int TPTCPServer::Poll() {
  int result = -1;
  {
    CNewMutexGuard guard(*lock_);
    if (socket_ >= 0) result = PollSockets();
  }
  // Timers run without the lock taken above, and also when the server is not listening.
  RunTimers();
  return result;
}

// Answers 0 after serving sockets, 1 on a time-out and -1 when the wait failed. Pending closes
// come first, so their sockets are not watched again.
int TPTCPServer::PollSockets() {
  ProcessPendingCloses();

  TPFdSet readSet;
  TPFdSet writeSet;
  readSet.Add(socket_);
  const int wake = waitUntilReady_ ? wakeFd_.load() : -1;
  if (wake >= 0) readSet.Add(wake);
  for (const auto& entry : clients_) {
    if (entry.second) readSet.Add(entry.second->socket);
  }
  int pending = 0;
  for (const auto& entry : sendQueues_) {
    // Only sockets with queued blocks are watched for writing; an idle one is nearly always
    // writable and would end the wait at once.
    if (entry.second.empty()) continue;
    writeSet.Add(SocketOf(entry.first));
    pending += static_cast<int>(entry.second.size());
  }

  int result = 0;
  // With timers set the wait must end in time for RunTimers, so the configured time-out applies.
  const bool forever = wake >= 0 && timers_.empty();
  int ready = 0;
  {
    // Other threads send and close while the pass waits; every socket is looked up again after.
    CNewMutexUnguard unlocked(*lock_);
    ready = TPWaitFdSets(&readSet, &writeSet, forever ? -1 : timeoutSeconds_, timeoutMicroseconds_);
  }
  if (ready < 0) {
    WriteNetDiagnostic("TPTCPServer^_^select error\n");
    result = -1;
  } else if (ready == 0) {
    result = 1;
  } else {
    if (wake >= 0 && readSet.Contains(wake)) {
      --ready;
      DrainWake();
    }
    if (socket_ >= 0 && readSet.Contains(socket_)) {
      --ready;
      AcceptPending();
    }
    std::set<uint32_t> closedThisPass;
    if (ready > 0) {
      // The ids are copied because a callback may change the table, which would break an iterator.
      std::vector<uint32_t> ids;
      for (const auto& entry : clients_) ids.push_back(entry.first);
      for (uint32_t id : ids) {
        const int socket = SocketOf(id);
        if (socket < 0 || !readSet.Contains(socket)) continue;
        --ready;
        const ssize_t got = recv(socket, recvBuffer_.get(), static_cast<size_t>(recvBufferSize_), 0);
        if (got > 0) {
          // The buffer is shared by all clients and overwritten by the next read, so the listener
          // must copy what it wants to keep.
          if (ITPListener* listener = Listener()) listener->onData(user_, id, recvBuffer_.get(), static_cast<int>(got));
          continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        closedThisPass.insert(id);
        if (ITPListener* listener = Listener()) {
          CNewMutexUnguard unlocked(*lock_);
          listener->onClose(user_, id);
        }
        CloseClient(id);
        // One close ends the read step; other readable clients stay readable for the next pass.
        // The closed client remains in the table until then, and closedThisPass keeps the send
        // step away from it.
        break;
      }
    }
    if (ready > 0) {
      std::vector<uint32_t> ids;
      for (const auto& entry : sendQueues_) ids.push_back(entry.first);
      for (uint32_t id : ids) {
        const int socket = SocketOf(id);
        if (closedThisPass.count(id) != 0 || socket < 0 || !writeSet.Contains(socket)) continue;
        SendQueued(id, false, &pending, nullptr);
      }
    }
  }

  ITPListener* listener = Listener();
  if (queueReportThreshold_ > 0 && listener != nullptr) {
    const int moved = pending - lastReportedLevel_;
    // With a threshold of 10 and a last report of 5, a level of 15 is not reported but 16 is.
    if (moved > queueReportThreshold_ || -moved > queueReportThreshold_) {
      listener->onQueueLevel(user_, 0, 0, pending);
      lastReportedLevel_ = pending;
    }
  }
  return result;
}

// Adds to what the caller already has: *highest is only raised, so it needs a starting value, and
// several servers can fill the same sets in turn.
int TPTCPServer::AddToFdSets(int* highest, TPFdSet* readSet, TPFdSet* writeSet) {
  auto add = [&](int socket) {
    if (socket < 0) return;
    if (readSet != nullptr) readSet->Add(socket);
    if (writeSet != nullptr) writeSet->Add(socket);
    if (highest != nullptr && socket > *highest) *highest = socket;
  };
  add(socket_);
  for (const auto& entry : clients_) {
    if (entry.second) add(entry.second->socket);
  }
  return 0;
}

// Lowers the caller's ready count for what it handles. The result adds up the listening socket,
// the client reads and the blocks tried for sending, at most one block per client.
int TPTCPServer::ProcessFdSets(int* ready, TPFdSet* readSet, TPFdSet* writeSet, int* changed) {
  int served = 0;
  std::vector<uint32_t> closed;
  {
    CNewMutexGuard guard(*lock_);
    if (socket_ >= 0 && ready != nullptr && *ready > 0) {
      if (readSet != nullptr && readSet->Contains(socket_)) {
        --*ready;
        served = 1;
        if (AcceptPending() > 0 && changed != nullptr) *changed = 1;
      }
      bool anyWritable = false;
      std::vector<uint32_t> ids;
      for (const auto& entry : clients_) ids.push_back(entry.first);
      for (uint32_t id : ids) {
        if (*ready < 1) break;
        const int socket = SocketOf(id);
        if (socket < 0) continue;
        if (writeSet != nullptr && writeSet->Contains(socket)) {
          --*ready;
          anyWritable = true;
        }
        if (readSet == nullptr || !readSet->Contains(socket)) continue;
        --*ready;
        ++served;
        const ssize_t got = recv(socket, recvBuffer_.get(), static_cast<size_t>(recvBufferSize_), 0);
        if (got > 0) {
          if (ITPListener* listener = Listener()) listener->onData(user_, id, recvBuffer_.get(), static_cast<int>(got));
          continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        if (ITPListener* listener = Listener()) {
          CNewMutexUnguard unlocked(*lock_);
          listener->onClose(user_, id);
        }
        closed.push_back(id);
        if (changed != nullptr) *changed = 1;
      }
      if (anyWritable) {
        std::vector<uint32_t> queued;
        for (const auto& entry : sendQueues_) queued.push_back(entry.first);
        for (uint32_t id : queued) {
          const int socket = SocketOf(id);
          if (socket < 0 || writeSet == nullptr || !writeSet->Contains(socket)) continue;
          bool isClosed = false;
          for (uint32_t c : closed) isClosed = isClosed || c == id;
          if (isClosed) continue;
          SendQueued(id, true, nullptr, &served);
        }
      }
    }
  }
  // The listener has already had its onClose; RemoveClient does not call it again.
  for (uint32_t id : closed) RemoveClient(id);
  return served;
}

}  // namespace tavix::net
