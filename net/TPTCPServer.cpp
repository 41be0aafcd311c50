#include "net/TPTCPServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "net/CNullMutex.h"
#include "net/NetDiagnostics.h"

namespace tavix::net {

TPTCPServer::TPTCPServer(ITPListener* listener, CNewMutex* lock, uintptr_t user) : ITPObject(listener, user) {
  lock_ = lock != nullptr ? lock : new CNullMutex();
  lock_->AddRef();
  pendingLock_.Init();
}

TPTCPServer::~TPTCPServer() {
  Close();
  lock_->Release();
  lock_ = nullptr;
  pendingLock_.Destroy();
}

int TPTCPServer::CloseClient(uint32_t clientId) {
  pendingLock_.Lock();
  pendingCloses_.push_back(clientId);
  pendingLock_.Unlock();
  return 0;
}

int TPTCPServer::Listen(const char* address, uint16_t port) {
  lock_->Lock();
  address_ = 0;
  if (address != nullptr) {
    in_addr parsed{};
    address_ = inet_pton(AF_INET, address, &parsed) == 1 ? parsed.s_addr : INADDR_NONE;
  }
  port_ = htons(port);
  if (socket_ < 0) socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (socket_ < 0) {
    lock_->Unlock();
    return kTPErrorGeneral;
  }
  if (!SetNonBlocking(socket_)) {
    lock_->Unlock();
    return kTPErrorNonBlocking;
  }
  const int reuse = 1;
  setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = address_;
  addr.sin_port = port_;
  if (address_ == INADDR_NONE || bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      listen(socket_, 5) != 0) {
    CloseAllSockets();
    socket_ = -1;
    lock_->Unlock();
    return kTPErrorGeneral;
  }
  ApplySocketBufferSizes(socket_);
  const int result = socket_;
  lock_->Unlock();
  return result;
}

int TPTCPServer::SetQueueLimit(int limit) {
  lock_->Lock();
  if (limit <= 0) limit = kDefaultQueueLimit;
  queueLimit_ = limit > kMaxQueueLimit ? kMaxQueueLimit : limit;
  lock_->Unlock();
  return 0;
}

int TPTCPServer::SocketOf(uint32_t clientId) const {
  auto it = clients_.find(clientId);
  if (it == clients_.end() || !it->second) return -1;
  return it->second->socket;
}

int TPTCPServer::Send(uint32_t clientId, const char* data, int length) {
  lock_->Lock();
  if (clients_.find(clientId) == clients_.end()) {
    lock_->Unlock();
    return kTPErrorNotConnected;
  }
  if (length < 0 || (data == nullptr && length > 0)) {
    lock_->Unlock();
    return kTPErrorGeneral;
  }
  TPSendQueue& queue = sendQueues_[clientId];
  if (static_cast<int>(queue.size()) >= queueLimit_) {
    lock_->Unlock();
    return kTPErrorGeneral;
  }
  DataRow* row = pool_.Get();
  if (row == nullptr) {
    lock_->Unlock();
    return kTPErrorGeneral;
  }
  row->AddRef();
  row->started = 0;
  row->clientId = clientId;
  row->data = data;
  row->remaining = length;
  row->socket = SocketOf(clientId);
  row->sendTag = NextSendTag();
  queue.push_back(row);
  const int tag = static_cast<int>(row->sendTag);
  lock_->Unlock();
  return tag;
}

int TPTCPServer::SendNow(uint32_t clientId, const char* data, int length) {
  const int socket = SocketOf(clientId);
  if (socket < 0) {
    WriteNetDiagnostic("TPTCPServer^_^socket invalid\n");
    return kTPErrorNotConnected;
  }
  if (length <= 0 || data == nullptr) return 0;
  const ssize_t sent = send(socket, data, static_cast<size_t>(length), MSG_NOSIGNAL);
  return sent < 0 ? -1 : static_cast<int>(sent);
}

void TPTCPServer::RemoveClient(uint32_t clientId) {
  lock_->Lock();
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
  lock_->Unlock();
}

size_t TPTCPServer::ClientCount() {
  lock_->Lock();
  const size_t n = clients_.size();
  lock_->Unlock();
  return n;
}

int TPTCPServer::CloseAllSockets() {
  for (auto& entry : clients_) {
    if (entry.second && entry.second->socket >= 0) close(entry.second->socket);
  }
  clients_.clear();
  if (socket_ >= 0) {
    const int result = close(socket_);
    socket_ = -1;
    return result;
  }
  return 0;
}

int TPTCPServer::Close() {
  lock_->Lock();
  const int result = CloseAllSockets();
  for (auto& entry : sendQueues_) ReleaseQueue(entry.second);
  sendQueues_.clear();
  lock_->Unlock();
  return result;
}

TPSendQueue* TPTCPServer::GetSendQueue(uint32_t clientId) {
  if (clients_.find(clientId) == clients_.end()) return nullptr;
  auto it = sendQueues_.find(clientId);
  return it == sendQueues_.end() ? nullptr : &it->second;
}

int TPTCPServer::ClearSendQueue() {
  lock_->Lock();
  for (auto it = sendQueues_.begin(); it != sendQueues_.end();) {
    TPSendQueue kept;
    for (DataRow* row : it->second) {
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
  lock_->Unlock();
  return 0;
}

void TPTCPServer::ProcessPendingCloses() {
  pendingLock_.Lock();
  std::vector<uint32_t> ids;
  ids.swap(pendingCloses_);
  pendingLock_.Unlock();
  for (uint32_t id : ids) RemoveClient(id);
}

bool TPTCPServer::AcceptOne() {
  sockaddr_in peer{};
  socklen_t len = sizeof(peer);
  const int socket = accept4(socket_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
  if (socket < 0) {
    WriteNetDiagnostic("invalid dlg socket\n");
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
  lock_->Unlock();
  const int verdict = listener->onConnect(user_, record->clientId, dotted, ntohs(peer.sin_port));
  lock_->Lock();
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
  if (!SetNonBlocking(socket)) WriteNetDiagnostic("noblock set failed!\n");
  const uint32_t id = record->clientId;
  clients_[id] = std::move(record);
  return true;
}

void TPTCPServer::SendQueued(uint32_t clientId, bool oneBlockOnly, int* pending, int* served) {
  auto it = sendQueues_.find(clientId);
  if (it == sendQueues_.end() || it->second.empty()) return;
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
      if (listener != nullptr) listener->onSendProgress(user_, clientId, row->sendTag, 0);
      it = sendQueues_.find(clientId);
      if (it != sendQueues_.end() && !it->second.empty() && it->second.front() == row) {
        it->second.pop_front();
        row->Release();
      }
      if (++completed >= remembered) return;
      continue;
    }
    row->started = 1;
    const int verdict = listener != nullptr ? listener->onSendProgress(user_, clientId, row->sendTag, sent) : 0;
    it = sendQueues_.find(clientId);
    if (it == sendQueues_.end() || it->second.empty() || it->second.front() != row) return;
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
  lock_->Lock();
  if (socket_ < 0) {
    lock_->Unlock();
    RunTimers();
    return -1;
  }
  ProcessPendingCloses();

  TPFdSet readSet;
  TPFdSet writeSet;
  readSet.Add(socket_);
  for (const auto& entry : clients_) {
    if (entry.second) readSet.Add(entry.second->socket);
  }
  int pending = 0;
  for (const auto& entry : sendQueues_) {
    if (entry.second.empty()) continue;
    writeSet.Add(SocketOf(entry.first));
    pending += static_cast<int>(entry.second.size());
  }

  int result = 0;
  int ready = TPWaitFdSets(&readSet, &writeSet, timeoutSeconds_, timeoutMicroseconds_);
  if (ready < 0) {
    WriteNetDiagnostic("TPTCPServer^_^select error\n");
    result = -1;
  } else if (ready == 0) {
    result = 1;
  } else {
    if (socket_ >= 0 && readSet.Contains(socket_)) {
      --ready;
      AcceptOne();
    }
    std::set<uint32_t> closedThisPass;
    if (ready > 0) {
      std::vector<uint32_t> ids;
      for (const auto& entry : clients_) ids.push_back(entry.first);
      for (uint32_t id : ids) {
        const int socket = SocketOf(id);
        if (socket < 0 || !readSet.Contains(socket)) continue;
        --ready;
        const ssize_t got = recv(socket, recvBuffer_.get(), static_cast<size_t>(recvBufferSize_), 0);
        if (got > 0) {
          if (ITPListener* listener = Listener()) listener->onData(user_, id, recvBuffer_.get(), static_cast<int>(got));
          continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        closedThisPass.insert(id);
        if (ITPListener* listener = Listener()) {
          lock_->Unlock();
          listener->onClose(user_, id);
          lock_->Lock();
        }
        CloseClient(id);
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
    if (moved > queueReportThreshold_ || -moved > queueReportThreshold_) {
      listener->onQueueLevel(user_, 0, 0, pending);
      lastReportedLevel_ = pending;
    }
  }
  lock_->Unlock();
  RunTimers();
  return result;
}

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

int TPTCPServer::ProcessFdSets(int* ready, TPFdSet* readSet, TPFdSet* writeSet, int* changed) {
  int served = 0;
  std::vector<uint32_t> closed;
  lock_->Lock();
  if (socket_ >= 0 && ready != nullptr && *ready > 0) {
    if (readSet != nullptr && readSet->Contains(socket_)) {
      --*ready;
      served = 1;
      if (AcceptOne() && changed != nullptr) *changed = 1;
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
        lock_->Unlock();
        listener->onClose(user_, id);
        lock_->Lock();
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
  lock_->Unlock();
  for (uint32_t id : closed) RemoveClient(id);
  return served;
}

}  // namespace tavix::net
