#pragma once
// Handle tables: small positive integers standing for live objects where a 32-bit value
// must name one (records, wire fields, 32-bit arguments). A handle carries a generation
// count, so a handle whose object was removed is refused even when its slot is reused.
// A pointer is never cut to 32 bits.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/Export.h"

namespace tavix::platform {

// A handle holds the slot index in its low 20 bits and the slot's generation (1 .. 2047)
// in the 11 bits above; bit 31 stays clear, so handles are positive. Freed slots are
// reused oldest first, so a stale handle needs 2047 reuses of one slot to match again.
// Thread-safe.
class TAVIX_PLATFORM_API HandleTable {
 public:
  static constexpr int kIndexBits = 20;
  static constexpr int kGenerationBits = 11;
  static constexpr uint32_t kMaxSlots = uint32_t{1} << kIndexBits;

  HandleTable();
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // A new handle (> 0) for the object, or 0 when the table is full or object is null.
  int32_t Add(void* object);
  // The object of a live handle; null for 0, unknown or stale handles.
  void* Resolve(int32_t handle) const;
  // Removes a live handle; false when it was not live.
  bool Remove(int32_t handle);
  size_t Size() const;

 private:
  struct Slot {
    void* object = nullptr;
    uint32_t generation = 1;
  };
  mutable std::mutex mutex_;
  std::vector<Slot> slots_;       // guarded by mutex_
  std::deque<uint32_t> free_;     // guarded by mutex_; freed slot indexes, oldest first
  size_t live_ = 0;               // guarded by mutex_
};

// A typed view of a handle table.
template <typename T>
class TypedHandleTable {
 public:
  int32_t Add(T* object) { return table_.Add(object); }
  T* Resolve(int32_t handle) const { return static_cast<T*>(table_.Resolve(handle)); }
  bool Remove(int32_t handle) { return table_.Remove(handle); }
  size_t Size() const { return table_.Size(); }

 private:
  HandleTable table_;
};

}  // namespace tavix::platform
