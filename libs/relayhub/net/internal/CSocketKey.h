#pragma once
// The engine's record of one socket: its sink, the context value handed to every notice,
// and the operations posted on it. Reference-counted, 1 at creation; a notice that comes
// after the socket was released finds the key alive and no sink.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "libs/relayhub/net/internal/CIoContext.h"
#include "libs/relayhub/net/CRWLock.h"
#include "libs/relayhub/net/internal/INetIoSink.h"

namespace tavix::relaynet {

class CSocketKey {
 public:
  static CSocketKey* Create(int socket, void* context, INetIoSink* sink);

  void AddRef() { count_.fetch_add(1, std::memory_order_relaxed); }
  bool Release();

  int socket = -1;
  void* context = nullptr;    // handed to every notice
  // Cleared under lock (exclusive) when the socket is released, so running notices end
  // first; atomic because a socket released from inside its own notice clears it there.
  std::atomic<INetIoSink*> sink{nullptr};
  CRWLock lock;                // notices run under it shared, close notices exclusive

 private:
  friend class CNetEngine;
  CSocketKey() = default;
  ~CSocketKey() = default;

  std::atomic<int32_t> count_{1};
  // Owned by the engine, guarded by opsMutex: the engine's id of the attached socket (0
  // when not attached) and the operations waiting for the socket to be ready (each holds
  // a reference on the key and one on its context).
  std::mutex opsMutex;
  uint64_t engineId = 0;
  bool server = false;
  CIoContext* pendingRecv = nullptr;
  CIoContext* pendingSend = nullptr;
  CIoContext* pendingAccept = nullptr;
};

}  // namespace tavix::relaynet
