/*
 * Builds the reference-counted record of one socket operation, which keeps its buffer alive by a
 * reference of its own and, when the last reference goes, closes whatever descriptor is still in
 * acceptSocket.
 */
#include "libs/relayhub/net/internal/CIoContext.h"

#include <unistd.h>

#include <new>

namespace tavix::relaynet {

CIoContext* CIoContext::Create(IoOperation operation, Transport transport, CNetBuffer* buffer, int32_t tag) {
  CIoContext* context = new (std::nothrow) CIoContext();
  if (context == nullptr) return nullptr;
  context->operation = operation;
  context->transport = transport;
  context->tag = tag;
  if (buffer != nullptr) {
    buffer->AddRef();
    context->buffer = buffer;
    context->total = buffer->length();
  }
  return context;
}

CIoContext::~CIoContext() {
  if (acceptSocket >= 0) close(acceptSocket);
  if (buffer != nullptr) buffer->Release();
}

bool CIoContext::Release() {
  if (count_.fetch_sub(1, std::memory_order_acq_rel) != 1) return false;
  delete this;
  return true;
}

}  // namespace tavix::relaynet
