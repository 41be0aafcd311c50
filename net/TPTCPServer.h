#pragma once
// A listening TCP server that accepts many clients and serves them in Poll passes: accepts,
// reads into one receive buffer, sends queued blocks, and reports everything to its
// listener. Every queue holds a bounded number of blocks, and the client table a bounded
// number of connections.
#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "net/ITPObject.h"
#include "ui/base/CSectionLock.h"

namespace tavix::net {

class TPTCPServer : public ITPObject {
 public:
  // Blocks a client's queue holds unless SetQueueLimit says otherwise.
  static constexpr int kDefaultQueueLimit = 4096;
  // The highest limit: tags are 16-bit, so one queue never holds the same tag twice.
  static constexpr int kMaxQueueLimit = 32768;
  // The most clients: the wait set also holds the listening socket and the wake descriptor.
  static constexpr int kMaxClientsLimit = static_cast<int>(TPFdSet::kMaxSockets) - 2;

  // With no lock the server uses a CNullMutex and must then be used from one thread.
  // The server takes a reference on the lock (see ITPObject).
  TPTCPServer(ITPListener* listener, CNewMutex* lock, uintptr_t user);
  ~TPTCPServer() override;

  int CloseClient(uint32_t clientId) override;
  // Binds to the dotted address (none: any address) and listens with the system's backlog;
  // the socket, -1 when bind or listen fails, -103 when the socket refuses non-blocking mode.
  int Listen(const char* address, uint16_t port) override;
  int ConnectFrom(const char*, uint16_t, const char*, uint16_t) override { return kTPErrorUnsupported; }
  int Connect(const char*, uint16_t) override { return kTPErrorUnsupported; }
  // -102 for an unknown client, -1 when the client's queue is full.
  int Send(uint32_t clientId, const char* data, int length) override;
  int Close() override;
  // The wait of a pass runs without the lock, so other threads may send and close meanwhile.
  int Poll() override;
  TPSendQueue* GetSendQueue(uint32_t clientId) override;
  // Drops every block not yet started; partly sent blocks finish.
  int ClearSendQueue() override;
  int SendNow(uint32_t clientId, const char* data, int length) override;
  int AddToFdSets(int* highest, TPFdSet* readSet, TPFdSet* writeSet) override;
  int ProcessFdSets(int* ready, TPFdSet* readSet, TPFdSet* writeSet, int* changed) override;
  // 1 to 32768 blocks; 0 or less restores the default. 0.
  virtual int SetQueueLimit(int limit);
  // 1 to kMaxClientsLimit connections; 0 or less restores kMaxClientsLimit. A connection
  // beyond it, or one that finds no descriptor left, is accepted and closed at once. 0.
  int SetMaxClients(int limit);
  int MaxClients() const { return maxClients_; }
  // Connections closed at once by the rule above, since construction.
  uint64_t RefusedConnections() const { return refused_.load(); }
  // On: a pass waits without time-out (with timers set: the configured time-out) until a
  // socket is ready or Wake is called. 0; -1 when the wake descriptor cannot be made.
  int SetWaitUntilReady(bool on);
  // Ends the wait of the current or the next pass; any thread. Send and CloseClient call
  // it themselves. 0; -1 before SetWaitUntilReady made the descriptor.
  int Wake();

  // Closes the client's socket and drops its queue, without calling the listener.
  void RemoveClient(uint32_t clientId);
  // Bytes queued for the client and not yet on its way: the unsent rest of its queued
  // blocks plus the socket's output queue (written, not yet acknowledged by the peer).
  // -1 for an unknown client.
  int64_t UnsentBytes(uint32_t clientId);
  size_t ClientCount();
  int QueueLimit() const { return queueLimit_; }

 private:
  int CloseAllSockets();
  // One pass over the sockets of a listening server; the caller holds lock_.
  int PollSockets();
  void ProcessPendingCloses();
  // Accepts until no connection is pending; the count that entered the table.
  int AcceptPending();
  // Takes in one accepted socket; true when it entered the table.
  bool AdmitClient(int socket, const sockaddr_in& peer);
  // Refuses the next pending connection when no descriptor is left, by means of the
  // reserve descriptor: 1 when one was refused, 0 when none is pending, -1 on failure.
  int RefuseWithReserve();
  void DrainWake();
  int SocketOf(uint32_t clientId) const;
  // Sends queued blocks of one client; stops when the socket takes no more.
  void SendQueued(uint32_t clientId, bool oneBlockOnly, int* pending, int* served);

  int queueLimit_ = kDefaultQueueLimit;  // guarded by lock_
  int maxClients_ = kMaxClientsLimit;    // guarded by lock_
  bool waitUntilReady_ = false;          // guarded by lock_
  int reserveFd_ = -1;                   // guarded by lock_; open while listening
  std::atomic<int> wakeFd_{-1};          // an eventfd, made once, closed by the destructor
  std::atomic<bool> wakePending_{false};
  std::atomic<uint64_t> refused_{0};
  CSectionLock pendingLock_;
  std::vector<uint32_t> pendingCloses_;  // guarded by pendingLock_
};

}  // namespace tavix::net
