#pragma once
// A listening TCP server that accepts many clients and serves them in Poll passes: accepts,
// reads into one receive buffer, sends queued blocks, and reports everything to its
// listener. Every queue holds a bounded number of blocks.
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

  // With no lock the server uses a CNullMutex and must then be used from one thread.
  // The server takes a reference on the lock (see ITPObject).
  TPTCPServer(ITPListener* listener, CNewMutex* lock, uintptr_t user);
  ~TPTCPServer() override;

  int CloseClient(uint32_t clientId) override;
  // Binds to the dotted address (none: any address) and listens; the socket, -1 when bind
  // or listen fails, -103 when the socket refuses non-blocking mode.
  int Listen(const char* address, uint16_t port) override;
  int ConnectFrom(const char*, uint16_t, const char*, uint16_t) override { return kTPErrorUnsupported; }
  int Connect(const char*, uint16_t) override { return kTPErrorUnsupported; }
  // -102 for an unknown client, -1 when the client's queue is full.
  int Send(uint32_t clientId, const char* data, int length) override;
  int Close() override;
  int Poll() override;
  TPSendQueue* GetSendQueue(uint32_t clientId) override;
  // Drops every block not yet started; partly sent blocks finish.
  int ClearSendQueue() override;
  int SendNow(uint32_t clientId, const char* data, int length) override;
  int AddToFdSets(int* highest, TPFdSet* readSet, TPFdSet* writeSet) override;
  int ProcessFdSets(int* ready, TPFdSet* readSet, TPFdSet* writeSet, int* changed) override;
  // 1 to 32768 blocks; 0 or less restores the default. 0.
  virtual int SetQueueLimit(int limit);

  // Closes the client's socket and drops its queue, without calling the listener.
  void RemoveClient(uint32_t clientId);
  size_t ClientCount();
  int QueueLimit() const { return queueLimit_; }

 private:
  int CloseAllSockets();
  // One pass over the sockets of a listening server; the caller holds lock_.
  int PollSockets();
  void ProcessPendingCloses();
  // Accepts one connection; true when a client entered the table.
  bool AcceptOne();
  int SocketOf(uint32_t clientId) const;
  // Sends queued blocks of one client; stops when the socket takes no more.
  void SendQueued(uint32_t clientId, bool oneBlockOnly, int* pending, int* served);

  int queueLimit_ = kDefaultQueueLimit;  // guarded by lock_
  CSectionLock pendingLock_;
  std::vector<uint32_t> pendingCloses_;  // guarded by pendingLock_
};

}  // namespace tavix::net
