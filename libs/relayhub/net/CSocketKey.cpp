/*
 * Makes a key that ties a socket to its context and sink, and deletes it with its last reference.
 */
#include "libs/relayhub/net/internal/CSocketKey.h"

#include <new>

namespace tavix::relaynet {

CSocketKey* CSocketKey::Create(int socket, void* context, INetIoSink* sink) {
  CSocketKey* key = new (std::nothrow) CSocketKey();
  if (key == nullptr) return nullptr;
  key->socket = socket;
  key->context = context;
  key->sink = sink;
  return key;
}

bool CSocketKey::Release() {
  // fetch_sub returns the old count, so 1 marks the last reference.
  if (count_.fetch_sub(1, std::memory_order_acq_rel) != 1) return false;
  delete this;
  return true;
}

}  // namespace tavix::relaynet
