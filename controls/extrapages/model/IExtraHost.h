#pragma once
// What the store and the pages need of their control: the host's get and save callbacks.
// Both answer non-zero for success and 0 for failure (also when nothing is registered).
#include <cstdint>

namespace tavix::extrapages {

class IExtraHost {
 public:
  virtual ~IExtraHost() = default;
  virtual int32_t GetParm(int32_t command, int32_t channel, void* buffer, int32_t size) = 0;
  virtual int32_t SaveParm(int32_t command, int32_t channel, void* buffer, int32_t size) = 0;
};

}  // namespace tavix::extrapages
