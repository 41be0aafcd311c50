#pragma once
// The calling thread's last error of the network library (NetSdk_GetLastError), for the
// operations implemented outside NetSdk.cpp.
#include <cstdint>

namespace tavix::netsdk {

void SetLastError(int32_t code);
// Helpers of the exported operations: 0 with the code set, 1 with the error cleared.
inline int32_t FailWith(int32_t code) {
  SetLastError(code);
  return 0;
}
inline int32_t Succeed() {
  SetLastError(0);
  return 1;
}

}  // namespace tavix::netsdk
