/*
 * Encodes each alarm text once and queues a private copy for each connected subscriber on a TCP
 * server driven by its own thread. Connection callbacks add and remove the entries in clients_,
 * and an entry keeps its queued buffers until the framework reports them sent. PublishAlarm also
 * drops subscribers that exceed their byte budget or stall, while onConnect makes room when the
 * cap is reached. Locks are taken in the order lifecycle_, then lock_; callbacks take only lock_,
 * so Stop can join the thread while holding lifecycle_.
 */
#include "core/alarms/CAlarmPublishServer.h"

#include <chrono>
#include <cstring>

#include "platform/Clock.h"
#include "platform/Log.h"

namespace tavix {

CAlarmPublishServer::~CAlarmPublishServer() { Stop(); }

// A non-null server_ is the mark of a started server. The failure path puts lock_ back to null and
// never sets server_, so Start can be tried again.
int CAlarmPublishServer::Start(uint16_t port, const std::string& address) {
  std::lock_guard<std::mutex> guard(lifecycle_);
  if (server_ != nullptr) return -2;
  lock_ = new net::CThreadMutex();
  lock_->AddRef();
  auto* server = new net::TPTCPServer(this, lock_, 0);
  server->AddRef();
  server->SetRecvBufferSize(kRecvBufferSize);
  server->SetQueueLimit(kQueueLimit);
  if (server->SetWaitUntilReady(true) != 0 || server->Listen(address.c_str(), port) < 0) {
    // Detached before the release, so that tearing down the half-built server cannot call back
    // into this object.
    server->SetListener(nullptr);
    server->Release();
    lock_->Release();
    lock_ = nullptr;
    return -1;
  }
  {
    net::CNewMutexGuard tables(*lock_);
    server_ = server;
  }
  // Both flags must be set before the thread exists: with running_ false Run would end at once,
  // and with threadEnded_ true Stop would not wait for it.
  running_.store(true);
  threadEnded_.store(false);
  thread_ = std::thread([this] { Run(); });
  return 0;
}

void CAlarmPublishServer::Run() {
  while (running_.load()) {
    // Returns when a socket is ready or Wake was called (an alarm queued, or Stop).
    const int result = server_->Poll();
    passes_.fetch_add(1);
    // A failing poll may return immediately, so the pause keeps the loop from spinning; it is
    // skipped when stopping.
    if (result < 0 && running_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  {
    // Set under the mutex so that the change cannot fall between Stop's test of the flag and its
    // going to sleep, which would lose the notification.
    std::lock_guard<std::mutex> guard(endedMutex_);
    threadEnded_.store(true);
  }
  endedSignal_.notify_all();
}

// Can be called repeatedly or without Start, as each step tests whether it has something to undo.
// The order matters: end the thread that uses server_, release the server, then free the buffers
// its queues point into, and the lock last.
int CAlarmPublishServer::Stop() {
  std::lock_guard<std::mutex> guard(lifecycle_);
  if (running_.exchange(false)) {
    server_->Wake();
    std::unique_lock<std::mutex> wait(endedMutex_);
    // The ten seconds only decide whether a warning is logged; the join below waits as long as the
    // thread needs.
    if (!endedSignal_.wait_for(wait, std::chrono::seconds(10), [this] { return threadEnded_.load(); })) {
      TAVIX_LOG_WARN("alarm publish thread slow to end");
    }
  }
  if (thread_.joinable()) thread_.join();
  if (server_ != nullptr) {
    server_->SetListener(nullptr);
    server_->Release();  // closes every connection and drops the queues
    server_ = nullptr;
  }
  if (lock_ != nullptr) {
    {
      net::CNewMutexGuard tables(*lock_);
      clients_.clear();
    }
    lock_->Release();
    lock_ = nullptr;
  }
  return 0;
}

// Lowering the cap disconnects nobody by itself: with 40 subscribers and a new cap of 10, the 40
// stay and the next connection meets the limit.
void CAlarmPublishServer::SetMaxSubscribers(int limit) {
  if (limit <= 0) limit = kDefaultMaxSubscribers;
  maxSubscribers_.store(limit > net::TPTCPServer::kMaxClientsLimit ? net::TPTCPServer::kMaxClientsLimit : limit);
}

void CAlarmPublishServer::SetClientByteBudget(size_t bytes) {
  byteBudget_.store(bytes == 0 ? kDefaultClientByteBudget : bytes);
}

void CAlarmPublishServer::SetDrainLimitMs(int64_t ms) { drainLimitMs_.store(ms <= 0 ? kDefaultDrainLimitMs : ms); }

uint16_t CAlarmPublishServer::Port() {
  std::lock_guard<std::mutex> guard(lifecycle_);
  return server_ != nullptr ? server_->GetLocalPort() : 0;
}

// Holding lifecycle_ keeps Stop from releasing lock_ between the null test and its use; the other
// counters and Port rely on it in the same way.
size_t CAlarmPublishServer::ClientCount() {
  std::lock_guard<std::mutex> guard(lifecycle_);
  if (lock_ == nullptr) return 0;
  net::CNewMutexGuard tables(*lock_);
  return clients_.size();
}

size_t CAlarmPublishServer::KeptTotal() {
  std::lock_guard<std::mutex> guard(lifecycle_);
  if (lock_ == nullptr) return 0;
  net::CNewMutexGuard tables(*lock_);
  size_t n = 0;
  for (auto& entry : clients_) n += entry.second->KeptCount();
  return n;
}

size_t CAlarmPublishServer::KeptBytesTotal() {
  std::lock_guard<std::mutex> guard(lifecycle_);
  if (lock_ == nullptr) return 0;
  net::CNewMutexGuard tables(*lock_);
  size_t n = 0;
  for (auto& entry : clients_) n += entry.second->KeptBytes();
  return n;
}

// Returning -1 refuses the connection. At the cap, stalled subscribers go first; one that merely
// fails to drain is displaced only if that freed no slot, and the newcomer is refused only if both
// left the table full.
int CAlarmPublishServer::onConnect(uintptr_t, uint32_t clientId, const char* address, uint16_t port) {
  TAVIX_LOG(platform::LogLevel::Debug, "AlarmPublishServer onConnect");
  const std::string peer = address != nullptr ? address : "";
  net::CNewMutexGuard tables(*lock_);
  if (clients_.find(clientId) != clients_.end()) return -1;
  const size_t cap = static_cast<size_t>(maxSubscribers_.load());
  if (clients_.size() >= cap) DropStalled();
  if (clients_.size() >= cap) DisplaceUndrained();
  if (clients_.size() >= cap) {
    TAVIX_LOG_WARN("alarm subscriber " + peer + ":" + std::to_string(port) + " refused: already " +
                   std::to_string(cap) + " subscribers");
    refused_.fetch_add(1);  // counted once the refusal is logged
    return -1;
  }
  clients_[clientId] = std::make_unique<AlarmPublishClient>(peer, port, clientId);
  return 0;
}

int CAlarmPublishServer::onClose(uintptr_t, uint32_t clientId) {
  TAVIX_LOG(platform::LogLevel::Debug, "AlarmPublishServer onClose");
  net::CNewMutexGuard tables(*lock_);
  clients_.erase(clientId);
  return 0;
}

int CAlarmPublishServer::onSendProgress(uintptr_t, uint32_t clientId, uint32_t tag, int bytes) {
  // Zero marks a block as finished; other values leave its buffer in place because the framework
  // may still read from it.
  if (bytes != 0) return 0;
  // Matched by client and tag: another client's block under the same tag stays kept.
  net::CNewMutexGuard tables(*lock_);
  auto it = clients_.find(clientId);
  // Progress is noted only when the tag matched a kept buffer, so an unknown tag cannot make a
  // stalled client look active.
  if (it != clients_.end() && it->second->ReleaseSent(tag) == 0) it->second->NoteProgress();
  return 0;
}

int CAlarmPublishServer::onData(uintptr_t, uint32_t, const char*, int) { return 0; }
int CAlarmPublishServer::onQueueLevel(uintptr_t, int, int, int) { return 0; }
int CAlarmPublishServer::onTimer(uint32_t, uintptr_t) { return 0; }

// Uses no members, so PublishAlarm can run it before taking lock_ and callbacks don't wait for the
// encoding. The request is released on success and failure alike; a failed encoding simply leaves
// the vector empty.
std::vector<char> CAlarmPublishServer::EncodeAlarm(const char* text, int length) {
  auto* request = new net::CFLCUSaveDataRequest();
  request->AddRef();
  request->CFLMessage::sequence = 255;
  request->clientid = 255;
  request->filename = "SaveData";
  request->SetData(length, text);
  request->BuildForm();
  std::vector<char> message;
  if (request->EncodeWithForm() == 0) {
    if (request->IsBodyInSendBuffer()) {
      message.assign(request->GetEncoded(), request->GetEncoded() + request->GetEncodedLength());
    } else {
      // Head and body in one buffer sized from the real head length.
      const size_t headLength = static_cast<size_t>(request->GetHeaderLength());
      const size_t bodySize = static_cast<size_t>(request->GetBodyLength());
      // A head of 200 bytes and a body of 5000 give a message of 5200, with the body copied in at
      // offset 200.
      message.resize(headLength + bodySize);
      std::memcpy(message.data(), request->GetEncoded(), headLength);
      std::memcpy(message.data() + headLength, request->GetBody(), bodySize);
    }
  }
  request->Release();
  return message;
}

bool CAlarmPublishServer::PublishTo(AlarmPublishClient& client, const std::vector<char>& message) {
  // Reaching the budget exactly is allowed. With the default of 1048576 bytes, 1048000 kept plus a
  // message of 576 passes, and one of 577 returns false.
  if (client.KeptBytes() + message.size() > byteBudget_.load()) return false;
  // The client's own copy: the framework sends from it until it reports the block sent.
  std::vector<char> copy(message);
  const int tag = server_->Send(client.ClientId(), copy.data(), static_cast<int>(copy.size()));
  if (tag >= 0) {
    client.NoteQueued(copy.size(), platform::MonotonicMs());
    // Moving hands over the very storage Send was given; another copy would lie at a different
    // address. As the caller holds lock_, a progress report for this tag waits until the buffer is
    // registered.
    client.KeepBuffer(static_cast<uint32_t>(tag), std::move(copy));
  } else {
    skipped_.fetch_add(1);
    client.NoteSkipped(platform::MonotonicMs());
    TAVIX_LOG_WARN("alarm not queued for client " + std::to_string(client.ClientId()) + ": queue full");
  }
  // A full queue also returns true: the alarm is skipped for this client, but the client is kept
  // until DropStalled finds it over a limit.
  return true;
}

void CAlarmPublishServer::DropStalled() {
  const int64_t now = platform::MonotonicMs();
  // Collected first and dropped afterwards, since DropClient erases from the map being walked.
  // Both limits are exclusive: 256 skips in a row are tolerated, the 257th is not.
  std::vector<std::pair<uint32_t, std::string>> stalled;
  for (auto& [id, client] : clients_) {
    if (client->SkippedInRow() > kSkipLimit) {
      stalled.emplace_back(id, std::to_string(client->SkippedInRow()) + " alarms skipped in a row, limit " +
                                   std::to_string(kSkipLimit));
    } else if (client->FullForMs(now) > kStallLimitMs) {
      stalled.emplace_back(id, "queue full for " + std::to_string(client->FullForMs(now)) + " ms, limit " +
                                   std::to_string(kStallLimitMs));
    }
  }
  for (const auto& [id, why] : stalled) DropClient(id, why);
}

void CAlarmPublishServer::MeasureUnsent(AlarmPublishClient& client) {
  client.NoteUnsent(server_->UnsentBytes(client.ClientId()));
}

// Measures each client afresh, since the last alarm may be long past. With undrained times of
// 4000, 15000 and 12000 ms and a limit of 10000, the second is dropped; at most one goes per call.
bool CAlarmPublishServer::DisplaceUndrained() {
  const int64_t now = platform::MonotonicMs();
  uint32_t longest = 0;
  int64_t longestMs = 0;
  for (auto& [id, client] : clients_) {
    MeasureUnsent(*client);
    const int64_t undrained = client->UndrainedForMs(now);
    if (undrained > longestMs) {
      longest = id;
      longestMs = undrained;
    }
  }
  const int64_t limit = drainLimitMs_.load();
  // The limit is at least 1 ms, so when no client has undrained bytes, longestMs stays 0 and the
  // initial id 0 is never dropped.
  if (longestMs <= limit) return false;
  DropClient(longest, "unsent bytes not drained for " + std::to_string(longestMs) + " ms, limit " +
                          std::to_string(limit) + " ms: its slot goes to a new subscriber");
  displaced_.fetch_add(1);
  return true;
}

// An unknown id is ignored. The log line comes first because it reads the address from the entry
// erased below. A displaced client is counted here and again in displaced_.
void CAlarmPublishServer::DropClient(uint32_t clientId, const std::string& why) {
  auto it = clients_.find(clientId);
  if (it == clients_.end()) return;
  TAVIX_LOG_WARN("alarm subscriber " + it->second->Address() + ":" + std::to_string(it->second->Port()) +
                 " dropped: " + why);
  // The framework's queue goes first: it points into the buffers the client keeps.
  server_->RemoveClient(clientId);
  clients_.erase(it);
  dropped_.fetch_add(1);
}

// Holds lifecycle_ throughout, so Stop cannot release the server or lock_ midway. A length of 0 is
// accepted and sent as an empty text; a null text or negative length is ignored.
int CAlarmPublishServer::PublishAlarm(const char* text, int length) {
  std::lock_guard<std::mutex> guard(lifecycle_);
  if (server_ == nullptr || text == nullptr || length < 0) return 0;
  const std::vector<char> message = EncodeAlarm(text, length);
  if (message.empty()) {
    TAVIX_LOG_WARN("alarm of " + std::to_string(length) + " bytes could not be encoded");
    return 0;
  }
  net::CNewMutexGuard tables(*lock_);
  // Clients over budget are remembered by id and dropped after the loop, so the map does not
  // change while it is walked and the rest still get the alarm.
  std::vector<uint32_t> over;
  for (auto& entry : clients_) {
    MeasureUnsent(*entry.second);
    if (!PublishTo(*entry.second, message)) over.push_back(entry.first);
  }
  for (uint32_t id : over) {
    DropClient(id, std::to_string(clients_.at(id)->KeptBytes()) + " bytes unsent, budget " + std::to_string(byteBudget_.load()));
  }
  // Runs after the sends so that skips caused by this very alarm are already counted.
  DropStalled();
  return 0;
}

}  // namespace tavix
