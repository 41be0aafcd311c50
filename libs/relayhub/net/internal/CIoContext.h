#pragma once
// One posted operation (receive, send or accept) with its buffer; reference-counted, 1 at
// creation. Destroying it closes an accept socket it still holds and releases the buffer.
#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "libs/relayhub/net/CNetBuffer.h"

namespace tavix::relaynet {

enum class IoOperation : int { Cancelled = 0, Receive = 1, Send = 2, Accept = 3 };
enum class Transport : int { None = 0, Stream = 1, Datagram = 2 };

class CIoContext {
 public:
  // Takes one reference on the buffer (which may be null for an accept).
  static CIoContext* Create(IoOperation operation, Transport transport, CNetBuffer* buffer, int32_t tag = 0);

  void AddRef() { count_.fetch_add(1, std::memory_order_relaxed); }
  bool Release();

  IoOperation operation = IoOperation::Cancelled;
  Transport transport = Transport::None;
  CNetBuffer* buffer = nullptr;
  sockaddr_in peer{};          // datagrams: the peer; accepts: the accepted peer
  size_t total = 0;            // bytes to send, or the receive capacity
  size_t done = 0;             // bytes sent so far
  int32_t tag = 0;             // handed back with the send notice
  int acceptSocket = -1;       // accepts: the accepted socket until someone takes it

 private:
  CIoContext() = default;
  ~CIoContext();
  std::atomic<int32_t> count_{1};
};

}  // namespace tavix::relaynet
