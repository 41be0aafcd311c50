#pragma once
// Base of the framework's TCP objects: one socket, a listener, a client table, send
// queues of DataRow blocks, one receive buffer, a lock and a timer table. The objects have
// no thread of their own: the owner calls Poll again and again, and the listener is called
// on that thread.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "net/AX_IAddRefAble.h"
#include "net/CNewMutex.h"
#include "net/DataRowPool.h"
#include "net/ITPListener.h"
#include "net/TPFdSet.h"

namespace tavix::net {

// Results of the framework.
enum : int {
  kTPErrorGeneral = -1,
  kTPErrorIncomplete = -2,
  kTPErrorNoHeaderEnd = -100,
  kTPErrorUnsupported = -101,
  kTPErrorNotConnected = -102,
  kTPErrorNonBlocking = -103,
};

using TPSendQueue = std::deque<DataRow*>;

// One accepted connection.
struct TPClientRecord {
  uint32_t address = 0;  // network order
  uint16_t port = 0;     // network order
  int state = 1;
  int socket = -1;
  uint32_t clientId = 0;
};

struct TPTimerRecord {
  int64_t firstDelayMs = 0;
  int64_t intervalMs = 0;
  bool repeat = false;
  uintptr_t user = 0;
  int64_t startMs = 0;
  int64_t lastFiredMs = 0;  // 0 until the first firing
};

// Prepares the process for sockets; 0. (Nothing to do on this platform.)
int TPStartup();

class ITPObject : public AX_IAddRefAble {
 public:
  static constexpr int kDefaultRecvBufferSize = 65536;
  static constexpr int kMaxRecvBufferSize = 1048575;

  // The object runs under the given lock for its whole life and holds one reference on
  // it; with none it makes a CNullMutex and must then be used from one thread.
  ITPObject(ITPListener* listener, CNewMutex* lock, uintptr_t user);
  ~ITPObject() override;

  virtual int CloseClient(uint32_t clientId);
  virtual int Listen(const char* address, uint16_t port);
  virtual int ConnectFrom(const char* localAddress, uint16_t localPort, const char* peerAddress,
                          uint16_t peerPort);
  virtual int Connect(const char* peerAddress, uint16_t peerPort);
  // Queues a block (the bytes are not copied); the send tag, or a negative result.
  virtual int Send(uint32_t clientId, const char* data, int length) = 0;
  virtual int Close();
  // One pass: 0 when something was ready, 1 on time-out, -1 on failure or without socket.
  virtual int Poll() = 0;
  virtual TPSendQueue* GetSendQueue(uint32_t clientId);
  virtual int ClearSendQueue();
  virtual int SendNow(uint32_t clientId, const char* data, int length) = 0;
  virtual int AddToFdSets(int* highest, TPFdSet* readSet, TPFdSet* writeSet);
  virtual int ProcessFdSets(int* ready, TPFdSet* readSet, TPFdSet* writeSet, int* changed);

  // Replaces the listener; with none no further callbacks are made and new clients are refused.
  void SetListener(ITPListener* listener);
  // The wait of one pass; -1 when a value is negative.
  int SetTimeouts(long seconds, long microseconds);
  // 1 to 1048575 bytes; -1 out of range, -2 without memory (the old buffer stays).
  int SetRecvBufferSize(int size);
  // Socket options applied to new sockets: TCP_NODELAY, SO_RCVBUF and SO_SNDBUF (0 leaves
  // the system's default).
  void SetNoDelay(bool on);
  void SetSocketBufferSizes(int receiveBytes, int sendBytes);
  // onQueueLevel is called when the queued block count moved by more than this; 0: never.
  void SetQueueReportThreshold(int threshold);
  // Adds or replaces a timer; it fires first after firstDelayMs, then every intervalMs when
  // repeating. Times come from the platform's monotonic clock.
  void AddTimer(uint32_t timerId, int64_t firstDelayMs, int64_t intervalMs, bool repeat, uintptr_t user);

  // The port the socket is bound to (host order), 0 without socket.
  uint16_t GetLocalPort() const;
  int GetSocket() const { return socket_; }

  // Unique client ids for all objects of the process; the first is 1.
  static uint32_t NextClientId();
  // The object's 16-bit send tags: 1, 2, ... 65535, 0, 1, ...
  uint16_t NextSendTag();

 protected:
  ITPListener* Listener() const { return listener_.load(std::memory_order_acquire); }
  // Fires due timers; only with a listener. Takes the lock itself.
  void RunTimers();
  // Puts a socket into non-blocking mode; false on failure.
  static bool SetNonBlocking(int socket);
  void ApplySocketBufferSizes(int socket) const;
  // Releases every block of the queue and empties it.
  static void ReleaseQueue(TPSendQueue& queue);

  // Fields; all guarded by lock_ unless noted.
  uint32_t address_ = 0;  // network order
  int socket_ = -1;
  uint16_t port_ = 0;  // network order
  uint32_t localAddress_ = 0;
  uint16_t localPort_ = 0;
  std::atomic<ITPListener*> listener_;
  std::map<uint32_t, std::unique_ptr<TPClientRecord>> clients_;
  TPSendQueue ownQueue_;
  std::map<uint32_t, TPSendQueue> sendQueues_;  // by client id
  uintptr_t user_;
  uint16_t sendTag_ = 0;
  bool noDelay_ = false;
  int socketRecvBufferSize_ = 65536;
  int socketSendBufferSize_ = 65536;
  int recvBufferSize_ = kDefaultRecvBufferSize;
  std::unique_ptr<char[]> recvBuffer_;
  long timeoutSeconds_ = 0;
  long timeoutMicroseconds_ = 1;
  DataRowPool pool_;
  int queueReportThreshold_ = 0;
  int lastReportedLevel_ = 0;
  std::map<uint32_t, TPTimerRecord> timers_;
  // Never null; fixed by the constructor. Last, so no later member can fail to construct
  // after the reference was taken.
  CNewMutex* const lock_;
};

}  // namespace tavix::net
