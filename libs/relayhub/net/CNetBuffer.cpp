/*
 * Creates byte blocks that are either copied from the caller or taken over from it, and frees them
 * with the last reference.
 */
#include "libs/relayhub/net/CNetBuffer.h"

#include <cstring>
#include <new>

namespace tavix::relaynet {

CNetBuffer* CNetBuffer::Create(int64_t length, uint8_t* data, bool copy) {
  if (length < 1) return nullptr;
  const size_t n = static_cast<size_t>(length);
  uint8_t* block = nullptr;
  if (copy) {
    if (data != nullptr) {
      block = new (std::nothrow) uint8_t[n + 1];
      if (block == nullptr) return nullptr;
      std::memcpy(block, data, n);
      block[n] = 0;
    }
  } else {
    block = data != nullptr ? data : new (std::nothrow) uint8_t[n]();
    if (block == nullptr) return nullptr;
  }
  CNetBuffer* buffer = new (std::nothrow) CNetBuffer(block, n);
  // When the buffer object cannot be made, a block passed in for takeover stays the caller's; only
  // a block allocated here is freed.
  if (buffer == nullptr && block != data) delete[] block;
  return buffer;
}

CNetBuffer* CNetBuffer::Copy(const void* data, size_t length) {
  return Create(static_cast<int64_t>(length), static_cast<uint8_t*>(const_cast<void*>(data)), true);
}

bool CNetBuffer::Release() {
  if (count_.fetch_sub(1, std::memory_order_acq_rel) != 1) return false;
  delete this;
  return true;
}

}  // namespace tavix::relaynet
