#pragma once
// Publishes alarm texts to every connected program as one cuSaveData request per client.
// Clients only listen; nothing they send is read. The server runs one polling thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "View/alarms/model/AlarmPublishClient.h"
#include "net/CThreadMutex.h"
#include "net/ITPListener.h"
#include "net/TPTCPServer.h"

namespace tavix {

class CAlarmPublishServer : public net::ITPListener {
 public:
  static constexpr uint16_t kDefaultPort = 39999;
  static constexpr const char* kDefaultAddress = "0.0.0.0";
  // Blocks queued per client before further alarms skip it.
  static constexpr int kQueueLimit = 256;
  static constexpr int kRecvBufferSize = 716800;

  CAlarmPublishServer() = default;
  // Stops the server.
  ~CAlarmPublishServer() override;
  CAlarmPublishServer(const CAlarmPublishServer&) = delete;
  CAlarmPublishServer& operator=(const CAlarmPublishServer&) = delete;

  // Listens on the address (dotted IPv4; the default listens on every interface) and
  // starts the polling thread. 0; -2 when already running; -1 when listening fails.
  int Start(uint16_t port, const std::string& address = kDefaultAddress);
  // Ends the thread, closes every connection and releases everything kept; 0.
  int Stop();
  // Queues the text (UTF-8, length bytes) for every connected client; 0, also when stopped.
  // A client whose queue is full skips this alarm; the others still get it.
  int PublishAlarm(const char* text, int length);

  // The port listened on (useful after Start with port 0), 0 when stopped.
  uint16_t Port();
  size_t ClientCount();
  // Alarms not queued for a client because its queue was full, since construction.
  uint64_t SkippedSends() const { return skipped_.load(); }
  // Blocks kept for all clients until the framework reports them sent.
  size_t KeptTotal();

  int onData(uintptr_t user, uint32_t clientId, const char* data, int length) override;
  int onClose(uintptr_t user, uint32_t clientId) override;
  int onConnect(uintptr_t user, uint32_t clientId, const char* address, uint16_t port) override;
  int onSendProgress(uintptr_t user, uint32_t clientId, uint32_t tag, int bytes) override;
  int onQueueLevel(uintptr_t user, int unused1, int unused2, int level) override;
  int onTimer(uint32_t timerId, uintptr_t timerUser) override;

 private:
  void Run();
  void PublishTo(AlarmPublishClient& client, const char* text, int length);

  std::mutex lifecycle_;               // serialises Start and Stop
  net::CThreadMutex* lock_ = nullptr;  // one reference; guards server_ tables and clients_
  net::TPTCPServer* server_ = nullptr;
  std::atomic<bool> running_{false};
  std::atomic<bool> threadEnded_{true};
  std::mutex endedMutex_;
  std::condition_variable endedSignal_;
  std::thread thread_;
  std::map<uint32_t, std::unique_ptr<AlarmPublishClient>> clients_;  // guarded by lock_
  std::atomic<uint64_t> skipped_{0};
};

}  // namespace tavix
