#pragma once
// Publishes alarm texts to every connected program as one cuSaveData request per client.
// Clients only listen; what they send is read and dropped. The server runs one thread that
// sleeps until a socket is ready or an alarm is queued. Subscribers are capped in number and
// each in the bytes kept for it; at the cap, a newcomer takes the slot of a subscriber that
// has stopped reading.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/alarms/AlarmPublishClient.h"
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
  // Subscribers served at once unless SetMaxSubscribers says otherwise.
  static constexpr int kDefaultMaxSubscribers = 64;
  // Bytes kept for one subscriber (its alarms not yet sent) unless SetClientByteBudget
  // says otherwise; an alarm that would go beyond it drops the subscriber.
  static constexpr size_t kDefaultClientByteBudget = 1024 * 1024;
  // A subscriber whose queue has been full this long (monotonic clock) while alarms came,
  // or that skipped more alarms than this in a row, is dropped (logged) so its slot serves
  // a client that reads. Checked at each alarm and when a connection finds the cap reached.
  static constexpr int64_t kStallLimitMs = 10000;
  static constexpr int kSkipLimit = 256;
  // A subscriber whose unsent bytes (its queued blocks and its socket's output queue, which
  // holds what the peer has not acknowledged) have not drained for longer than this
  // (monotonic clock: the oldest byte still unsent was queued this long ago) does not read.
  // When every slot is taken, a newcomer takes the slot of the one that has not drained the
  // longest, if that is beyond this; otherwise the newcomer is refused. Unless
  // SetDrainLimitMs says otherwise.
  static constexpr int64_t kDefaultDrainLimitMs = 10000;

  CAlarmPublishServer() = default;
  // Stops the server.
  ~CAlarmPublishServer() override;
  CAlarmPublishServer(const CAlarmPublishServer&) = delete;
  CAlarmPublishServer& operator=(const CAlarmPublishServer&) = delete;

  // Listens on the address (dotted IPv4; the default listens on every interface) and
  // starts the polling thread. 0; -2 when already running; -1 when listening (or making
  // the wake descriptor) fails.
  int Start(uint16_t port, const std::string& address = kDefaultAddress);
  // Ends the thread, closes every connection and releases everything kept; 0.
  int Stop();
  // Queues the text (UTF-8, length bytes) for every connected client; 0, also when stopped.
  // A client whose queue is full skips this alarm; a client over its byte budget is closed
  // and forgotten (logged); the others still get it.
  int PublishAlarm(const char* text, int length);

  // 1 to TPTCPServer::kMaxClientsLimit; 0 or less restores the default. Connections beyond
  // it are closed at once (logged). Any time; applies to later connections.
  void SetMaxSubscribers(int limit);
  int MaxSubscribers() const { return maxSubscribers_.load(); }
  // At least 1 byte; 0 restores the default. Any time; applies to later alarms.
  void SetClientByteBudget(size_t bytes);
  size_t ClientByteBudget() const { return byteBudget_.load(); }
  // At least 1 ms; 0 or less restores the default. Any time; applies to later connections.
  void SetDrainLimitMs(int64_t ms);
  int64_t DrainLimitMs() const { return drainLimitMs_.load(); }

  // The port listened on (useful after Start with port 0), 0 when stopped.
  uint16_t Port();
  size_t ClientCount();
  // Alarms not queued for a client because its queue was full, since construction.
  uint64_t SkippedSends() const { return skipped_.load(); }
  // Connections refused because the subscriber cap was reached, since construction.
  uint64_t RefusedSubscribers() const { return refused_.load(); }
  // Subscribers closed because an alarm would have gone beyond their byte budget, or
  // because they stalled beyond kStallLimitMs or kSkipLimit.
  uint64_t DroppedSubscribers() const { return dropped_.load(); }
  // Of those, the subscribers closed to give their slot to a newcomer (kDefaultDrainLimitMs).
  uint64_t DisplacedSubscribers() const { return displaced_.load(); }
  // Rounds of the server thread's loop, since construction (an idle server makes none).
  uint64_t LoopPasses() const { return passes_.load(); }
  // Blocks kept for all clients until the framework reports them sent.
  size_t KeptTotal();
  // Their bytes.
  size_t KeptBytesTotal();

  int onData(uintptr_t user, uint32_t clientId, const char* data, int length) override;
  int onClose(uintptr_t user, uint32_t clientId) override;
  int onConnect(uintptr_t user, uint32_t clientId, const char* address, uint16_t port) override;
  int onSendProgress(uintptr_t user, uint32_t clientId, uint32_t tag, int bytes) override;
  int onQueueLevel(uintptr_t user, int unused1, int unused2, int level) override;
  int onTimer(uint32_t timerId, uintptr_t timerUser) override;

 private:
  void Run();
  // The wire bytes of one alarm; empty when it cannot be encoded.
  static std::vector<char> EncodeAlarm(const char* text, int length);
  // Queues the message for the client; false when it would go beyond the byte budget.
  // The caller holds lock_.
  bool PublishTo(AlarmPublishClient& client, const std::vector<char>& message);
  // Closes the client and forgets it, logging why; the caller holds lock_.
  void DropClient(uint32_t clientId, const std::string& why);
  // Drops every subscriber stalled beyond the bounds; the caller holds lock_.
  void DropStalled();
  // Measures the client's unsent bytes into its drain accounting; the caller holds lock_.
  void MeasureUnsent(AlarmPublishClient& client);
  // Closes the subscriber that has not drained the longest, if beyond the drain limit;
  // true when a slot was freed. The caller holds lock_.
  bool DisplaceUndrained();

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
  std::atomic<uint64_t> refused_{0};
  std::atomic<uint64_t> dropped_{0};
  std::atomic<uint64_t> displaced_{0};
  std::atomic<uint64_t> passes_{0};
  std::atomic<int> maxSubscribers_{kDefaultMaxSubscribers};
  std::atomic<size_t> byteBudget_{kDefaultClientByteBudget};
  std::atomic<int64_t> drainLimitMs_{kDefaultDrainLimitMs};
};

}  // namespace tavix
