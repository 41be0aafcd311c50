/*
 * Sends each alarm text to all connected clients through a TCP server polled by its own thread.
 * The listener callbacks keep clients_ in step with the connections, and PublishAlarm builds one
 * request per client and hands it to the server. What was handed over stays with the client record
 * until onSendProgress reports it sent. lifecycle_ keeps Start, Stop and the public queries apart,
 * and lock_ guards the client table; where both are needed, lifecycle_ is taken first.
 */
#include "View/alarms/model/CAlarmPublishServer.h"

#include <chrono>
#include <cstring>

#include "platform/Log.h"

namespace tavix {

CAlarmPublishServer::~CAlarmPublishServer() { Stop(); }

int CAlarmPublishServer::Start(uint16_t port, const std::string& address) {
  std::lock_guard<std::mutex> guard(lifecycle_);
  if (server_ != nullptr) return -2;
  lock_ = new net::CThreadMutex();
  lock_->AddRef();
  auto* server = new net::TPTCPServer(this, lock_, 0);
  server->AddRef();
  server->SetRecvBufferSize(kRecvBufferSize);
  server->SetTimeouts(0, 0);
  server->SetQueueLimit(kQueueLimit);
  if (server->Listen(address.c_str(), port) < 0) {
    // The listener is taken off before the release, so the failed server can no longer call back
    // into this object. Everything is undone, and Start may be tried again.
    server->SetListener(nullptr);
    server->Release();
    lock_->Release();
    lock_ = nullptr;
    return -1;
  }
  lock_->Lock();
  server_ = server;
  lock_->Unlock();
  // Both flags are set before the thread exists: Run would leave at once if it found running_
  // false.
  running_.store(true);
  threadEnded_.store(false);
  thread_ = std::thread([this] { Run(); });
  return 0;
}

void CAlarmPublishServer::Run() {
  while (running_.load()) {
    // A result other than 0 makes the loop pause for 10 ms; after 0 it polls again immediately.
    if (server_->Poll() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  {
    // Setting the flag under the mutex keeps Stop from missing the signal between its test and its
    // wait.
    std::lock_guard<std::mutex> guard(endedMutex_);
    threadEnded_.store(true);
  }
  endedSignal_.notify_all();
}

// May be called repeatedly; a stopped server gives 0 again. The ten-second wait only decides
// whether a warning is logged, since the join below waits for the thread however long it takes.
int CAlarmPublishServer::Stop() {
  std::lock_guard<std::mutex> guard(lifecycle_);
  if (running_.exchange(false)) {
    std::unique_lock<std::mutex> wait(endedMutex_);
    if (!endedSignal_.wait_for(wait, std::chrono::seconds(10), [this] { return threadEnded_.load(); })) {
      TAVIX_LOG_WARN("alarm publish thread slow to end");
    }
  }
  // Run uses server_ without a lock, so the thread must be gone before the server is released.
  if (thread_.joinable()) thread_.join();
  if (server_ != nullptr) {
    server_->SetListener(nullptr);
    server_->Release();  // closes every connection and drops the queues
    server_ = nullptr;
  }
  if (lock_ != nullptr) {
    lock_->Lock();
    // The kept blocks go after the server has dropped its queues, so nothing queued outlives its
    // memory.
    clients_.clear();
    lock_->Unlock();
    lock_->Release();
    lock_ = nullptr;
  }
  return 0;
}

uint16_t CAlarmPublishServer::Port() {
  std::lock_guard<std::mutex> guard(lifecycle_);
  return server_ != nullptr ? server_->GetLocalPort() : 0;
}

size_t CAlarmPublishServer::ClientCount() {
  // Holding lifecycle_ keeps Stop from releasing lock_ while it is in use here.
  std::lock_guard<std::mutex> guard(lifecycle_);
  if (lock_ == nullptr) return 0;
  lock_->Lock();
  const size_t n = clients_.size();
  lock_->Unlock();
  return n;
}

size_t CAlarmPublishServer::KeptTotal() {
  std::lock_guard<std::mutex> guard(lifecycle_);
  if (lock_ == nullptr) return 0;
  lock_->Lock();
  size_t n = 0;
  for (auto& entry : clients_) n += entry.second->KeptCount();
  lock_->Unlock();
  return n;
}

// A client id that is already known is refused with -1, and its existing record with its kept
// blocks stays.
int CAlarmPublishServer::onConnect(uintptr_t, uint32_t clientId, const char* address, uint16_t port) {
  TAVIX_LOG(platform::LogLevel::Debug, "AlarmPublishServer onConnect");
  lock_->Lock();
  int result = -1;
  if (clients_.find(clientId) == clients_.end()) {
    clients_[clientId] = std::make_unique<AlarmPublishClient>(address != nullptr ? address : "", port, clientId);
    result = 0;
  }
  lock_->Unlock();
  return result;
}

int CAlarmPublishServer::onClose(uintptr_t, uint32_t clientId) {
  TAVIX_LOG(platform::LogLevel::Debug, "AlarmPublishServer onClose");
  lock_->Lock();
  clients_.erase(clientId);
  lock_->Unlock();
  return 0;
}

int CAlarmPublishServer::onSendProgress(uintptr_t, uint32_t clientId, uint32_t tag, int bytes) {
  // Only a report of 0 bytes releases a block; other counts change nothing.
  if (bytes != 0) return 0;
  // Matched by client and tag: another client's block under the same tag stays kept.
  lock_->Lock();
  auto it = clients_.find(clientId);
  if (it != clients_.end()) it->second->ReleaseSent(tag);
  lock_->Unlock();
  return 0;
}

int CAlarmPublishServer::onData(uintptr_t, uint32_t, const char*, int) { return 0; }
int CAlarmPublishServer::onQueueLevel(uintptr_t, int, int, int) { return 0; }
int CAlarmPublishServer::onTimer(uint32_t, uintptr_t) { return 0; }

// Runs with lock_ held by PublishAlarm from Send to the keep call. A sent report handled on
// another thread therefore waits until the block is on record; otherwise ReleaseSent would miss it
// and it would stay kept.
void CAlarmPublishServer::PublishTo(AlarmPublishClient& client, const char* text, int length) {
  auto* request = new net::CFLCUSaveDataRequest();
  request->AddRef();
  request->CFLMessage::sequence = 255;
  request->clientid = 255;
  request->filename = "SaveData";
  request->SetData(length, text);
  request->BuildForm();
  const int bodySize = request->GetBodyLength();
  if (request->EncodeWithForm() == 0) {
    if (request->IsBodyInSendBuffer()) {
      const int tag = server_->Send(client.ClientId(), request->GetEncoded(), request->GetEncodedLength());
      if (tag >= 0) {
        client.KeepRequest(static_cast<uint32_t>(tag), request);
      } else {
        skipped_.fetch_add(1);
        TAVIX_LOG_WARN("alarm not queued for client " + std::to_string(client.ClientId()) + ": queue full");
      }
    } else {
      // Head and body in one buffer sized from the real head length.
      const int headLength = request->GetHeaderLength();
      // A head of 120 bytes and a body of 5000 make one buffer of 5120, sent under a single tag.
      std::vector<char> buffer(static_cast<size_t>(headLength) + static_cast<size_t>(bodySize));
      std::memcpy(buffer.data(), request->GetEncoded(), static_cast<size_t>(headLength));
      std::memcpy(buffer.data() + headLength, request->GetBody(), static_cast<size_t>(bodySize));
      const int tag = server_->Send(client.ClientId(), buffer.data(), static_cast<int>(buffer.size()));
      if (tag >= 0) {
        // Moving the vector hands on its heap block, so the address given to Send remains valid.
        client.KeepBuffer(static_cast<uint32_t>(tag), std::move(buffer));
      } else {
        skipped_.fetch_add(1);
        TAVIX_LOG_WARN("alarm not queued for client " + std::to_string(client.ClientId()) + ": queue full");
      }
    }
  }
  // Drops this method's own reference; a request that was queued lives on through the one
  // KeepRequest took.
  request->Release();
}

int CAlarmPublishServer::PublishAlarm(const char* text, int length) {
  std::lock_guard<std::mutex> guard(lifecycle_);
  if (server_ == nullptr || text == nullptr || length < 0) return 0;
  lock_->Lock();
  for (auto& entry : clients_) PublishTo(*entry.second, text, length);
  lock_->Unlock();
  return 0;
}

}  // namespace tavix
