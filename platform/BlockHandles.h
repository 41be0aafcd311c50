#pragma once
// Handles of memory blocks for 32-bit arguments: where a call takes records by a 32-bit
// value (a host's record array handed to a control, say), the caller registers its block,
// passes the handle and unregisters it when the call has returned. The block stays the
// caller's; the callee copies what it takes during the call. A handle that was never
// issued, or whose block was unregistered, names nothing.
#include <cstddef>
#include <cstdint>

#include "platform/Export.h"

namespace tavix::platform {

struct BlockView {
  const void* address = nullptr;
  size_t size = 0;  // bytes
};

// A new handle (> 0) for the block, one per call; 0 for a null address, a size of 0 or a
// full table. Any thread.
TAVIX_PLATFORM_API int32_t RegisterBlock(const void* address, size_t size);
// The block of a live handle; an empty view for 0, unknown and unregistered handles.
TAVIX_PLATFORM_API BlockView BlockOfHandle(int32_t handle);
// False when the handle was not live.
TAVIX_PLATFORM_API bool UnregisterBlock(int32_t handle);

// A block registered for one scope.
class RegisteredBlock {
 public:
  RegisteredBlock(const void* address, size_t size) : handle_(RegisterBlock(address, size)) {}
  ~RegisteredBlock() {
    if (handle_ != 0) UnregisterBlock(handle_);
  }
  RegisteredBlock(const RegisteredBlock&) = delete;
  RegisteredBlock& operator=(const RegisteredBlock&) = delete;
  int32_t Handle() const { return handle_; }

 private:
  int32_t handle_;
};

}  // namespace tavix::platform
