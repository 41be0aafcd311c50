#pragma once
// The client side of the framework: one non-blocking TCP connection with a send queue of
// DataRow blocks (the caller's bytes, not copied), driven by Poll passes of the owner or by
// one select over many objects (AddToFdSets, then ProcessFdSets).
//
// Names of the base: Send's first argument is the caller's tag, which onSendProgress gets
// back as its clientId argument, with the block's 16-bit send sequence as its tag
// argument; SendNow is the direct send; SetTimeouts sets the select time-out, which bounds
// both the connect and each Poll.
#include <cstdint>

#include "net/ITPObject.h"

namespace tavix::net {

// Results of Connect besides the socket.
enum : int {
  kTPErrorBind = -10,
};

class TPTCPClient : public ITPObject {
 public:
  // Without a lock of its own: the client must stay on one thread.
  TPTCPClient(ITPListener* listener, uintptr_t user);
  // Under the given lock (a reference is taken); none: no locking. The user value is 0.
  TPTCPClient(CNewMutex* lock, ITPListener* listener);
  TPTCPClient(CNewMutex* lock, ITPListener* listener, uintptr_t user);
  ~TPTCPClient() override;

  // Connects to the dotted IPv4 address (no name lookup), waiting at most the select
  // time-out. The socket (0 or more); -1 when the connection failed or timed out (the
  // socket is then closed), -10 when the local bind failed, -103 when the socket cannot
  // be made non-blocking (it stays open).
  int Connect(const char* peerAddress, uint16_t peerPort) override;
  // Records the local address and port (port 0: no bind), then Connect.
  int ConnectFrom(const char* localAddress, uint16_t localPort, const char* peerAddress,
                  uint16_t peerPort) override;
  // Queues a block; its send sequence (0 to 65535), -1 when the queue is full or the
  // arguments are invalid. A block queued without socket leaves after the next Connect.
  int Send(uint32_t tag, const char* data, int length) override;
  // Closes the socket and drops the queue; the result of closing (0 without socket).
  int Close() override;
  // One pass: 1 when nothing was ready within the select time-out, 0 when something was
  // received or sent or the connection closed, -1 without socket or when select failed.
  int Poll() override;
  // One send on the socket: the bytes sent, 0 for no data, -1 on an error or without socket.
  int SendNow(uint32_t tag, const char* data, int length) override;
  // The counterpart of Poll after a select over many objects: the events handled (1 for a
  // receive, 1 per send attempt); *changed is set to 1 when the connection closed.
  int ProcessFdSets(int* ready, TPFdSet* readSet, TPFdSet* writeSet, int* changed) override;
  // Blocks the queue may hold; 0 or less: unbounded. 0.
  virtual int SetMaxQueueLength(int n);

  bool IsOpen();
  size_t QueueLength();
  // The lock the client runs under, for an owner that must make a Send and its own
  // bookkeeping one step.
  CNewMutex& GetLock() const { return *lock_; }

 private:
  // Receives once; false when the peer closed or the receive failed. The caller holds lock_.
  bool ReceiveLocked();
  // The peer closed: onClose without the lock, then the socket closed unless it was closed
  // or replaced by a new connection meanwhile. The caller holds lock_.
  void HandleCloseLocked();
  // One send attempt on the oldest block; false ends the sending of this pass.
  bool SendOldestLocked();
  void ReportQueueLevelLocked();
  int CloseLocked();

  int maxQueueLength_ = 0;  // guarded by lock_
  uint64_t generation_ = 0;  // guarded by lock_; counts the sockets made
};

}  // namespace tavix::net
