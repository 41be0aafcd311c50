#pragma once
// A reference-counted byte block: the unit of data shared by receives, send queues and
// the proxy. The count starts at 0; every holder raises it and releases it once.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tavix::relaynet {

class CNetBuffer {
 public:
  // No buffer for a length below 1. With copy set, a block of length + 1 bytes holding a
  // copy of the data and a NUL (no data: the length and no block). With copy clear, the
  // buffer takes over `data` (allocated with new[]) or allocates a zero-filled block.
  static CNetBuffer* Create(int64_t length, uint8_t* data, bool copy);
  // Copies `length` bytes (the usual case).
  static CNetBuffer* Copy(const void* data, size_t length);

  void AddRef() { count_.fetch_add(1, std::memory_order_relaxed); }
  // True when this was the last reference (the buffer is then gone).
  bool Release();

  uint8_t* data() const { return data_; }
  size_t length() const { return length_; }
  int32_t refCount() const { return count_.load(); }

 private:
  CNetBuffer(uint8_t* data, size_t length) : data_(data), length_(length) {}
  ~CNetBuffer() { delete[] data_; }

  std::atomic<int32_t> count_{0};
  uint8_t* data_;
  size_t length_;
};

}  // namespace tavix::relaynet
